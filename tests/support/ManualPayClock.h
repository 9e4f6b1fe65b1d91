#pragma once

#include "payments/PayClock.h"
#include "tests/support/ManualClock.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <functional>

// The payment windows' pace on a manual clock: waits move it at once, the peer's
// handler may move it from its own thread (a request that takes time), and every
// paint step can be watched.
class ManualPayClock : public PayClock
{
public:
    QDateTime now() const override
    {
        QMutexLocker locker(&m_mutex);
        return m_clock.now();
    }
    void wait(int ms) override
    {
        advance(ms);
        QMutexLocker locker(&m_mutex);
        m_waits << ms;
    }
    void pump() override
    {
        PayClock::pump();
        if (onPump)
            onPump();
    }
    // The window's start timer: its interval passes on this clock at once, and its tick
    // still comes through the event loop of the shown window, as the real one does.
    void startCall(QTimer &timer) override
    {
        advance(timer.interval());
        QMetaObject::invokeMethod(&timer, "timeout", Qt::QueuedConnection);
    }
    void advance(qint64 ms)
    {
        QMutexLocker locker(&m_mutex);
        m_clock.advance(ms);
    }
    QList<int> waits() const
    {
        QMutexLocker locker(&m_mutex);
        return m_waits;
    }

    std::function<void()> onPump;

private:
    mutable QMutex m_mutex;
    ManualClock m_clock {QDateTime(QDate(2026, 12, 15), QTime(8, 30, 0))};
    QList<int> m_waits;
};
