/*
 * Checks the single-machine sign-in with a SQL double in place of the server: input checks,
 * service state, finding or attaching the shop database, the administrator password, the employee
 * check and the session keys. The fixture scripts a case in which everything succeeds, and each
 * test changes the part it is about before calling open() and btnOKClick(). The click runs the
 * whole attempt, so a ModalDriver for the password question must be in place before it. Results
 * are read from the dialog, the recorded boxes and statements, AppInfo and the files in the
 * temporary program directory. TearDown closes the global connection and empties the session keys.
 */
#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "platform/ProgramDir.h"
#include "shell/F_LoginS.h"
#include "shell/ShellForms.h"
#include "tests/support/FakeServiceState.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/SignInSql.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Names the unit the sign-in looks up; the start request checked further down contains the same
// name.
const QString SqlUnit = QStringLiteral("mssql-server");

// By default the service runs, the database is known and the employee 001 with password 602517
// exists, so open() followed by OK signs in without a box.
class LoginSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        RegisterShellForms();
        services.setState(SqlUnit, platform::ServiceRunningState);
        AppInfo->Insert(QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1"));
        AppInfo->Insert(QStringLiteral("DBUserName"), QStringLiteral("sa"));
        sql.on(QStringLiteral("select * from T_L_DBINFO"))
            .rows({{"UPDATEURL", FieldType::String}, {"UPDATEFILE", FieldType::String}},
                {{"http://127.0.0.1/up/", "update.ini"}});
        // One row means that the server knows the shop database; the same fields without a row
        // mean that it does not.
        sql.on(KnownSelect).rows({{"X", FieldType::Integer}}, {{1}});
        sql.on(EmployeeSelect)
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
                {{"E1", "店长", "S01"}});
        sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S01'"))
            .rows({{"NAME", FieldType::WideString}}, {{"总店"}});
    }

    void TearDown() override
    {
        delete form;
        SQLConn->close();
        AppInfo->Clear();
        Params->Clear();
    }

    // A new sign-in dialog (reading Config.ini as a start does) with the boxes filled.
    void open(const QString &code = QStringLiteral("001"), const QString &password = QStringLiteral("602517"))
    {
        // Lets a test call open() repeatedly. The old dialog goes, but the global connection and
        // the session keys stay, so a test that needs a fresh connection closes it itself.
        delete form;
        form = new TfrmF_LoginS;
        form->setReleasedByCaller(true);
        // Removes the pause after starting a service. A test that needs the pause sets its own
        // value after open().
        form->ServiceStartWaitMs = 0;
        form->edtCODE->setText(code);
        form->edtPassWord->setText(password);
    }

    bool signedIn() const { return form && form->result() == mrOk; }
    // Matches a whole statement, while sentLike() matches its beginning, for texts whose end
    // varies or does not matter.
    bool sent(const QString &text) const { return sql.plainTexts().contains(text); }
    bool sentLike(const QString &start) const
    {
        for (const QString &t : sql.plainTexts())
            if (t.startsWith(start))
                return true;
        return false;
    }
    // The error log is GBK and the configuration file is read as UTF-8, so each needs its own
    // decoding.
    QString errorLog() const { return platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt"))); }
    QString configText() const { return QString::fromUtf8(dir.readFile(QStringLiteral("Config.ini"))); }

    TempProgramDir dir;
    SqlDouble sql;
    FakeServiceState services;
    MessageRecorder boxes;
    QPointer<TfrmF_LoginS> form;
};

} // namespace

TEST_F(LoginSTest, TypedInputIsCheckedBeforeAnythingConnects)
{
    struct Case
    {
        const char *code;
        const char *password;
        const char *message;
    };
    // Blank input counts as empty, as the second and third cases show. The last three are refused
    // for what they contain. A single quote is treated differently: it is removed and the sign-in
    // goes on, which the next test covers.
    const Case cases[] = {
        {"", "602517", "工号不能为空，请输入！"},
        {"   ", "602517", "工号不能为空，请输入！"},
        {"001", "  ", "密码不能为空，请输入！"},
        {"001 and 1", "602517", "工号、密码中含由非法字符！"},
        {"001", "x;drop", "工号、密码中含由非法字符！"},
        {"001", "a''b", "工号、密码中含由非法字符！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code + std::string(" / ") + c.password);
        boxes.clear();
        open(QString::fromUtf8(c.code), QString::fromUtf8(c.password));
        form->btnOKClick();
        // Not fatal, so the remaining cases still run; the check below keeps last() from being
        // called when no box was shown.
        EXPECT_EQ(boxes.count(), 1);
        if (boxes.count() > 0) {
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
        }
        // The list of opens is not cleared between cases, so this also confirms that no earlier
        // case connected.
        EXPECT_TRUE(sql.opens().isEmpty());
        EXPECT_FALSE(signedIn());
    }
    // Upper-case letters are not the filter's words.
    boxes.clear();
    // The employee select goes out with the code unchanged, which shows that the input passed the
    // filter; whether the sign-in succeeds is not the point here.
    open(QStringLiteral("001AND"), QStringLiteral("x"));
    form->btnOKClick();
    EXPECT_TRUE(sentLike(QStringLiteral("select * from T_L_EMPLOY where CODE='001AND'")));
}

TEST_F(LoginSTest, SignsInWithTheQuoteRemovedAndSetsTheSessionKeys)
{
    // With the quotes taken out these become 001 and 602517, the values the fixture's employee
    // select was scripted for. The cleaned text is also written back into the boxes.
    open(QStringLiteral("0'01"), QStringLiteral("6025'17"));
    form->btnOKClick();
    ASSERT_TRUE(signedIn()) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(form->edtCODE->text(), QStringLiteral("001"));
    EXPECT_EQ(form->edtPassWord->text(), QStringLiteral("602517"));
    const QStringList texts = sql.plainTexts();
    ASSERT_TRUE(texts.contains(EmployeeSelect));
    EXPECT_LT(texts.indexOf("select * from VIW_TBL_SYS_SQL"), texts.indexOf(EmployeeSelect))
        << "the catalogue of database calls is loaded at sign-in";

    EXPECT_EQ(AppInfo->GetString("UserID"), "E1");
    EXPECT_EQ(AppInfo->GetString("CODE"), "001");
    EXPECT_EQ(AppInfo->GetString("Password"), "602517");
    EXPECT_EQ(AppInfo->GetString("UserName"), QStringLiteral("店长"));
    EXPECT_EQ(AppInfo->GetString("T_L_SHOP_ID"), "S01");
    EXPECT_EQ(AppInfo->GetString("T_L_SHOP_NAME"), QStringLiteral("总店"));
    EXPECT_EQ(AppInfo->GetString("UPDATEURL"), "http://127.0.0.1/up/");
    EXPECT_EQ(AppInfo->GetString("UPDATEFILE"), "update.ini");
    // The log row comes last, after the employee and shop have been read, and carries the
    // employee's ID from the scripted row.
    EXPECT_EQ(sql.plainTexts().last(),
        QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),1,'E1',"
                       "getdate(),'登陆系统')"));

    // master first (to find or attach the shop database), then the shop database itself.
    const auto opens = sql.opens();
    ASSERT_EQ(opens.size(), 2);
    EXPECT_EQ(opens[0].value("DataBase"), "master");
    EXPECT_EQ(opens[1].value("DataBase"), "QZ_TESMAR");
    EXPECT_EQ(opens[1].value("HostName"), "127.0.0.1");
    // The user name is expected under both keys, User_Name and UserName.
    EXPECT_EQ(opens[1].value("User_Name"), "sa");
    EXPECT_EQ(opens[1].value("UserName"), "sa");
    EXPECT_EQ(SQLConn->tag(), 1);
    EXPECT_EQ(SQLConn->driverName(), "MSSQL");
    EXPECT_EQ(SQLConn->connectionName(), "MSSQLConnection");
}

TEST_F(LoginSTest, EmployeeCheckFailures)
{
    // Fields without a row: the select works but no employee matches, which counts as a wrong code
    // or password.
    sql.on(EmployeeSelect).rows({{"ID", FieldType::String}});
    open();
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("用户名或者密码错误！"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    // The password is left selected, so the next typing replaces it.
    EXPECT_EQ(form->edtPassWord->selectedText(), "602517");

    // The same select now fails outright. That is expected to give a different message and an
    // error box, so a database fault is not reported as a wrong password.
    sql.on(EmployeeSelect).error(QStringLiteral("对象名 'T_L_EMPLOY' 无效。"));
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("读取用户数据失败，请联系管理员！"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_FALSE(signedIn());
    // A failed check leaves neither a log row nor a user ID in the session.
    EXPECT_FALSE(sentLike(QStringLiteral("insert into T_L_LOG")));
    EXPECT_TRUE(AppInfo->GetString("UserID").isEmpty());
}

TEST_F(LoginSTest, AttachesTheShopDatabaseOnlyWhenUnknownAndItsFilesExist)
{
    // The three outcomes of the probe: no row, one row, or an error.
    enum Known { Unknown, KnownDb, SelectFails };
    struct Case
    {
        const char *name;
        Known known;
        bool files;
        bool attachFails;
        bool expectAttach;
        bool expectSignedIn;
    };
    // The attach is sent for an unknown database with its files present, and in no other case.
    // Without files, or when the probe fails, the sign-in goes on and opens the shop database
    // directly. A failed attach is the one outcome here that stops it.
    const Case cases[] = {
        {"unknown, files present", Unknown, true, false, true, true},
        {"unknown, no files", Unknown, false, false, false, true},
        {"known", KnownDb, true, false, false, true},
        {"probe fails", SelectFails, true, false, false, true},
        {"attach fails", Unknown, true, true, true, false},
    };
    // Built at run time, because the paths lead into this test's temporary directory. It must
    // equal the sent text exactly, since it is both the key of the scripted answer and the
    // argument of sent().
    const QString attachSql = QStringLiteral("exec sp_attach_db [QZ_TESMAR], @filename1 =N'")
        + platform::ProgramFile("Data/QZ_TESMAR.mdf") + QStringLiteral("',@filename2 =N'")
        + platform::ProgramFile("Data/QZ_TESMAR.ldf") + QStringLiteral("'");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // sent() searches everything recorded, so an attach from an earlier case would otherwise
        // count for this one.
        sql.clearTexts();
        boxes.clear();
        // Files written for an earlier case would make "no files" attach after all.
        QFile::remove(dir.filePath("Data/QZ_TESMAR.mdf"));
        QFile::remove(dir.filePath("Data/QZ_TESMAR.ldf"));
        if (c.files) {
            EXPECT_TRUE(dir.writeFile("Data/QZ_TESMAR.mdf", "mdf"));
            EXPECT_TRUE(dir.writeFile("Data/QZ_TESMAR.ldf", "ldf"));
        }
        if (c.known == KnownDb)
            sql.on(KnownSelect).rows({{"X", FieldType::Integer}}, {{1}});
        else if (c.known == Unknown)
            sql.on(KnownSelect).rows({{"X", FieldType::Integer}});
        else
            sql.on(KnownSelect).error(QStringLiteral("permission denied"));
        // Both branches script the attach, so a case does not inherit the answer of the one before
        // it.
        if (c.attachFails)
            sql.on(attachSql).error(QStringLiteral("Unable to open the physical file"));
        else
            sql.on(attachSql).ok();

        // Closes a dialog if one does appear, so that a wrong question fails the test instead of
        // blocking it.
        ModalDriver noQuestion([](QWidget *d) { d->close(); }, 200);
        open();
        form->btnOKClick();
        EXPECT_FALSE(noQuestion.ran()) << "no administrator password question";
        EXPECT_EQ(sent(attachSql), c.expectAttach);
        EXPECT_EQ(signedIn(), c.expectSignedIn);
        if (c.attachFails) {
            // The employee check needs the shop database, so it must not be sent after a failed
            // attach.
            EXPECT_FALSE(sent(EmployeeSelect));
            EXPECT_EQ(boxes.count(), 1);
            if (boxes.count() == 0)
                continue;
            EXPECT_EQ(
                boxes.last().text, QStringLiteral("附加数据库失败，请确认数据库文件存在并且对其有完全的访问权限！"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        }
    }
}

TEST_F(LoginSTest, WrongAdministratorPasswordAsksAndSavesTheWorkingOneProtected)
{
    // The double now refuses other passwords, so the saved one fails and the dialog has to ask.
    sql.requirePassword(QStringLiteral("Sa#2024"));
    ASSERT_TRUE(WriteIniStr(ConfigFileName, "DBLogin", "Password", "old-wrong"));

    // Answers the question as a user would, and checks on the way that the box hides what is
    // typed.
    ModalDriver ask([](QWidget *dialog) {
        auto *pass = dialog->findChild<QLineEdit *>("edtPass");
        ASSERT_NE(pass, nullptr);
        ASSERT_EQ(pass->echoMode(), QLineEdit::Password);
        pass->setText(QStringLiteral("Sa#2024"));
        dialog->findChild<QPushButton *>("btnOK")->click();
    });
    open();
    form->btnOKClick();
    EXPECT_TRUE(ask.ran());
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Login failed")));

    // Saved, not readable by eye, and read back by the settings reader.
    EXPECT_FALSE(configText().contains(QStringLiteral("Sa#2024")));
    EXPECT_FALSE(configText().contains(QStringLiteral("old-wrong")));
    EXPECT_TRUE(dir.isOwnerOnly("Config.ini"));
    EXPECT_EQ(ReadDBPassword(), QStringLiteral("Sa#2024"));
    // Goes through the settings loader as well, which puts the password into AppInfo, where the
    // rest of the program finds it.
    LoadConfig();
    EXPECT_EQ(AppInfo->GetString("DBPassword"), QStringLiteral("Sa#2024"));

    // The next start connects without asking.
    SQLConn->close();
    // The connection was closed just before, so this attempt has to open it again with the saved
    // password.
    ModalDriver noQuestion([](QWidget *d) { d->close(); }, 300);
    open();
    form->btnOKClick();
    EXPECT_TRUE(signedIn());
    EXPECT_FALSE(noQuestion.ran());
}

TEST_F(LoginSTest, AClearPasswordOfAnEarlierInstallationIsAcceptedAndThenProtected)
{
    sql.requirePassword(QStringLiteral("plain-pw"));
    // WriteIniStr() stores the text as given, so the file starts with a readable password.
    ASSERT_TRUE(WriteIniStr(ConfigFileName, "DBLogin", "Password", "plain-pw"));
    ModalDriver noQuestion([](QWidget *d) { d->close(); }, 300);
    open();
    form->btnOKClick();
    EXPECT_TRUE(signedIn());
    EXPECT_FALSE(noQuestion.ran());
    // The successful sign-in has rewritten the entry: the readable text is gone, but the reader
    // still returns the same password.
    EXPECT_FALSE(configText().contains(QStringLiteral("plain-pw")));
    EXPECT_EQ(ReadDBPassword(), QStringLiteral("plain-pw"));
}

TEST_F(LoginSTest, CancellingThePasswordQuestionKeepsTheDialogOpen)
{
    // No password is saved in this test, so the first login fails and the question appears.
    sql.requirePassword(QStringLiteral("right"));
    ModalDriver cancel([](QWidget *dialog) { dialog->findChild<QPushButton *>("btnCancel")->click(); });
    open();
    form->btnOKClick();
    EXPECT_TRUE(cancel.ran());
    EXPECT_FALSE(signedIn());
    // Cancelling ends the attempt before the employee check.
    EXPECT_FALSE(sent(EmployeeSelect));
    EXPECT_EQ(ReadDBPassword(), QString()) << "a password that did not work is not saved";
}

// The second service double has no units set and takes the place of the fixture's while it lives,
// so the engine looks as if it were not installed.
TEST_F(LoginSTest, ServiceStates)
{
    // Missing engine: one error box per attempt, no password question, no connection.
    FakeServiceState none;
    ModalDriver noQuestion([](QWidget *d) { d->close(); }, 300);
    open();
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("尚未安装数据库引擎程序MSDE/SQL SERVER，请先安装！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_FALSE(noQuestion.ran());
    // The service is checked before the first connection, so not even master was opened.
    EXPECT_TRUE(sql.opens().isEmpty());
}

TEST_F(LoginSTest, AStoppedServiceIsStartedFirst)
{
    services.setState(SqlUnit, platform::ServiceStopped);
    open();
    form->btnOKClick();
    // The fake records each request as text; this entry shows that the sign-in asked for the start
    // instead of giving up.
    EXPECT_TRUE(services.asked().contains(QStringLiteral("start||mssql-server")));
    EXPECT_TRUE(signedIn());
}

// OK or Enter again while the sign-in waits for the started service does not sign in twice.
TEST_F(LoginSTest, NoSecondSignInDuringTheServiceWait)
{
    services.setState(SqlUnit, platform::ServiceStopped);
    open();
    // Set after open(), which resets it to 0. The wait must be longer than the 50 ms of the timer
    // below, so that the second press falls within it.
    form->ServiceStartWaitMs = 300;
    int reentered = 0;
    // The timer can fire because the wait keeps handling events. With the form as context it is
    // dropped if the form is destroyed first.
    QTimer::singleShot(50, form, [&] {
        form->btnOKClick();
        QTest::keyClick(form->edtPassWord, Qt::Key_Return);
        // Counted after both presses have returned, so the value 1 also shows that neither of them
        // got stuck in a second sign-in.
        ++reentered;
    });
    form->btnOKClick();
    ASSERT_EQ(reentered, 1) << "the second press came during the wait";
    EXPECT_TRUE(signedIn());
    // A repeated sign-in would add opens of its own, so exactly two means that one attempt ran.
    EXPECT_EQ(sql.opens().size(), 2) << "master, then the shop database";
    int signInRows = 0;
    // The quoted text stands in the log insert, so the sum counts sign-in rows: 1 if the attempt
    // ran once, 2 if it ran twice.
    for (const QString &text : sql.plainTexts())
        signInRows += text.contains(QStringLiteral("'登陆系统'")) ? 1 : 0;
    EXPECT_EQ(signInRows, 1);
}

// Forms are created from their class names and their controls found by object name, so renaming
// either breaks such lookups without a compiler error.
TEST_F(LoginSTest, TheSignInFormsAreRegisteredWithTheirDesignNames)
{
    const struct
    {
        const char *className;
        QStringList controls;
    } forms[] = {
        {"TfrmF_LoginS", {"edtCODE", "edtPassWord", "btnOK", "btnCancel", "img1"}},
        {"TfrmF_LoginM", {"edtServerIP", "edtCODE", "edtPassWord", "btnOK", "btnCancel", "img1"}},
        {"TfrmF_DBPass", {"edtPass", "btnOK", "btnCancel"}},
    };
    for (const auto &f : forms) {
        SCOPED_TRACE(f.className);
        // Created without a parent, so the unique_ptr is the owner and deletes the form at the end
        // of each round.
        std::unique_ptr<QWidget> made(platform::CreateFormByName(QString::fromLatin1(f.className), nullptr));
        EXPECT_NE(made, nullptr);
        if (!made)
            continue;
        for (const QString &name : f.controls)
            EXPECT_NE(made->findChild<QWidget *>(name), nullptr) << name.toStdString();
        // TfrmF_DBPass has no edtPassWord and passes over this check; its own box is checked where
        // the password question is answered.
        if (auto *pass = made->findChild<QLineEdit *>("edtPassWord")) {
            EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
        }
    }
}
