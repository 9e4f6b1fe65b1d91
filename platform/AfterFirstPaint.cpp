/*
 * Delays a start-up step until a window has painted, by watching the whole application's events
 * through a temporary filter object. The first window paint removes the filter and starts two
 * chained zero timers; the second runs the step and disposes of the object.
 */
#include "platform/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

class AfterFirstPaint : public QObject
{
public:
    explicit AfterFirstPaint(std::function<void()> step)
        : QObject(QCoreApplication::instance())
        , m_step(std::move(step))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            // Removed before the timers start, so later paints cannot schedule the step again.
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    m_step();
                    deleteLater();
                });
            });
        }
        // The event is only observed; answering true would swallow the paint.
        return false;
    }

private:
    std::function<void()> m_step;
};

} // namespace

void RunAfterFirstPaint(std::function<void()> step)
{
    if (QCoreApplication::instance())
        new AfterFirstPaint(std::move(step));
}

} // namespace platform
