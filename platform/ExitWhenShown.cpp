#include "platform/ExitWhenShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

class ExitWhenShown : public QObject
{
public:
    ExitWhenShown(QByteArray className, QObject *parent)
        : QObject(parent)
        , m_className(std::move(className))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow() && m_className == watched->metaObject()->className()) {
            m_painted = true;
            // The window and its children paint in one pass and reach the screen when it
            // returns; the zero timer runs after that. No clean-up: the measure ends here.
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QByteArray m_className;
    bool m_painted = false;
};

} // namespace

void InstallExitWhenShown()
{
    const QByteArray className = qgetenv("TESMAR_EXIT_WHEN_SHOWN");
    if (className.isEmpty() || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new ExitWhenShown(className, QCoreApplication::instance()));
}

} // namespace platform
