/*
 * Keeps one QTimer per id, made at the id's first start and reused by later ones, and passes its
 * timeouts on as tick(id).
 */
#include "platform/TimerClock.h"

#include <QThread>
#include <QTimer>

namespace platform {

TimerClock::TimerClock(QObject *parent)
    : QObject(parent)
{ }

TimerClock::~TimerClock() = default;

QDateTime TimerClock::now() const
{
    return QDateTime::currentDateTime();
}

void TimerClock::start(int id, int intervalMs)
{
    // A reference to the hash's own slot, null for a new id, so assigning the timer below also
    // stores it.
    QTimer *&timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { Q_EMIT tick(id); });
    }
    timer->start(intervalMs);
}

void TimerClock::stop(int id)
{
    if (QTimer *timer = m_timers.value(id))
        timer->stop();
}

bool TimerClock::isActive(int id) const
{
    const QTimer *timer = m_timers.value(id);
    return timer && timer->isActive();
}

void TimerClock::pause(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

} // namespace platform
