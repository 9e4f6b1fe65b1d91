/*
 * Checks the operation log, the rights lookups and the catalogue probes mainly by the exact SQL
 * they send. A DirectSession holds the signed-in user and a SqlDouble, which gives the scripted
 * answers and records the statements, so answers must be scripted before the call they serve.
 * Failures are read from the shared LastErrMsg. The probe tests also work on the shared SQLConn
 * and QryPkg, because kept answers depend on the connection and a probe must not disturb rows a
 * caller is still reading.
 */
#include "foundation/DBProbe.h"
#include "foundation/OpLog.h"
#include "foundation/Rights.h"
#include "tests/support/DirectSession.h"

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// Together the answer of a probe that finds its object; a probe without a row means absent.
const QList<platform::FieldDef> oneColumn {{"X", FieldType::Integer}};
const QList<QList<platform::Value>> oneRow {{1}};

} // namespace

TEST(AddOpLog, InsertsTheRowWithTheUserAndTheTextQuoted)
{
    // An apostrophe in the user ID as well as in the text: both must be doubled, or the statement
    // would end early.
    DirectSession s(QStringLiteral("E'01"));
    ASSERT_TRUE(s.connected);
    AddOpLog(OpLogBusiness, QStringLiteral("用户进行了[会员's 充值]操作，会员卡号为：[0001]"));
    // The server supplies the ID and the time through newid() and getdate(), so the statement is
    // the same on every run.
    EXPECT_EQ(s.sql.plainTexts(),
        QStringList {"insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),3,"
                     "'E''01',getdate(),'用户进行了[会员''s 充值]操作，会员卡号为：[0001]')"});
}

TEST(AddOpLog, AFailedInsertOnlyLeavesItsText)
{
    DirectSession s;
    s.sql.onPattern("^insert into T_L_LOG").error(QStringLiteral("表不存在"));
    AddOpLog(OpLogSignIn, QStringLiteral("登陆系统"));
    // The call reports nothing that is checked here; the failure shows only in LastErrMsg.
    EXPECT_TRUE(LastErrMsg.contains(QStringLiteral("表不存在")));
}

TEST(HasRight, LookupsByUserAndCode)
{
    const char *priSql = "select * from T_L_PRI where PRI='T_L_CLIENT_NEW'";
    const char *userSql = "select * from T_L_USERPRI where USERID='0007' and PRI='T_L_CLIENT_NEW'";
    const char *probeSql = "select 1 from [sysobjects] where name='T_L_PRI'";
    // NoRow is a select that worked and found nothing, Fails one that did not work. HasRight must
    // tell them apart: no row in T_L_PRI grants, while a failed lookup there denies unless the
    // probe then finds that the table does not exist.
    enum Answer { NoRow, Row, Fails };
    struct Case
    {
        const char *why;
        const char *user;
        Answer pri, userPri, probe;
        bool granted;
        // The statements in the order sent. The administrator rows expect none, so a lookup made
        // needlessly fails the row even though the right is granted.
        QStringList texts;
    } cases[] = {
        {"the administrator asks nothing", "-1", Fails, Fails, Fails, true, {}},
        {"every negative ID is an administrator", "-5", Fails, Fails, Fails, true, {}},
        {"a blank before the sign still reads as negative", " -1", Fails, Fails, Fails, true, {}},
        {"a granted right", "0007", Row, Row, Row, true, {priSql, userSql}},
        {"a controlled right not granted", "0007", Row, NoRow, Row, false, {priSql, userSql}},
        {"a code absent from T_L_PRI is not controlled", "0007", NoRow, NoRow, Row, true, {priSql}},
        {"a failed lookup of the right denies", "0007", Fails, Row, Row, false, {priSql, probeSql}},
        {"a failed grant lookup denies", "0007", Row, Fails, Row, false, {priSql, userSql}},
        {"a failed probe after a failed lookup denies", "0007", Fails, Row, Fails, false, {priSql, probeSql}},
        {"a database without rights tables grants", "0007", Fails, Fails, NoRow, true, {priSql, probeSql}},
    };
    for (const Case &c : cases) {
        // A new session for each row: the recorded texts belong to that row alone, and a probe
        // answered in an earlier row is asked again.
        DirectSession s;
        auto answer = [&](const char *sql, Answer a) {
            SqlDouble::Rule &rule = s.sql.on(QLatin1String(sql));
            if (a == Row)
                rule.rows({{"PRI", FieldType::String}}, {{"T_L_CLIENT_NEW"}});
            else if (a == Fails)
                rule.error(QStringLiteral("对象名 无效"));
            else
                rule.rows({{"PRI", FieldType::String}});
        };
        answer(priSql, c.pri);
        answer(userSql, c.userPri);
        answer(probeSql, c.probe);
        EXPECT_EQ(HasRight(QLatin1String(c.user), QStringLiteral("T_L_CLIENT_NEW")), c.granted) << c.why;
        EXPECT_EQ(s.sql.plainTexts(), c.texts) << c.why;
    }
}

TEST(HasRight, AUserIdThatIsNoNumberIsAskedForAndCodesAreQuoted)
{
    // "abc" is no negative number, so it gets no administrator's pass and both lookups run. The
    // code is found in T_L_PRI, and without a grant the answer is no.
    DirectSession s;
    s.sql.on("select * from T_L_PRI where PRI='X''Y'").rows({{"PRI", FieldType::String}}, {{"X'Y"}});
    EXPECT_FALSE(HasRight(QStringLiteral("abc"), QStringLiteral("X'Y")));
    EXPECT_EQ(s.sql.plainTexts().last(), QStringLiteral("select * from T_L_USERPRI where USERID='abc' and PRI='X''Y'"));
}

TEST(IsSuperUser, OnlyTheExactTextMinusOne)
{
    // Stricter than HasRight, which also treats "-5" and " -1" as administrators.
    struct Case
    {
        const char *user;
        bool super;
    } cases[] = {{"-1", true}, {"-01", false}, {" -1", false}, {"-5", false}, {"1", false}, {"", false}};
    for (const Case &c : cases) {
        DirectSession s(QLatin1String(c.user));
        EXPECT_EQ(IsSuperUser(), c.super) << c.user;
        EXPECT_TRUE(s.sql.texts().isEmpty());
    }
}

TEST(Probes, AnswerFromTheCatalogueAndFalseWhenItCannotBeRead)
{
    DirectSession s;
    // The probe filters by name alone, so it answers for objects of other kinds than tables too.
    s.sql.on("select 1 from [sysobjects] where name='FUN_GETSHOPPRI'").rows(oneColumn, oneRow);
    s.sql.on("select 1 from [sysobjects] where name='T_BROKEN'").error(QStringLiteral("连接中断"));
    // syscolumns also lists the parameters of procedures, which is how a parameter such as
    // @ENDDATE can be probed as a column.
    s.sql.on("select 1 from [syscolumns] where id=object_id('PRO_SAVECHARGEJC') and name='@ENDDATE'")
        .rows(oneColumn, oneRow);

    EXPECT_TRUE(TableExists(QStringLiteral("FUN_GETSHOPPRI")));
    EXPECT_TRUE(TableExists2(QStringLiteral("FUN_GETSHOPPRI")));
    EXPECT_FALSE(TableExists(QStringLiteral("T_NONE")));
    EXPECT_FALSE(TableExists(QStringLiteral("T_BROKEN")));
    EXPECT_TRUE(LastErrMsg.contains(QStringLiteral("连接中断")));
    EXPECT_TRUE(ColumnExists(QStringLiteral("PRO_SAVECHARGEJC"), QStringLiteral("@ENDDATE")));
    EXPECT_FALSE(ColumnExists(QStringLiteral("PRO_SAVECHARGEJC"), QStringLiteral("@OTHER")));
    // TableExists2 found the answer of TableExists kept.
    EXPECT_EQ(s.sql.plainTexts().at(3),
        QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECHARGEJC') and name='@ENDDATE'"));
}

// The structure does not change while a shop works: each probe is asked once for the account
// database and back end; a failed one is asked again; an opening of the link, and a restore,
// attach or clearing (ForgetProbes), forget every answer.
TEST(Probes, AnAnswerIsKeptUntilTheLinkOpensAgain)
{
    DirectSession s;
    const QString table = QStringLiteral("select 1 from [sysobjects] where name='T_L_COUPON'");
    const QString column = QStringLiteral("select 1 from [syscolumns] where id=object_id('P') and name='@X'");
    s.sql.on(table).rows(oneColumn, oneRow);
    // The error is given once, so the second probe of this column gets a real answer.
    s.sql.on(column).error(QStringLiteral("连接中断")).times(1);
    s.sql.on("select * from T_A").rows({{"ID", FieldType::String}}, {{"1"}});

    EXPECT_EQ(ProbeObject(QryPkg, QStringLiteral("T_L_COUPON")), ProbeResult::Present);
    EXPECT_EQ(ProbeColumn(QStringLiteral("P"), QStringLiteral("@X")), ProbeResult::Failed);
    EXPECT_TRUE(LastErrMsg.contains(QStringLiteral("连接中断")));
    // Loaded after the first probes, so that the check below can show whether a kept answer
    // replaces these rows.
    ASSERT_TRUE(QryPkg->DBSQL(QStringLiteral("select * from T_A"), LastErrMsg));
    s.sql.clearTexts();
    EXPECT_TRUE(TableExists(QStringLiteral("T_L_COUPON")));
    EXPECT_TRUE(TableExists2(QStringLiteral("T_L_COUPON")));
    EXPECT_EQ(QryPkg->GetStr(QStringLiteral("ID")), QStringLiteral("1")) << "a kept answer leaves the rows alone";
    EXPECT_EQ(ProbeColumn(QStringLiteral("P"), QStringLiteral("@X")), ProbeResult::Absent);
    // Absent is an answer and is kept like Present: the two column calls together send one
    // statement.
    EXPECT_FALSE(ColumnExists(QStringLiteral("P"), QStringLiteral("@X")));
    EXPECT_EQ(s.sql.plainTexts(), QStringList {column}) << "only the failed probe is asked again";

    // Each use also leaves a new kept answer behind, so the next step again starts from a known
    // table.
    const auto asksAgain = [&](const char *why) {
        s.sql.clearTexts();
        EXPECT_TRUE(TableExists(QStringLiteral("T_L_COUPON")));
        EXPECT_EQ(s.sql.plainTexts(), QStringList {table}) << why;
    };
    SQLConn->close();
    ASSERT_TRUE(SQLConn->open());
    asksAgain("after the link opened again");
    ForgetProbes();
    asksAgain("after a restore, attach or clearing");
    // The link stays open here; the changed database name alone must make the kept answer
    // unusable.
    SQLConn->params().setValue(QStringLiteral("Database"), QStringLiteral("OTHER"));
    asksAgain("on another account database");
    SQLConn->setTag(0);
    SQLConn->setTag(1);
    EXPECT_TRUE(TableExists(QStringLiteral("T_L_COUPON")));
    // The texts were not cleared since the last asksAgain, so the one statement counted is still
    // its own.
    EXPECT_EQ(s.sql.plainTexts().size(), 1) << "the same database and back end: kept";

    // Without a link a probe fails and is not kept.
    SQLConn->close();
    // A name not probed before in this test, so no kept answer can stand in; without a link the
    // result is Failed, not Absent.
    EXPECT_EQ(ProbeObject(QryPkg, QStringLiteral("T_NEW")), ProbeResult::Failed);
    EXPECT_FALSE(LastErrMsg.isEmpty());
}

TEST(Probes, TableExists2LeavesTheRowsOfQryPkgAlone)
{
    DirectSession s;
    s.sql.on("select * from T_A").rows({{"ID", FieldType::String}}, {{"1"}, {"2"}});
    ASSERT_TRUE(QryPkg->DBSQL(QStringLiteral("select * from T_A"), LastErrMsg));
    // Moves to the second row, so a lost position would show as well as lost rows.
    QryPkg->GetDS()->next();
    // T_B has not been asked for in this session, so this covers a probe that has no kept answer
    // to use.
    TableExists2(QStringLiteral("T_B"));
    EXPECT_EQ(QryPkg->GetStr(QStringLiteral("ID")), QStringLiteral("2"));
}
