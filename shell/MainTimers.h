#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <optional>

class Pkg;
class TfrmF_Main;

namespace platform {
class TimerClock;
}

// The main window's timed duties, all on the user-interface thread and all on one
// timer clock (the program's own, or a test's that is ticked by hand).
enum class MainTimer {
    Hint, // tmrHint: the reminders, once, 5 s after start-up
    Link, // tmrLink: connection keep-alive every 120 s
    Reserve, // tmrReserve: new-reservation pop-ups every 10 s
    Sms, // tmrSMS: the SMS balance warning, once, 5 s after start-up
    CallBackupToMail, // tmrCallBackupToMail: scheduled-backup test every 60 s
    TXJ, // tmrTXJ: the phone box's status poll every 4 s while it is present
    RingTimeOut, // tmrRingTimeOut: an incoming call rang out 6 s after its last ring
    DialTimeOut, // tmrDialTimeOut: the talk is taken as begun 6 s after dialling
};

int MainTimerInterval(MainTimer timer);

// The time of day of a stored option: a time or a date-time text as the settings form
// or the user's formats write it ("23:00", "23:00:00", "2026-01-05 23:00:00",
// "2026/1/5 23:00:00" and the system's short date with its long time); nothing when
// the text reads as neither.
std::optional<QTime> ReadOptionTime(const QString &text);

// The scheduled backup's due moment that falls in (after, upTo], from the options
// AUTOBACKUP, Month/MONTHDAY, Week/ONE..SEVEN, Day and the time of day at; nothing
// when none does. At most the latest such moment is given.
std::optional<QDateTime> BackupDueBetween(
    const Pkg &options, const QTime &at, const QDateTime &after, const QDateTime &upTo);

class MainTimers : public QObject
{
    Q_OBJECT

public:
    explicit MainTimers(TfrmF_Main *main);
    ~MainTimers() override;

    // Not owned; null puts the program's own clock back. Set it before any start.
    void setClock(platform::TimerClock *clock);
    platform::TimerClock *clock() const { return m_clock; }

    void start(MainTimer timer);
    void stop(MainTimer timer);
    void stopAll();
    bool isActive(MainTimer timer) const;

    void tmrHintTimer();
    void tmrLinkTimer();
    void tmrReserveTimer();
    void tmrSMSTimer();
    void tmrCallBackupToMailTimer();

private:
    void onTick(int id);
    bool linkWaiting() const;
    bool hintHasRows();

    TfrmF_Main *m_main;
    platform::TimerClock *m_ownClock;
    platform::TimerClock *m_clock;
    QDateTime m_lastBackupTick; // the scheduled-backup test's previous tick
    QDateTime m_lastBackupDue; // the due moment the backup last opened for
    QString m_loggedHour; // the unreadable HOUR text already in ErrorLog.txt
    bool m_inBackup = false;
};
