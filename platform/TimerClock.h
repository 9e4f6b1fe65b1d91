#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>

class QTimer;

namespace platform {

// The clock the program's timed duties run on: the time of day and numbered timers
// that tick on the user-interface thread. The program uses this one (wall-clock time,
// QTimer ticks); tests put a clock of their own in its place and tick it by hand.
class TimerClock : public QObject
{
    Q_OBJECT

public:
    explicit TimerClock(QObject *parent = nullptr);
    ~TimerClock() override;

    virtual QDateTime now() const;
    // Starts timer id (or restarts it with the new interval): a tick every intervalMs
    // until it is stopped.
    virtual void start(int id, int intervalMs);
    virtual void stop(int id);
    virtual bool isActive(int id) const;
    // Blocks the thread for ms without handling any event, timers included (the phone
    // box's pauses while dialling).
    virtual void pause(int ms);

Q_SIGNALS:
    void tick(int id);

private:
    QHash<int, QTimer *> m_timers;
};

} // namespace platform
