#pragma once

#include <QDateTime>

class QTimer;

// The pace of the payment windows: the time their 60-second runs are measured on,
// their pauses, and the moments they let the window paint between steps. The program
// runs on the wall clock; tests put a clock of their own in its place.
class PayClock
{
public:
    virtual ~PayClock() = default;

    virtual QDateTime now() const;
    // Pauses for ms while the window keeps painting; the operator's input waits (the
    // window cannot be closed while it works anyway).
    virtual void wait(int ms);
    // Lets queued paint and timer events run once.
    virtual void pump();
    // Starts the timer whose first tick begins a window's flow, once the window shows.
    virtual void startCall(QTimer &timer);
};

// The clock in use; SetPayClock(nullptr) goes back to the wall clock.
PayClock &CurrentPayClock();
void SetPayClock(PayClock *clock);
