// The single-machine sign-in end to end on the real "MSSQL" driver (Qt's ODBC plug-in over
// FreeTDS) against the TDS peer: the master connection, the database probe, the attach, the
// shop database and the employee check, with no SQL double in between.
#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "platform/GbkCodec.h"
#include "platform/MssqlDriver.h"
#include "platform/ProgramDir.h"
#include "shell/F_LoginS.h"
#include "shell/ShellForms.h"
#include "tests/support/FakeServiceState.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/SignInSql.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// The employee's ID appears without braces, although the scripted row below holds it with them;
// the session key UserID is expected in the same bare form.
const QString LogInsert
    = QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) "
                     "VALUES(newid(),1,'6F9619FF-8B86-D011-B42D-00C04FC964FF',getdate(),'登陆系统')");

// Prepares a first start: the engine runs, the server does not know the shop database, and its two
// files lie in the program directory. Tests about a known database script KnownSelect again with
// one row. The dialog, driver and ODBC layer are real; the server and the service state are
// doubles.
class LoginSTds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, but TearDown still runs, and at this point
        // the globals have not been set up.
        if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterShellForms();
        // A running service lets the sign-in go straight to connecting.
        services.setState(QStringLiteral("mssql-server"), platform::ServiceRunningState);
        AppInfo->Insert(QStringLiteral("ServerIP"), peer.hostName());
        AppInfo->Insert(QStringLiteral("DBUserName"), QStringLiteral("sa"));
        // The peer accepts this account alone; any other pair is a refused login.
        peer.requireLogin(QStringLiteral("sa"), QStringLiteral("Sa#2024"));
        peer.on(KnownSelect).rows({{"X", FieldType::Integer}}); // the server does not know the shop yet
        peer.on(QStringLiteral("select * from T_L_DBINFO"))
            .rows({{"UPDATEURL", FieldType::String}, {"UPDATEFILE", FieldType::String}},
                {{"http://127.0.0.1/up/", "update.ini"}});
        // Column types travel over the wire here, so they are spelled out: the ID must arrive as a
        // real uniqueidentifier for its conversion to text to be tested.
        peer.on(EmployeeSelect)
            .rows({{"ID", FieldType::Guid}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
                {{"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "店长", "S01"}})
            .types({"uniqueidentifier", "nvarchar(20)", "varchar(10)"});
        peer.on(QStringLiteral("select NAME from T_L_SHOP where ID='S01'"))
            .rows({{"NAME", FieldType::WideString}}, {{"总店"}});
        // The attach depends on both files being there; their content does not matter, as the peer
        // never opens them.
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Data/QZ_TESMAR.mdf"), "mdf"));
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Data/QZ_TESMAR.ldf"), "ldf"));
    }

    void TearDown() override
    {
        delete form;
        // The checks for null cover a run skipped in SetUp, where InitGlobalObjects() was not
        // reached.
        if (SQLConn)
            SQLConn->close();
        if (AppInfo)
            AppInfo->Clear();
        if (Params)
            Params->Clear();
    }

    // Runs one whole attempt with a new dialog. The database password is not set here: a test
    // writes it to the configuration beforehand. The call returns after any password question has
    // been answered, so a ModalDriver for it must exist before.
    void signIn()
    {
        delete form;
        form = new TfrmF_LoginS;
        form->setReleasedByCaller(true);
        form->ServiceStartWaitMs = 0;
        form->edtCODE->setText(QStringLiteral("001"));
        form->edtPassWord->setText(QStringLiteral("602517"));
        form->btnOKClick();
    }

    bool signedIn() const { return form && form->result() == mrOk; }

    TempProgramDir dir;
    TdsPeer peer;
    FakeServiceState services;
    MessageRecorder boxes;
    QPointer<TfrmF_LoginS> form;
};

} // namespace

TEST_F(LoginSTds, FirstSignInAttachesTheShopDatabaseAndChecksTheEmployee)
{
    ASSERT_TRUE(WriteIniStr(ConfigFileName, "DBLogin", "Password", "Sa#2024"));
    signIn();
    ASSERT_TRUE(signedIn()) << (boxes.count() ? boxes.last().text.toStdString() : std::string("no box"));
    EXPECT_EQ(boxes.count(), 0);

    const QString attach = QStringLiteral("exec sp_attach_db [QZ_TESMAR], @filename1 =N'")
        + platform::ProgramFile("Data/QZ_TESMAR.mdf") + QStringLiteral("',@filename2 =N'")
        + platform::ProgramFile("Data/QZ_TESMAR.ldf") + QStringLiteral("'");
    QStringList program;
    for (const QString &t : peer.plainTexts()) {
        // The ODBC layer sends these two on its own account. Leaving them out keeps the comparison
        // below to the program's statements.
        if (!t.startsWith(QLatin1String("sp_datatype_info")) && t != QLatin1String("SET QUOTED_IDENTIFIER ON"))
            program << t;
    }
    // Compares the whole list, so an extra, missing or reordered statement fails. The probe and
    // the attach belong to the master connection, the rest to the shop database.
    EXPECT_EQ(program,
        QStringList({KnownSelect, attach, "select * from T_L_DBINFO", "select * from VIW_TBL_SYS_SQL", EmployeeSelect,
            "select NAME from T_L_SHOP where ID='S01'", LogInsert}));

    EXPECT_EQ(SQLConn->effectiveCommandTimeout(), 30) << "every call waits 30 s for an answer";
    EXPECT_EQ(SQLConn->params().value("CommandTimeout"), "30");
    const QList<TdsPeer::Login> logins = peer.logins();
    // One login per connection: the one to master ends its work before the shop database is
    // opened.
    ASSERT_EQ(logins.size(), 2);
    EXPECT_EQ(logins[0].database, QStringLiteral("master"));
    EXPECT_EQ(logins[1].database, QStringLiteral("QZ_TESMAR"));
    for (const TdsPeer::Login &l : logins) {
        EXPECT_EQ(l.user, QStringLiteral("sa"));
        EXPECT_EQ(l.password, QStringLiteral("Sa#2024"));
        EXPECT_TRUE(l.accepted);
    }
    EXPECT_EQ(AppInfo->GetString("UserID"), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(AppInfo->GetString("UserName"), QStringLiteral("店长"));
    EXPECT_EQ(AppInfo->GetString("T_L_SHOP_ID"), QStringLiteral("S01"));
    EXPECT_EQ(AppInfo->GetString("T_L_SHOP_NAME"), QStringLiteral("总店"));
    EXPECT_EQ(AppInfo->GetString("UPDATEURL"), QStringLiteral("http://127.0.0.1/up/"));
}

TEST_F(LoginSTds, RefusedAdministratorPasswordIsAskedForAndTheWorkingOneKept)
{
    ASSERT_TRUE(WriteIniStr(ConfigFileName, "DBLogin", "Password", "old-wrong"));
    // One row means that the server knows the database, so no attach should follow even though the
    // files exist.
    peer.on(KnownSelect).rows({{"X", FieldType::Integer}}, {{1}});
    ModalDriver ask([](QWidget *dialog) {
        auto *pass = dialog->findChild<QLineEdit *>("edtPass");
        // A failed assertion leaves the lambda only, not the test; the checks after signIn() then
        // report the outcome.
        ASSERT_NE(pass, nullptr);
        pass->setText(QStringLiteral("Sa#2024"));
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
    signIn();
    EXPECT_TRUE(ask.ran());
    ASSERT_TRUE(signedIn());
    const QList<TdsPeer::Login> logins = peer.logins();
    // The saved password is refused, the entered one is accepted, and the third login opens the
    // shop database.
    ASSERT_EQ(logins.size(), 3);
    EXPECT_FALSE(logins[0].accepted);
    EXPECT_EQ(logins[0].password, QStringLiteral("old-wrong"));
    EXPECT_TRUE(logins[1].accepted);
    EXPECT_EQ(logins[2].database, QStringLiteral("QZ_TESMAR"));
    // The server's own message must have come through the driver into the log, which is GBK and is
    // decoded before the search.
    EXPECT_TRUE(platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt")))
                    .contains(QStringLiteral("Login failed for user 'sa'.")));
    EXPECT_EQ(ReadDBPassword(), QStringLiteral("Sa#2024"));
    EXPECT_FALSE(peer.plainTexts().join('\n').contains(QLatin1String("sp_attach_db"))) << "the server knows the shop";
}

// Every value reaches the server as typed, braces included; a value holding "};" would end its
// braces early and add attributes of its own, so the open refuses it before any login.
TEST_F(LoginSTds, BracesInTheAccountReachTheServerAsTyped)
{
    // With the database known, each case below needs exactly two logins and no attach.
    peer.on(KnownSelect).rows({{"X", FieldType::Integer}}, {{1}});
    // In an ODBC connection string a value may stand in braces, with each closing brace inside it
    // written twice: Sa}2026 becomes {Sa}}2026}. The cases put a closing brace inside a value, at
    // its end, and alone.
    const struct
    {
        const char *why;
        const char *user;
        const char *password;
    } cases[] = {
        {"a closing brace in the password", "sa", "Sa}2026"},
        {"braces around and inside both values", "s}a", "{p}w}"},
        {"a password that is one closing brace", "sa", "}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The peer keeps the logins of all cases, so the count so far marks where this case's
        // begin.
        const qsizetype before = peer.logins().size();
        // Replaces the accepted pair, so a value changed on its way is refused and brings up the
        // password question.
        peer.requireLogin(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        AppInfo->Insert(QStringLiteral("DBUserName"), QString::fromUtf8(c.user));
        ASSERT_TRUE(WriteIniStr(ConfigFileName, "DBLogin", "Password", QString::fromUtf8(c.password)));
        // A refused login asks for the password: cancelled, the attempt ends.
        ModalDriver ask([](QWidget *dialog) { dialog->findChild<QPushButton *>("btnCancel")->click(); });
        signIn();
        EXPECT_FALSE(ask.ran()) << "the server refused the login";
        ASSERT_TRUE(signedIn()) << (boxes.count() ? boxes.last().text.toStdString() : std::string("no box"));
        const QList<TdsPeer::Login> logins = peer.logins().mid(before);
        ASSERT_EQ(logins.size(), 2);
        for (const TdsPeer::Login &l : logins) {
            EXPECT_EQ(l.user, QString::fromUtf8(c.user));
            EXPECT_EQ(l.password, QString::fromUtf8(c.password));
        }
        EXPECT_EQ(logins[0].database, QStringLiteral("master"));
        EXPECT_EQ(logins[1].database, QStringLiteral("QZ_TESMAR"));
    }

    const qsizetype before = peer.logins().size();
    ASSERT_TRUE(WriteIniStr(ConfigFileName, "DBLogin", "Password", "x};DATABASE={master"));
    // The refused open leads to the password question, which blocks signIn() until it is closed;
    // cancelling ends the attempt.
    ModalDriver ask([](QWidget *dialog) { dialog->findChild<QPushButton *>("btnCancel")->click(); });
    signIn();
    EXPECT_TRUE(ask.ran()) << "the password question follows, as for any refused connection";
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(peer.logins().size(), before) << "no login reached the server";
    EXPECT_TRUE(platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt")))
                    .contains(QStringLiteral("连接参数中不能含有“};”！")));
}
