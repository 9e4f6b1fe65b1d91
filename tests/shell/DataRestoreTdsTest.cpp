// The restore end to end on the real "MSSQL" driver against the TDS peer: the file list on
// the account database, then the restore batch on a new connection to master.
#include "controls/ButtonEdit.h"
#include "foundation/AppVar.h"
#include "platform/MssqlDriver.h"
#include "shell/DatabaseBackup.h"
#include "shell/F_DataRestore.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TempProgramDir.h"

#include <QPushButton>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

TEST(DataRestoreTds, TheBatchRunsOnMasterThroughTheDriver)
{
    // Without the ODBC driver there is nothing to connect with, so the test is skipped rather than
    // failed.
    if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
        GTEST_SKIP() << "tdsodbc is not installed";
    TempProgramDir dir;
    TdsPeer peer;
    MessageRecorder boxes;
    InitGlobalObjects();
    peer.requireLogin(QStringLiteral("sa"), QStringLiteral("pw"));
    // The quote in the name has to survive doubling in both statements on its way through the real
    // driver.
    const QString bak = dir.filePath(QStringLiteral("o'ld.bak"));
    peer.on(RestoreFileListSql(bak))
        .rows({{"LogicalName", FieldType::WideString}, {"PhysicalName", FieldType::WideString}},
            {{"QZ_TESMAR_Data", "d.mdf"}, {"QZ_TESMAR_Log", "d.ldf"}});
    // The logical names are those of the rows above, data first and log second, and the target is
    // the Data folder of the program directory.
    const QString batch = RestoreDatabaseSql(
        bak, QStringLiteral("QZ_TESMAR_Data"), QStringLiteral("QZ_TESMAR_Log"), dir.filePath(QStringLiteral("Data")));
    peer.on(batch).ok();

    // The connection is global and may be open or configured by an earlier test, so it is closed
    // and its parameters are cleared before new ones are set.
    SQLConn->close();
    SQLConn->setDriverName(QStringLiteral("MSSQL"));
    SQLConn->setTag(1); // the direct connection
    SQLConn->params().clear();
    SQLConn->params().setValue(QStringLiteral("HostName"), peer.hostName());
    SQLConn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    SQLConn->params().setValue(QStringLiteral("Password"), QStringLiteral("pw"));
    SQLConn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    QString error;
    // This is the first of the two logins expected below.
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();

    TfrmF_DataRestore form;
    // The form then reconnects without a pause.
    form.ReconnectDelayMs = 0;
    form.edtFile->setText(bak);
    form.btnOK->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"));
    EXPECT_EQ(form.result(), 1) << peer.texts().join(QLatin1Char('\n')).toStdString()
                                << dir.readFile(QStringLiteral("ErrorLog.txt")).toStdString();
    // The order proves the switch: SQL Server cannot restore a database that the restoring session
    // itself is using, so the batch needs a second login on master.
    QStringList databases;
    for (const TdsPeer::Login &login : peer.logins())
        databases << login.database;
    EXPECT_EQ(databases, (QStringList {QStringLiteral("QZ_TESMAR"), QStringLiteral("master")}));
    EXPECT_TRUE(peer.plainTexts().contains(batch));
    // Closed while the peer is still alive, since the global connection outlives this test.
    SQLConn->close();
}

} // namespace
