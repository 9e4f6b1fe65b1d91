// How a failed call ended, as the data-access layer tells it on both routes: the server's own
// refusal, a time-out and a broken link each handled differently by the callers (a time-out's
// box, a reconnect, the server's text). Through the real FreeTDS driver against the TDS peer
// and the application-server client against its peer, each behind the fault relay, and
// through the scripted SQL double's kinds.
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "platform/GbkCodec.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using platform::CallFailure;
using platform::FieldType;

namespace {

const char *name(CallFailure f)
{
    switch (f) {
    case CallFailure::None:
        return "None";
    case CallFailure::ServerError:
        return "ServerError";
    case CallFailure::TimedOut:
        return "TimedOut";
    case CallFailure::LinkBroken:
        return "LinkBroken";
    }
    return "?";
}

class CallFailureRoutes : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        sql.on(QStringLiteral("select ID from T_A")).rows({{"ID", FieldType::String}}, {{"1"}}).types({"varchar(10)"});
        sql.onPattern(QStringLiteral("^exec PRO_REFUSE")).error(QStringLiteral("余额不足！"));
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << error.toStdString();
        SQLConn->setMsClock([this] { return nowMs; });
        pkg.SetConn(SQLConn);
    }
    void TearDown() override
    {
        if (!SQLConn)
            return;
        SQLConn->setMsClock({});
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
    }

    QStringList logLines() const
    {
        return platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt"))).split("\r\n", Qt::SkipEmptyParts);
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    DBPkg pkg;
    QString err;
    qint64 nowMs = 1000000;
};

} // namespace

// Each row is one call and the fault it meets; the calls run in order on one connection, so a
// row also shows that the kind of the call before does not stay with the next.
TEST_P(CallFailureRoutes, EachCallTellsHowItEnded)
{
    MessageRecorder boxes;
    const struct
    {
        const char *why;
        std::function<void()> fault;
        std::function<bool()> call;
        CallFailure expected;
    } rows[] = {
        {"a select answered", [] {}, [this] { return pkg.DBSQL(QStringLiteral("select ID from T_A"), err); },
            CallFailure::None},
        {"the server refuses the procedure: its own error", [] {},
            [this] { return pkg.doSQL(QStringLiteral("exec PRO_REFUSE '1'"), err); }, CallFailure::ServerError},
        {"the server's error does not stay with the next call", [] {},
            [this] { return pkg.doSQL(QStringLiteral("exec PRO_OK '1'"), err); }, CallFailure::None},
        {"the connection is reset after the server had the statement: the link broke",
            [this] { link.relay().resetAfter("PRO_RESET"); },
            [this] { return pkg.doSQL(QStringLiteral("exec PRO_RESET '1'"), err); }, CallFailure::LinkBroken},
        {"the next call opens the link again", [] {},
            [this] { return pkg.DBSQL(QStringLiteral("select ID from T_A"), err); }, CallFailure::None},
        {"the host goes quiet: the call runs out its command time-out",
            [this] { link.relay().holdAnswersAfter("PRO_QUIET"); },
            [this] { return pkg.doSQL(QStringLiteral("exec PRO_QUIET '1'"), err); }, CallFailure::TimedOut},
        {"the reconnect is not due yet: refused before it was sent, a broken link",
            [this] { link.relay().answerAgain(); },
            [this] { return pkg.DBSQL(QStringLiteral("select ID from T_A"), err); }, CallFailure::LinkBroken},
        {"once it is due the call goes through", [this] { nowMs += 20000; },
            [this] { return pkg.DBSQL(QStringLiteral("select ID from T_A"), err); }, CallFailure::None},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        row.fault();
        err.clear();
        const bool ok = row.call();
        EXPECT_EQ(ok, row.expected == CallFailure::None) << err.toStdString();
        EXPECT_STREQ(name(pkg.LastFailure()), name(row.expected)) << err.toStdString();
        EXPECT_EQ(
            pkg.LastCallUnanswered(), row.expected == CallFailure::TimedOut || row.expected == CallFailure::LinkBroken);
    }
}

// A select and a statement cut off at the command time-out by a server that is alive but slow on
// them: the text handed back says in Chinese how long the database was waited for (a statement's,
// which may have run, invites no retry) and ErrorLog.txt keeps the driver's words beside it. On the
// application server the reconnect is made and the select is not sent again. The link stays: the
// next select is answered.
TEST_P(CallFailureRoutes, ACallCutOffOnALiveServerIsToldInChinese)
{
    MessageRecorder boxes;
    SQLConn->setCommandTimeout(1);
    const struct
    {
        const char *sql;
        bool select;
        const char *text;
        const char *driverWords; // how the driver's own text starts
    } rows[] = {
        {"select ID from T_SLOW", true, "数据库在1秒内没有应答，请稍后重试。", "Timeout expired"},
        {"exec PRO_SLOW '1'", false, "数据库在1秒内没有应答。", "Timeout expired"},
    };
    sql.on(QStringLiteral("select ID from T_SLOW")).rows({{"ID", FieldType::String}}, {{"1"}}).types({"varchar(10)"});
    const bool server = GetParam() == Route::AppServer;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sql);
        const QString text = QString::fromLatin1(row.sql);
        if (server)
            link.app().answerSlowlyAfter(text, 2500);
        else
            sql.on(text).heldUntilCancel().times(1);
        const QStringList before = logLines();
        const int probes = link.app().probeCount();
        err.clear();
        EXPECT_FALSE(row.select ? pkg.DBSQL(text, err) : pkg.doSQL(text, err));
        EXPECT_EQ(pkg.LastFailure(), CallFailure::TimedOut);
        EXPECT_EQ(err, QString::fromUtf8(row.text));
        const QStringList log = logLines();
        ASSERT_EQ(log.size(), before.size() + 1);
        const QString driverText = log.last().section(QString::fromUtf8(row.text) + QLatin1Char(' '), 1);
        EXPECT_TRUE(driverText.startsWith(
            server ? QStringLiteral("Read error: no answer from") : QString::fromLatin1(row.driverWords)))
            << log.last().toStdString();
        EXPECT_EQ(boxes.count(), 0) << "the caller shows the text";
        if (server) {
            const QList<AppServerCall> calls = link.app().calls();
            EXPECT_EQ(std::count_if(calls.cbegin(), calls.cend(),
                          [&text](const AppServerCall &c) { return c.in.value(1).toString() == text; }),
                1)
                << "sent once";
            EXPECT_EQ(link.app().probeCount(), probes + 1) << "the reconnect is made";
        }
        EXPECT_TRUE(pkg.DBSQL(QStringLiteral("select ID from T_A"), err)) << err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, CallFailureRoutes, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

// The SQL double scripts each kind for the callers' own tests; a broken link fails the next
// call's check of the link, so that call opens the connection again, as on the real driver.
TEST(CallFailureDouble, ScriptsEachKind)
{
    DirectSession session;
    ASSERT_TRUE(session.connected);
    session.sql.onPattern(QStringLiteral("^exec PRO_A")).error(QStringLiteral("余额不足！"));
    session.sql.onPattern(QStringLiteral("^exec PRO_B")).failure(CallFailure::TimedOut);
    session.sql.onPattern(QStringLiteral("^exec PRO_C")).failure(CallFailure::LinkBroken);
    session.sql.onPattern(QStringLiteral("^select X")).failure(CallFailure::TimedOut).times(1);
    SQLConn->setCommandTimeout(30);
    DBPkg pkg;
    pkg.SetConn(SQLConn);
    QString err;
    const struct
    {
        const char *sql;
        bool select;
        CallFailure expected;
        const char *text;
    } rows[] = {
        {"exec PRO_A", false, CallFailure::ServerError, "余额不足！"},
        // The driver's words for a time-out read as the wait that ran out, in Chinese.
        {"exec PRO_B", false, CallFailure::TimedOut, "数据库在30秒内没有应答。"},
        {"exec PRO_D", false, CallFailure::None, ""},
        {"select X from T", true, CallFailure::TimedOut, "数据库在30秒内没有应答，请稍后重试。"},
        {"select X from T", true, CallFailure::None, ""},
        // The driver's words for a broken link read as the loss of the link.
        {"exec PRO_C", false, CallFailure::LinkBroken, "与数据库的连接已断开，请检查网络后重试！"},
        {"exec PRO_D", false, CallFailure::None, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sql);
        err.clear();
        const QString text = QString::fromLatin1(row.sql);
        const bool ok = row.select ? pkg.DBSQL(text, err) : pkg.doSQL(text, err);
        EXPECT_EQ(ok, row.expected == CallFailure::None);
        EXPECT_STREQ(name(pkg.LastFailure()), name(row.expected));
        EXPECT_EQ(err, QString::fromUtf8(row.text));
    }
    EXPECT_EQ(session.sql.opens().size(), 2) << "the broken link was opened again before the last call";
}
