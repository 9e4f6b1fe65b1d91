/*
 * Drives the cloud login window against a local test server and checks the whole sign-in. The
 * window first asks the registry on master for the account's row, then connects to the database
 * that row names, looks up the employee, fills AppInfo and writes its log rows. AppServerPeer
 * plays the server, answers from sql and records the calls, so tests can tell which database saw
 * which statement. Global objects such as SQLConn, ServerProxy, AppInfo and Params are shared with
 * the window, and the fixture resets them so that one test's sign-in does not affect the next.
 */
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/Config.h"
#include "foundation/TextUtils.h"
#include "platform/GbkCodec.h"
#include "shell/F_Login.h"
#include "shell/ShellForms.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/SignInSql.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using platform::MessageKind;

namespace {

// The account is placed between the quotes as it is, so this is the text expected after the window
// has removed quotes from the input.
QString registrySelect(const QString &account)
{
    return QStringLiteral("select * from [VI_DAZUDID].DBO.T_L_DBINFO where CODE='") + account
        + QStringLiteral("' and DBTYPE='QZ_TESMAR'");
}

// registryRow lists its values in this order; a field added here needs a value at the same place
// there.
const QList<platform::FieldDef> RegistryFields {
    {"CODE", FieldType::String},
    {"DBTYPE", FieldType::String},
    {"ServerIP", FieldType::String},
    {"ServerPort", FieldType::String},
    {"DBName", FieldType::String},
    {"UPDATEURL", FieldType::String},
    {"UPDATEFILE", FieldType::String},
    {"ACCOUNTERROR", FieldType::Integer},
    {"ERRORMSG", FieldType::WideString},
    {"HINT", FieldType::WideString},
};

class CloudLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        RegisterShellForms();
        SQLConn->close();
        peer.answerFrom(sql);
        // The window finds the registry server through this port, and the peer's port is known
        // only at run time.
        ASSERT_TRUE(WriteIniStr(ConfigFileName, "Login", "ServerPort", QString::number(peer.port())));
        registryRow(0, QString());
        // The answer belongs to the select for this one password; a different password produces
        // different SQL that has no row.
        sql.on(employeeSelect("602517"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
                {{"E1", "店长", "S01"}});
        sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S01'"))
            .rows({{"NAME", FieldType::WideString}}, {{"总店"}});
    }

    void TearDown() override
    {
        // form is a QPointer, so this does nothing when no window was opened or it is already
        // gone.
        delete form;
        SQLConn->close();
        // The proxy is dropped after the connection closes, and nulling the global keeps the next
        // test from using a deleted object.
        delete ServerProxy;
        ServerProxy = nullptr;
        AppInfo->Clear();
        Params->Clear();
    }

    // The registry row of account A01; its database is served by port (the peer's by default).
    void registryRow(int accountError, const QString &reason, int port = 0)
    {
        // Port 0 means the peer itself; an explicit port points the account's database at another
        // server while the registry stays on the peer.
        sql.on(registrySelect("A01"))
            .rows(RegistryFields,
                {{"A01", "QZ_TESMAR", "127.0.0.1", QString::number(port ? port : peer.port()), "acc_a01",
                    "https://up.example/tesmar.ini", "tesmar;tesmar.rcc", accountError, reason, "试用期至月底"}});
    }

    // Opens a fresh window with input that signs in by default, so a case changes just the one
    // thing it is about. The boxes are filled after show(), which would otherwise overwrite the
    // account.
    void open(const QString &account = QStringLiteral("A01"), const QString &password = QStringLiteral("602517"))
    {
        delete form;
        form = new TfrmF_Login;
        form->setReleasedByCaller(true);
        form->show(); // showing fills the account box from Config.ini
        form->edtAccountID->setText(account);
        form->edtCODE->setText(QStringLiteral("001"));
        form->edtPassword->setText(password);
    }

    bool signedIn() const { return form && form->result() == mrOk; }
    // The database and SQL of every select the server ran, in order.
    QStringList selects() const
    {
        // GetData_D takes the database first and the SQL second, giving entries such as "master:
        // select ..."; calls of other methods are passed over.
        QStringList out;
        for (const AppServerCall &call : peer.calls())
            if (call.method == QLatin1String("GetData_D"))
                out << call.in.value(0).toString() + QStringLiteral(": ") + call.in.value(1).toString();
        return out;
    }
    QString localFiles() const
    {
        // Both files are joined so that one search covers them; the log is GBK and is converted
        // first.
        return QString::fromUtf8(dir.readFile(QStringLiteral("Config.ini")))
            + platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt")));
    }

    // Members are destroyed in reverse order, so the peer goes before the sql it answers from, and
    // the folder goes last.
    TempProgramDir dir;
    SqlDouble sql;
    AppServerPeer peer;
    MessageRecorder boxes;
    QPointer<TfrmF_Login> form;
};

} // namespace

TEST_F(CloudLoginTest, SignsInThroughTheRegistryOnTheAccountDatabase)
{
    // The stray quote would end the SQL string early; the test expects it gone from the select as
    // well as the box.
    open(QStringLiteral("A'01"));
    form->btnOKClick();
    ASSERT_TRUE(signedIn()) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(form->edtAccountID->text(), "A01") << "the quote is taken out and the box shows it";

    const QStringList ran = selects();
    ASSERT_GE(ran.size(), 2);
    EXPECT_EQ(ran[0], "master: " + registrySelect("A01")) << "the registry first, on master";
    // The registry row says acc_a01 but the server is sent ACC_A01, while form->DBName keeps the
    // spelling of the row.
    EXPECT_TRUE(ran.contains("ACC_A01: " + employeeSelect("602517"))) << "the employee on the account's database";
    EXPECT_TRUE(ran.contains("ACC_A01: select * from VIW_TBL_SYS_SQL")) << "the catalogue of the account";

    const platform::ConnParams &params = SQLConn->params();
    EXPECT_EQ(SQLConn->driverName(), "DataSnap");
    EXPECT_EQ(SQLConn->tag(), 0);
    EXPECT_EQ(params.value("HostName"), "127.0.0.1");
    EXPECT_EQ(params.value("Port"), QString::number(peer.port()));
    // These name the program and the account; the employee's own code and password are not
    // connection parameters.
    EXPECT_EQ(params.value("User_Name"), "QZ_TESMAR");
    EXPECT_EQ(params.value("Password"), "A01");
    EXPECT_EQ(params.value("ConnectTimeout"), "36000000");
    EXPECT_EQ(params.value("CommunicationTimeout"), "36000000");
    EXPECT_EQ(form->DBName, "acc_a01");

    const struct
    {
        const char *key;
        QString value;
    } keys[] = {
        {"UserID", "E1"},
        {"CODE", "001"},
        {"AccountID", "A01"},
        {"Password", "602517"},
        {"UserName", QStringLiteral("店长")},
        {"T_L_SHOP_ID", "S01"},
        {"T_L_SHOP_NAME", QStringLiteral("总店")},
        {"UPDATEURL", "https://up.example/tesmar.ini"},
        {"UPDATEFILE", "tesmar;tesmar.rcc"},
        {"YunHint", QStringLiteral("试用期至月底")},
    };
    // The values come from three places: the typed boxes, the employee and shop rows, and the
    // registry row for the last three.
    for (const auto &k : keys)
        EXPECT_EQ(AppInfo->GetString(QLatin1String(k.key)), k.value) << k.key;

    EXPECT_EQ(ReadIniStr(ConfigFileName, "Login", "Account", "(none)"), "A01");
    const QStringList statements = sql.plainTexts().filter(QStringLiteral("insert into"));
    ASSERT_EQ(statements.size(), 2);
    EXPECT_EQ(statements[0],
        QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),1,'E1',"
                       "getdate(),'登陆系统')"));
    EXPECT_EQ(statements[1],
        QStringLiteral("insert into [VI_DAZUDID].DBO.T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK) VALUES ('")
            + GetLocalIP() + "','" + GetComputerNameStr() + QStringLiteral("','QZ_TESMAR','A01','登陆会员云端')"));
    EXPECT_FALSE(localFiles().contains("602517")) << "the password stays in memory";
}

// Each failing step shows its own box and the window stays open; nothing is written locally
// and no AppInfo key but those of the registry row is set before the employee matched.
TEST_F(CloudLoginTest, EachRefusalInOrder)
{
    AppServerPeer deadAccountServer;
    // This server refuses, so its port in the registry row makes the second connection fail after
    // the registry has answered.
    deadAccountServer.setRefusing(true);
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *text;
        MessageKind kind;
        const char *focus; // the box that gets the focus; empty: not checked
        bool connects; // the registry is asked
    };
    // Cases follow the order of the sign-in steps: input checks, registry connection, registry
    // row, account server, employee.
    const Case cases[] = {
        {"no account", [this] { form->edtAccountID->setText(" "); }, "云账号不能为空，请输入！", MessageKind::Warning,
            "edtAccountID", false},
        {"no code", [this] { form->edtCODE->clear(); }, "工号不能为空，请输入！", MessageKind::Warning, "edtCODE",
            false},
        {"no password", [this] { form->edtPassword->setText("  "); }, "密码不能为空，请输入！", MessageKind::Warning,
            "edtPassword", false},
        {"filter word in the password", [this] { form->edtPassword->setText("1--"); },
            "云账号、工号、密码中含由非法字符！", MessageKind::Warning, "", false},
        {"filter word in the account", [this] { form->edtAccountID->setText("A01 select"); },
            "云账号、工号、密码中含由非法字符！", MessageKind::Warning, "", false},
        {"registry unreachable", [this] { peer.setRefusing(true); }, "与云端连接失败，请检查网络！", MessageKind::Error,
            "", false},
        {"registry select fails", [this] { sql.on(registrySelect("A01")).error("Invalid object name"); },
            "获取云端配置失败，请联系管理员！", MessageKind::Error, "", true},
        {"no such account", [this] { form->edtAccountID->setText("B02"); }, "云账号不存在，请重新输入！",
            MessageKind::Warning, "edtAccountID", true},
        {"the registry refuses the account", [this] { registryRow(1, QStringLiteral("欠费停用")); },
            "该账户异常，异常原因为：欠费停用，云端拒绝连接！", MessageKind::Warning, "", true},
        {"account server unreachable", [&] { registryRow(0, QString(), deadAccountServer.port()); },
            "与云端连接失败，请联系管理员！", MessageKind::Error, "", true},
        {"employee select fails", [this] { sql.on(employeeSelect("602517")).error("timeout"); },
            "读取用户数据失败，请联系管理员！", MessageKind::Error, "", true},
        {"wrong password", [this] { form->edtPassword->setText("602518"); }, "用户名或者密码错误！",
            MessageKind::Warning, "edtPassword", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        peer.setRefusing(false);
        peer.clearCalls();
        c.arrange();
        // Clearing comes after arrange() so that the box and keys checked below come from the
        // click alone.
        boxes.clear();
        AppInfo->Clear();
        form->btnOKClick();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.last().kind, c.kind);
        EXPECT_EQ(boxes.last().caption, c.kind == MessageKind::Error ? QStringLiteral("错误") : QStringLiteral("提示"));
        if (*c.focus) {
            EXPECT_EQ(form->focusWidget()->objectName(), QLatin1String(c.focus));
        }
        // connects is false for the input checks and for an unreachable registry, where no select
        // may reach the server.
        EXPECT_EQ(!selects().isEmpty(), c.connects);
        EXPECT_FALSE(signedIn());
        EXPECT_TRUE(form->isVisible()) << "the window stays for another attempt";
        // The three permitted keys come from the registry row; a UserID or Password here would
        // mean that data was stored before the employee matched.
        for (const QString &key : AppInfo->Names())
            EXPECT_TRUE(QStringList({"UPDATEURL", "UPDATEFILE", "YunHint"}).contains(key, Qt::CaseInsensitive))
                << key.toStdString();
        EXPECT_EQ(ReadIniStr(ConfigFileName, "Login", "Account", "(none)"), "(none)");
        // The right and the wrong password share these first digits, so one search catches either.
        EXPECT_FALSE(localFiles().contains("60251")) << "no password in Config.ini or the logs";
        EXPECT_TRUE(sql.plainTexts().filter("insert into").isEmpty()) << "no log row";
        // Some cases replace the registry or employee answer; both are put back so that the next
        // case starts from a working setup.
        registryRow(0, QString());
        sql.on(employeeSelect("602517"))
            .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
                {{"E1", "店长", "S01"}});
    }

    // After the refusals the same window signs in, starting again at the registry.
    peer.clearCalls();
    // The window is still the last case's, with account and code valid and just the password
    // wrong.
    form->edtPassword->setText(QStringLiteral("602517"));
    form->btnOKClick();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(selects().value(0), "master: " + registrySelect("A01"));
}

// The registry refuses the account even when its employee and password are right.
TEST_F(CloudLoginTest, AnAccountInErrorIsRefusedBeforeItsDatabaseOpens)
{
    registryRow(1, QStringLiteral("服务到期"));
    open();
    form->btnOKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("该账户异常，异常原因为：服务到期，云端拒绝连接！"));
    EXPECT_FALSE(signedIn());
    // The connection still points at master, so the account's database was never opened, and the
    // registry select is the sole one.
    EXPECT_EQ(SQLConn->params().value("Database"), "master");
    EXPECT_EQ(selects(), QStringList {"master: " + registrySelect("A01")});
}

TEST_F(CloudLoginTest, AFailedRegistryLogRowDoesNotStopTheSignIn)
{
    // The anchored pattern hits the registry's log insert alone; the account's own T_L_LOG insert
    // begins differently and still succeeds.
    sql.onPattern(QStringLiteral("^insert into \\[VI_DAZUDID\\]")).error(QStringLiteral("permission denied"));
    open();
    form->btnOKClick();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CloudLoginTest, ShowingFillsTheAccountAndOffersTheLinksOnlyWhenAsked)
{
    struct Case
    {
        const char *config;
        const char *account;
        const char *focus;
        bool links;
    };
    // UserReg=1 shows both links; 0 and a missing key hide them. A remembered account moves the
    // focus on to the employee code.
    const Case cases[] = {
        {"[Login]\r\nAccount=A01\r\nUserReg=1\r\n", "A01", "edtCODE", true},
        {"[Login]\r\nUserReg=0\r\n", "", "edtAccountID", false},
        {"", "", "edtAccountID", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config);
        // The file must be written before show(), which reads it. It also replaces the ServerPort
        // from SetUp, which does not matter as nothing signs in here.
        dir.writeFile(QStringLiteral("Config.ini"), c.config);
        delete form;
        form = new TfrmF_Login;
        form->setReleasedByCaller(true);
        form->show();
        EXPECT_EQ(form->edtAccountID->text(), QLatin1String(c.account));
        EXPECT_EQ(form->focusWidget()->objectName(), QLatin1String(c.focus));
        EXPECT_EQ(form->lblReg->isVisible(), c.links);
        EXPECT_EQ(form->lblForgetPass->isVisible(), c.links);
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("用户登录"));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form->btnOK->text(), QStringLiteral(" 登  陆"));
}

// The keyboard starts hidden; showing it grows the window to its full height, and its keys
// type into the box last used.
TEST_F(CloudLoginTest, OnScreenKeyboardAndSmallHandlers)
{
    open(QString(), QString());
    const int shortHeight = form->height();
    EXPECT_FALSE(form->grp1->isVisible());
    EXPECT_EQ(form->width(), 788);
    form->imgKeyBoard->click();
    EXPECT_TRUE(form->grp1->isVisible());
    EXPECT_EQ(form->height(), 511);
    EXPECT_EQ(form->focusWidget(), form->edtCODE);
    form->edtCODE->clear();
    // The text goes 0, 01, 0, 01: the back key removes the last character.
    form->grp1->findChild<QPushButton *>("btnKey_0")->click();
    form->grp1->findChild<QPushButton *>("btnKey_1")->click();
    form->grp1->findChild<QPushButton *>("btnKeyBack")->click();
    form->grp1->findChild<QPushButton *>("btnKey_1")->click();
    EXPECT_EQ(form->edtCODE->text(), "01");
    EXPECT_EQ(form->focusWidget(), form->edtCODE);
    form->imgKeyBoard->click();
    EXPECT_EQ(form->height(), shortHeight);
    EXPECT_FALSE(form->grp1->isVisible());

    // Enter walks the boxes; in the password box it signs in.
    form->edtAccountID->setText(QStringLiteral("A01"));
    form->edtAccountID->setFocus();
    QTest::keyClick(form->edtAccountID, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->edtCODE);
    form->edtCODE->setText(QStringLiteral("001"));
    QTest::keyClick(form->edtCODE, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->edtPassword);

    form->img1->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("云端试用账号：001，系统初始工号：001，初始密码：602517！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));

    // Account and code were filled above, so Enter in the last box has a complete set to sign in
    // with.
    form->edtPassword->setText(QStringLiteral("602517"));
    QTest::keyClick(form->edtPassword, Qt::Key_Return);
    EXPECT_TRUE(signedIn());
}

TEST_F(CloudLoginTest, TheLinksOpenSignUpAndResetAndTheCloseMarkCancels)
{
    FormRecorder forms({"TfrmF_Reg", "TfrmF_ForgetPass"});
    dir.writeFile(QStringLiteral("Config.ini"), "[Login]\r\nUserReg=1\r\n");
    open();
    QTest::mouseClick(form->lblReg, Qt::LeftButton);
    QTest::mouseClick(form->lblForgetPass, Qt::LeftButton);
    EXPECT_EQ(forms.opened(), QStringList({"TfrmF_Reg", "TfrmF_ForgetPass"}));
    EXPECT_FALSE(signedIn());
    QTest::mouseClick(form->lblClose, Qt::LeftButton);
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_TRUE(selects().isEmpty());
}
