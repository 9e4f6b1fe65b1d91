/*
 * Drives the change-password dialog with a scripted SQL double behind it and, after OK, compares
 * what the user sees, what is sent to the database and which password AppInfo still holds. The
 * dialog checks the typed old password against the one in AppInfo, so every setup puts "abc1"
 * there before OK is pressed. The fixture's cases run over the direct connection. The two suites
 * after it build their own surroundings, one on the application server and one on both back ends
 * in turn, and also read ErrorLog.txt.
 */
#include "shell/SetPass.h"

#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "shell/ShellForms.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ServerSession.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::MessageKind;

namespace {

// TearDown deletes the dialog before the members go. The members then go in reverse order, so the
// box recorder and the SQL double outlive the dialog that uses them.
class SetPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the lines below use the globals SQLConn and AppInfo. If the connect
        // fails, the assertion ends SetUp with form still null, and the delete in TearDown does
        // nothing.
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("E1"));
        // The sign-in keeps the typed password under this key; look-ups ignore case.
        AppInfo->Insert(QStringLiteral("Password"), QStringLiteral("abc1"));
        // The test owns the dialog and deletes it in TearDown, hence setReleasedByCaller(true).
        // The QPointer turns null should the dialog be destroyed earlier, so it is not deleted
        // twice.
        form = new TfrmSetPass;
        form->setReleasedByCaller(true);
    }
    void TearDown() override { delete form; }

    // Replaces all three texts, so a row of a loop takes over nothing from the row before it.
    void fill(const QString &old, const QString &fresh, const QString &again)
    {
        form->edtPass->setText(old);
        form->edtNewPass->setText(fresh);
        form->edtRePass->setText(again);
    }
    // Keeps the statements that begin with the update of the employee table, in the order sent. An
    // empty list means no such update has gone out since the double was made, because nothing here
    // clears its record.
    QStringList updates() const
    {
        QStringList out;
        for (const QString &t : sql.plainTexts())
            if (t.startsWith(QLatin1String("update T_L_EMPLOY")))
                out << t;
        return out;
    }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmSetPass> form;
};

} // namespace

// One dialog goes through all nine refusals, so each row also shows that the refusal before it
// left the dialog usable.
TEST_F(SetPassTest, RefusalsWriteNothingAndKeepThePassword)
{
    struct Case
    {
        const char *why;
        const char *old, *fresh, *again;
        const char *message;
        const char *focus; // the box that takes the focus, "" when none does
    };
    // Each row breaks one rule only, so the message tells which check refused it. The rows with a
    // wrong old password repeat the new one correctly, and the later rows give the right old
    // password. "x1" against "X1" is refused although the old password is compared without regard
    // to case.
    const Case cases[] = {
        {"wrong old password", "abc2", "x1", "x1", "旧密码不正确，请重新输入！", "edtPass"},
        {"empty old password", "", "x1", "x1", "旧密码不正确，请重新输入！", "edtPass"},
        {"repeat differs", "abc1", "x1", "x2", "新密码和重复密码不一致，请重新输入！", "edtRePass"},
        {"repeat differs in case only", "abc1", "x1", "X1", "新密码和重复密码不一致，请重新输入！", "edtRePass"},
        {"single quote", "abc1", "a'b", "a'b", "新密码中含由非法字符！", ""},
        {"comment dashes", "abc1", "a--b", "a--b", "新密码中含由非法字符！", ""},
        {"double equals", "abc1", "a==b", "a==b", "新密码中含由非法字符！", ""},
        {"greater than", "abc1", "a>b", "a>b", "新密码中含由非法字符！", ""},
        {"less than", "abc1", "<ab", "<ab", "新密码中含由非法字符！", ""},
    };
    // The dialog must be shown and active, or QApplication::focusWidget() below could be null.
    form->show();
    QApplication::setActiveWindow(form);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Makes the count of one below hold for this row alone.
        boxes.clear();
        // Parks the focus on the button, so that finding it in an edit box proves this click moved
        // it there and not the row before.
        form->btnOK->setFocus();
        fill(QString::fromUtf8(c.old), QString::fromUtf8(c.fresh), QString::fromUtf8(c.again));
        form->btnOKClick();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
        // An empty name starts with its terminating zero, so the focus check is skipped for that
        // row.
        if (*c.focus) {
            EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
        }
        EXPECT_TRUE(updates().isEmpty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(AppInfo->GetString(QStringLiteral("PassWord")), QStringLiteral("abc1"));
    }
}

// "  ABC1 " passes for "abc1" once the outer blanks and the case are ignored. The new password
// gets no such treatment: "New Pw9" goes into the statement with its inner blank and its capitals.
TEST_F(SetPassTest, OldPasswordIgnoresCaseAndBlanksAndTheChangeIsWrittenAndKept)
{
    fill(QStringLiteral("  ABC1 "), QStringLiteral("New Pw9"), QStringLiteral("New Pw9"));
    form->btnOKClick();
    // Compares the whole list, so a second update would fail here too.
    EXPECT_EQ(updates(), QStringList {"update T_L_EMPLOY set [PASSWORD]='New Pw9' where ID='E1'"});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改成功，下次登录生效！"));
    EXPECT_EQ(form->result(), mrOk);
    // The session checks (screen lock, user switch) compare with the new password at once.
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("Password")), QStringLiteral("New Pw9"));
}

// Overwrites the "E1" of SetUp with "-1". The statement must carry that ID like any other, and a
// new password of one letter is accepted.
TEST_F(SetPassTest, BuiltInAdministratorChangesTheRowWithItsOwnID)
{
    AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    fill(QStringLiteral("abc1"), QStringLiteral("z"), QStringLiteral("z"));
    form->btnOKClick();
    EXPECT_EQ(updates(), QStringList {"update T_L_EMPLOY set [PASSWORD]='z' where ID='-1'"});
}

TEST_F(SetPassTest, FailedUpdateKeepsTheOldPasswordAndTheDialogOpen)
{
    // Fails the update only. The pattern is anchored at the start, so statements that begin
    // otherwise are not touched.
    sql.onPattern(QStringLiteral("^update T_L_EMPLOY")).error(QStringLiteral("连接已断开"));
    fill(QStringLiteral("abc1"), QStringLiteral("z"), QStringLiteral("z"));
    // Shown first, because isVisible() below would be false anyway for a dialog that never opened.
    form->show();
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改失败，请联系管理员！"));
    EXPECT_TRUE(form->isVisible());
    // AppInfo may change only after the update succeeded. Otherwise the session would compare with
    // a password the database does not have.
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("Password")), QStringLiteral("abc1"));
}

// The keys go to edit boxes, not to buttons, so the dialog itself has to turn Return into OK and
// Esc into cancel.
TEST_F(SetPassTest, EnterConfirmsAndEscCancels)
{
    form->show();
    QApplication::setActiveWindow(form);
    fill(QStringLiteral("abc1"), QStringLiteral("q"), QStringLiteral("q"));
    form->edtRePass->setFocus();
    QTest::keyClick(form->edtRePass, Qt::Key_Return);
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(updates().size(), 1);

    // Esc, on the dialog as the menu opens it, answers "cancelled" to the opener.
    RegisterShellForms();
    // Queued before ShowModalByName, which does not come back until the dialog has closed. The
    // form has to be registered by then, as it is opened by its class name.
    RunOnNextModal([](QWidget *dialog) {
        auto *opened = qobject_cast<TfrmSetPass *>(dialog);
        // A fatal assertion in a lambda leaves only the lambda; the test itself goes on.
        ASSERT_NE(opened, nullptr);
        QApplication::setActiveWindow(opened);
        opened->edtPass->setFocus();
        QTest::keyClick(opened->edtPass, Qt::Key_Escape);
    });
    // The return value is true for a cancelled dialog as well. The user's answer is in Params
    // under ModalResult.
    EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmSetPass")));
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), mrCancel);
}

// Refused by the application server, the change leaves its frame and the server's reason in
// ErrorLog.txt, never the password typed into the dialog.
TEST(SetPassServerTest, RefusedChangeLogsTheStatementWithoutTheTypedPassword)
{
    ServerSession session(QStringLiteral("E1"));
    ASSERT_TRUE(session.connected) << session.error.toStdString();
    AppInfo->Insert(QStringLiteral("Password"), QStringLiteral("abc1"));
    session.sql.onPattern(QStringLiteral("^update T_L_EMPLOY")).error(QStringLiteral("拒绝了 UPDATE 权限"));
    MessageRecorder boxes;
    // The dialog lives on the stack here, so nothing else may delete it when it closes;
    // setReleasedByCaller(true) sees to that.
    TfrmSetPass form;
    form.setReleasedByCaller(true);
    form.show();
    QApplication::setActiveWindow(&form);
    TypeText(form.edtPass, QStringLiteral("abc1"));
    TypeText(form.edtNewPass, QStringLiteral("Zq7wNewSecret"));
    TypeText(form.edtRePass, QStringLiteral("Zq7wNewSecret"));
    form.btnOK->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改失败，请联系管理员！"));
    // The log entry carries the title of the active window in its first brackets. The test takes
    // the title from QApplication after the click, and it is empty when no window is active.
    const QString caption = QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString();
    const QString log = session.errorLog();
    // Both literals of the statement, the password and the ID, appear as '***', while the server's
    // reason stays readable.
    EXPECT_TRUE(log.contains(QStringLiteral("\t[%1][sql:update T_L_EMPLOY set [PASSWORD]='***' where ID='***']"
                                            "[拒绝了 UPDATE 权限]")
                                 .arg(caption)))
        << log.toStdString();
    // Looks for the first four characters only, which also finds a password that was cut short.
    EXPECT_FALSE(log.contains(QStringLiteral("Zq7w"))) << log.toStdString();
    EXPECT_EQ(AppInfo->GetString(QStringLiteral("Password")), QStringLiteral("abc1"));
}

// A new password too long for its column is refused by SQL Server with a message that
// quotes the start of it ("Truncated value: '...'"): on both back ends ErrorLog.txt keeps
// the message with every quoted text as '***', never a character of the password.
TEST(SetPassTruncationTest, PasswordQuotedBackByTheServerNeverReachesTheLog)
{
    // Repeats six characters up to a length of 128. "Zq7w" therefore returns every six places, and
    // any run of nine characters or more contains it, wherever the run begins.
    QString password;
    for (int i = 0; i < 128; ++i)
        password += QChar(u"Zq7wK9"[i % 6]);
    // The quoted part is 50 characters long: eight full rounds of six and then "Zq".
    const QString refusal = QStringLiteral("String or binary data would be truncated in table 'ACC01.dbo.T_L_EMPLOY', "
                                           "column 'PASSWORD'. Truncated value: '%1'.")
                                .arg(password.left(50));
    // The direct run last: its double goes while the shared connection still holds it.
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "application server" : "direct");
        // Only one set of owners is filled per pass, and sql merely points into it. The dialog and
        // the recorder are declared later in the loop body, so they are destroyed before the back
        // end they use.
        std::unique_ptr<ServerSession> session;
        std::unique_ptr<TempProgramDir> dir;
        std::unique_ptr<SqlDouble> direct;
        SqlDouble *sql = nullptr;
        if (server) {
            session = std::make_unique<ServerSession>(QStringLiteral("E1"));
            ASSERT_TRUE(session->connected) << session->error.toStdString();
            sql = &session->sql;
        } else {
            InitGlobalObjects();
            dir = std::make_unique<TempProgramDir>();
            direct = std::make_unique<SqlDouble>();
            ASSERT_TRUE(SqlDouble::connect(SQLConn));
            AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("E1"));
            sql = direct.get();
        }
        AppInfo->Insert(QStringLiteral("Password"), QStringLiteral("abc1"));
        sql->onPattern(QStringLiteral("^update T_L_EMPLOY")).error(refusal);
        MessageRecorder boxes;
        TfrmSetPass form;
        form.setReleasedByCaller(true);
        form.show();
        QApplication::setActiveWindow(&form);
        form.edtPass->setText(QStringLiteral("abc1"));
        form.edtNewPass->setText(password);
        form.edtRePass->setText(password);
        form.btnOK->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("密码修改失败，请联系管理员！"));
        // The log is stored as GBK and has to be decoded before the comparison. It lies in the
        // session's directory or in the one made for the direct run.
        const QString log = platform::FromGbk((server ? session->dir : *dir).readFile(QStringLiteral("ErrorLog.txt")));
        // The refusal quotes three texts, the table, the column and the value, and each must have
        // become '***'.
        EXPECT_TRUE(log.contains(QStringLiteral("String or binary data would be truncated in table '***', column "
                                                "'***'. Truncated value: '***'")))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Zq7w"))) << log.toStdString();
        // The last error text kept in memory must be masked as well as the file.
        EXPECT_FALSE(LastErrMsg.contains(QStringLiteral("Zq7w"))) << LastErrMsg.toStdString();
        EXPECT_EQ(AppInfo->GetString(QStringLiteral("Password")), QStringLiteral("abc1"));
    }
}
