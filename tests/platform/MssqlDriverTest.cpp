/*
 * Checks how MssqlDriver builds its connection string and cleans up error texts, both from plain
 * arguments with no server, and then opens real connections to local ports that give no answer.
 * The last part goes through SqlConnection and needs the FreeTDS driver installed, so it is
 * skipped where that is not found.
 */
#include "platform/MssqlDriver.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using platform::ConnParams;
using platform::MssqlDriver;
using platform::SqlConnection;

namespace {

// Listening on port 0 lets the system pick a free port. Closing the socket again leaves a number
// on which a connection is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void setUp(SqlConnection &conn, quint16 port)
{
    conn.setDriverName("MSSQL");
    conn.params().setValue("HostName", "127.0.0.1");
    conn.params().setValue("Port", QString::number(port));
    conn.params().setValue("DataBase", "master");
    conn.params().setValue("User_Name", "sa");
    conn.params().setValue("Password", "x");
    conn.params().setValue("LoginTimeout", "2");
    conn.setTag(1);
}

} // namespace

TEST(MssqlDriver, ConnectionStringIsDsnLessAndBracesValues)
{
    ConnParams p;
    p.setValue("hostname", "10.0.0.5,1500");
    p.setValue("DATABASE", "QZ_TESMAR");
    p.setValue("UserName", "sa");
    p.setValue("Password", "a;b}c");
    EXPECT_EQ(MssqlDriver::connectionString(p, "/lib/libtdsodbc.so"),
        "DRIVER={/lib/libtdsodbc.so};SERVER={10.0.0.5};PORT={1500};DATABASE={QZ_TESMAR};UID={sa};"
        "PWD={a;b}c};TDS_Version={7.4};ClientCharset=UTF-8");
    ConnParams local;
    local.setValue("HostName", ".\\SQLEXPRESS");
    EXPECT_TRUE(MssqlDriver::connectionString(local, "d").contains("SERVER={127.0.0.1};INSTANCE={SQLEXPRESS}"));
}

TEST(MssqlDriver, ProcedureErrorsKeepOnlyTheirMessage)
{
    const QSqlError user("", "[FreeTDS][SQL Server]卡已挂失，不能消费！", QSqlError::StatementError, "50000");
    EXPECT_EQ(MssqlDriver::normaliseError(user), "卡已挂失，不能消费！");
    // Two messages arrive joined in one text: the prefix goes from both, and the driver's own
    // sentence is left out.
    const QSqlError other("QODBC: Unable to execute statement",
        "[FreeTDS][SQL Server]Invalid column name 'X'. [FreeTDS][SQL Server]Statement(s) could not be prepared.",
        QSqlError::StatementError, "207;8180");
    EXPECT_EQ(MssqlDriver::normaliseError(other), "Invalid column name 'X'. Statement(s) could not be prepared.");
}

// The real driver, started for real: nothing listens on the port, or something listens
// and never answers. Both must fail within the login timeout with a readable text.
TEST(MssqlDriver, OpenFailsFastWhenNoServerAnswers)
{
    if (MssqlDriver::findFreeTdsDriver().isEmpty())
        GTEST_SKIP() << "tdsodbc is not installed";
    QTcpServer silent; // accepts connections in the kernel's backlog, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    for (quint16 port : {closedPort(), silent.serverPort()}) {
        SqlConnection conn;
        setUp(conn, port);
        QElapsedTimer t;
        t.start();
        QString error;
        EXPECT_FALSE(conn.open(&error));
        // The limit is well above the two-second LoginTimeout, to leave room for a slow machine.
        EXPECT_LT(t.elapsed(), 8000) << port;
        EXPECT_FALSE(conn.connected());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains("[FreeTDS]")) << error.toStdString();
    }
}
