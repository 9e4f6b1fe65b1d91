// The data-access object's own cases on the real "MSSQL" driver (Qt's ODBC plug-in over
// FreeTDS) against the TDS peer: no SQL double in between.
#include "foundation/DBPackage.h"
#include "platform/GbkCodec.h"
#include "platform/MssqlDriver.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TempProgramDir.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::Value;

namespace {

class DBPkgTds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
            GTEST_SKIP() << "tdsodbc is not installed";
        peer.on(QStringLiteral("select ID, NAME, QTY from T_A"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"QTY", FieldType::Integer}},
                {{"1", "甲", Value::null()}, {"2", "乙", 5}})
            .types({"varchar(10)", "nvarchar(20)", "int"});
        conn.setDriverName(QStringLiteral("MSSQL"));
        conn.params().setValue(QStringLiteral("HostName"), peer.hostName());
        conn.params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
        conn.params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
        conn.params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("3"));
        conn.setTag(1);
        QString error;
        ASSERT_TRUE(conn.open(&error)) << error.toStdString();
        pkg.SetConn(&conn);
        // What the ODBC layers ask when the connection opens is not the program's.
        peer.clearTexts();
    }

    QStringList logLines() const
    {
        return platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))).split("\r\n", Qt::SkipEmptyParts);
    }

    TempProgramDir home;
    TdsPeer peer;
    platform::SqlConnection conn;
    DBPkg pkg;
};

} // namespace

TEST_F(DBPkgTds, SelectGetsThePrefixStatementsGoAsWritten)
{
    QString err = QStringLiteral("before");
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err)) << err.toStdString();
    ASSERT_TRUE(pkg.doSQL(QStringLiteral("update T_A set NAME=N'丙'; delete T_B"), err)) << err.toStdString();
    EXPECT_EQ(peer.texts(),
        QStringList({"set nocount on select ID, NAME, QTY from T_A", "update T_A set NAME=N'丙'; delete T_B"}));
    EXPECT_EQ(err, QStringLiteral("before"));
    EXPECT_EQ(pkg.SelfSQL, QStringLiteral("select ID, NAME, QTY from T_A"));
    ASSERT_EQ(pkg.qry->recordCount(), 2);
    EXPECT_EQ(pkg.qry->changeCount(), 0);
    EXPECT_EQ(pkg.qry->fields()[0].type, FieldType::String);
    EXPECT_EQ(pkg.qry->fields()[1].type, FieldType::WideString);
    EXPECT_EQ(pkg.qry->fields()[2].type, FieldType::Integer);
    EXPECT_EQ(pkg.GetStr(QStringLiteral("name")), QStringLiteral("甲"));
    EXPECT_EQ(pkg.GetInt(QStringLiteral("QTY")), 0) << "null";
    EXPECT_EQ(pkg.GetStr(QStringLiteral("QTY")), QString());
    pkg.qry->next();
    EXPECT_EQ(pkg.GetInt(QStringLiteral("QTY")), 5);
    EXPECT_EQ(pkg.GetFloat(QStringLiteral("QTY")), 5.0);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ErrorLog.txt"))));
}

// Each failure: false, the server's text, one line in ErrorLog.txt; a failed select leaves no
// rows to act on, Refresh re-runs the last good one, and the connection goes on working (each
// call after a failure first checks the link).
TEST_F(DBPkgTds, FailuresGiveTheServersTextAndOneLogLineEach)
{
    peer.onPattern(QStringLiteral("T_MISSING")).error(QStringLiteral("对象名 'T_MISSING' 无效。"));
    peer.onPattern(QStringLiteral("^exec PRO_CHARGE")).error(QStringLiteral("卡已挂失，不能消费！"));
    peer.onPattern(QStringLiteral("^insert into T_SALE_D")).error(QStringLiteral("违反了 PRIMARY KEY 约束。"));
    QString err;
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err));
    struct Case
    {
        const char *sql;
        bool select;
        const char *text;
    };
    const Case cases[] = {
        {"select * from T_MISSING", true, "对象名 'T_MISSING' 无效。"},
        {"delete T_MISSING", false, "对象名 'T_MISSING' 无效。"},
        // The procedure fails after the statement before it succeeded.
        {"update T_CARD set USED=1 where ID='7'; exec PRO_CHARGE '7', '12.50'", false, "卡已挂失，不能消费！"},
        {"SET XACT_ABORT ON; BEGIN TRAN; insert into T_SALE_M values('S1'); insert into T_SALE_D values('S1'); "
         "COMMIT",
            false, "违反了 PRIMARY KEY 约束。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        err.clear();
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_FALSE(c.select ? pkg.DBSQL(sql, err) : pkg.doSQL(sql, err));
        EXPECT_EQ(err.toStdString(), c.text);
    }
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList parts = lines[i].split(u'\t');
        EXPECT_EQ(parts.size(), 3);
        if (parts.size() < 3)
            continue;
        EXPECT_EQ(parts[2].toStdString(), cases[i].text);
    }
    EXPECT_EQ(peer.transactions(), QStringList({"begin", "rollback"}));
    EXPECT_FALSE(pkg.qry->isActive());
    EXPECT_EQ(pkg.qry->recordCount(), 0);
    EXPECT_EQ(pkg.SelfSQL, QStringLiteral("select ID, NAME, QTY from T_A"));
    peer.clearTexts();
    pkg.Refresh();
    EXPECT_EQ(peer.plainTexts(), QStringList({"select 1", "select ID, NAME, QTY from T_A"}));
    EXPECT_TRUE(pkg.SelfErrMsg.isEmpty());
    EXPECT_EQ(pkg.qry->recordCount(), 2);
    EXPECT_EQ(peer.logins().size(), 1) << "a link that answers is kept";
}

// A select whose server error comes after its rows (a divide by zero in a later row of a view)
// fails whatever the number of rows before it, with short columns (read in blocks of 256) and
// with a long one (read row by row), outside a transaction and inside one: false, the server's
// text, no row, one line in ErrorLog.txt.
TEST_F(DBPkgTds, ASelectFailingAfterItsRowsFailsWhateverTheirCount)
{
    const QString divide = QStringLiteral("遇到以零作除数错误。");
    const QList<platform::FieldDef> fields = {{"ID", FieldType::Integer}, {"NAME", FieldType::WideString},
        {"AMT", FieldType::Currency}, {"NOTE", FieldType::Memo}};
    const auto rows = [](int count) {
        QList<QList<Value>> rows;
        for (int r = 0; r < count; ++r)
            rows.append({r, QStringLiteral("会员%1").arg(r), QStringLiteral("%1.25").arg(r), QStringLiteral("备注")});
        return rows;
    };
    const int counts[] = {0, 1, 255, 256, 257, 700};
    for (const int n : counts) {
        peer.on(QStringLiteral("select * from T_SHORT%1").arg(n))
            .rows(fields, rows(n))
            .types({"int", "nvarchar(20)", "money", "nvarchar(40)"})
            .error(divide);
        peer.on(QStringLiteral("select * from T_LONG%1").arg(n))
            .rows(fields, rows(n))
            .types({"int", "nvarchar(20)", "money", "nvarchar(max)"})
            .error(divide);
    }
    int lines = 0;
    for (const bool inTransaction : {false, true}) {
        for (const char *table : {"T_SHORT", "T_LONG"}) {
            for (const int n : counts) {
                const QString sql = QStringLiteral("select * from %1%2").arg(QLatin1String(table)).arg(n);
                SCOPED_TRACE(sql.toStdString() + (inTransaction ? " in a transaction" : ""));
                QString err;
                ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err)) << err.toStdString();
                if (inTransaction) {
                    ASSERT_TRUE(conn.driver()->beginTransaction(&err)) << err.toStdString();
                }
                EXPECT_FALSE(pkg.DBSQL(sql, err));
                EXPECT_EQ(err.toStdString(), divide.toStdString());
                EXPECT_EQ(pkg.qry->recordCount(), 0);
                EXPECT_FALSE(pkg.qry->isActive());
                const QStringList log = logLines();
                EXPECT_EQ(log.size(), ++lines);
                EXPECT_TRUE(!log.isEmpty() && log.last().endsWith(QStringLiteral("\t") + divide));
                if (inTransaction) {
                    EXPECT_TRUE(conn.driver()->rollback(&err)) << err.toStdString();
                }
            }
        }
    }
    EXPECT_TRUE(peer.protocolErrors().isEmpty()) << peer.protocolErrors().join(u'\n').toStdString();
}

// Warnings with a select's rows leave it whole: an aggregate's note that NULLs were left out
// (SQLSTATE 01003) after the rows, a PRINT (01000) before them or after them.
TEST_F(DBPkgTds, WarningsWithASelectKeepAllItsRows)
{
    QList<QList<Value>> rows;
    for (int r = 0; r < 300; ++r)
        rows.append({r, QStringLiteral("会员%1").arg(r)});
    const QList<platform::FieldDef> fields = {{"ID", FieldType::Integer}, {"NAME", FieldType::WideString}};
    peer.on(QStringLiteral("select * from VIW_TOTALS"))
        .rows(fields, rows)
        .notice(8153, QStringLiteral("警告: 聚合或其他 SET 操作消除了 Null 值。"));
    peer.on(QStringLiteral("select * from T_300")).rows(fields, rows);
    peer.on(QStringLiteral("print '开始'")).notice(0, QStringLiteral("开始"));
    peer.on(QStringLiteral("print '完成'")).notice(0, QStringLiteral("完成"));
    for (const char *sql :
        {"select * from VIW_TOTALS", "print '开始'; select * from T_300", "select * from T_300; print '完成'"}) {
        SCOPED_TRACE(sql);
        QString err = QStringLiteral("before");
        ASSERT_TRUE(pkg.DBSQL(QString::fromUtf8(sql), err)) << err.toStdString();
        EXPECT_EQ(err, QStringLiteral("before"));
        ASSERT_EQ(pkg.qry->recordCount(), 300);
        pkg.qry->last();
        EXPECT_EQ(pkg.GetStr(QStringLiteral("NAME")), QStringLiteral("会员299"));
    }
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("ErrorLog.txt"))));
    EXPECT_TRUE(peer.protocolErrors().isEmpty()) << peer.protocolErrors().join(u'\n').toStdString();
}

// A save binds its blobs by name; the server gets them as numbered parameters of the same
// statement, and what it stored reads back whole.
TEST_F(DBPkgTds, SaveBindsBlobsAndTheyReadBack)
{
    const QByteArray picture = QByteArray(300 * 1024, '\x5A') + QByteArray("\0\xFF end", 6);
    peer.on(QStringLiteral("select * from T_PIC"))
        .rows({{"ID", FieldType::String}, {"PIC", FieldType::Blob}, {"NOTE", FieldType::Memo}},
            {{"1", Value::null(), "旧"}})
        .types({"varchar(10)", "image", "ntext"});
    peer.columns(QStringLiteral("T_PIC"), {"ID", "PIC", "NOTE"});
    QString err;
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select * from T_PIC"), err)) << err.toStdString();
    ASSERT_EQ(pkg.qry->fields()[1].type, FieldType::Blob);
    ASSERT_EQ(pkg.qry->fields()[2].type, FieldType::Memo);
    pkg.qry->edit();
    ASSERT_TRUE(pkg.qry->setValue(QStringLiteral("PIC"), picture));
    ASSERT_TRUE(pkg.qry->setValue(QStringLiteral("NOTE"), QStringLiteral("新备注")));
    pkg.qry->post();
    peer.clearTexts();
    ASSERT_TRUE(pkg.SaveData(QStringLiteral("T_PIC"), QStringLiteral("ID"), err)) << err.toStdString();
    const QList<SqlDouble::Call> calls = peer.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].sql, QStringLiteral("exec sp_columns T_PIC"));
    EXPECT_EQ(calls[1].sql, QStringLiteral(" update T_PIC set PIC =@P1 ,NOTE = '新备注' where ID = '1'"));
    ASSERT_TRUE(calls[1].blobs.contains(QStringLiteral("@P1")));
    EXPECT_TRUE(calls[1].blobs.value(QStringLiteral("@P1")) == picture);

    peer.on(QStringLiteral("select * from T_PIC"))
        .rows({{"ID", FieldType::String}, {"PIC", FieldType::Blob}, {"NOTE", FieldType::Memo}},
            {{"1", calls[1].blobs.value(QStringLiteral("@P1")), "新备注"}})
        .types({"varchar(10)", "image", "ntext"});
    pkg.Refresh();
    ASSERT_TRUE(pkg.SelfErrMsg.isEmpty()) << pkg.SelfErrMsg.toStdString();
    EXPECT_TRUE(pkg.qry->value(QStringLiteral("PIC")).toBytes() == picture);
    EXPECT_EQ(pkg.GetStr(QStringLiteral("NOTE")), QStringLiteral("新备注"));
}

// The link breaks after the server received a save: the save fails and is never sent again;
// the next calls find the link dead, open it again and work, with no box.
TEST_F(DBPkgTds, ABrokenLinkIsOpenedAgainAndTheLostCallIsNotRepeated)
{
    MessageRecorder boxes;
    peer.resetOn(QStringLiteral("^exec PRO_SAVE"));
    QString err;
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err)) << err.toStdString();
    EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '1'"), err));
    EXPECT_FALSE(err.isEmpty());
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err)) << err.toStdString();
    EXPECT_EQ(pkg.qry->recordCount(), 2);
    ASSERT_TRUE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '2'"), err)) << err.toStdString();
    // The check of the dead link never reached the server.
    // What the ODBC layers ask of a new connection is not the program's.
    EXPECT_EQ(peer.plainTexts().filter(QRegularExpression(QStringLiteral("^(select ID|exec PRO_SAVE)"))),
        QStringList({"select ID, NAME, QTY from T_A", "exec PRO_SAVE '1'", "select ID, NAME, QTY from T_A",
            "exec PRO_SAVE '2'"}));
    EXPECT_FALSE(peer.plainTexts().contains(QStringLiteral("select 1")));
    EXPECT_EQ(peer.logins().size(), 2);
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(peer.protocolErrors().isEmpty()) << peer.protocolErrors().join(u'\n').toStdString();
}

// A server that stays away: the first reconnect that fails tells the user once (in ErrorLog.txt
// while no window is up), later calls try again quietly; when the server is back the link comes
// back, and the next loss is told again.
TEST_F(DBPkgTds, AServerThatStaysAwayIsToldOncePerLoss)
{
    const QString lost = QStringLiteral("与数据库的连接已断开，请检查网络后重试！");
    MessageRecorder boxes;
    qint64 nowMs = 0;
    conn.setMsClock([&nowMs] { return nowMs; });
    QString err;
    const auto select = [&] { return pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err); };
    ASSERT_TRUE(select()) << err.toStdString();

    peer.setAway(true);
    EXPECT_FALSE(select()) << "the call that meets the break";
    EXPECT_FALSE(select()) << "the reconnect fails";
    EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '1'"), err));
    EXPECT_FALSE(pkg.qry->isActive()) << "no rows of the read before the break";
    EXPECT_EQ(boxes.count(), 0);
    // The loss told, apart from the failed calls' lines that name it beside the driver's text.
    const QRegularExpression told(QLatin1Char('\t') + lost + QLatin1Char('$'));
    EXPECT_EQ(logLines().filter(told).size(), 1) << "no window was up";

    peer.setAway(false);
    nowMs += platform::SqlConnection::ReconnectSpacingMs;
    ASSERT_TRUE(select()) << err.toStdString();
    EXPECT_EQ(pkg.qry->recordCount(), 2);
    EXPECT_TRUE(conn.connected());

    QWidget window;
    window.show();
    peer.setAway(true);
    for (int call = 0; call < 4; ++call)
        EXPECT_FALSE(select());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, lost);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(logLines().filter(told).size(), 1);
    // Nothing was run twice: the statement met the break before the server read it.
    EXPECT_FALSE(peer.plainTexts().contains(QStringLiteral("exec PRO_SAVE '1'")));
    conn.setMsClock({});
}

// A server that stops answering (a cable pulled): its connections break and new ones are never
// answered. The sign-in's login wait is 15 s, yet each call during the outage fails within the
// short wait of a reconnect, and after a failed reconnect the calls of the next ten seconds fail
// at once with its text instead of waiting again; the first call when the next attempt is due
// finds the server back. A plain reset, whose reconnect works at once, is not spaced.
TEST_F(DBPkgTds, AServerThatStopsAnsweringIsTriedAgainEveryTenSeconds)
{
    MessageRecorder boxes;
    qint64 nowMs = 1000000;
    conn.setMsClock([&nowMs] { return nowMs; });
    conn.params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("15"));
    QString err;
    const auto select = [&] { return pkg.DBSQL(QStringLiteral("select ID, NAME, QTY from T_A"), err); };
    const auto timed = [&](bool *ok) {
        QElapsedTimer t;
        t.start();
        *ok = select();
        return t.elapsed();
    };
    ASSERT_TRUE(select()) << err.toStdString();

    peer.setAway(true);
    bool ok = true;
    EXPECT_LT(timed(&ok), 4000) << "the call that meets the break";
    EXPECT_FALSE(ok);
    peer.setAway(false);
    peer.setSilent(true);
    EXPECT_LT(timed(&ok), 4000) << "the reconnect waits 3 s for the login, not the sign-in's 15 s";
    EXPECT_FALSE(ok);
    const QString attempt = err;
    EXPECT_FALSE(attempt.isEmpty());
    const qint64 failedAt = nowMs;
    for (const qint64 later : {1000, 9999}) {
        nowMs = failedAt + later;
        err.clear();
        EXPECT_LT(timed(&ok), 1500) << "no attempt " << later << " ms after the failed one";
        EXPECT_FALSE(ok);
        EXPECT_EQ(err, attempt) << "the failed attempt's text";
    }
    EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '1'"), err));
    EXPECT_EQ(err, attempt);

    peer.setSilent(false);
    nowMs = failedAt + 10000;
    ASSERT_TRUE(select()) << "the attempt now due finds the server back: " << err.toStdString();
    EXPECT_EQ(pkg.qry->recordCount(), 2);

    // Resets whose reconnect works at once: each next call gets through, the clock standing still.
    for (int reset = 0; reset < 2; ++reset) {
        peer.resetOn(QStringLiteral("^exec PRO_SAVE"));
        EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_SAVE '2'"), err));
        ASSERT_TRUE(select()) << "reset " << reset << ": " << err.toStdString();
    }
    EXPECT_FALSE(peer.plainTexts().contains(QStringLiteral("exec PRO_SAVE '1'"))) << "nothing sent while waiting";
    EXPECT_EQ(boxes.count(), 0) << "no window was up";
    conn.setMsClock({});
}

namespace {

// SQL Server's truncation refusal quotes the start of the value: through the real driver a
// statement carrying a secret leaves the message in the log with its quoted texts masked;
// another statement's message stays whole.
TEST_F(DBPkgTds, ASecretQuotedBackByTheServerNeverReachesTheLog)
{
    const QString secret = QStringLiteral("Zq7wK9").repeated(21);
    const QString refusal
        = QStringLiteral("String or binary data would be truncated in table 'QZ_TESMAR.dbo.T_L_EMPLOY', "
                         "column 'PASSWORD'. Truncated value: '%1'.")
              .arg(secret.left(50));
    peer.onPattern(QStringLiteral("^update T_L_EMPLOY")).error(refusal);
    QString err;
    EXPECT_FALSE(
        pkg.doSecretSQL(QStringLiteral("update T_L_EMPLOY set [PASSWORD]='%1' where ID='E1'").arg(secret), err));
    EXPECT_FALSE(err.contains(QStringLiteral("Zq7w"))) << err.toStdString();
    EXPECT_FALSE(pkg.doSQL(QStringLiteral("update T_L_EMPLOY set NAME='x' where ID='E1'"), err));
    EXPECT_EQ(err, refusal);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
        "String or binary data would be truncated in table '***', column '***'. Truncated value: '***'")))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Zq7w"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(refusal)) << lines[1].toStdString();
}

} // namespace
