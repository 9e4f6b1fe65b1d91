/*
 * Tests the connection's parameters and driver lookup, and the SqlDouble that stands in for a
 * database in other tests. The double is given rules first, then hands out a connection whose
 * driver answers from them and records the texts it receives.
 */
#include "platform/SQLConn.h"
#include "tests/support/SqlDouble.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MemDataSet;
using platform::SqlConnection;

TEST(SqlConnection, ParamsIgnoreLetterCaseAndUnknownDriversFail)
{
    SqlConnection conn;
    conn.params().setValue("HostName", "a");
    conn.params().setValue("HOSTNAME", "b");
    EXPECT_EQ(conn.params().value("hostname"), "b");
    // The second write replaced the value but kept the spelling of the first, so there is one
    // name, not two.
    EXPECT_EQ(conn.params().names(), QStringList {"HostName"});
    conn.setDriverName("NoSuchDriver");
    QString error;
    EXPECT_FALSE(conn.open(&error));
    EXPECT_EQ(error, "Unknown driver: NoSuchDriver");
    EXPECT_FALSE(conn.connected());
}

TEST(SqlDouble, AnswersByRuleAndRecordsEveryText)
{
    SqlDouble sql;
    sql.on("select * from T_L_PRI where PRI='X'")
        .rows({{"PRI", FieldType::String}, {"N", FieldType::Integer}}, {{"X", 1}, {"Y", platform::Value::null()}});
    // This pattern also matches "exec PRO_OK"; the next rule answers that text because it was
    // added later.
    sql.onPattern("^exec PRO_").error("余额不足！");
    sql.onPattern("^exec PRO_OK").ok();
    // Good for one answer; the second "select 1" below finds no rule left.
    sql.on("select 1").rows({{"A", FieldType::Integer}}).times(1);
    sql.columns("t_l_log", {"ID", "LOGTYPE"});
    auto conn = sql.connect();
    ASSERT_TRUE(conn->connected());
    EXPECT_EQ(conn->tag(), 1);
    platform::SqlDriver *d = conn->driver();

    MemDataSet ds;
    QString error;
    // The rule was written without "set nocount on", and still matches a text that starts with it.
    ASSERT_TRUE(d->select("set nocount on select * from T_L_PRI where PRI='X'", &ds, &error));
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.fieldByName("PRI").asString(), "X");
    EXPECT_TRUE(ds.valueAt(1, 1).isNull());
    EXPECT_FALSE(d->execute("exec PRO_SALE '1'", {}, &error));
    EXPECT_EQ(error, "余额不足！");
    EXPECT_TRUE(d->execute("exec PRO_OK", {{"Bobvalue1", "xy"}}, &error)); // the later rule wins
    EXPECT_EQ(sql.calls().last().blobs.value("Bobvalue1"), "xy");
    EXPECT_TRUE(d->select("select 1", &ds, &error));
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_TRUE(d->select("select 1", &ds, &error)); // used up: unmatched, no fields
    EXPECT_EQ(ds.fieldCount(), 0);
    QStringList cols;
    // The table was registered in small letters and is asked for in capitals.
    d->tableColumns("T_L_LOG", &cols, &error);
    EXPECT_EQ(cols, QStringList({"ID", "LOGTYPE"}));
    EXPECT_EQ(sql.texts().first(), "set nocount on select * from T_L_PRI where PRI='X'");
    // Plain texts drop the "set nocount on" prefix that texts() keeps, and include statements that
    // failed or matched no rule.
    EXPECT_EQ(sql.plainTexts(),
        QStringList(
            {"select * from T_L_PRI where PRI='X'", "exec PRO_SALE '1'", "exec PRO_OK", "select 1", "select 1"}));
    // Until now an unmatched statement succeeded with an empty result; from here it is an error
    // that quotes the text.
    sql.strict();
    EXPECT_FALSE(d->execute("update X set A=1", {}, &error));
    EXPECT_EQ(error, "SqlDouble: no rule for: update X set A=1");
}

TEST(SqlDouble, OpenCanFailAndTheRealDriverComesBack)
{
    {
        // The inner block ends the double's life, and with it its hold on new connections, before
        // the real driver is tried.
        SqlDouble sql;
        sql.failOpen("Login failed for user 'sa'.");
        SqlConnection conn;
        EXPECT_FALSE(SqlDouble::connect(&conn));
        EXPECT_EQ(conn.errorString(), "Login failed for user 'sa'.");
    }
    SqlConnection conn;
    conn.setDriverName("MSSQL");
    // A driver path that does not exist makes the opening fail without a server, and the error
    // must not be the double's.
    conn.params().setValue("ODBCDriver", "/nonexistent/libtdsodbc.so");
    conn.params().setValue("LoginTimeout", "1");
    EXPECT_FALSE(conn.open());
    EXPECT_FALSE(conn.errorString().startsWith("Login failed"));
}
