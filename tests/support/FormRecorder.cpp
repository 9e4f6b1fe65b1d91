/*
 * Registers a factory for each class name; a form it makes queues a zero-delay timer that logs the
 * opening, runs the step and sets the modal result. Steps are looked up by name only at that
 * moment, so they may be set after the class is registered.
 */
#include "tests/support/FormRecorder.h"

#include "foundation/BaseFormStyle.h"
#include "platform/FormRegistry.h"

#include <QPointer>
#include <QTimer>

FormRecorder::FormRecorder(const QStringList &classNames)
{
    for (const QString &name : classNames)
        add(name);
}

FormRecorder::~FormRecorder()
{
    // The registered factories capture this recorder, so they must not outlive it.
    for (const QString &name : std::as_const(m_classes))
        platform::UnregisterFormClass(name);
}

void FormRecorder::add(const QString &className)
{
    m_classes.append(className);
    platform::RegisterFormClass(className, [this, className](QWidget *parent) -> QWidget * {
        if (const std::function<void()> step = m_createSteps.value(className))
            step();
        auto *form = new TfrmBaseFormStyle(parent);
        form->setWindowTitle(className);
        QPointer<TfrmBaseFormStyle> guard(form);
        // Runs once the form shows: inside its modal loop, or after a plain show.
        QTimer::singleShot(0, form, [this, className, guard] {
            // Logged before the step runs, so a form opened from within the step is listed after
            // this one.
            m_opened.append(className);
            if (const std::function<void()> step = m_steps.value(className))
                step();
            // The step may have destroyed the form.
            if (guard)
                guard->setModalResult(mrOk);
        });
        return form;
    });
}

void FormRecorder::whileOpen(const QString &className, std::function<void()> step)
{
    m_steps.insert(className, std::move(step));
}

void FormRecorder::onCreate(const QString &className, std::function<void()> step)
{
    m_createSteps.insert(className, std::move(step));
}
