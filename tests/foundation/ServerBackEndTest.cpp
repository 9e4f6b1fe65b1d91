/*
 * Runs DBPkg through the application-server driver against a local peer that answers from the SQL
 * double. A test scripts an answer or a fault, calls a select, execute or save method, and then
 * compares the traces left behind: statements run, calls received, reconnect probes, message boxes
 * and log lines. The central rule is what may be sent twice after a lost connection: a plain
 * select may, a statement that could change data may only if the server cannot have run it, and a
 * save is not repeated at all. The remaining tests fix the error texts and what the log may show
 * of a statement.
 */
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "platform/GbkCodec.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

const QString MemberSelect = QStringLiteral("select ID, NAME from T_L_CLIENT where NAME like '%会员%'");
// No answer is scripted for this text in the fixture; the double accepts it as a success.
const QString SaleExec = QStringLiteral("exec PRO_SAVE_SALE '22881DCD-6500-4A1B-1A2B-3C4D5E6F9C8D', 100");

class ServerBackEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The peer must be tied to the double before the connection is opened, since its answers
        // come from there.
        peer.answerFrom(sql);
        sql.on(MemberSelect)
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"1", "会员甲"}, {"2", "会员乙"}});
        conn.setDriverName(QStringLiteral("DataSnap"));
        conn.params().setValue(QStringLiteral("HostName"), peer.host());
        conn.params().setValue(QStringLiteral("Port"), QString::number(peer.port()));
        conn.params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
        conn.params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        conn.setTag(0);
        QString error;
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
        pkg.SetConn(&conn);
        // Drops whatever the opening recorded, so a test counts from zero.
        peer.clearCalls();
        sql.clearTexts();
    }

    void TearDown() override
    {
        // The proxy is a global and would outlive the connection and the peer of this test.
        // Deleting it here, before the members go, gives the next test a new proxy with no
        // prepared commands.
        delete ServerProxy;
        ServerProxy = nullptr;
    }

    // Empty parts are skipped so that the line end after the last entry does not count as another
    // line.
    QStringList logLines() const
    {
        // The log is written in the ANSI code page.
        return platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))).split("\r\n", Qt::SkipEmptyParts);
    }

    // What the server ran (the double records texts only for calls that reached it).
    QStringList ranOnServer() const { return sql.texts(); }

    // The order matters on destruction, which runs from the bottom up: the package goes before the
    // connection it points to, and the peer before the double it answers from.
    TempProgramDir home;
    MessageRecorder boxes;
    SqlDouble sql;
    AppServerPeer peer;
    platform::SqlConnection conn;
    DBPkg pkg;
};

} // namespace

TEST_F(ServerBackEndTest, SelectAndExecuteReachTheServerExactlyAsWritten)
{
    // The old text must be gone afterwards: a successful select clears err, whereas a save with
    // nothing to send leaves it as it was.
    QString err = QStringLiteral("before");
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err)) << err.toStdString();
    EXPECT_TRUE(err.isEmpty());
    EXPECT_EQ(pkg.SelfSQL, MemberSelect);
    ASSERT_EQ(pkg.qry->recordCount(), 2);
    EXPECT_EQ(pkg.GetStr(QStringLiteral("NAME")), QStringLiteral("会员甲"));

    ASSERT_TRUE(pkg.doSQL(SaleExec, err)) << err.toStdString();
    EXPECT_EQ(ranOnServer(), QStringList({MemberSelect, SaleExec})) << "no \"set nocount on \" on this back end";

    const QList<AppServerCall> calls = peer.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].method, QStringLiteral("GetData_D"));
    EXPECT_EQ(calls[1].method, QStringLiteral("Execsql_D"));
    for (const AppServerCall &call : calls)
        EXPECT_EQ(call.in.value(0).toString(), QStringLiteral("ACC01")) << "account database from the parameter";
    EXPECT_FALSE(calls[0].sentExpectContinue) << "a plain select may always be repeated";
    // With the HTTP header Expect: 100-continue a client can hold back the request body until the
    // server agrees to take it. A connection lost before that point means the statement did not
    // run.
    EXPECT_TRUE(calls[1].sentExpectContinue) << "a statement is guarded against running twice";
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ServerBackEndTest, CommandsArePreparedOncePerProxy)
{
    QString err;
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err));
    ASSERT_NE(ServerProxy, nullptr);
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err));
    ASSERT_TRUE(pkg.doSQL(SaleExec, err));
    // Three calls use two server methods, GetData_D and Execsql_D, and the second select reuses
    // the command of the first.
    EXPECT_EQ(ServerProxy->preparedCommandCount(), 2);
}

TEST_F(ServerBackEndTest, DroppedSelectReconnectsWithANewProxyAndReturnsTheRetrysRows)
{
    QString err;
    // Filling the old proxy with two commands makes the later count of 1 conclusive: it can only
    // come from a proxy that has prepared the select and nothing else.
    ASSERT_TRUE(pkg.doSQL(SaleExec, err));
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err));
    ASSERT_EQ(ServerProxy->preparedCommandCount(), 2);
    sql.clearTexts();

    // The server reads and runs this select before the connection drops, so the double records the
    // text twice although just one answer arrives.
    peer.dropNext(AppServerDrop::AfterReading);
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err)) << err.toStdString();
    EXPECT_EQ(pkg.qry->recordCount(), 2);
    EXPECT_EQ(peer.probeCount(), 1) << "one reconnect";
    EXPECT_EQ(ServerProxy->preparedCommandCount(), 1) << "a new proxy made only the retry's command";
    EXPECT_EQ(ranOnServer(), QStringList({MemberSelect, MemberSelect}));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty()) << "exceptions are not logged on this back end";
}

TEST_F(ServerBackEndTest, FailuresWithoutATriggerWordReturnAtOnce)
{
    QString err;
    // This failure reaches the client as an exception, which is returned but not logged. An error
    // text that the server sends as its answer, as below, is logged.
    peer.raiseNext(QStringLiteral("Invalid column name 'NAMEX'."));
    EXPECT_FALSE(pkg.DBSQL(MemberSelect, err));
    EXPECT_EQ(err, QStringLiteral("Invalid column name 'NAMEX'."));
    EXPECT_EQ(peer.callCount(), 1);
    EXPECT_EQ(peer.probeCount(), 0);
    EXPECT_TRUE(logLines().isEmpty());

    sql.onPattern(QStringLiteral("^select \\* from T_MISSING"))
        .error(QStringLiteral("Invalid object name 'T_MISSING'."));
    EXPECT_FALSE(pkg.DBSQL(QStringLiteral("select * from T_MISSING"), err));
    EXPECT_EQ(err, QStringLiteral("Invalid object name 'T_MISSING'."));
    ASSERT_EQ(logLines().size(), 1) << "an error text from the server is logged";
    EXPECT_TRUE(logLines().at(0).endsWith(QStringLiteral("\tInvalid object name 'T_MISSING'.")));
    EXPECT_EQ(peer.callCount(), 2);

    // This time-out is reported by the server in its answer, so the connection itself works and
    // there is no reason to reconnect or repeat.
    peer.answerNextWithErrorText(QStringLiteral("超时已过期"));
    EXPECT_FALSE(pkg.DBSQL(MemberSelect, err));
    EXPECT_EQ(err, QStringLiteral("超时已过期"));
    // Two lines after three failures: the raised exception left none.
    EXPECT_EQ(logLines().size(), 2);
    EXPECT_EQ(peer.callCount(), 3);
    EXPECT_EQ(peer.probeCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ServerBackEndTest, FailedReconnectShowsTheConnectionBox)
{
    QString err;
    peer.dropNext(AppServerDrop::AfterReading);
    // After the dropped call the peer takes no new connection, so the reconnect fails as well.
    peer.refuseAfterNextFault();
    EXPECT_FALSE(pkg.DBSQL(MemberSelect, err));
    // The caller gets the text of the dropped call, not that of the failed reconnect, which the
    // box reports.
    EXPECT_TRUE(err.contains(QLatin1String("Socket"))) << "the first message: " << err.toStdString();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("与服务器连接失败，请检查网络！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(peer.callCount(), 1) << "no retry";
    EXPECT_FALSE(conn.connected());
}

// A select whose connection dropped is sent again after the reconnect; one that the program's own
// time-out ended had reached a server that may still be at it, so only the reconnect is made (a
// quiet host is told as before) and the user waits out one time-out. The text handed back says in
// Chinese that the database did not answer; ErrorLog.txt keeps the transport's words.
TEST_F(ServerBackEndTest, FailedRetryShowsTheNetworkBoxOnlyForItsWords)
{
    struct Case
    {
        const char *why;
        bool slowFirst; // the first failure is a read time-out ("Read error"), else a dropped connection ("Socket")
        int calls;
        bool box;
    };
    const Case cases[] = {
        {"socket: retry, the retry timed out, then the box", false, 2, true},
        {"read time-out: reconnect, no retry and no box", true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        peer.clearCalls();
        // A fresh opening with a short answer time; the proxy of the old opening goes with it.
        conn.close();
        delete ServerProxy;
        ServerProxy = nullptr;
        conn.params().setValue(QStringLiteral("CommunicationTimeout"), QStringLiteral("200"));
        EXPECT_TRUE(conn.open());
        // Both baselines are taken after the opening, so nothing it adds is counted, and the log
        // still holds the line of the case before.
        const int probes = peer.probeCount();
        const qsizetype logged = logLines().size();
        if (!c.slowFirst)
            peer.dropNext(AppServerDrop::AfterReading);
        // The delay of 600 ms is well over the limit of 200 ms. In the first case the drop uses up
        // call 1 and the slow answer meets the retry; in the second it meets call 1 itself.
        peer.answerNextSlowly(600);
        QString err;
        EXPECT_FALSE(pkg.DBSQL(MemberSelect, err));
        // The text for the user counts in whole seconds and gives the 200 ms limit as 1, not 0.
        // The exact limit and the address appear in the log line alone.
        EXPECT_EQ(err, QStringLiteral("数据库在1秒内没有应答，请稍后重试。"));
        EXPECT_EQ(pkg.LastFailure(), platform::CallFailure::TimedOut);
        EXPECT_EQ(peer.callCount(), c.calls);
        EXPECT_EQ(peer.probeCount(), probes + 1) << "the reconnect is made either way";
        ASSERT_EQ(logLines().size(), logged + 1);
        EXPECT_TRUE(logLines().last().endsWith(QStringLiteral(
            "\t数据库在1秒内没有应答，请稍后重试。 Read error: no answer from 127.0.0.1:%1 within 200 ms.")
                                                   .arg(peer.port())))
            << logLines().last().toStdString();
        // The box depends on the retry having failed, so the second case, which makes no retry,
        // shows none although it returns the same text.
        EXPECT_EQ(boxes.count(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("网络连接异常，请检查网络！"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        }
    }
}

TEST_F(ServerBackEndTest, ExecuteIsRepeatedOnlyWhenTheServerCannotHaveRunIt)
{
    struct Case
    {
        const char *why;
        AppServerDrop drop;
        bool answer;
        int runs;
    };
    const Case cases[] = {
        {"dropped before the server took it: repeated once", AppServerDrop::BeforeReading, true, 1},
        {"dropped after sending: it may have run, no repeat", AppServerDrop::AfterReading, false, 1},
    };
    for (const Case &c : cases) {
        sql.clearTexts();
        peer.clearCalls();
        peer.dropNext(c.drop);
        QString err;
        EXPECT_EQ(pkg.doSQL(SaleExec, err), c.answer) << c.why << ": " << err.toStdString();
        // The count is 1 in both cases for opposite reasons. Dropped before reading, the first
        // attempt never ran and the repeat did; dropped after reading, the first attempt ran and
        // was not repeated. A sale must not be booked twice.
        EXPECT_EQ(ranOnServer().count(SaleExec), c.runs) << c.why;
        EXPECT_EQ(peer.probeCount(), 1) << c.why << ": reconnected either way";
        if (!c.answer) {
            EXPECT_TRUE(err.contains(QLatin1String("after the request was sent"))) << err.toStdString();
        }
        EXPECT_EQ(boxes.count(), 0) << c.why;
    }
}

// A procedure can return rows and still write data, so DBSQL goes by the statement it is given:
// this exec is handled like one sent through doSQL, not like a plain select.
TEST_F(ServerBackEndTest, SelectThatMayChangeDataFollowsTheExecuteRule)
{
    const QString catalogued = QStringLiteral("exec PRO_GET_CARD_STATE '0001', 'SALE'");
    QString err;
    peer.dropNext(AppServerDrop::AfterReading);
    EXPECT_FALSE(pkg.DBSQL(catalogued, err));
    // One run, where a plain select dropped at the same point would show two.
    EXPECT_EQ(ranOnServer(), QStringList({catalogued}));

    sql.clearTexts();
    // The server never saw this attempt, so the single run recorded is the repeat.
    peer.dropNext(AppServerDrop::BeforeReading);
    EXPECT_TRUE(pkg.DBSQL(catalogued, err)) << err.toStdString();
    EXPECT_EQ(ranOnServer(), QStringList({catalogued}));
}

TEST_F(ServerBackEndTest, ExecuteErrorTexts)
{
    struct Case
    {
        const char *why;
        QString text;
        bool answer;
    };
    const Case cases[] = {
        {"only blanks count as success", QStringLiteral("   "), true},
        {"a real error text fails and is logged in brackets", QStringLiteral("余额不足！"), false},
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("前台消费"));
    window.show();
    // The log line names the title of the active window, so one is made active here.
    QApplication::setActiveWindow(&window);
    for (const Case &c : cases) {
        sql.onPattern(QStringLiteral("^exec PRO_SAVE_SALE")).error(c.text);
        QString err;
        EXPECT_EQ(pkg.doSQL(SaleExec, err), c.answer) << c.why;
        // The blanks are handed back even on success, so callers have to test the return value and
        // not whether err is empty.
        EXPECT_EQ(err, c.text) << c.why;
    }
    const QStringList lines = logLines();
    // The row of blanks leaves no log line; the one line belongs to the real error.
    ASSERT_EQ(lines.size(), 1);
    // Some platforms do not activate the window on request, so the expected title is taken from
    // what is really active.
    const QString caption = QApplication::activeWindow() ? QStringLiteral("前台消费") : QString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\t[%1][sql:exec PRO_SAVE_SALE '***', 100][余额不足！]").arg(caption)))
        << lines[0].toStdString();
}

// A refused statement is logged in its frame with the reason, every text literal it carried
// written as '***': the statements that set passwords and keys leave no value in ErrorLog.txt.
TEST_F(ServerBackEndTest, RefusedStatementIsLoggedWithoutItsLiterals)
{
    struct Case
    {
        const char *why;
        const char *statement;
        const char *logged;
    };
    // Each literal becomes the same mask whatever its length, even an empty one, so N'' cannot be
    // told from N'密钥' in the log. A doubled quote does not end a literal: 'a''b;--' gives one
    // mask, not two.
    const Case cases[] = {
        {"texts masked, names, numbers and keywords kept",
            "update T_L_EMPLOY set [PASSWORD]='Zq7wNewSecret' where ID='E1' and N=2",
            "update T_L_EMPLOY set [PASSWORD]='***' where ID='***' and N=2"},
        {"a doubled quote belongs to its literal", "update T_L_CLIENT set password='a''b;--' where ID=7",
            "update T_L_CLIENT set password='***' where ID=7"},
        {"a national literal keeps its N", "exec PRO_X N'密钥', N'', 3.5", "exec PRO_X N'***', N'***', 3.5"},
        {"an unclosed literal is masked to the end", "select 1 where A='open secret", "select 1 where A='***'"},
        {"a statement without literals is logged as it was", "delete from T_TMP where ID=1",
            "delete from T_TMP where ID=1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        sql.on(QString::fromUtf8(c.statement)).error(QStringLiteral("拒绝执行"));
        QString err;
        EXPECT_FALSE(pkg.doSQL(QString::fromUtf8(c.statement), err));
        EXPECT_EQ(err, QStringLiteral("拒绝执行"));
        ASSERT_FALSE(logLines().isEmpty());
        // The log grows from case to case, so the newest line is the one compared, and just its
        // end, because the parts in front vary.
        EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("[sql:%1][拒绝执行]").arg(QString::fromUtf8(c.logged))))
            << logLines().last().toStdString();
    }
}

TEST_F(ServerBackEndTest, SaveSendsThePackedChangeLogAndMergesItOnSuccess)
{
    // The save takes the table's columns from the double, so they have to be declared before
    // saving.
    sql.columns(QStringLiteral("T_L_CLIENT"), {QStringLiteral("ID"), QStringLiteral("NAME")});
    QString err;
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err));
    sql.clearTexts();
    // Moving to the second row makes sure that the key in the where clause comes from the edited
    // row.
    ASSERT_TRUE(pkg.qry->locate(QStringLiteral("ID"), Value(QStringLiteral("2"))));
    ASSERT_TRUE(pkg.qry->edit());
    ASSERT_TRUE(pkg.qry->setValue(QStringLiteral("NAME"), Value(QStringLiteral("会员丙"))));
    // Left in edit state: the save posts the row first.
    ASSERT_TRUE(pkg.SaveData(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), err)) << err.toStdString();
    EXPECT_EQ(ranOnServer(), QStringList({QStringLiteral(" update T_L_CLIENT set NAME = '会员丙' where ID = '2'")}));
    EXPECT_EQ(pkg.qry->changeCount(), 0) << "merged";
    // One call was the select and one the save; the third argument of the save names the table.
    ASSERT_EQ(peer.calls().size(), 2);
    EXPECT_EQ(peer.calls().at(1).in.value(2).toString(), QStringLiteral("T_L_CLIENT"));

    err = QStringLiteral("untouched");
    EXPECT_TRUE(pkg.SaveData(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), err));
    EXPECT_EQ(peer.calls().size(), 2) << "nothing left to send";
    EXPECT_EQ(err, QStringLiteral("untouched"));
}

TEST_F(ServerBackEndTest, FailedSaveKeepsTheChangeLogAndDoesNotRetry)
{
    sql.columns(QStringLiteral("T_L_CLIENT"), {QStringLiteral("ID"), QStringLiteral("NAME")});
    QString err;
    ASSERT_TRUE(pkg.DBSQL(MemberSelect, err));
    ASSERT_TRUE(pkg.qry->edit());
    ASSERT_TRUE(pkg.qry->setValue(QStringLiteral("NAME"), Value(QStringLiteral("x"))));
    ASSERT_TRUE(pkg.qry->post());

    // The pattern starts with a blank because the generated update does.
    sql.onPattern(QStringLiteral("^ update T_L_CLIENT")).error(QStringLiteral("违反了 PRIMARY KEY 约束"));
    EXPECT_FALSE(pkg.SaveData(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), err));
    EXPECT_EQ(err, QStringLiteral("违反了 PRIMARY KEY 约束"));
    EXPECT_EQ(pkg.qry->changeCount(), 1);

    // The server had read the request before the connection broke, so the change may already be
    // stored and sending it again could apply it twice. The log is kept and the decision is left
    // to the caller.
    peer.dropNext(AppServerDrop::AfterReading);
    EXPECT_FALSE(pkg.SaveData(QStringLiteral("T_L_CLIENT"), QStringLiteral("ID"), err));
    EXPECT_TRUE(err.contains(QLatin1String("Socket")));
    EXPECT_EQ(peer.probeCount(), 0) << "no reconnect";
    EXPECT_EQ(pkg.qry->changeCount(), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ServerBackEndTest, ExplicitDatabaseVariantsLogAndWarnOfTheEnd)
{
    QString err;
    // The _D methods take the database as an argument, while doTranSQL has none and uses the
    // connection's parameter. That is why ACC01 comes last in the list below.
    ASSERT_TRUE(pkg.DBSQL_D(QStringLiteral("ACC02"), MemberSelect, err)) << err.toStdString();
    ASSERT_TRUE(pkg.doSQL_D1(QStringLiteral("ACC02"), SaleExec, err)) << err.toStdString();
    ASSERT_TRUE(pkg.doTranSQL(SaleExec, err)) << err.toStdString();
    QStringList methods, databases;
    for (const AppServerCall &call : peer.calls()) {
        methods << call.method;
        databases << call.in.value(0).toString();
    }
    EXPECT_EQ(methods, QStringList({"GetData_D", "Execsql_D1", "ExecTransql_D"}));
    EXPECT_EQ(databases, QStringList({"ACC02", "ACC02", "ACC01"}));

    peer.dropNext(AppServerDrop::AfterReading);
    // The same drop in doSQL leads to a quiet reconnect. Here it gives a box that announces the
    // end of the program, and a log line that ends with the text handed back in err.
    EXPECT_FALSE(pkg.doSQL_D(QStringLiteral("ACC02"), SaleExec, err));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("与服务器连接失败，程序即将退出，请检查网络！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines().at(0).endsWith(err));
    EXPECT_EQ(peer.probeCount(), 0) << "these variants never reconnect";
}
