/*
 * Drives the user switch, the lock screen and the administrator check from the signed-in main
 * window. Each test scripts the password queries on the SQL double, sets the current employee in
 * AppInfo and queues a callback with RunOnNextModal before triggering the action, since the
 * trigger blocks while the dialog is open. Inside the callback the dialog is tried with wrong
 * input first and then with input that lets it close. Afterwards the tests read what the dialogs
 * left in Params, AppInfo, the status panels and the recorded SQL.
 */
#include "foundation/SqlText.h"
#include "shell/F_InputPass.h"
#include "shell/F_PassCheck.h"
#include "shell/F_ReLogin.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::FieldType;

namespace {

// The password here is abc, the form left after the quote has been taken out of the typed a'bc.
// The text must match the sent statement exactly for the scripted row to be returned.
const QString EmployeeSql
    = QStringLiteral("select * from T_L_EMPLOY where CODE='0002' and isnull(PASSWORD,'')='abc' and ISNULL(ISSTOP,0)=0");

// The administrator is the row with ID -1. QuotedStr builds the literal, so a password that
// contains a quote, such as ad'min, can be scripted too.
QString adminSql(const QString &password)
{
    return QStringLiteral("select * from T_L_EMPLOY where ID='-1' and isnull(PASSWORD,'')=") + QuotedStr(password);
}

// Builds the exact insert expected for one log entry, so that user, text and order can be compared
// as whole statements.
QString logRow(const QString &userId, const QString &text)
{
    return QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),1,")
        + QuotedStr(userId) + QStringLiteral(",getdate(),") + QuotedStr(text) + QLatin1Char(')');
}

// The switch, the lock and the administrator check as the signed-in main window opens them.
class ReLoginScenario : public SignedInMain
{
protected:
    // Replaces the employee in AppInfo without going through a login, so the dialogs that follow
    // compare against these values. Call it after start().
    void signedInAs(const char *userId, const char *password)
    {
        AppInfo->Insert(QStringLiteral("UserID"), QString::fromLatin1(userId));
        AppInfo->Insert(QStringLiteral("Password"), QString::fromLatin1(password));
    }
    QString panel(int n) const { return main->findChild<QLabel *>(QStringLiteral("stbPanel%1").arg(n))->text(); }
    void trigger(const char *action) { main->findChild<QAction *>(QLatin1String(action))->trigger(); }
    QStringList logRows() const { return sql.plainTexts().filter(QStringLiteral("insert into T_L_LOG")); }
};

TEST_F(ReLoginScenario, SwitchUserRefusesWrongPasswordsThenTakesOverTheProgram)
{
    start();
    signedInAs("0001", "pw1");
    sql.on(EmployeeSql)
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::String}, {"T_L_SHOP_ID", FieldType::String}},
            {{"0002", "李四", "S2"}});
    sql.on(QStringLiteral("select NAME from T_L_SHOP where ID='S2'")).rows({{"NAME", FieldType::String}}, {{"二号店"}});
    // The error is given once. The second click sends the same statement and gets no row, so one
    // password covers both the failed query and the refused login.
    sql.on(QStringLiteral("select * from T_L_EMPLOY where CODE='0002' and isnull(PASSWORD,'')='bad' and "
                          "ISNULL(ISSTOP,0)=0"))
        .error(QStringLiteral("连接中断"))
        .times(1);

    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_ReLogin *>(dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("切换用户"));
        form->edtCODE->setText(QStringLiteral("0002"));
        form->edtPassWord->setText(QStringLiteral("bad"));
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, QStringLiteral("读取用户数据失败，请联系管理员！"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
        form->btnOK->click(); // no row now
        EXPECT_EQ(boxes.last().text, QStringLiteral("用户名或者密码错误！"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_TRUE(logRows().isEmpty()) << "a wrong password writes no log row";
        // Quotes are taken out and the boxes show it; Enter in the code box moves on.
        form->edtCODE->setText(QStringLiteral("00'02"));
        form->edtPassWord->setText(QStringLiteral("a'bc"));
        form->edtCODE->setFocus();
        // Return in the code box must move the focus and not submit; Return in the password box
        // then submits the dialog.
        QTest::keyClick(form->edtCODE, Qt::Key_Return);
        EXPECT_EQ(form->focusWidget(), form->edtPassWord);
        QTest::keyClick(form->edtPassWord, Qt::Key_Return);
    });
    trigger("btnReLogin");
    // A successful switch leaves 1 in ModalResult; Cancel leaves 2 further down.
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    // The order matters: the old employee 0001 is logged out before 0002 is logged in, each under
    // their own ID.
    EXPECT_EQ(logRows(),
        (QStringList {logRow(QStringLiteral("0001"), QStringLiteral("退出系统")),
            logRow(QStringLiteral("0002"), QStringLiteral("登陆系统"))}));
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("UserID")), QStringLiteral("0002"));
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("CODE")), QStringLiteral("0002"));
    // AppInfo must hold the password without the quote, the same value the query was sent with.
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("Password")), QStringLiteral("abc"));
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("T_L_SHOP_ID")), QStringLiteral("S2"));
    // The shop name comes from the second scripted query, which looks up the T_L_SHOP_ID of the
    // employee row, S2.
    EXPECT_EQ(panel(2), QStringLiteral("登陆店面：二号店"));
    EXPECT_EQ(panel(3), QStringLiteral("登录用户：李四"));
    EXPECT_TRUE(sent(QStringLiteral("FUN_GETSHOPPRI"))) << "the new employee's shops are read again";

    // Cancel leaves the employee signed in.
    sql.clearTexts();
    RunOnNextModal([](QWidget *dialog) { qobject_cast<TfrmF_ReLogin *>(dialog)->btnCancel->click(); });
    trigger("btnReLogin");
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("UserID")), QStringLiteral("0002"));
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(ReLoginScenario, LockRefusesEveryCloseUntilAPasswordFitsAndTimersRunBehindIt)
{
    start();
    signedInAs("0001", "Secret");
    // Only the queries for fail and ad'min are scripted. The password wrong therefore finds no
    // administrator row and gets the refusal message, while fail gets the query error message.
    sql.on(adminSql(QStringLiteral("fail"))).error(QStringLiteral("连接中断"));
    sql.on(adminSql(QStringLiteral("ad'min"))).rows({{"ID", FieldType::String}}, {{"-1"}});
    const struct
    {
        const char *why;
        const char *password;
    } unlocks[] = {
        {"the employee's own password in another letter case", "sECRET"},
        {"the administrator's password with a quote, while another employee is signed in", "ad'min"},
    };
    // The whole lock sequence runs once per password, so both ways of unlocking follow the same
    // refusals.
    for (const auto &row : unlocks) {
        SCOPED_TRACE(row.why);
        boxes.clear();
        sql.clearTexts();
        // Shows that the callback ran at all; without it, a lock that did not open would skip the
        // checks inside unnoticed.
        bool ran = false;
        RunOnNextModal([&](QWidget *dialog) {
            auto *lock = qobject_cast<TfrmF_InputPass *>(dialog);
            ASSERT_TRUE(lock);
            EXPECT_FALSE(lock->bCanClose);
            EXPECT_TRUE(lock->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(lock->edtPass->echoMode(), QLineEdit::Password);
            lock->chkShowPass->setChecked(true);
            EXPECT_EQ(lock->edtPass->echoMode(), QLineEdit::Normal);
            // Three ways of closing are tried in turn: the Esc key, close() and reject().
            // bCanClose is still false, so the dialog has to stay visible.
            QTest::keyClick(lock->edtPass, Qt::Key_Escape);
            lock->close();
            lock->reject();
            EXPECT_TRUE(lock->isVisible()) << "Esc, Alt+F4 and close() do nothing";

            lock->edtPass->setText(QStringLiteral("wrong"));
            lock->btnOK->click();
            EXPECT_EQ(boxes.last().text, QStringLiteral("您的密码/管理员密码不正确，请重新输入！"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
            lock->edtPass->setText(QStringLiteral("fail"));
            lock->btnOK->click();
            EXPECT_EQ(boxes.last().text, QStringLiteral("查询密码失败，请联系管理员！"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
            EXPECT_TRUE(lock->isVisible());

            // Moves the test clock on by two minutes while the modal dialog is open. The
            // statements were cleared at the top of the loop, so the getdate() query was sent
            // during this round.
            clock.advance(120000);
            EXPECT_TRUE(sent(QStringLiteral("select getdate()"))) << "the keep-alive ran behind the lock";

            // The box still holds fail from the last attempt and must be emptied, because TypeText
            // sends the password as typed input.
            lock->edtPass->clear();
            TypeText(lock->edtPass, QString::fromLatin1(row.password));
            QTest::keyClick(lock->edtPass, Qt::Key_Return); // the default button
            ran = true;
        });
        trigger("mnuLock"); // F12
        EXPECT_TRUE(ran);
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    }
}

TEST_F(ReLoginScenario, TrayRestoreAsksForThePasswordWhenSet)
{
    start();
    signedInAs("0001", "pw1");
    // This option makes the restore ask for a password; it is set before the window is hidden.
    AccOpt->Insert(QStringLiteral("RestoreNeedPass"), 1);
    main->HideToTray();
    bool locked = false;
    RunOnNextModal([&](QWidget *dialog) {
        auto *lock = qobject_cast<TfrmF_InputPass *>(dialog);
        ASSERT_TRUE(lock);
        locked = true;
        // The stored password is pw1; the other letter case is accepted here as it is in the lock
        // test.
        lock->edtPass->setText(QStringLiteral("PW1"));
        lock->btnOK->click();
    });
    main->tryMainRestoreApp();
    // Visibility alone would also hold if no password had been asked for, so the flag is checked
    // as well.
    EXPECT_TRUE(locked);
    EXPECT_TRUE(main->isVisible());
}

// A SYSINIT menu row: the clerk is refused, the administrator is asked his password
// before the data clearing opens.
TEST_F(ReLoginScenario, SysInitRowIsForTheAdministratorAfterHisPassword)
{
    // Scripted before start(), because the menu is built there. The single row has no parent and
    // the type sysinit, and its CODE gives the action name btnCLEAR.
    sql.on(QStringLiteral(
               "select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') Then 1 else 0 end "
               "as HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq"))
        .rows({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                  {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                  {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"CLEAR", "数据初始化", 1, "", 1, "sysinit", "", "", 0}});
    sql.on(adminSql(QStringLiteral("admin"))).rows({{"ID", FieldType::String}}, {{"-1"}});
    sql.on(adminSql(QStringLiteral("down"))).error(QStringLiteral("连接中断"));
    start();

    signedInAs("0001", "pw1");
    // No modal callback is queued, since the refusal must come as a message before a password
    // dialog opens.
    trigger("btnCLEAR");
    EXPECT_EQ(boxes.last().text, QStringLiteral("仅系统管理员可执行此操作！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));

    // The user ID -1 is what makes this the administrator; the same ID stands in the password
    // query.
    signedInAs("-1", "admin");
    boxes.clear();
    RunOnNextModal([](QWidget *dialog) {
        auto *check = qobject_cast<TfrmF_PassCheck *>(dialog);
        ASSERT_TRUE(check);
        // Esc closes this dialog, unlike the lock, and leaves 2 in ModalResult.
        QTest::keyClick(check, Qt::Key_Escape);
    });
    trigger("btnCLEAR");
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_FALSE(errorLog().contains(QStringLiteral("TfrmF_ClearData"))) << "no clearing after Esc";

    QString clearing;
    RunOnNextModal([&](QWidget *dialog) {
        auto *check = qobject_cast<TfrmF_PassCheck *>(dialog);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->windowTitle(), QStringLiteral("管理员密码验证"));
        check->edtPass->setText(QStringLiteral("wrong"));
        check->btnOK->click();
        EXPECT_EQ(boxes.last().text, QStringLiteral("管理员密码不正确，请重新输入！"));
        check->edtPass->setText(QStringLiteral("down"));
        check->btnOK->click();
        EXPECT_EQ(boxes.last().text, QStringLiteral("查询密码失败，请联系管理员！"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
        // Queued from within the password dialog, just before the right password is entered,
        // because the data clearing dialog is the next modal to open. Its title is kept for the
        // check at the end, and Esc closes it again.
        RunOnNextModal([&](QWidget *next) {
            clearing = next->windowTitle();
            QTest::keyClick(next, Qt::Key_Escape);
        });
        check->edtPass->setText(QStringLiteral("admin"));
        QTest::keyClick(check->edtPass, Qt::Key_Return);
    });
    trigger("btnCLEAR");
    // An empty string here would mean that the second dialog did not open after the password was
    // accepted.
    EXPECT_EQ(clearing, QStringLiteral("数据初始化"));
}

} // namespace
