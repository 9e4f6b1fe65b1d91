/*
 * Drives three member password dialogs through their own edit boxes and buttons and judges them by
 * modal result, message boxes and the SQL sent. The input dialog compares the typed text with a
 * password passed in Params, the check dialog selects it from T_L_CLIENT, and the change dialog
 * updates it there. Params, SQL answers and box answers are set before the step that uses them;
 * the first two dialogs already show their Params values right after construction. The
 * ServerSession tests let the update be refused and then read the error log, which must keep the
 * server's reason but not the password.
 */
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "members/F_ChangeClientPass.h"
#include "members/F_CheckClientPass.h"
#include "members/F_InputClientPass.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ServerSession.h"
#include "tests/support/TypeText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;

namespace {

using ClientPassTest = MembersTest;

} // namespace

TEST_F(ClientPassTest, InputClientPassComparesWithoutLetterCase)
{
    struct Case
    {
        const char *stored;
        const char *typed;
        bool accepted;
    };
    // Letter case is ignored but length and blanks count: "ABC" accepts "abc", while " ABC" is
    // refused, so the typed text is not trimmed. An empty stored password accepts an empty box and
    // nothing else in the table.
    const Case cases[] = {
        {"ABC", "abc", true},
        {"abc", "ABC", true},
        {"", "", true},
        {"ABC", "AB", false},
        {"ABC", " ABC", false},
        {"", "x", false},
    };
    Params->Insert(QStringLiteral("ClientCode"), QStringLiteral("8001"));
    Params->Insert(QStringLiteral("ClientName"), QStringLiteral("王五"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        // Emptied per case, so that the count of 1 below means one warning for this case and not a
        // running total.
        boxes.clear();
        Params->Insert(QStringLiteral("ClientPassword"), QString::fromLatin1(c.stored));
        TfrmF_InputClientPass dialog;
        dialog.setReleasedByCaller(true);
        EXPECT_EQ(dialog.edtCARDNO->text(), QStringLiteral("8001"));
        EXPECT_EQ(dialog.edtName->text(), QStringLiteral("王五"));
        EXPECT_FALSE(dialog.edtCARDNO->isEnabled());
        EXPECT_EQ(dialog.edtPass->echoMode(), QLineEdit::Password);
        dialog.edtPass->setText(QString::fromLatin1(c.typed));
        dialog.btnOK->click();
        EXPECT_EQ(dialog.result() == mrOk, c.accepted) << c.stored << " / " << c.typed;
        if (!c.accepted) {
            EXPECT_EQ(boxes.count(), 1);
            // EXPECT_EQ lets the test run on after a failure, so this guard keeps last() from
            // being called on an empty recorder.
            if (boxes.count() == 0)
                continue;
            EXPECT_EQ(boxes.last().text, QStringLiteral("会员密码不正确，请重新输入！"));
            EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        }
    }
}

TEST_F(ClientPassTest, CheckClientPassReadsTheStoredPasswordItself)
{
    struct Case
    {
        const char *why;
        // Scripts the reply to the password select, so a case can choose a row, an empty result or
        // an error.
        std::function<void(SqlDouble::Rule &)> answer;
        QString typed;
        bool accepted;
    };
    // Builds a reply of one row with a PASSWORD column; an invalid QVariant stands for NULL. The
    // password is captured by value because the returned lambda runs after this call has ended.
    const auto stored = [](const QVariant &password) {
        return [password](SqlDouble::Rule &r) {
            r.rows({{"PASSWORD", FieldType::String}}, {{platform::Value::fromVariant(password)}});
        };
    };
    // A NULL password and a missing row are told apart: with an empty box the first is accepted
    // and the second refused. A failed select is refused with the same message as a mismatch.
    const Case cases[] = {
        {"same letters, other case", stored(QStringLiteral("ABC")), QStringLiteral("abc"), true},
        {"NULL password and an empty box", stored(QVariant()), QString(), true},
        {"mismatch", stored(QStringLiteral("ABC")), QStringLiteral("abd"), false},
        {"no row",
            [](SqlDouble::Rule &r) {
                r.rows({{"PASSWORD", FieldType::String}});
            },
            QString(), false},
        {"failed select", [](SqlDouble::Rule &r) { r.error(QStringLiteral("lost")); }, QStringLiteral("abc"), false},
    };
    Params->Insert(QStringLiteral("ClientID"), QStringLiteral("C'1"));
    Params->Insert(QStringLiteral("ClientCode"), QStringLiteral("8001"));
    Params->Insert(QStringLiteral("ClientName"), QStringLiteral("王五"));
    // The quote in the ID is doubled, so C'1 becomes 'C''1'. The same text serves as the scripted
    // rule and as the expected statement.
    const QString select = QStringLiteral("select PASSWORD from T_L_CLIENT where ID='C''1'");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // The select text is the same in each case, so the new reply has to be in place before
        // Return is pressed.
        c.answer(session.sql.on(select));
        TfrmF_CheckClientPass dialog;
        dialog.setReleasedByCaller(true);
        EXPECT_EQ(dialog.ClientID, QStringLiteral("C'1"));
        EXPECT_EQ(dialog.lblCODE->text(), QStringLiteral("8001"));
        EXPECT_EQ(dialog.lblNAME->text(), QStringLiteral("王五"));
        dialog.edtPassword->setText(c.typed);
        // Return in the password box has to submit the dialog; no button is clicked in this test.
        QTest::keyClick(dialog.edtPassword, Qt::Key_Return);
        // Only the last statement is compared, because the texts of earlier cases are not cleared
        // in this loop.
        EXPECT_EQ(session.sql.plainTexts().last(), select) << c.why;
        EXPECT_EQ(dialog.result() == mrOk, c.accepted) << c.why;
        if (!c.accepted) {
            EXPECT_EQ(boxes.count(), 1);
            if (boxes.count() == 0)
                continue;
            EXPECT_EQ(boxes.last().text, QStringLiteral("会员密码验证失败！")) << c.why;
            EXPECT_EQ(boxes.last().caption, QStringLiteral("错误")) << c.why;
            EXPECT_EQ(boxes.last().kind, MessageKind::Error) << c.why;
        }
    }
}

TEST_F(ClientPassTest, ChangeClientPassChecksAsksAndSavesAsTyped)
{
    struct Case
    {
        const char *why;
        QString first;
        QString second;
        MessageButton answer; // to the question; None: not asked
        QString warning; // empty: reaches the question
        QString update; // empty: nothing sent
        bool saved;
    };
    const QString question = QStringLiteral("确定执行重置密码操作？");
    // Blanks are ignored only when testing for an empty password. Three blanks in both boxes are
    // equal and yet refused as empty, while " 12" against "12" counts as different, and " 12"
    // typed twice is saved with its blank.
    const Case cases[] = {
        {"blanks only", "   ", "   ", MessageButton::None, QStringLiteral("密码不能为空！"), {}, false},
        {"boxes differ", "123", "124", MessageButton::None, QStringLiteral("两次密码不一致！"), {}, false},
        {"boxes differ in a blank", " 12", "12", MessageButton::None, QStringLiteral("两次密码不一致！"), {}, false},
        {"question cancelled", "123", "123", MessageButton::Cancel, {}, {}, false},
        {"leading blank kept", " 12", " 12", MessageButton::Ok, {},
            QStringLiteral("update T_L_CLIENT set password=' 12' where ID='C''9'"), true},
        {"quote doubled", "a'b", "a'b", MessageButton::Ok, {},
            QStringLiteral("update T_L_CLIENT set password='a''b' where ID='C''9'"), true},
    };
    Params->Insert(QStringLiteral("ChangePasswordClientID"), QStringLiteral("C'9"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The whole list of statements is compared below, so texts left from the previous case
        // would break the match.
        session.sql.clearTexts();
        boxes.clear();
        // An answer is scripted only for cases that reach the question; the warning cases stop
        // before it.
        if (c.answer != MessageButton::None)
            boxes.script({c.answer});
        TfrmF_ChangeClientPass dialog;
        dialog.setReleasedByCaller(true);
        EXPECT_EQ(dialog.edt1->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.edt2->echoMode(), QLineEdit::Password);
        dialog.edt1->setText(c.first);
        dialog.edt2->setText(c.second);
        dialog.btn2->click();
        EXPECT_EQ(dialog.result() == mrOk, c.saved) << c.why;
        // Comparing the full list also proves that a refused or cancelled change sends nothing,
        // and that a saved one sends a single update.
        EXPECT_EQ(session.sql.plainTexts(), c.update.isEmpty() ? QStringList() : QStringList {c.update}) << c.why;
        EXPECT_GE(boxes.count(), 1);
        if (boxes.count() == 0)
            continue;
        // For a refused input the last box is the warning itself, and there is no question to
        // check after it.
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(boxes.last().text, c.warning) << c.why;
            EXPECT_EQ(boxes.last().kind, MessageKind::Warning) << c.why;
            continue;
        }
        // The question is the first box and the outcome the last: a saved change shows both, so
        // first() and last() differ there.
        EXPECT_EQ(boxes.messages().first().text, question) << c.why;
        EXPECT_EQ(boxes.messages().first().buttons, platform::OkCancel) << c.why;
        if (c.saved) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，重置密码成功！")) << c.why;
            EXPECT_EQ(boxes.last().kind, MessageKind::Information) << c.why;
        }
    }
}

TEST_F(ClientPassTest, FailedUpdateKeepsTheDialogOpen)
{
    Params->Insert(QStringLiteral("ChangePasswordClientID"), QStringLiteral("C9"));
    // Matched by its beginning, so the rule applies whatever password and ID the update carries.
    session.sql.onPattern(QStringLiteral("^update T_L_CLIENT")).error(QStringLiteral("permission denied"));
    boxes.script({MessageButton::Ok});
    TfrmF_ChangeClientPass dialog;
    dialog.setReleasedByCaller(true);
    // Shown first, because isVisible() below would be false for a dialog that was never shown,
    // whatever the failed update did.
    dialog.show();
    dialog.edt1->setText(QStringLiteral("654321"));
    dialog.edt2->setText(QStringLiteral("654321"));
    dialog.btn2->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), mrOk);
    EXPECT_EQ(boxes.last().text, QStringLiteral("重置密码失败，请联系管理员！"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
}

TEST_F(ClientPassTest, CancelInEachDialogLeavesResultTwo)
{
    struct Case
    {
        const char *form;
        const char *cancel;
    };
    const Case cases[] = {
        {"TfrmF_InputClientPass", "btnCancel"},
        {"TfrmF_CheckClientPass", "btnCancel"},
        {"TfrmF_ChangeClientPass", "btn3"},
    };
    for (const Case &c : cases) {
        // Set up before ShowModalByName, since the click has to come while that call is running
        // the dialog. The button is found by its object name, which differs in the change dialog.
        ModalDriver cancel([&c](QWidget *d) { d->findChild<QPushButton *>(QString::fromLatin1(c.cancel))->click(); });
        ShowModalByName(QString::fromLatin1(c.form));
        EXPECT_TRUE(cancel.ran()) << c.form;
        // The form is created by name inside the call, so its result is read from Params and not
        // from a dialog object.
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2) << c.form;
    }
    // Covers the whole loop: opening and cancelling the three dialogs sends no SQL, so the check
    // dialog does not select the password before it is confirmed.
    EXPECT_TRUE(session.sql.texts().isEmpty());
}

// The member password is never logged: refused by the application server, the change leaves
// its frame and the server's reason in ErrorLog.txt without the typed password.
TEST(ClientPassServerTest, RefusedChangeLogsTheStatementWithoutTheTypedPassword)
{
    ServerSession session;
    ASSERT_TRUE(session.connected) << session.error.toStdString();
    session.sql.onPattern(QStringLiteral("^update T_L_CLIENT")).error(QStringLiteral("拒绝了 UPDATE 权限"));
    Params->Insert(QStringLiteral("ChangePasswordClientID"), QStringLiteral("C9"));
    MessageRecorder boxes;
    boxes.script({MessageButton::Ok});
    TfrmF_ChangeClientPass dialog;
    dialog.setReleasedByCaller(true);
    dialog.show();
    // The quote inside the password is the hard part: in the statement it stands doubled, as
    // 'Mb''8secret', and the mask must cover the literal to its real end.
    TypeText(dialog.edt1, QStringLiteral("Mb'8secret"));
    TypeText(dialog.edt2, QStringLiteral("Mb'8secret"));
    dialog.btn2->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("重置密码失败，请联系管理员！"));
    const QString log = session.errorLog();
    // Both literals are masked, the ID as well as the password, while table, column names and the
    // server's reason stay readable.
    EXPECT_TRUE(
        log.contains(QStringLiteral("[sql:update T_L_CLIENT set password='***' where ID='***'][拒绝了 UPDATE 权限]")))
        << log.toStdString();
    // Searches for the part after the quote. The whole password would not be found even in an
    // unmasked statement, where it reads Mb''8secret, but a mask ending at the first quote would
    // leave 8secret behind.
    EXPECT_FALSE(log.contains(QStringLiteral("8secret"))) << log.toStdString();
}

namespace {

// A member password its column cannot hold is quoted back by SQL Server in its refusal; the
// log keeps the message with its quoted texts masked, also when the password holds a quote.
TEST(ClientPassServerTest, PasswordQuotedBackByTheServerNeverReachesTheLog)
{
    ServerSession session;
    ASSERT_TRUE(session.connected) << session.error.toStdString();
    // Ten characters repeated 12 times give 120; the error below quotes the first 50, which is
    // five repeats with five single quotes inside.
    const QString password = QStringLiteral("Mb'8secret").repeated(12);
    session.sql.onPattern(QStringLiteral("^update T_L_CLIENT"))
        .error(QStringLiteral("String or binary data would be truncated in table 'ACC01.dbo.T_L_CLIENT', column "
                              "'password'. Truncated value: '%1'.")
                   .arg(password.left(50)));
    Params->Insert(QStringLiteral("ChangePasswordClientID"), QStringLiteral("C9"));
    MessageRecorder boxes;
    boxes.script({MessageButton::Ok});
    TfrmF_ChangeClientPass dialog;
    dialog.setReleasedByCaller(true);
    dialog.show();
    dialog.edt1->setText(password);
    dialog.edt2->setText(password);
    dialog.btn2->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("重置密码失败，请联系管理员！"));
    const QString log = session.errorLog();
    // Table, column and value are masked one by one with the words between them kept. Simply
    // pairing quotes would fail on the value: 'Mb' would be masked and 8secretMb after it left in
    // view.
    EXPECT_TRUE(log.contains(QStringLiteral("[String or binary data would be truncated in table '***', column '***'. "
                                            "Truncated value: '***']")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("8secret"))) << log.toStdString();
}

} // namespace
