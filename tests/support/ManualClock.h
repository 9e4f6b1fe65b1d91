#pragma once

#include "platform/TimerClock.h"

#include <QMap>

// A timer clock that stands still until the test moves it: advance() moves the time
// and ticks every started timer whose moments fall in the step, in time order (a
// timer stopped by a tick handler ticks no more).
//
//     ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(22, 59, 30)));
//     timers.setClock(&clock);
//     clock.advance(60000);
class ManualClock : public platform::TimerClock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)));

    QDateTime now() const override { return m_now; }
    void start(int id, int intervalMs) override;
    void stop(int id) override;
    bool isActive(int id) const override { return m_timers.contains(id); }

    // The interval of a started timer; 0 when it is not running.
    int interval(int id) const;
    // Moves the time by ms, ticking the timers due on the way.
    void advance(qint64 ms);
    // Sets the time without ticking (a clock put forward or back by the user).
    void setNow(const QDateTime &now) { m_now = now; }
    // A pause moves the time and ticks nothing: timers due meanwhile tick at the next advance.
    void pause(int ms) override { m_now = m_now.addMSecs(qMax(0, ms)); }
    // Ticks timer id once now, as a late or doubled tick of the system would.
    void tickNow(int id);

private:
    struct Running
    {
        int interval = 0;
        QDateTime due;
    };
    QDateTime m_now;
    QMap<int, Running> m_timers;
};
