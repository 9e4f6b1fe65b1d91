#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// Stands in for forms of later screens while it lives: each class name given to
// add() is registered as a small dialog that notes its opening, runs the test's step
// for that class (if any) while it is open, and closes confirmed (modal result 1).
// Works for modal and non-modal openings alike.
//
//     FormRecorder forms({"TfrmF_Sale", "TfrmF_InputPass"});
//     forms.whileOpen("TfrmF_Sale", [&] { ... });
//     ... EXPECT_EQ(forms.opened(), QStringList{"TfrmF_Sale"});
class FormRecorder
{
public:
    explicit FormRecorder(const QStringList &classNames = {});
    ~FormRecorder();
    FormRecorder(const FormRecorder &) = delete;
    FormRecorder &operator=(const FormRecorder &) = delete;

    void add(const QString &className);
    void whileOpen(const QString &className, std::function<void()> step);
    // Runs as the form is made, before it shows (where a form reads its Params).
    void onCreate(const QString &className, std::function<void()> step);

    // Class names in the order their forms opened.
    const QStringList &opened() const { return m_opened; }
    int count(const QString &className) const { return int(m_opened.count(className)); }
    void clear() { m_opened.clear(); }

private:
    QStringList m_classes;
    QStringList m_opened;
    QHash<QString, std::function<void()>> m_steps;
    QHash<QString, std::function<void()>> m_createSteps;
};
