/*
 * Drives the main window's timers by a clock that the tests move by hand, so hours of ticks pass
 * in moments. A test signs in with start(), fills AccOpt and scripts SQL replies, then advances
 * the clock or forces a single tick and counts the forms opened, texts sent and boxes shown.
 * AccOpt is filled after start(), never before it. The MainTimer values, cast to int, name the
 * same timers in the clock. The reconnect test puts the real driver behind SQLConn and measures
 * real time as well.
 */
#include "foundation/FormOpen.h"
#include "platform/MssqlDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TdsPeer.h"

#include <QElapsedTimer>
#include <QScopeGuard>

using platform::FieldType;

namespace {

// Both a Sunday and the first of a month. Other weekdays are reached by adding days: minus 1 is
// Saturday 28 February, plus 1 is Monday 2 March.
const QDate Sunday(2026, 3, 1);

class MainTimers : public SignedInMain
{
protected:
    // Replaces the whole option set, so no key of an earlier schedule lingers: a Day left over
    // from a daily row would otherwise stand beside the Week of a weekly one. Each row needs a
    // name and a value, as both are read by index.
    void options(const QList<QList<platform::Value>> &rows)
    {
        AccOpt->Clear();
        for (const auto &row : rows)
            AccOpt->Insert(row[0].toString(), row[1].toString());
    }
    int backups() const { return forms.count(QStringLiteral("TfrmF_CallBackupToMail")); }
    // Hours of backup ticks need not run the other duties every few seconds.
    void onlyTheBackupTimer()
    {
        for (MainTimer timer : {MainTimer::Hint, MainTimer::Link, MainTimer::Reserve, MainTimer::Sms})
            main->timers()->stop(timer);
    }
};

TEST_F(MainTimers, StartUpSwitchesTheTimersOnWithTheirIntervals)
{
    start();
    const struct
    {
        MainTimer timer;
        // In milliseconds: the link timer's 120000 is two minutes.
        int interval;
    } rows[] = {
        {MainTimer::Hint, 5000},
        {MainTimer::Link, 120000},
        {MainTimer::Reserve, 10000},
        {MainTimer::Sms, 5000},
        {MainTimer::CallBackupToMail, 60000},
    };
    for (const auto &row : rows) {
        EXPECT_TRUE(clock.isActive(int(row.timer))) << int(row.timer);
        EXPECT_EQ(clock.interval(int(row.timer)), row.interval) << int(row.timer);
    }
    main->close();
    // Asks the clock rather than the window, so the check does not depend on what close() leaves
    // of the window.
    for (const auto &row : rows)
        EXPECT_FALSE(clock.isActive(int(row.timer))) << "stopped at exit";
}

TEST_F(MainTimers, NoScheduledBackupInMultiUserMode)
{
    start("[Version]\r\nbSingle=0\r\n");
    EXPECT_TRUE(clock.isActive(int(MainTimer::Link)));
    EXPECT_FALSE(clock.isActive(int(MainTimer::CallBackupToMail)));
    // Even a tick of its own opens nothing in this mode.
    forms.add(QStringLiteral("TfrmF_CallBackupToMail"));
    options({{"AUTOBACKUP", "1"}, {"Day", "1"}, {"HOUR", "09:01"}});
    clock.advance(60000);
    // The timer is off in this mode, so advancing the clock cannot reach the handler through it.
    // The direct call shows that the handler checks the mode itself.
    main->timers()->tmrCallBackupToMailTimer();
    EXPECT_EQ(backups(), 0);
}

TEST_F(MainTimers, ScheduledBackupOpensOncePerDueMinute)
{
    start();
    onlyTheBackupTimer();
    forms.add(QStringLiteral("TfrmF_CallBackupToMail"));
    const QList<QList<platform::Value>> daily {{"AUTOBACKUP", "1"}, {"Day", "1"}, {"HOUR", "23:00:00"}};
    // Ticks fall whole minutes after the start. From 22:59:30 one tick comes at 23:00:30, inside
    // the due minute. From 22:30:10 sixty ticks run from 22:31:10 to 23:30:10, and only the 30th,
    // at 23:00:10, is due. The Monday row starts on Sunday at 23:59:30, so its tick at 00:00:30
    // already belongs to Monday.
    const struct
    {
        const char *why;
        // HOUR comes with seconds, without them and behind a date. Only the time of day counts:
        // the value dated 5 January still opens the backup on Sunday 8 March.
        QList<QList<platform::Value>> options;
        QDateTime from; // the backup timer is started here, then ticks once a minute; each row
                        // that opens the backup has a day of its own, as it opens once per due time
        int minutes;
        int backups;
    } rows[] = {
        {"daily, the tick within 23:00", daily, QDateTime(Sunday, QTime(22, 59, 30)), 1, 1},
        {"daily, ticks before and after", daily, QDateTime(Sunday, QTime(22, 57, 30)), 2, 0},
        {"daily, for an hour of ticks", daily, QDateTime(Sunday.addDays(-7), QTime(22, 30, 10)), 60, 1},
        {"switched off", {{"AUTOBACKUP", "0"}, {"Day", "1"}, {"HOUR", "23:00"}}, QDateTime(Sunday, QTime(22, 59, 30)),
            1, 0},
        {"weekly on Sunday", {{"AUTOBACKUP", "1"}, {"Week", "1"}, {"SEVEN", "1"}, {"HOUR", "2026-01-05 23:00:00"}},
            QDateTime(Sunday.addDays(7), QTime(22, 59, 30)), 1, 1},
        {"weekly on Sunday, a Saturday", {{"AUTOBACKUP", "1"}, {"Week", "1"}, {"SEVEN", "1"}, {"HOUR", "23:00"}},
            QDateTime(Sunday.addDays(-1), QTime(22, 59, 30)), 1, 0},
        {"weekly on Monday just past midnight", {{"AUTOBACKUP", "1"}, {"Week", "1"}, {"ONE", "1"}, {"HOUR", "0:00"}},
            QDateTime(Sunday, QTime(23, 59, 30)), 1, 1},
        {"monthly on the 1st", {{"AUTOBACKUP", "1"}, {"Month", "1"}, {"MONTHDAY", "1"}, {"HOUR", "23:00"}},
            QDateTime(QDate(2026, 4, 1), QTime(22, 59, 30)), 1, 1},
        {"monthly on the 1st, the 2nd", {{"AUTOBACKUP", "1"}, {"Month", "1"}, {"MONTHDAY", "1"}, {"HOUR", "23:00"}},
            QDateTime(QDate(2026, 4, 2), QTime(22, 59, 30)), 1, 0},
        {"unreadable hour: no backup, not one a minute", {{"AUTOBACKUP", "1"}, {"Day", "1"}, {"HOUR", "晚上"}},
            QDateTime(Sunday, QTime(22, 0, 0)), 120, 0},
    };
    // The rows are not in date order: 1 March is served before 22 February, and both must open. A
    // due time is thus barred because it was served itself, not because it lies before the latest
    // one served.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // Resets the count of opened forms only; the class added before the loop can still be
        // opened by the later rows.
        forms.clear();
        options(row.options);
        // The time is set before the timer starts, because the first tick comes one interval after
        // the moment of starting.
        clock.setNow(row.from);
        main->timers()->start(MainTimer::CallBackupToMail);
        clock.advance(qint64(row.minutes) * 60000);
        EXPECT_EQ(backups(), row.backups);
    }
    // The last row ticks 120 times over the same bad text, so a message per tick would show up
    // here as 120.
    EXPECT_EQ(errorLog().count(QStringLiteral("定时备份时间无法识别：晚上")), 1) << "logged once";
}

TEST_F(MainTimers, ScheduledBackupSurvivesDoubledAndMissedTicks)
{
    start();
    forms.add(QStringLiteral("TfrmF_CallBackupToMail"));
    options({{"AUTOBACKUP", "1"}, {"Day", "1"}, {"HOUR", "23:00"}});

    clock.setNow(QDateTime(Sunday, QTime(22, 59, 50)));
    main->timers()->start(MainTimer::CallBackupToMail);
    clock.setNow(QDateTime(Sunday, QTime(23, 0, 5)));
    // Forces one tick at the time just set. The ticks in this test are placed one by one, because
    // the irregular gaps between them are what is tested.
    clock.tickNow(int(MainTimer::CallBackupToMail));
    clock.setNow(QDateTime(Sunday, QTime(23, 0, 6)));
    clock.tickNow(int(MainTimer::CallBackupToMail));
    EXPECT_EQ(backups(), 1) << "a doubled tick in the same minute";

    // The clock set back by the user brings the same due minute round again.
    clock.setNow(QDateTime(Sunday, QTime(22, 59, 0)));
    clock.tickNow(int(MainTimer::CallBackupToMail));
    clock.setNow(QDateTime(Sunday, QTime(23, 0, 30)));
    clock.tickNow(int(MainTimer::CallBackupToMail));
    EXPECT_EQ(backups(), 1);

    // The next day the tick of 23:00 is missed (the machine was busy): the late tick opens it.
    clock.setNow(QDateTime(Sunday.addDays(1), QTime(22, 59, 40)));
    // This tick comes before the due time and must open nothing. The next one is 100 seconds
    // later, at 23:01:20, so 23:00 lies between the two without a tick in its own minute, and the
    // total rises from 1 to 2.
    clock.tickNow(int(MainTimer::CallBackupToMail));
    clock.setNow(QDateTime(Sunday.addDays(1), QTime(23, 1, 20)));
    clock.tickNow(int(MainTimer::CallBackupToMail));
    EXPECT_EQ(backups(), 2);
}

// Surrounding blanks, a date in front and one-digit parts are accepted; an empty text, an hour of
// 25 and plain words are refused.
TEST(ReadOptionTime, TimeAndDateTimeTexts)
{
    const struct
    {
        const char *text;
        QTime time; // invalid: unreadable
    } rows[] = {
        {"23:00", QTime(23, 0)},
        {"7:05:30", QTime(7, 5, 30)},
        {" 2026-01-05 23:00:00 ", QTime(23, 0)},
        {"2026/1/5 7:05:00", QTime(7, 5)},
        {"", QTime()},
        {"25:00", QTime()},
        {"晚上", QTime()},
    };
    for (const auto &row : rows) {
        const std::optional<QTime> read = ReadOptionTime(QString::fromUtf8(row.text));
        // An empty result becomes the invalid QTime, which equals the QTime() of the unreadable
        // rows.
        EXPECT_EQ(read.value_or(QTime()), row.time) << row.text;
    }
}

TEST_F(MainTimers, RemindersOnceUnlessShownTodayOrSwitchedOff)
{
    forms.add(QStringLiteral("TfrmF_Hint"));
    // The first call fails and the third returns a row, so the opened form shows that an error in
    // one reminder query does not end the search.
    sql.on(QStringLiteral("exec PRO_HINT_GETBIRTHDAY")).error(QStringLiteral("no such procedure"));
    sql.on(QStringLiteral("exec PRO_JXC_QTYWARN 'S1',NULL,NULL")).rows({{"GOODSNAME", FieldType::String}}, {{"可乐"}});
    start();
    const struct
    {
        const char *why;
        // Holds a day as yyyyMMdd. The day before lets the reminders through, while the clock's
        // own day, 1 March, holds them back.
        QByteArray notHintDay;
        const char *popHint;
        int opened;
    } rows[] = {
        {"reminders found by the third call", "20260228", "1", 1},
        {"not today", "20260301", "1", 0},
        {"switched off", "", "0", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        forms.clear();
        sql.clearTexts();
        // Rewritten for each row while the window stays open, so the handler has to read the file
        // when it ticks, not just at sign-in.
        dir.writeFile(QStringLiteral("Config.ini"), "[Version]\r\nbSingle=1\r\nNotHintDay=" + row.notHintDay + "\r\n");
        AccOpt->Insert(QStringLiteral("PopHint"), QString::fromLatin1(row.popHint));
        // The timer stops itself after its tick, so each row has to start it again. The 30 seconds
        // that follow would hold six ticks if it did not.
        main->timers()->start(MainTimer::Hint);
        clock.advance(30000);
        EXPECT_EQ(forms.count(QStringLiteral("TfrmF_Hint")), row.opened);
        EXPECT_FALSE(clock.isActive(int(MainTimer::Hint))) << "once";
        if (row.opened) {
            // The reservation poll also runs within these 30 seconds, but first at 10 seconds,
            // after the reminder tick at 5. The first three texts are therefore those of the
            // reminders, in their order.
            EXPECT_EQ(sql.plainTexts().filter(QRegularExpression(QStringLiteral("^(exec|select) "))).mid(0, 3),
                (QStringList {QStringLiteral("exec PRO_HINT_GETBIRTHDAY"), QStringLiteral("exec PRO_HINT_GETENDDATE"),
                    QStringLiteral("exec PRO_JXC_QTYWARN 'S1',NULL,NULL")}));
            // The search ends at the first query that returns rows, so the one for today's
            // reservations is not sent.
            EXPECT_FALSE(sent(QStringLiteral("VIW_T_L_RESERVE_TODAY")));
        }
    }
}

TEST_F(MainTimers, EachNewReservationGetsItsOwnPopUp)
{
    start();
    forms.add(QStringLiteral("TfrmF_FormHint"));
    QStringList texts;
    // Both pop-ups take their texts from the same Params keys, so the values are copied as each
    // form is created; afterwards only those of the second would be left.
    forms.onCreate(QStringLiteral("TfrmF_FormHint"), [&] {
        texts.append(Params->GetString(QStringLiteral("HintCaption")) + QLatin1Char('|')
            + Params->GetString(QStringLiteral("HintText")) + QLatin1Char('|')
            + Params->GetString(QStringLiteral("AutoClose")));
    });
    // Good for one poll, so the second tick gets the deadlock scripted next. That failure must
    // show no box and leave the timer running.
    sql.on(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT"))
        .rows({{"HINTTEXT", FieldType::String}}, {{"王五 14:00 包间"}, {"赵六 15:00"}})
        .times(1);
    sql.on(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT")).error(QStringLiteral("deadlock")).times(1);
    // A marker value: a form shown modally would put its own result in its place.
    Params->Insert(QStringLiteral("ModalResult"), 7);
    clock.advance(10000);
    clock.advance(10000);
    QTRY_COMPARE(forms.count(QStringLiteral("TfrmF_FormHint")), 2);
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("新预约提醒|王五 14:00 包间|0"), QStringLiteral("新预约提醒|赵六 15:00|0")}));
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 7) << "the pop-ups are not modal";
    EXPECT_EQ(sql.plainTexts().count(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT")), 2);
    EXPECT_TRUE(clock.isActive(int(MainTimer::Reserve)));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MainTimers, KeepAliveIgnoresFailuresAndBalanceIsAskedOnce)
{
    start();
    int balanceChecks = 0;
    SetSmsHooks({{}, [&] { ++balanceChecks; }});
    sql.on(QStringLiteral("select getdate()")).error(QStringLiteral("connection lost"));
    // Eight minutes hold four keep-alive ticks, but 96 of the 5-second SMS timer, so a single
    // balance check proves that this timer stopped after its first tick.
    clock.advance(4 * 120000);
    EXPECT_EQ(sql.plainTexts().count(QStringLiteral("select getdate()")), 4);
    EXPECT_TRUE(clock.isActive(int(MainTimer::Link)));
    EXPECT_EQ(balanceChecks, 1);
    EXPECT_FALSE(clock.isActive(int(MainTimer::Sms)));
    EXPECT_EQ(boxes.count(), 0);
}

// The window's timers while the direct server is away (its connections break, new ones are
// never answered), on the real driver against the TDS peer: after a reconnect that failed,
// their ticks make no call until the next attempt is due, so the window never waits for a
// login; the first tick when it is due finds the server back.
TEST_F(MainTimers, NoCallWhileTheServerIsAwayAndTheNextReconnectIsNotDue)
{
    if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
        GTEST_SKIP() << "tdsodbc is not installed";
    start();
    TdsPeer peer;
    // The peer replies from the same SQL double, so sql.plainTexts() lists the calls that really
    // arrived over the connection.
    peer.answerFrom(sql);
    const platform::SqlDriverFactory scripted = platform::registerSqlDriver(
        QStringLiteral("MSSQL"), [] { return std::unique_ptr<platform::SqlDriver>(new platform::MssqlDriver); });
    // Runs on every way out, a failed ASSERT included. The connection is closed first, then loses
    // the clock that captures this fixture, and the scripted driver is back for the tests that
    // follow.
    const auto putBack = qScopeGuard([&] {
        SQLConn->close();
        SQLConn->setMsClock({});
        platform::registerSqlDriver(QStringLiteral("MSSQL"), scripted);
    });
    SQLConn->close();
    SQLConn->params().clear();
    SQLConn->params().setValue(QStringLiteral("HostName"), peer.hostName());
    SQLConn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    SQLConn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    QString error;
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    // The wait between reconnects now follows the test's clock, while the login timeout still
    // passes in real time. That is why the ticks below are also timed with QElapsedTimer.
    SQLConn->setMsClock([this] { return clock.now().toMSecsSinceEpoch(); });
    for (MainTimer timer : {MainTimer::Hint, MainTimer::Sms, MainTimer::CallBackupToMail})
        main->timers()->stop(timer);
    AccOpt->Insert(QStringLiteral("PopHint"), QStringLiteral("1"));
    sql.on(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT")).rows({{"HINTTEXT", FieldType::String}});
    const auto polls = [this] { return sql.plainTexts().count(QStringLiteral("exec PRO_USR_GET_RESERVER_HINT")); };
    const auto tickTime = [](const std::function<void()> &tick) {
        QElapsedTimer t;
        t.start();
        tick();
        return t.elapsed();
    };

    clock.advance(10000);
    EXPECT_EQ(polls(), 1);
    peer.setAway(true);
    // The limit of 4 seconds leaves room for one login wait of 3 seconds, but not for two.
    EXPECT_LT(tickTime([this] { clock.advance(10000); }), 4000) << "the poll that meets the break";
    peer.setAway(false);
    peer.setSilent(true);
    EXPECT_LT(tickTime([this] { clock.advance(10000); }), 4000) << "the reconnect waits 3 s for the login";
    EXPECT_EQ(polls(), 1);

    // Within ten seconds of the failed attempt: the reminders' tick, a late poll and the
    // keep-alive make no call and keep no one waiting.
    sql.clearTexts();
    // Started 30 seconds into the run, at the moment of the failed reconnect, so its ticks come 5
    // and 10 seconds after it: one too early, one just when the next attempt is due.
    main->timers()->start(MainTimer::Hint);
    EXPECT_LT(tickTime([this] { clock.advance(5000); }), 1500);
    // Neither timer is due by itself now: the poll comes at 40 seconds and the keep-alive at 120.
    // The limit of 1.5 seconds is below the login wait, so a single attempt to connect would break
    // it.
    EXPECT_LT(tickTime([this] {
        clock.tickNow(int(MainTimer::Reserve));
        clock.tickNow(int(MainTimer::Link));
    }),
        1500);
    EXPECT_EQ(sql.plainTexts(), QStringList()) << "no call";
    EXPECT_TRUE(clock.isActive(int(MainTimer::Hint))) << "the reminders stay due";

    peer.setSilent(false);
    clock.advance(5000);
    EXPECT_EQ(polls(), 1) << "the poll of the due moment gets through";
    EXPECT_TRUE(sent(QStringLiteral("exec PRO_HINT_GETBIRTHDAY"))) << "and the reminders run";
    EXPECT_FALSE(clock.isActive(int(MainTimer::Hint)));
    // One box for the whole outage, though several ticks met it.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("与数据库的连接已断开，请检查网络后重试！"));
}

} // namespace
