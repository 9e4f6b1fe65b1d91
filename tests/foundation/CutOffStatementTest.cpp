// What a statement cut off at its command time-out leaves on the session, and the XACT_ABORT
// setting every procedure runs with, through the real FreeTDS driver against the TDS peer (its
// sessions, transaction counts and held statements), the time-out of Config.ini being 2 s.
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <optional>

using platform::CallFailure;
using platform::FieldType;

namespace {

const QString Rollback = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");

class CutOffStatement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(Route::Tds))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        sql.on(QStringLiteral("select * from T_A where 1=2"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}})
            .types({"varchar(10)", "nvarchar(20)"});
        sql.columns(QStringLiteral("T_A"), {QStringLiteral("ID"), QStringLiteral("NAME")});
        QString error;
        ASSERT_TRUE(link.open(Route::Tds, sql, &error)) << error.toStdString();
        pkg.SetConn(SQLConn);
        peer().clearTexts();
    }
    void TearDown() override
    {
        if (SQLConn)
            SQLConn->close();
    }

    TdsPeer &peer() { return link.tds(); }
    // The statements of the session the program uses now, from the one matching `from` on.
    QStringList sessionTexts(const QString &from)
    {
        const QList<TdsPeer::Statement> all = peer().statements();
        QStringList out;
        int session = 0;
        for (const TdsPeer::Statement &st : all) {
            if (!session && st.sql.endsWith(from))
                session = st.session;
            if (session && st.session == session)
                out << st.sql;
        }
        return out;
    }
    // A copy of the nth statement sent as `sql`, or none: the peer's list is read afresh on every
    // call, so nothing handed out may point into it.
    std::optional<TdsPeer::Statement> statement(const QString &sql, int nth = 0)
    {
        const QList<TdsPeer::Statement> all = peer().statements();
        for (const TdsPeer::Statement &st : all) {
            if (st.sql == sql && nth-- == 0)
                return st;
        }
        return std::nullopt;
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    DBPkg pkg;
    QString err;
    MessageRecorder boxes;
};

} // namespace

// A procedure runs with XACT_ABORT off on a fresh login, after a transaction batch that
// committed and after one that failed: the batch's SET XACT_ABORT ON is undone by a statement
// of its own, sent before any other.
TEST_F(CutOffStatement, EveryProcedureRunsWithXactAbortOff)
{
    sql.onPattern(QStringLiteral("^update T_B")).error(QStringLiteral("违反了 PRIMARY KEY 约束"));
    const struct
    {
        const char *why;
        const char *statement; // of the batch before the procedure; null: none
        bool committed;
    } rows[] = {
        {"a fresh login", nullptr, true},
        {"after a batch that committed", "update T_A set NAME='甲' where ID='1'", true},
        {"after a batch that failed", "update T_B set NAME='乙' where ID='1'", false},
    };
    int run = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        const QString exec = QStringLiteral("exec PRO_SAVECOSTAMT '%1'").arg(++run);
        if (row.statement) {
            const QString statement = QString::fromUtf8(row.statement);
            EXPECT_EQ(pkg.doSQL(TransactionBatch({statement}), err), row.committed) << err.toStdString();
            QStringList after = sessionTexts(statement);
            after.removeAll(QStringLiteral("COMMIT"));
            ASSERT_GE(after.size(), 2);
            EXPECT_EQ(after[1], QStringLiteral("SET XACT_ABORT OFF")) << "the next statement after the batch";
        }
        ASSERT_TRUE(pkg.doSQL(exec, err)) << err.toStdString();
        const auto ran = statement(exec);
        ASSERT_TRUE(ran);
        EXPECT_FALSE(ran->xactAbort);
        EXPECT_EQ(ran->transactionCount, 0);
    }
}

// A statement that begins a transaction and is cut off at the time-out leaves it open on SQL
// Server; the call rolls it back before it returns, on the same session, and the next call runs
// at once with nothing open. A server's error, at once or late, is its answer: nothing is
// rolled back for it.
TEST_F(CutOffStatement, OnlyATimeOutIsFollowedByTheRollback)
{
    sql.onPattern(QStringLiteral("^exec PRO_HELD")).beginsTransaction().heldUntilCancel();
    sql.onPattern(QStringLiteral("^exec PRO_REFUSED")).error(QStringLiteral("余额不足！"));
    sql.onPattern(QStringLiteral("^exec PRO_LATE"))
        .error(QStringLiteral("事务(进程 ID 53)与另一个进程被死锁在 锁 资源上，并且已被选作死锁牺牲品。"))
        .answersAfter(1500);
    const struct
    {
        const char *sql;
        CallFailure failure;
        bool rolledBack;
    } rows[] = {
        {"exec PRO_HELD '1'", CallFailure::TimedOut, true},
        {"exec PRO_REFUSED '1'", CallFailure::ServerError, false},
        {"exec PRO_LATE '1'", CallFailure::ServerError, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sql);
        peer().clearTexts();
        EXPECT_FALSE(pkg.doSQL(QString::fromLatin1(row.sql), err));
        EXPECT_EQ(pkg.LastFailure(), row.failure) << err.toStdString();
        const QStringList after = sessionTexts(QString::fromLatin1(row.sql));
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(after.contains(Rollback), row.rolledBack) << after.join(u'\n').toStdString();
        if (row.rolledBack) {
            EXPECT_EQ(after.value(1), Rollback) << "the next statement of the session";
        }
        const auto first = statement(QString::fromLatin1(row.sql));
        ASSERT_TRUE(first);
        EXPECT_EQ(peer().transactionCount(first->session), 0) << "nothing left open";
        ASSERT_TRUE(pkg.doSQL(QStringLiteral("exec PRO_NEXT"), err)) << err.toStdString();
        const auto next = statement(QStringLiteral("exec PRO_NEXT"));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->session, first->session) << "the same session goes on";
        EXPECT_EQ(next->transactionCount, 0);
    }
    EXPECT_EQ(boxes.count(), 0) << "no loss to tell";
}

// A save cut off inside its own transaction is rolled back by the save, once, as the driver's
// transaction request; the call sends no rollback statement of its own.
TEST_F(CutOffStatement, SaveDataCutOffInItsOwnTransactionRollsBackOnce)
{
    ASSERT_TRUE(pkg.DBSQL(QStringLiteral("select * from T_A where 1=2"), err)) << err.toStdString();
    sql.onPattern(QStringLiteral("^\\s*Insert into T_A")).heldUntilCancel().times(1);
    peer().clearTexts();
    pkg.qry->append();
    pkg.qry->setValue(QStringLiteral("ID"), QStringLiteral("2"));
    pkg.qry->setValue(QStringLiteral("NAME"), QStringLiteral("乙"));
    EXPECT_FALSE(pkg.SaveData(QStringLiteral("T_A"), QStringLiteral("ID"), err));
    EXPECT_EQ(pkg.LastFailure(), CallFailure::TimedOut) << err.toStdString();
    // The save's rollback (FreeTDS begins the next transaction with it while autocommit is off)
    // and the end of that one as autocommit comes back: the transaction requests of today.
    EXPECT_EQ(peer().transactions(), QStringList({"begin", "rollback", "begin", "rollback"}));
    EXPECT_FALSE(peer().plainTexts().contains(Rollback));
    EXPECT_EQ(peer().transactionCount(peer().statements().last().session), 0);
    EXPECT_EQ(pkg.qry->changeCount(), 1) << "the change log stays for the next save";
}

// When XACT_ABORT cannot be put off after a batch (the SET's answer is lost) the driver closes
// the session, which may still have it on. The batch committed and answers so; the next call
// logs in again at once and runs on the new session with XACT_ABORT off. Only when that login
// fails too are the reconnects spaced: the call after it fails at once, without a login.
TEST_F(CutOffStatement, ASessionClosedAfterItsBatchIsLoggedInAgainForTheNextCall)
{
    const QString update = QStringLiteral("update T_A set NAME='甲' where ID='1'");
    const int sessionsBefore = peer().sessions();
    peer().resetOn(QStringLiteral("^SET XACT_ABORT OFF$"));
    EXPECT_TRUE(pkg.doSQL(TransactionBatch({update}), err)) << err.toStdString();
    ASSERT_TRUE(pkg.doSQL(QStringLiteral("exec PRO_NEXT '1'"), err)) << err.toStdString();
    const auto batch = statement(update);
    ASSERT_TRUE(batch);
    const int batchSession = batch->session;
    const auto next = statement(QStringLiteral("exec PRO_NEXT '1'"));
    ASSERT_TRUE(next);
    EXPECT_NE(next->session, batchSession);
    EXPECT_EQ(peer().sessions(), sessionsBefore + 1) << "one new login";
    EXPECT_FALSE(next->xactAbort);
    EXPECT_EQ(boxes.count(), 0) << "no loss to tell";

    // The same, the new login refused.
    qint64 now = 0;
    SQLConn->setMsClock([&now] { return now; });
    peer().resetOn(QStringLiteral("^SET XACT_ABORT OFF$"));
    EXPECT_TRUE(pkg.doSQL(TransactionBatch({update}), err)) << err.toStdString();
    peer().requireLogin(QStringLiteral("sa"), QStringLiteral("another password"));
    const qsizetype logins = peer().logins().size();
    EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_NEXT '2'"), err));
    EXPECT_EQ(peer().logins().size(), logins + 1);
    now += 1000;
    EXPECT_FALSE(pkg.doSQL(QStringLiteral("exec PRO_NEXT '3'"), err));
    EXPECT_EQ(peer().logins().size(), logins + 1) << "spaced after the failed login";
    EXPECT_EQ(pkg.LastFailure(), CallFailure::LinkBroken);
    EXPECT_FALSE(peer().plainTexts().contains(QStringLiteral("exec PRO_NEXT '3'")));
    SQLConn->setMsClock({});
}
