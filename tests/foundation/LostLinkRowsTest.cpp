// What a data set answers while the shared connection's link is lost, on both routes through the
// fault relay: the real FreeTDS driver against the TDS peer and the application-server client
// against its peer. The server goes away without an answer; the reconnect spacing runs on the
// test's clock.
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using Link = platform::SqlConnection::Link;

namespace {

const QString MemberSql = QStringLiteral("select ID, NAME, AMT from T_CLIENT where ID='C1'");
const QString GoodsSql = QStringLiteral("select ID from T_GOODS");

class LostLinkRows : public ::testing::TestWithParam<Route>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        sql.on(MemberSql).rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}},
            {{"C1", QStringLiteral("张三"), 350.5}});
        sql.on(GoodsSql).rows({{"ID", FieldType::String}}, {{"G1"}});
        sql.on(QStringLiteral("update T_CLIENT set NAME=NAME")).ok();
        sql.on(QStringLiteral("select ID from T_GOODS where 1=2")).rows({{"ID", FieldType::String}});
        sql.columns(QStringLiteral("T_GOODS"), {QStringLiteral("ID")});
        QString error;
        ASSERT_TRUE(link.open(GetParam(), sql, &error)) << qPrintable(error);
        SQLConn->setMsClock([this] { return nowMs; });
        member.SetConn(SQLConn);
        other.SetConn(SQLConn);
        ASSERT_TRUE(member.DBSQL(MemberSql, err)) << qPrintable(err);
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

    // The server gone for two calls of another window: the link is lost and the connection
    // closed after its reconnect failed.
    void loseTheLink()
    {
        link.setServerAway(true);
        for (int call = 0; call < 2; ++call) {
            nowMs += 11000;
            EXPECT_FALSE(other.doSQL(QStringLiteral("update T_CLIENT set NAME=NAME"), err)) << "call " << call;
        }
        ASSERT_FALSE(SQLConn->connected());
        ASSERT_EQ(SQLConn->link(), Link::Lost);
    }
    void serverBack()
    {
        link.setServerAway(false);
        nowMs += 14000;
    }
    // The member's set reads his row (or nothing) through every getter.
    void expectMemberRow(bool read)
    {
        EXPECT_EQ(member.IsNotNull(), read);
        EXPECT_EQ(member.IsNull(), !read);
        EXPECT_EQ(member.GetStr(QStringLiteral("NAME")), read ? QStringLiteral("张三") : QString());
        EXPECT_EQ(member.GetFloat(QStringLiteral("AMT")), read ? 350.5 : 0.0);
        EXPECT_EQ(member.GetDS()->recordCount(), read ? 1 : 0);
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    DBPkg member;
    DBPkg other;
    QString err;
    qint64 nowMs = 1000000;
};

} // namespace

// Lost by a fault, the member's set still answers the row its last read answered, through the
// set itself: once the server is back the first call opens the link again, and what was bound
// to the set shows the next read.
TEST_P(LostLinkRows, ASetAnswersItsLastReadWhileTheLinkIsLost)
{
    loseTheLink();
    expectMemberRow(true);
    platform::MemDataSet *bound = member.GetDS();
    EXPECT_EQ(bound, member.qry) << "the set itself, not a stand-in";

    serverBack();
    expectMemberRow(true);
    sql.on(MemberSql).rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}},
        {{"C1", QStringLiteral("张三"), 400.0}});
    ASSERT_TRUE(member.DBSQL(MemberSql, err)) << qPrintable(err);
    EXPECT_TRUE(SQLConn->connected());
    EXPECT_EQ(bound->value(QStringLiteral("AMT")).toDouble(), 400.0);
}

// A host gone quiet under a save (the link lost, the connection still open: a save is not
// reconnected for) leaves the sets as they were read.
TEST_P(LostLinkRows, AQuietHostLeavesTheSetsAsRead)
{
    ASSERT_TRUE(other.DBSQL(QStringLiteral("select ID from T_GOODS where 1=2"), err)) << qPrintable(err);
    other.qry->append();
    other.qry->setValue(QStringLiteral("ID"), QStringLiteral("G2"));
    // The server route sends the change log packed: its method's name marks the call.
    link.relay().holdAnswersAfter(GetParam() == Route::Tds ? "Insert into T_GOODS" : "SaveData_D");
    EXPECT_FALSE(other.SaveData(QStringLiteral("T_GOODS"), QStringLiteral("ID"), err));
    ASSERT_EQ(SQLConn->link(), Link::Lost);
    ASSERT_TRUE(SQLConn->connected());
    expectMemberRow(true);
    link.relay().answerAgain();
}

// The program's own close (another account database, a backup or restore, the exit) ends a
// loss: the sets read nothing, also while the sign-in that follows it cannot get through.
TEST_P(LostLinkRows, ACloseOnPurposeDuringALossAnswersTheEmptySet)
{
    loseTheLink();
    expectMemberRow(true);
    SQLConn->close();
    expectMemberRow(false);
    EXPECT_NE(member.GetDS(), member.qry);
    QString error;
    EXPECT_FALSE(SQLConn->open(&error)) << "the server is still away";
    expectMemberRow(false);
}

// A select that fails leaves its set empty whatever the state of the link: refused by a server
// that answers, sent on a lost link, or with the connection closed on purpose, where no back end
// takes it. The next opening does not bring the rows of the read before back.
TEST_P(LostLinkRows, AFailedSelectLeavesItsSetEmptyInEveryState)
{
    const struct
    {
        const char *name;
        std::function<void()> before;
    } states[] = {
        {"refused by the server",
            [this] { sql.on(GoodsSql).error(QStringLiteral("Invalid object name 'T_GOODS'.")).times(1); }},
        {"on a lost link", [this] { loseTheLink(); }},
        {"with the connection closed", [] { SQLConn->close(); }},
    };
    for (const auto &state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_TRUE(other.DBSQL(GoodsSql, err)) << qPrintable(err);
        ASSERT_TRUE(other.IsNotNull());
        state.before();
        EXPECT_FALSE(other.DBSQL(GoodsSql, err));
        EXPECT_FALSE(other.qry->isActive());
        EXPECT_EQ(other.qry->recordCount(), 0);
        EXPECT_TRUE(other.IsNull());
        EXPECT_EQ(other.GetStr(QStringLiteral("ID")), QString());
        serverBack();
        if (!SQLConn->connected()) {
            QString error;
            ASSERT_TRUE(SQLConn->open(&error)) << qPrintable(error);
        }
        EXPECT_TRUE(other.IsNull()) << "no rows of the read before";
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, LostLinkRows, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });
