/*
 * Drives the main window's periodic work from one clock whose timer ids are the MainTimer values.
 * Each tick enters onTick, which drops the database duties while the link waits to reconnect and
 * hands the rest to a method here or to the main window. The one-time duties stop their own timer
 * before doing anything else. The scheduled backup remembers its previous tick and asks
 * BackupDueBetween whether a due moment fell since then, so a late tick can still find it.
 * TimerPkg, AccOpt, AppInfo and Params are shared with the rest of the program.
 */
#include "shell/MainTimers.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "platform/SQLConn.h"
#include "platform/TimerClock.h"
#include "shell/F_Main.h"

#include <QLocale>

namespace {

// Ticks later than this after a due moment no longer open the backup: a machine that
// slept through the evening does not start a backup the next morning.
constexpr qint64 BackupCatchUpSecs = 10 * 60;

// In the order of QDate::dayOfWeek, which counts Monday as 1 and Sunday as 7; the index is that
// number less one.
const char *const WeekdayOptions[7] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN"};

bool optionIsOne(const Pkg &options, const char *name)
{
    return options.GetInteger(QString::fromLatin1(name)) == 1;
}

// The three schedules are alternatives and one match is enough: with Day on, each date matches
// whatever Month and Week say. A MONTHDAY of 31 matches no date in a shorter month.
bool scheduledOn(const Pkg &options, const QDate &day)
{
    if (optionIsOne(options, "Month") && options.GetInteger(QStringLiteral("MONTHDAY")) == day.day())
        return true;
    if (optionIsOne(options, "Week") && optionIsOne(options, WeekdayOptions[day.dayOfWeek() - 1]))
        return true;
    return optionIsOne(options, "Day");
}

} // namespace

int MainTimerInterval(MainTimer timer)
{
    switch (timer) {
    case MainTimer::Hint:
    case MainTimer::Sms:
        return 5000;
    case MainTimer::Link:
        return 120000;
    case MainTimer::Reserve:
        return 10000;
    case MainTimer::CallBackupToMail:
        return 60000;
    case MainTimer::TXJ:
        return 4000;
    case MainTimer::RingTimeOut:
    case MainTimer::DialTimeOut:
        return 6000;
    }
    return 60000;
}

// Each format must fit the whole text, so "2026-01-05 23:00" fails the plain time formats and is
// read by the date-time ones, which drop the date and give 23:00. The fixed formats come before
// the system's own, so their reading does not depend on regional settings.
std::optional<QTime> ReadOptionTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const char *format : {"H:mm:ss", "H:mm", "H:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(trimmed, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    const QLocale locale = QLocale::system();
    const QStringList dateTimeFormats {QStringLiteral("yyyy-MM-dd H:mm:ss"), QStringLiteral("yyyy-MM-dd H:mm"),
        QStringLiteral("yyyy/M/d H:mm:ss"), QStringLiteral("yyyy/M/d H:mm"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::LongFormat),
        locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat)};
    for (const QString &format : dateTimeFormats) {
        const QDateTime dateTime = QDateTime::fromString(trimmed, format);
        if (dateTime.isValid())
            return dateTime.time();
    }
    const QTime localeTime = locale.toTime(trimmed, QLocale::LongFormat);
    if (localeTime.isValid())
        return localeTime;
    return std::nullopt;
}

// The start is excluded and the end included, so back-to-back intervals neither miss a moment nor
// report it twice. With at 23:00, the step from 22:59:40 to 23:00:40 gives 23:00:00, and the next
// step gives nothing.
std::optional<QDateTime> BackupDueBetween(
    const Pkg &options, const QTime &at, const QDateTime &after, const QDateTime &upTo)
{
    if (options.GetInteger(QStringLiteral("AUTOBACKUP")) != 1 || !at.isValid() || after >= upTo)
        return std::nullopt;
    // A step crosses midnight at most once: yesterday's moment and today's are the candidates.
    for (const QDate &day : {upTo.date(), upTo.date().addDays(-1)}) {
        // Seconds are dropped, so 23:00:45 is due at 23:00:00. The schedule is tested for the
        // candidate's own day: a 23:59 backup found at 00:00:20 still goes by yesterday's weekday
        // and date. Today is tried first, which yields the latest moment.
        const QDateTime due(day, QTime(at.hour(), at.minute()));
        if (due > after && due <= upTo && scheduledOn(options, day))
            return due;
    }
    return std::nullopt;
}

// The main window is the QObject parent and deletes this object. m_clock starts as null so that
// setClock has nothing to disconnect on its first call.
MainTimers::MainTimers(TfrmF_Main *main)
    : QObject(main)
    , m_main(main)
    , m_ownClock(new platform::TimerClock(this))
    , m_clock(nullptr)
{
    setClock(nullptr);
}

MainTimers::~MainTimers() = default;

// The old clock is disconnected so that one duty cannot be run by two clocks. Timers already
// started stay on the old clock, where their ticks no longer arrive. A clock passed in must
// outlive its use here.
void MainTimers::setClock(platform::TimerClock *clock)
{
    if (m_clock)
        disconnect(m_clock, &platform::TimerClock::tick, this, &MainTimers::onTick);
    m_clock = clock ? clock : m_ownClock;
    connect(m_clock, &platform::TimerClock::tick, this, &MainTimers::onTick);
}

void MainTimers::start(MainTimer timer)
{
    // The first interval begins now, so a due moment from before the start is not caught up.
    if (timer == MainTimer::CallBackupToMail)
        m_lastBackupTick = m_clock->now();
    m_clock->start(int(timer), MainTimerInterval(timer));
}

void MainTimers::stop(MainTimer timer)
{
    m_clock->stop(int(timer));
}

// The list is written out by hand; a new MainTimer value must be added here too.
void MainTimers::stopAll()
{
    for (MainTimer timer : {MainTimer::Hint, MainTimer::Link, MainTimer::Reserve, MainTimer::Sms,
             MainTimer::CallBackupToMail, MainTimer::TXJ, MainTimer::RingTimeOut, MainTimer::DialTimeOut})
        stop(timer);
}

bool MainTimers::isActive(MainTimer timer) const
{
    return m_clock->isActive(int(timer));
}

// The direct link is lost and its next reconnect is not due: a call now would only fail.
bool MainTimers::linkWaiting() const
{
    return TimerPkg && TimerPkg->Conn && TimerPkg->Conn->reconnectWaiting();
}

void MainTimers::onTick(int id)
{
    // The duties that read the database skip their tick while the link waits; the reminders
    // and the scheduled backup stay due and run at a later tick.
    switch (MainTimer(id)) {
    case MainTimer::Hint:
    case MainTimer::Link:
    case MainTimer::Reserve:
    case MainTimer::CallBackupToMail:
        // Returning here changes no state: the reminder timer has not stopped itself, and
        // m_lastBackupTick keeps its value, so the next backup test reaches back over the skipped
        // ticks.
        if (linkWaiting())
            return;
        break;
    default:
        break;
    }
    switch (MainTimer(id)) {
    case MainTimer::Hint:
        tmrHintTimer();
        break;
    case MainTimer::Link:
        tmrLinkTimer();
        break;
    case MainTimer::Reserve:
        tmrReserveTimer();
        break;
    case MainTimer::Sms:
        tmrSMSTimer();
        break;
    case MainTimer::CallBackupToMail:
        tmrCallBackupToMailTimer();
        break;
    case MainTimer::TXJ:
        m_main->tmrTXJTimer();
        break;
    case MainTimer::RingTimeOut:
        m_main->tmrRingTimeOutTimer();
        break;
    case MainTimer::DialTimeOut:
        m_main->tmrDialTimeOutTimer();
        break;
    }
}

// Stops at the first call that returns rows, since one reminder is reason enough to open the form.
// A failed call counts as having no rows and the next one is tried.
bool MainTimers::hintHasRows()
{
    const QStringList calls {QStringLiteral("exec PRO_HINT_GETBIRTHDAY"), QStringLiteral("exec PRO_HINT_GETENDDATE"),
        QStringLiteral("exec PRO_JXC_QTYWARN ") + QuotedStr(AppInfo->GetString(BagKey::T_L_SHOP_ID))
            + QStringLiteral(",NULL,NULL"),
        QStringLiteral("select * from VIW_T_L_RESERVE_TODAY")};
    for (const QString &sql : calls) {
        QString error;
        if (TimerPkg->DBSQL(sql, error) && TimerPkg->IsNotNull())
            return true;
    }
    return false;
}

void MainTimers::tmrHintTimer()
{
    // Stopped before the modal form opens, because its event loop lets ticks through and a running
    // timer would ask for the form again. The early returns below also end the reminders for this
    // run.
    stop(MainTimer::Hint);
    const QString notToday
        = ReadIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"), QString());
    // The user's "not today" choice is stored as a date such as 20260105, so it lapses by itself
    // the next day.
    if (notToday == m_clock->now().toString(QStringLiteral("yyyyMMdd")))
        return;
    if (AccOpt->GetInteger(QStringLiteral("PopHint")) != 1)
        return;
    if (hintHasRows())
        ShowModalByName(QStringLiteral("TfrmF_Hint"));
}

void MainTimers::tmrLinkTimer()
{
    // Only keeps the connection in use; a failure shows nothing and the next tick tries again.
    QString error;
    TimerPkg->DBSQL(QStringLiteral("select getdate()"), error);
}

void MainTimers::tmrReserveTimer()
{
    QString error;
    if (!TimerPkg->DBSQL(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT"), error))
        return;
    // Copied first: a pop-up may run selects of its own on the shared objects.
    QStringList texts;
    platform::MemDataSet *ds = TimerPkg->GetDS();
    for (ds->first(); !ds->eof(); ds->next())
        texts.append(ds->fieldByName(QStringLiteral("HINTTEXT")).asString());
    for (const QString &text : texts) {
        // The shared Params carry the pop-up's content, so they are filled again for each text,
        // right before its call.
        Params->Insert(QStringLiteral("HintCaption"), QStringLiteral("新预约提醒"));
        Params->Insert(QStringLiteral("HintText"), text);
        Params->Insert(QStringLiteral("AutoClose"), 0);
        m_main->CallHintForm();
    }
}

void MainTimers::tmrSMSTimer()
{
    // Makes the balance check run once per start of the timer.
    stop(MainTimer::Sms);
    m_main->CheckSMSLast();
}

void MainTimers::tmrCallBackupToMailTimer()
{
    const QDateTime now = m_clock->now();
    // Without an earlier tick the interval is taken as the last minute, the timer's normal step.
    const QDateTime previous = m_lastBackupTick.isValid() ? m_lastBackupTick : now.addMSecs(-60000);
    // Updated before any return below, so time spent with the backup off or its form open is not
    // caught up. If the option is switched on at 23:05 with HOUR 23:00, nothing opens until the
    // next scheduled day.
    m_lastBackupTick = now;
    // In the other modes every client of the account would run the same backup to a
    // path of its own machine at the same minute.
    if (AppInfo->GetInteger(BagKey::bSingle) != 1 || m_inBackup)
        return;
    if (AccOpt->GetInteger(QStringLiteral("AUTOBACKUP")) != 1)
        return;
    const QString hourText = AccOpt->GetString(QStringLiteral("HOUR"));
    const std::optional<QTime> at = ReadOptionTime(hourText);
    if (!at) {
        // Logs the same unreadable text once instead of each minute. An empty HOUR equals the
        // initial m_loggedHour, so it is not logged at first.
        if (m_loggedHour != hourText) {
            m_loggedHour = hourText;
            AddLogLine(ErrorLogFile, QStringLiteral("定时备份时间无法识别：") + hourText);
        }
        return;
    }
    // The later start wins. Waking at 23:05 after a last tick at 22:58 still finds 23:00; waking
    // at 07:00 starts the interval at 06:50 and finds nothing.
    const QDateTime after = qMax(previous, now.addSecs(-BackupCatchUpSecs));
    const std::optional<QDateTime> due = BackupDueBetween(*AccOpt, *at, after, now);
    // If the system time is set back after a backup opened, the same due moment is passed again;
    // this comparison keeps the form from opening twice for it.
    if (!due || *due == m_lastBackupDue)
        return;
    m_lastBackupDue = *due;
    // The modal form keeps the event loop running, so further ticks arrive while it is open; the
    // flag turns them away.
    m_inBackup = true;
    ShowModalByName(QStringLiteral("TfrmF_CallBackupToMail"));
    m_inBackup = false;
}
