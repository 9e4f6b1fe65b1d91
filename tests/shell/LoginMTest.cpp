/*
 * Drives the sign-in dialog that reaches the database through an application server. A local peer
 * plays that server and answers from the SQL double, so the recorded statements are those that
 * arrived on the server side. The fixture writes the peer's port to the configuration, open()
 * builds a dialog with its boxes filled, and btnOKClick() runs one attempt to its end. Tests then
 * read the dialog's result, the boxes, the session keys in AppInfo and the saved address. The
 * connection, proxy and session keys are globals, so TearDown resets them for the next test.
 */
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/Config.h"
#include "shell/F_LoginM.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/SignInSql.h"

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;

namespace {

class LoginMTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        // The connection is global, so one left open elsewhere would otherwise be reused here.
        SQLConn->close();
        peer.answerFrom(sql);
        // The port is known only once the peer runs. A failed assertion in SetUp keeps the test
        // body from running with a wrong one.
        ASSERT_TRUE(WriteIniStr(ConfigFileName, "Login", "ServerPort", QString::number(peer.port())));
        sql.on(QStringLiteral("select * from T_L_DBINFO"))
            .rows({{"UPDATEURL", FieldType::String}, {"UPDATEFILE", FieldType::String}},
                {{"http://127.0.0.1/up/", "update.ini"}});
        sql.on(employeeSelect("602517"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
                {{"E1", "店长", "S01"}});
        sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S01'"))
            .rows({{"NAME", FieldType::WideString}}, {{"总店"}});
    }

    void TearDown() override
    {
        delete form;
        SQLConn->close();
        delete ServerProxy;
        // The global outlives the test, so it must not keep pointing at the deleted object.
        ServerProxy = nullptr;
        AppInfo->Clear();
        Params->Clear();
    }

    void open(const QString &password = QStringLiteral("602517"))
    {
        delete form;
        form = new TfrmF_LoginM;
        // The tests read result() and the edit boxes after the attempt has ended, so the fixture
        // deletes the form, in open() or TearDown.
        form->setReleasedByCaller(true);
        form->edtCODE->setText(QStringLiteral("001"));
        form->edtPassWord->setText(password);
    }

    bool signedIn() const { return form && form->result() == mrOk; }
    // "(none)" is the fallback for a missing key, which lets a test tell "nothing saved" from an
    // empty value.
    QString savedServer() const { return ReadIniStr(ConfigFileName, "Login", "ServerIP", "(none)"); }

    TempProgramDir dir;
    SqlDouble sql;
    AppServerPeer peer;
    MessageRecorder boxes;
    QPointer<TfrmF_LoginM> form;
};

} // namespace

TEST_F(LoginMTest, SignsInThroughTheServerAndKeepsItsAddress)
{
    open();
    EXPECT_EQ(form->edtServerIP->text(), "127.0.0.1") << "the default of a fresh install";
    form->btnOKClick();
    ASSERT_TRUE(signedIn()) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_TRUE(sql.plainTexts().contains(employeeSelect("602517"))) << "the check ran on the server";
    EXPECT_EQ(SQLConn->driverName(), "DataSnap");
    // The tag tells the two ways of signing in apart: 0 through the server, 1 after the
    // single-machine sign-in.
    EXPECT_EQ(SQLConn->tag(), 0);
    EXPECT_EQ(SQLConn->params().value("User_Name"), "QZ_TESMAR");
    EXPECT_EQ(SQLConn->params().value("Password"), "001");
    EXPECT_EQ(SQLConn->params().value("Database"), "QZ_TESMAR");
    EXPECT_EQ(SQLConn->params().value("Port"), QString::number(peer.port()));
    EXPECT_EQ(SQLConn->effectiveCommandTimeout(), 30) << "the calls after the sign-in wait 30 s for an answer";

    EXPECT_EQ(AppInfo->GetString("ServerIP"), "127.0.0.1");
    EXPECT_EQ(AppInfo->GetString("UserID"), "E1");
    EXPECT_EQ(AppInfo->GetString("Password"), "602517");
    EXPECT_EQ(AppInfo->GetString("T_L_SHOP_NAME"), QStringLiteral("总店"));
    EXPECT_EQ(AppInfo->GetString("UPDATEFILE"), "update.ini");
    // The log row is the last statement, so it is written after the employee and shop have been
    // read.
    EXPECT_EQ(sql.plainTexts().last(),
        QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),1,'E1',"
                       "getdate(),'登陆系统')"));

    EXPECT_EQ(savedServer(), "127.0.0.1");
    SQLConn->close();
    ASSERT_TRUE(WriteIniStr(ConfigFileName, "Login", "ServerIP", "127.0.0.1 "));
    open();
    // Trimmed because the address was stored with a trailing blank, which the reader may keep or
    // drop.
    EXPECT_EQ(form->edtServerIP->text().trimmed(), "127.0.0.1") << "the next start shows the last server";
}

TEST_F(LoginMTest, NothingListeningShowsTheConnectionFailureAndStaysOpen)
{
    // Makes the peer refuse connections while its port stays the configured one, so the later
    // retry needs no new settings.
    peer.setRefusing(true);
    open();
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据库连接失败，请联系管理员！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(SQLConn->connected());
    EXPECT_EQ(savedServer(), "(none)");
    EXPECT_TRUE(AppInfo->GetString("UserID").isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("ErrorLog.txt"))) << "nothing is logged before the employee matched";

    // The server comes up: the same dialog signs in.
    peer.setRefusing(false);
    form->btnOKClick();
    EXPECT_TRUE(signedIn());
}

TEST_F(LoginMTest, AFurtherAttemptReusesTheFirstServer)
{
    // The server can be reached and only the employee check fails, so the connection stays up for
    // the second attempt.
    open(QStringLiteral("wrong"));
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("用户名或者密码错误！"));
    EXPECT_EQ(savedServer(), "(none)");

    // Typed while the first connection is still in use. The attempt is expected to keep that
    // connection and to record its address, not this one.
    form->edtServerIP->setText(QStringLiteral("127.0.0.2"));
    form->edtPassWord->setText(QStringLiteral("602517"));
    form->btnOKClick();
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(AppInfo->GetString("ServerIP"), "127.0.0.1");
    EXPECT_EQ(savedServer(), "127.0.0.1") << "the address the connection really uses";
}

TEST_F(LoginMTest, AnEmptyServerIsRefusedFirst)
{
    open();
    form->edtServerIP->setText(QStringLiteral("  "));
    // The code is emptied too, so the message shows that the server box is checked before the
    // code.
    form->edtCODE->clear();
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("服务器不能为空，请输入！"));
    // No probe reached the peer, so the refusal comes before any network traffic.
    EXPECT_EQ(peer.probeCount(), 0);
}
