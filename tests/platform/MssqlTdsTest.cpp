// The real "MSSQL" driver (Qt's ODBC plug-in over FreeTDS) against the TDS peer: what the SQL
// double stands for, checked on the real path.
#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TdsReader.h"
#include "tests/support/TestText.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Each test runs on its own fixture object, so rules, recorded statements and sessions of the peer
// never carry over from one test to the next. A test sets its rules on the peer, opens a
// connection to it, and then checks both what the driver returned and what the peer recorded.
class MssqlTds : public ::testing::Test
{
protected:
    // A skip raised in SetUp also keeps the test body from running, so no test tries to connect
    // where the ODBC driver is missing.
    void SetUp() override
    {
        if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
            GTEST_SKIP() << "tdsodbc is not installed";
    }

    // Gives back a connection that is set up but not yet opened, so a test can still replace a
    // parameter, such as the database or the login timeout, before it calls open. The caller owns
    // it; a test that needs a second session keeps one of its own beside the fixture's.
    std::unique_ptr<platform::SqlConnection> connection(const QString &password = QStringLiteral("pw"))
    {
        auto conn = std::make_unique<platform::SqlConnection>();
        conn->setDriverName(QStringLiteral("MSSQL"));
        conn->params().setValue(QStringLiteral("HostName"), peer.hostName());
        conn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
        conn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
        conn->params().setValue(QStringLiteral("Password"), password);
        // Kept short because the silent-server test waits it out in full; the reopen test puts 5
        // in its place.
        conn->params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("2"));
        conn->setTag(1);
        return conn;
    }

    // Replaces the fixture's connection, which destroys the one from an earlier call, so a driver
    // pointer taken before must not be used afterwards. A gtest ASSERT can't be used in a function
    // that returns a value, so a failed open is only noted here and callers check the pointer
    // themselves.
    platform::SqlDriver *open()
    {
        conn = connection();
        QString error;
        EXPECT_TRUE(conn->open(&error)) << error.toStdString();
        return conn->driver();
    }

    std::string peerErrors() const { return peer.protocolErrors().join(QStringLiteral(" | ")).toStdString(); }

    // Declared before conn and so destroyed after it: the client side goes first, while the server
    // it talks to still exists.
    TdsPeer peer;
    std::unique_ptr<platform::SqlConnection> conn;
};

} // namespace

// Every server type the program meets comes back with the field type and value the SQL double
// would give for the same rule, and NULL stays null whatever the type.
TEST_F(MssqlTds, EveryColumnTypeReadsBackWithItsValueAndType)
{
    // The type is what the data set must report for the server's sqlType. The sent value is what
    // the peer puts in the row and expected is what must be read; they differ where the server
    // pads a text or where a decimal is sent as text and compared as a number.
    struct Case
    {
        const char *sqlType;
        FieldType type;
        Value sent;
        Value expected;
    };
    // A leap day, with milliseconds that the coarse datetime type can hold: it counts in 1/300 s,
    // and 120 ms is exactly 36 of those, so nothing is rounded on the way.
    const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30, 120));
    // Values sit where a wrong conversion shows. The bigint is 2^53 + 1, which a double would turn
    // into 9007199254740992. A tinyint is unsigned, so 255 needs the wider SmallInt. Fixed-width
    // texts come back filled with spaces: "店" in nchar(4) gains three, "ab" in char(4) gains two.
    // The empty texts must stay apart from null, and the varbinary holds a zero byte that would
    // cut a C string short.
    const Case cases[] = {
        {"int", FieldType::Integer, -2147483647, -2147483647},
        {"smallint", FieldType::SmallInt, -32768, -32768},
        {"tinyint", FieldType::SmallInt, 255, 255},
        {"bigint", FieldType::LargeInt, qint64(9007199254740993), qint64(9007199254740993)},
        {"bit", FieldType::Boolean, true, true},
        {"decimal(12,2)", FieldType::Bcd, "-1234567890.25", -1234567890.25},
        {"numeric(38,4)", FieldType::Bcd, "12.5", 12.5},
        {"money", FieldType::Currency, "-922337203685.4775", -922337203685.4775},
        {"smallmoney", FieldType::Currency, "12.3456", 12.3456},
        {"float", FieldType::Float, 0.1, 0.1},
        {"real", FieldType::Float, 2.5, 2.5},
        {"nvarchar(20)", FieldType::WideString, "会员卡 A", "会员卡 A"},
        {"varchar(20)", FieldType::String, "总店 B", "总店 B"},
        {"nvarchar(10)", FieldType::WideString, "", ""},
        {"varchar(10)", FieldType::String, "", ""},
        {"nchar(4)", FieldType::WideString, "店", "店   "},
        {"char(4)", FieldType::String, "ab", "ab  "},
        {"nvarchar(max)", FieldType::Memo, "备注", "备注"},
        {"varchar(max)", FieldType::Memo, "说明", "说明"},
        {"ntext", FieldType::Memo, "长文本", "长文本"},
        {"text", FieldType::Memo, "旧文本", "旧文本"},
        {"datetime", FieldType::DateTime, stamp, QDateTime(stamp.date(), QTime(13, 45, 30, 120))},
        {"datetime2(3)", FieldType::DateTime, stamp, stamp},
        {"date", FieldType::Date, QDate(1999, 12, 31), QDate(1999, 12, 31)},
        {"time(0)", FieldType::Time, QTime(23, 59, 58), QTime(23, 59, 58)},
        {"time(3)", FieldType::Time, QTime(8, 0, 1, 250), QTime(8, 0, 1, 250)},
        {"uniqueidentifier", FieldType::Guid, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
            "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"varbinary(max)", FieldType::Blob, QByteArray("\x00\x01\xFF", 3), QByteArray("\x00\x01\xFF", 3)},
        {"image", FieldType::Blob, QByteArray("JPEG"), QByteArray("JPEG")},
    };
    // These lists run parallel to cases: position i in each belongs to cases[i], which the checks
    // below rely on. The name is made before the append, so the columns are called C0, C1 and so
    // on.
    QList<platform::FieldDef> fields;
    QStringList types;
    QList<Value> row;
    QList<Value> nulls;
    for (const Case &c : cases) {
        fields.append({QStringLiteral("C%1").arg(fields.size()), c.type, 0});
        types << QString::fromLatin1(c.sqlType);
        row << c.sent;
        nulls << Value::null();
    }
    // One result set with two rows, first all values, then all nulls. The rule holds the bare
    // select, while the driver sends it behind "set nocount on"; the peer has to find it all the
    // same.
    peer.on(QStringLiteral("select * from T_TYPES")).rows(fields, {row, nulls}).types(types);
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    MemDataSet got;
    QString error;
    ASSERT_TRUE(driver->select(QStringLiteral("set nocount on select * from T_TYPES"), &got, &error))
        << error.toStdString() << peerErrors();
    // Must stop the test on a mismatch, since the loops below use the column number as an index
    // into cases.
    ASSERT_EQ(got.fieldCount(), int(std::size(cases)));
    ASSERT_EQ(got.recordCount(), 2);
    got.first();
    for (int i = 0; i < got.fieldCount(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.sqlType);
        // Compared by name so that a failure prints readable types and not enum numbers.
        EXPECT_EQ(platform::fieldTypeName(got.fields()[i].type), platform::fieldTypeName(c.type));
        const Value v = got.value(i);
        EXPECT_FALSE(v.isNull()) << "an empty text is not null";
        // Decimal, money and float values are compared as doubles, with the few units of rounding
        // EXPECT_DOUBLE_EQ allows. The others are compared as text, which keeps the bigint exact
        // to its last digit.
        if (c.type == FieldType::Bcd || c.type == FieldType::Currency || c.type == FieldType::Float)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(v.toString().toStdString(), c.expected.toString().toStdString());
    }
    got.next();
    for (int i = 0; i < got.fieldCount(); ++i)
        EXPECT_TRUE(got.value(i).isNull()) << cases[i].sqlType << " " << got.value(i).toString().toStdString();
}

// Chinese goes out in the statement and comes back in Unicode and in GBK columns unchanged.
TEST_F(MssqlTds, ChineseTextTravelsBothWays)
{
    // The rule itself checks the outward direction: a statement whose Chinese was damaged on the
    // way would not match it, and no row would come back. The two columns differ in type so that
    // the answer passes through both the Unicode and the code-page conversion.
    peer.on(QStringLiteral("select NAME, NOTE from T_L_SHOP where NAME=N'总店（一）'"))
        .rows({{"NAME", FieldType::WideString}, {"NOTE", FieldType::String}}, {{"总店（一）", "备注：会员价"}});
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    MemDataSet got;
    QString error;
    ASSERT_TRUE(driver->select(
        QStringLiteral("set nocount on select NAME, NOTE from T_L_SHOP where NAME=N'总店（一）'"), &got, &error))
        << error.toStdString();
    ASSERT_EQ(got.recordCount(), 1);
    EXPECT_EQ(got.value(QStringLiteral("NAME")).toString(), QStringLiteral("总店（一）"));
    EXPECT_EQ(got.value(QStringLiteral("NOTE")).toString(), QStringLiteral("备注：会员价"));
}

TEST_F(MssqlTds, BlobOfFiveMegabytesIsWrittenByNameAndReadBack)
{
    // The pattern makes shifted or damaged bytes visible: i = 1 gives 7919 >> 3 = 989, stored as
    // 221, and i = 2 gives 1979, stored as 187. The product is unsigned because it passes 32 bits
    // long before the last index, where a signed one would overflow with undefined behaviour.
    QByteArray blob(5 * 1024 * 1024, '\0');
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char((quint32(i) * 7919u) >> 3);
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    QString error;
    // The values are bound by name, without the colon that marks them in the text. No rule is set
    // for this update; the peer accepts it and records the call.
    ASSERT_TRUE(driver->execute(QStringLiteral("update T_PIC set PIC =:Bobvalue1 , SMALL =:Bobvalue2  where ID = '1'"),
        {{QStringLiteral("Bobvalue1"), blob}, {QStringLiteral("Bobvalue2"), QByteArray("x")}}, &error))
        << error.toStdString() << peerErrors();
    const QList<SqlDouble::Call> calls = peer.calls();
    ASSERT_FALSE(calls.isEmpty());
    // The placeholders reach the server numbered, in the order of the text.
    EXPECT_EQ(calls.last().sql, QStringLiteral("update T_PIC set PIC =@P1 , SMALL =@P2  where ID = '1'"));
    ASSERT_EQ(calls.last().blobs.keys(), QStringList({"@P1", "@P2"}));
    // Compared inside EXPECT_TRUE so that a failure doesn't print five megabytes.
    EXPECT_TRUE(calls.last().blobs.value(QStringLiteral("@P1")) == blob);

    // The peer answers from this rule and not from what the update sent, so reading is checked
    // apart from writing.
    peer.on(QStringLiteral("select PIC from T_PIC where ID = '1'")).rows({{"PIC", FieldType::Blob}}, {{blob}});
    MemDataSet got;
    ASSERT_TRUE(driver->select(QStringLiteral("select PIC from T_PIC where ID = '1'"), &got, &error))
        << error.toStdString();
    ASSERT_EQ(got.recordCount(), 1);
    EXPECT_TRUE(got.value(0).toBytes() == blob);
}

// The server's error reaches the caller without the driver's tags, from a failing statement,
// from a procedure that fails after earlier statements of the batch ran, and from any result
// of a select's batch.
TEST_F(MssqlTds, FailuresGiveTheServersTextWhereverTheyArrive)
{
    // The patterns are anchored at the start, yet must also match an exec that follows other
    // statements in a batch: the peer applies its rules to each statement, not to the whole text.
    peer.onPattern(QStringLiteral("^select \\* from T_MISSING")).error(QStringLiteral("对象名 'T_MISSING' 无效。"));
    peer.onPattern(QStringLiteral("^exec PRO_SAVE")).error(QStringLiteral("余额不足！"));
    peer.on(QStringLiteral("select 1 as A")).rows({{"A", FieldType::Integer}}, {{1}});
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    struct Case
    {
        const char *sql;
        bool select;
        const char *error;
    };
    // The same missing table goes through select and execute, as both must report it. In "select 1
    // as A; exec PRO_SAVE '1'" a good result set arrives first, so select may not report success
    // before it has looked at the later results. In the update batches the error stands behind one
    // or two row counts.
    const Case cases[] = {
        {"select * from T_MISSING", true, "对象名 'T_MISSING' 无效。"},
        {"select * from T_MISSING", false, "对象名 'T_MISSING' 无效。"},
        {"exec PRO_SAVE '1'", false, "余额不足！"},
        {"update T_A set X=1; exec PRO_SAVE '1'", false, "余额不足！"},
        {"select 1 as A; exec PRO_SAVE '1'", true, "余额不足！"},
        {"update T_A set X=1; update T_B set Y=2; exec PRO_SAVE '2'; update T_C set Z=3", false, "余额不足！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QString error;
        MemDataSet rows;
        const QString sql = QString::fromUtf8(c.sql);
        const bool ok = c.select ? driver->select(sql, &rows, &error) : driver->execute(sql, {}, &error);
        EXPECT_FALSE(ok);
        // An exact comparison, so any driver prefix left in front of the server's text fails here.
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    // The connection still works after every failure.
    MemDataSet rows;
    // Runs on the same driver as the failed batches: results of theirs left unread would get in
    // the way of this statement.
    QString error;
    EXPECT_TRUE(driver->select(QStringLiteral("select 1 as A"), &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.recordCount(), 1);
}

// The batch answers with a row count, then A with two rows, then B with one. The row count must be
// passed over and B must neither replace A nor add to it; the differing names and row counts tell
// which set was taken.
TEST_F(MssqlTds, SelectTakesTheFirstResultSetAfterRowCounts)
{
    peer.on(QStringLiteral("select 1 as A")).rows({{"A", FieldType::Integer}}, {{1}, {2}});
    peer.on(QStringLiteral("select 'b' as B")).rows({{"B", FieldType::String}}, {{"b"}});
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    MemDataSet rows;
    QString error;
    ASSERT_TRUE(driver->select(QStringLiteral("update T_A set X=1; select 1 as A; select 'b' as B"), &rows, &error))
        << error.toStdString();
    ASSERT_EQ(rows.fieldCount(), 1);
    EXPECT_EQ(rows.fields()[0].name, QStringLiteral("A"));
    EXPECT_EQ(rows.recordCount(), 2);
}

TEST_F(MssqlTds, TransactionsOfTheTextAndOfTheDriver)
{
    peer.onPattern(QStringLiteral("^insert into T_B")).error(QStringLiteral("违反了 PRIMARY KEY 约束。"));
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    QString error;
    // Under XACT_ABORT ON the failing insert ends the batch and rolls back, so the COMMIT behind
    // it is never reached and the peer records "begin, rollback".
    EXPECT_FALSE(driver->execute(QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; insert into T_A values('1'); "
                                                "insert into T_B values('1'); COMMIT"),
        {}, &error));
    EXPECT_EQ(error, QStringLiteral("违反了 PRIMARY KEY 约束。"));
    EXPECT_EQ(peer.transactions(), QStringList({"begin", "rollback"}));
    ASSERT_TRUE(driver->execute(
        QStringLiteral("SET XACT_ABORT ON; BEGIN TRAN; insert into T_A values('2'); COMMIT"), {}, &error))
        << error.toStdString();
    EXPECT_EQ(peer.transactions(), QStringList({"begin", "rollback", "begin", "commit"}));

    // The list of transactions grows over the whole test, as the check above shows; it is emptied
    // here so that the positions below count from the driver's own calls.
    peer.clearTexts();
    ASSERT_TRUE(driver->beginTransaction(&error)) << error.toStdString() << peerErrors();
    ASSERT_TRUE(driver->execute(QStringLiteral("insert into T_A values('3')"), {}, &error));
    ASSERT_TRUE(driver->rollback(&error)) << error.toStdString();
    ASSERT_TRUE(driver->beginTransaction(&error));
    ASSERT_TRUE(driver->commit(&error)) << error.toStdString();
    // Only the first two entries are fixed by position. The commit is merely looked for, so the
    // check doesn't depend on what else the driver's switching of transactions adds to the list.
    EXPECT_EQ(peer.transactions().mid(0, 2), QStringList({"begin", "rollback"}));
    EXPECT_TRUE(peer.transactions().contains(QStringLiteral("commit"))) << peer.transactions().join(' ').toStdString();
}

TEST_F(MssqlTds, TableColumnsComeFromTheServersCatalogue)
{
    peer.columns(QStringLiteral("T_L_SHOP"), {"ID", "NAME", "PIC"});
    platform::SqlDriver *driver = open();
    ASSERT_TRUE(driver);
    QStringList columns;
    QString error;
    ASSERT_TRUE(driver->tableColumns(QStringLiteral("T_L_SHOP"), &columns, &error));
    EXPECT_EQ(columns, QStringList({"ID", "NAME", "PIC"})) << peerErrors();
    // An unknown table is a success with no columns, not an error. The list still holds the three
    // names from the call before, so this also checks that old content is removed.
    ASSERT_TRUE(driver->tableColumns(QStringLiteral("T_NONE"), &columns, &error));
    EXPECT_TRUE(columns.isEmpty());
}

TEST_F(MssqlTds, RefusedLoginsGiveTheServersText)
{
    peer.requireLogin(QStringLiteral("sa"), QStringLiteral("right"));
    peer.setDatabases({"master", "QZ_TESMAR"});
    struct Case
    {
        const char *password;
        const char *database;
        const char *error;
    };
    // The first row fails on the password. The second has the right password but a database absent
    // from the peer's list, where the server sends two messages; both must arrive, in order,
    // joined by a space and without driver tags.
    const Case cases[] = {
        {"wrong", "QZ_TESMAR", "Unable to connect to data source Login failed for user 'sa'."},
        {"right", "QZ_OTHER",
            "Unable to connect to data source Login failed for user 'sa'. Cannot open database \"QZ_OTHER\" "
            "requested by the login. The login failed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        auto refused = connection(QString::fromLatin1(c.password));
        refused->params().setValue(QStringLiteral("DataBase"), QString::fromLatin1(c.database));
        QString error;
        EXPECT_FALSE(refused->open(&error));
        EXPECT_FALSE(refused->connected());
        EXPECT_EQ(error.toStdString(), c.error);
    }
    auto good = connection(QStringLiteral("right"));
    QString error;
    EXPECT_TRUE(good->open(&error)) << error.toStdString();
    const QList<TdsPeer::Login> logins = peer.logins();
    // Refused attempts are logged too: two refusals and one success make three, in the order they
    // were made. More would mean that a failed open had tried again by itself.
    ASSERT_EQ(logins.size(), 3);
    EXPECT_EQ(logins[0].password, QStringLiteral("wrong"));
    EXPECT_EQ(logins[2].user, QStringLiteral("sa"));
    EXPECT_EQ(logins[2].database, QStringLiteral("QZ_TESMAR"));
    EXPECT_EQ(logins[2].tdsVersion, 0x74000004u);
    EXPECT_TRUE(logins[2].accepted);
}

// The sign-in waits for a slow server as long as its parameters say; a reopen after a broken
// link waits at most 3 s, as every call made while the server is away waits for it.
TEST_F(MssqlTds, AReopenWaitsLessForTheLoginThanTheSignIn)
{
    peer.setSilent(true);
    // Both rows ask for 5 s, and only the reopen is cut to 3 s. The windows don't overlap, 2500 to
    // 4000 ms against 4500 to 8000 ms, so a reopen that waited the full time, or a sign-in that
    // was cut short, fails.
    const struct
    {
        const char *why;
        bool reopen;
        qint64 atLeastMs;
        qint64 belowMs;
    } rows[] = {
        {"the sign-in keeps its 5 s", false, 4500, 8000},
        {"a reopen waits 3 s", true, 2500, 4000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // A fresh connection for each row, hiding the fixture's member of the same name. The
        // reopen is therefore called on a connection that was never open, which is enough to take
        // the shorter wait.
        auto conn = connection();
        conn->params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("5"));
        QElapsedTimer t;
        t.start();
        QString error;
        EXPECT_FALSE(row.reopen ? conn->reopen(&error) : conn->open(&error));
        EXPECT_GE(t.elapsed(), row.atLeastMs);
        EXPECT_LT(t.elapsed(), row.belowMs);
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(MssqlTds, SilentServerTimesOutWithinTheLoginTimeout)
{
    peer.setSilent(true);
    auto conn = connection();
    QElapsedTimer t;
    t.start();
    QString error;
    EXPECT_FALSE(conn->open(&error));
    // With the fixture's timeout of 2 s, the upper bound allows for a slow machine, and the lower
    // one proves that the driver really waited and wasn't refused at once.
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_GE(t.elapsed(), 1500);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QLatin1String("[FreeTDS]"))) << error.toStdString();
}

// The peer's sessions as the driver meets them: rows written inside a transaction are read by
// their own session only until the commit and dropped by a rollback or the session's end; SET
// XACT_ABORT stays with the session, set inside a parameterised call it lasts to the call's end;
// a held statement answers the cancel, and under XACT_ABORT ON the cancel rolls back.
TEST_F(MssqlTds, SessionsKeepTheirTransactionsRowsAndXactAbort)
{
    // The word captured from the exec becomes the row written to T, and the select below looks for
    // the same word, so each step can follow its own row: a, b or c.
    peer.onPattern(QStringLiteral("^exec PRO_W '(\\w+)'")).writes(QStringLiteral("T"));
    peer.onPattern(QStringLiteral("^select ID from T where ID='(\\w+)'"))
        .rows({{"ID", FieldType::String}})
        .reads(QStringLiteral("T"));
    peer.onPattern(QStringLiteral("^exec PRO_HOLD")).heldUntilCancel();
    platform::SqlDriver *one = open();
    ASSERT_TRUE(one);
    auto other = connection();
    QString error;
    ASSERT_TRUE(other->open(&error)) << error.toStdString();
    // True when exactly one row comes back. A select that fails is reported as a test failure
    // here, so it can't pass unnoticed for a row that isn't visible.
    const auto reads = [&](platform::SqlDriver *driver, const char *id) {
        MemDataSet rows;
        QString e;
        EXPECT_TRUE(driver->select(QStringLiteral("select ID from T where ID='%1'").arg(QLatin1String(id)), &rows, &e))
            << e.toStdString();
        return rows.recordCount() == 1;
    };
    // Nothing is bound, so the text goes out as a plain batch, and what it sets or begins stays
    // with the session for the next call.
    const auto run = [&](platform::SqlDriver *driver, const QString &sql) {
        QString e;
        const bool ok = driver->execute(sql, {}, &e);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << e.toStdString();
        return ok;
    };

    run(one, QStringLiteral("BEGIN TRAN; exec PRO_W 'a'"));
    EXPECT_TRUE(reads(one, "a")) << "its own session reads it";
    EXPECT_FALSE(reads(other->driver(), "a")) << "no other session does before the commit";
    run(one, QStringLiteral("COMMIT"));
    EXPECT_TRUE(reads(other->driver(), "a"));
    // The count goes 0, 1, 2 and back to 1 at the COMMIT, so b is still uncommitted when the call
    // returns; the conditional rollback in the next call finds 1 and ends it.
    run(one, QStringLiteral("BEGIN TRAN; BEGIN TRAN; exec PRO_W 'b'; COMMIT"));
    EXPECT_FALSE(reads(other->driver(), "b")) << "the inner commit only lowers the count";
    run(one, QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
    EXPECT_FALSE(reads(one, "b")) << "the rollback drops it";
    run(one, QStringLiteral("BEGIN TRAN; exec PRO_W 'c'"));
    // Closes while the transaction holding c is open. After this the pointer in one must not be
    // used until open() gives a new driver below.
    conn->close();
    EXPECT_TRUE(peer.rowsOf(QStringLiteral("T")) == QStringList {QStringLiteral("a")}) << "the close drops c";

    peer.clearTexts();
    one = open();
    // Sent as a batch of its own, so it holds for the whole session: for PRO_X, again for PRO_Z,
    // and for the timed-out call at the end, whose rollback depends on it.
    run(one, QStringLiteral("SET XACT_ABORT ON"));
    run(one, QStringLiteral("exec PRO_X"));
    QString e;
    MemDataSet none;
    // Qt's plug-in sends a statement with a bound value as a parameterised call.
    ASSERT_TRUE(one->execute(QStringLiteral("SET XACT_ABORT OFF; exec PRO_Y :Bobvalue1"),
        {{QStringLiteral("Bobvalue1"), QByteArray("x")}}, &e))
        << e.toStdString();
    run(one, QStringLiteral("exec PRO_Z"));
    // Keyed by the first two words, so "exec PRO_Y @P1" is found as "exec PRO_Y" whatever its
    // parameter is called.
    QMap<QString, bool> xact;
    for (const TdsPeer::Statement &st : peer.statements())
        xact.insert(st.sql.section(u' ', 0, 1), st.xactAbort);
    EXPECT_TRUE(xact.value(QStringLiteral("exec PRO_X")));
    EXPECT_FALSE(xact.value(QStringLiteral("exec PRO_Y")));
    EXPECT_TRUE(xact.value(QStringLiteral("exec PRO_Z"))) << "the call's SET ended with the call";

    one->setCommandTimeout(1);
    // BEGIN TRAN runs, PRO_HOLD gives no answer, and the command timeout makes the driver cancel.
    // The peer counts that as one attention and, with XACT_ABORT still ON, rolls back, which
    // leaves no open transaction.
    EXPECT_FALSE(one->execute(QStringLiteral("BEGIN TRAN; exec PRO_HOLD"), {}, &e));
    EXPECT_EQ(one->lastFailure(), platform::CallFailure::TimedOut) << e.toStdString();
    EXPECT_EQ(peer.attentions(), 1);
    // The whole list can be compared because clearTexts above dropped the transactions of the
    // first half.
    EXPECT_EQ(peer.transactions(), QStringList({"begin", "rollback"})) << "the cancel under XACT_ABORT ON";
    EXPECT_EQ(peer.transactionCount(peer.sessions()), 0);
    EXPECT_TRUE(peerErrors().empty()) << peerErrors();
}
