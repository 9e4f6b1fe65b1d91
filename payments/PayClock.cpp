/*
 * Supplies the payment windows with time, pauses and repaints through one replaceable global
 * clock.
 */
#include "payments/PayClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

PayClock *g_clock = nullptr;

} // namespace

QDateTime PayClock::now() const
{
    return QDateTime::currentDateTime();
}

void PayClock::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Timers and paints still run in this loop, so other slots can be entered before wait returns.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void PayClock::pump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PayClock::startCall(QTimer &timer)
{
    timer.start();
}

PayClock &CurrentPayClock()
{
    static PayClock wallClock;
    return g_clock ? *g_clock : wallClock;
}

void SetPayClock(PayClock *clock)
{
    // Kept but not owned: the clock must outlive its use here.
    g_clock = clock;
}
