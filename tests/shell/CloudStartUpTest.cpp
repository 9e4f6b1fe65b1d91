/*
 * Starts the program in cloud mode and signs in through the real dialogs, with one
 * application-server peer passing the SQL to a scripted double that plays both the registry and
 * the account's database. SetUp writes the configuration and scripts the queries, start() creates
 * the main window and fills in the sign-in, and the tests then look at which menu entries and
 * buttons are visible. Scripts for the start-up have to be in place before start(), because the
 * queries run during it. The connection and parameter objects are global, so TearDown resets them
 * for the next test.
 */
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/Config.h"
#include "foundation/FormOpen.h"
#include "platform/FormRegistry.h"
#include "shell/F_Login.h"
#include "shell/F_Main.h"
#include "shell/F_ReLogin.h"
#include "shell/ShellForms.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/MenuSql.h"
#include "tests/support/SignInSql.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// One row of each kind the hiding treats apart.
const QList<QList<platform::Value>> CloudMenuRows {
    {"SYS", "系统管理", 1, "", 1, "", "", "", 1},
    {"MEMLIST", "会员列表", 2, "SYS", 2, "MDILIST", "TfrmF_ClientList", "T_L_CLIENT", 0},
    {"SECRET", "机密模块", 2, "SYS", 3, "MODAL", "TfrmF_About", "", 0},
    {"NEWMEM", "新会员", 2, "SYS", 4, "NEWCLIENT", "", "", 0},
    {"PAGES", "报表页", 2, "SYS", 5, "MDI", "TfrmF_About", "", 0},
    {"EXITROW", "退出系统", 2, "SYS", 6, "EXIT", "", "", 0},
    {"-", "不受控", 2, "SYS", 7, "MODAL", "TfrmF_About", "", 0},
};

// The program started in cloud mode against the registry and the account's database on
// one application-server peer.
class CloudStartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // start() creates the main window by its class name, which works only once the forms are
        // registered.
        RegisterShellForms();
        // The peer's port is known only at run time, so the configuration is written here rather
        // than kept as a fixed file.
        dir.writeFile(QStringLiteral("Config.ini"),
            "[Version]\r\nbYun=1\r\n[Login]\r\nServerPort=" + QByteArray::number(peer.port()) + "\r\n");
        peer.answerFrom(sql);
        // The registry row sends the program back to the same peer under the database name
        // "acc_a01", so registry and account queries end up in one double.
        sql.on(QStringLiteral("select * from [VI_DAZUDID].DBO.T_L_DBINFO where CODE='A01' and DBTYPE='QZ_TESMAR'"))
            .rows({{"ServerIP", FieldType::String}, {"ServerPort", FieldType::String}, {"DBName", FieldType::String},
                      {"ACCOUNTERROR", FieldType::Integer}},
                {{"127.0.0.1", QString::number(peer.port()), "acc_a01", 0}});
        const QList<platform::FieldDef> employee {
            {"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}};
        sql.on(employeeSelect("001", "602517")).rows(employee, {{"E1", "店员", "S01"}});
        // The administrator is recognised by the ID "-1"; no rights are scripted for this user,
        // and none are needed to see everything.
        sql.on(employeeSelect("000", "admin")).rows(employee, {{"-1", "管理员", "S01"}});
        sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S01'"))
            .rows({{"NAME", FieldType::WideString}}, {{"总店"}});
        sql.on(MenuSql).rows(MenuFields, CloudMenuRows);
        // Hiding is on by default. A test can call hideMenu(0) before start() to replace the
        // answer.
        hideMenu(1);
        // Every right is controlled; E1 holds three of them.
        sql.onPattern(QStringLiteral("^select \\* from T_L_PRI where PRI="))
            .rows({{"PRI", FieldType::String}}, {{"X"}});
        // Exact statements for E1 and three rights. The pattern above answers for any right, so a
        // right that is controlled but not listed here is one E1 lacks.
        for (const char *right : {"MEMLIST", "TfrmF_JFChange", "T_L_GOODS"})
            sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='E1' and PRI='") + QLatin1String(right)
                   + QLatin1Char('\''))
                .rows({{"PRI", FieldType::String}}, {{right}});
    }
    void TearDown() override
    {
        // The pointer is null when start() failed before it had a window.
        if (main)
            main->close();
        delete main.data();
        // The platform must not keep a pointer to the window just deleted.
        platform::SetMainWindow(nullptr);
        CancelModalWatchers();
        if (AppInfo) {
            SQLConn->close();
            delete ServerProxy;
            // Set to null so that the next test does not use a proxy connected to this test's
            // peer.
            ServerProxy = nullptr;
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    // The statement is written differently from the registry lookup in SetUp, without brackets and
    // DBTYPE, so the two are scripted independently.
    void hideMenu(int flag)
    {
        sql.on(QStringLiteral("select * from VI_DAZUDID.dbo.T_L_DBINFO where CODE='A01'"))
            .rows({{"CODE", FieldType::String}, {"HideMenu", FieldType::Integer}}, {{"A01", flag}});
    }

    // From the program's start: the main window made by name and shown, the cloud
    // sign-in filled in as a user does.
    void start()
    {
        // Armed before the window exists, because the sign-in is modal: the code that opens it
        // does not return until the dialog closes, and only a driver already waiting can fill it
        // in.
        ModalDriver signIn(
            [](QWidget *dialog) {
                auto *login = qobject_cast<TfrmF_Login *>(dialog);
                ASSERT_TRUE(login) << dialog->metaObject()->className();
                login->edtAccountID->setText(QStringLiteral("A01"));
                login->edtCODE->setText(QStringLiteral("001"));
                login->edtPassword->setText(QStringLiteral("602517"));
                login->btnOK->click();
            },
            20000);
        main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
        ASSERT_TRUE(main);
        platform::SetMainWindow(main);
        main->show();
        // main is tested again on each poll, since the window may be deleted while events are
        // processed.
        ASSERT_TRUE(QTest::qWaitFor([this] { return main && main->bShow; }, 20000)) << "signed in";
        // Tells a completed sign-in from a window that got ready without showing the dialog.
        ASSERT_TRUE(signIn.ran());
        // The rest of the start-up follows the sign-in within the same call.
        QTest::qWait(50);
    }

    // An entry is either an action or a tool button; other objects of the same name are passed
    // over and the first match decides.
    bool shown(const char *name) const
    {
        for (QObject *entry : main->findChildren<QObject *>(QLatin1String(name))) {
            if (auto *action = qobject_cast<QAction *>(entry))
                return action->isVisible();
            // A button whose parent is not shown is invisible without having been hidden itself,
            // so isVisible() would give the wrong answer here.
            if (auto *button = qobject_cast<QToolButton *>(entry))
                return !button->isHidden();
        }
        // A misspelt or missing name has to fail the test. Returning false alone would look like a
        // correctly hidden entry.
        ADD_FAILURE() << "no entry " << name;
        return false;
    }

    void switchUser(const char *code, const char *password)
    {
        // Armed before the trigger below, which does not return until the switch dialog has
        // closed.
        RunOnNextModal([code, password](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_ReLogin *>(dialog);
            ASSERT_TRUE(form);
            form->edtCODE->setText(QLatin1String(code));
            form->edtPassWord->setText(QLatin1String(password));
            form->btnOK->click();
        });
        main->findChild<QAction *>(QStringLiteral("btnReLogin"))->trigger();
    }

    TempProgramDir dir;
    // Declared before the peer that answers from it, so it is destroyed after the peer.
    SqlDouble sql;
    AppServerPeer peer;
    MessageRecorder boxes;
    QPointer<TfrmF_Main> main;
};

} // namespace

TEST_F(CloudStartUp, FromTheStartThroughTheCloudSignInToTheMainWindow)
{
    start();
    EXPECT_EQ(boxes.count(), 0) << boxes.last().text.toStdString();
    EXPECT_TRUE(main->isVisible());
    // The registry gave "acc_a01"; the connection uses the name in upper case.
    EXPECT_EQ(SQLConn->params().value("Database"), "ACC_A01");
    EXPECT_EQ(main->findChild<QLabel *>("stbPanel1")->text(), QStringLiteral("云端账号：A01"));
    EXPECT_EQ(main->findChild<QLabel *>("stbPanel3")->text(), QStringLiteral("登录用户：店员"));
    EXPECT_TRUE(main->findChild<QAction *>("btnMEMLIST")) << "the menu came from the account's database";
    EXPECT_FALSE(sql.plainTexts().filter("'登陆系统'").isEmpty());
    // The account typed at the sign-in is stored, although the configuration written in SetUp had
    // none.
    EXPECT_EQ(ReadIniStr(ConfigFileName, "Login", "Account", QString()), "A01");
}

// The account asks for hiding: each listed entry follows the signed-in user's rights,
// both ways across user switches; the others stay as they are.
TEST_F(CloudStartUp, EntriesFollowTheRightsBeforeAndAfterAUserSwitch)
{
    start();
    const struct
    {
        const char *entry;
        // True for two reasons: E1 holds the right, or the hiding leaves the entry alone. PAGES,
        // for example, stays visible although E1 has no such right, because its row is of type
        // MDI.
        bool forE1;
    } entries[] = {
        {"btnGoodsList", true}, // T_L_GOODS held
        {"btnLJFChange", true}, // TfrmF_JFChange held
        {"btnLClientList1", false}, {"btnJCGOODS", false}, {"btnYuYue", false}, {"btnLNewClient1", false},
        {"btnLTfrmF_ChargeJC", false}, {"btnMEMLIST", true}, // MDILIST row, its code held
        {"btnSECRET", false}, // MODAL row
        {"btnNEWMEM", false}, // NEWCLIENT row: T_L_CLIENT_NEW
        {"btnPAGES", true}, // MDI rows are not touched
        {"btnEXITROW", true}, {"btn-", true}, // code "-": no right
        {"btnJCChargeBatch", true}, // not in the hiding's list
        {"btnSkin", true}, // no right
    };
    for (const auto &e : entries)
        EXPECT_EQ(shown(e.entry), e.forE1) << e.entry << " for E1";

    // Entries hidden for E1 have to come back, so the hiding must show as well as hide.
    switchUser("000", "admin");
    EXPECT_EQ(AppInfo->GetString("UserID"), "-1");
    for (const auto &e : entries)
        EXPECT_TRUE(shown(e.entry)) << e.entry << " for the administrator";

    // Going back to E1 checks the other direction: what the administrator saw must disappear
    // again.
    switchUser("001", "602517");
    for (const auto &e : entries)
        EXPECT_EQ(shown(e.entry), e.forE1) << e.entry << " for E1 again";
}

TEST_F(CloudStartUp, AnAccountThatDoesNotAskHidesNothing)
{
    // Has to precede start(), which reads the flag.
    hideMenu(0);
    start();
    // Proves the flag was asked for, so the visible entries follow from the answer 0 and not from
    // a skipped query.
    EXPECT_FALSE(sql.plainTexts().filter("from VI_DAZUDID.dbo.T_L_DBINFO where CODE='A01'").isEmpty());
    // These four are hidden for the same employee when the flag is 1.
    for (const char *entry : {"btnLClientList1", "btnSECRET", "btnNEWMEM", "btnJCGOODS"})
        EXPECT_TRUE(shown(entry)) << entry;
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb): the main window
// of a cloud account that hides entries, signed in as an employee with few rights.
TEST_F(CloudStartUp, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    main->resize(1000, 560);
    QTest::qWait(200);
    EXPECT_TRUE(main->grab().save(target));
}
