/*
 * Keeps each started timer's next due moment by id, and advance steps the time from one due moment
 * to the next, emitting tick at each.
 */
#include "tests/support/ManualClock.h"

ManualClock::ManualClock(const QDateTime &start)
    : m_now(start)
{ }

void ManualClock::start(int id, int intervalMs)
{
    m_timers.insert(id, {intervalMs, m_now.addMSecs(intervalMs)});
}

void ManualClock::stop(int id)
{
    m_timers.remove(id);
}

int ManualClock::interval(int id) const
{
    return m_timers.value(id).interval;
}

void ManualClock::advance(qint64 ms)
{
    const QDateTime end = m_now.addMSecs(ms);
    for (;;) {
        int next = -1;
        QDateTime nextDue;
        // Searched afresh after every tick, since a handler may start or stop timers; on a tie the
        // lowest id goes first.
        for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
            if (it->due <= end && (next < 0 || it->due < nextDue)) {
                next = it.key();
                nextDue = it->due;
            }
        }
        if (next < 0)
            break;
        m_now = nextDue;
        Running &running = m_timers[next];
        // Set before the tick, so a handler's restart is not overwritten; at least 1 ms on, or a
        // zero interval would loop forever.
        running.due = nextDue.addMSecs(qMax(1, running.interval));
        Q_EMIT tick(next);
    }
    m_now = end;
}

void ManualClock::tickNow(int id)
{
    if (m_timers.contains(id))
        Q_EMIT tick(id);
}
