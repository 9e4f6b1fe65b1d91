/*
 * Drives the registration and password-reset dialogs through their own buttons and edit boxes
 * while a local HTTP peer plays the cloud service and a recorder collects the message boxes. Tests
 * open a dialog already filled with acceptable values, change what they are about, click, and then
 * compare the request as it arrived, the box text and kind, the focus and the dialog's result. The
 * fixture holds the shared state: the peer with its queue of answers, the recorded boxes, the
 * temporary program directory and guarded pointers to the two dialogs. Global objects have to
 * exist and the service address has to point at the peer before a dialog sends anything.
 */
#include "foundation/AppVar.h"
#include "foundation/TextUtils.h"
#include "platform/GbkCodec.h"
#include "shell/CloudService.h"
#include "shell/F_ForgetPass.h"
#include "shell/F_Login.h"
#include "shell/F_NewAccunt.h"
#include "shell/F_Reg.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using platform::MessageKind;

namespace {

// ResponseData is a string that itself holds JSON, which is why its quotes are escaped. ErrCode is
// the outer status; ERRCODE in the single inner row is the outcome of the method that was called.
const QByteArray Done = R"({"ErrCode":"0","ResponseData":"[{\"ERRCODE\":\"0\",\"ERRMSG\":\"\"}]"})";

// The outer status stays 0 and only the inner ERRCODE is 1, so the reply counts as served but not
// done. The reason is pasted in unescaped, so it must hold no quote or backslash, or the nested
// JSON breaks.
QByteArray refused(const char *reason)
{
    return QByteArray(R"({"ErrCode":"0","ResponseData":"[{\"ERRCODE\":\"1\",\"ERRMSG\":\")") + reason
        + QByteArray(R"(\"}]"})");
}

// Success row of the lookup by mobile number: it carries a CODE field, which Done and refused()
// lack.
QByteArray accountOf(const char *account)
{
    return QByteArray(R"({"ErrCode":"0","ResponseData":"[{\"ERRCODE\":\"0\",\"CODE\":\")") + account
        + QByteArray(R"(\"}]"})");
}

// The sign-up and reset dialogs against the cloud web service on a local peer.
class CloudSignUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Creates AppInfo among others, so it has to come before the Insert below.
        InitGlobalObjects();
        // The address already ends in "/?", which is why the expected targets start with
        // "/?Account=".
        AppInfo->Insert(QStringLiteral("ServerWebAddr"), peer.url(QStringLiteral("/?")));
        // Answers a request for which nothing is queued. An answer given to enqueue() is used up
        // by one request, so a test can queue a refusal, click, and click again for success.
        peer.setDefaultAnswer(HttpPeerAnswer::json(Done));
    }
    void TearDown() override
    {
        // The pointers are null when a test opened no such dialog, and deleting null does nothing.
        // The dialogs go here, while the peer and the recorder still exist.
        delete reg;
        delete reset;
        // AppInfo is global; without this the next test would start with the address of a peer
        // that is gone.
        AppInfo->Clear();
    }

    // Fills in values that pass the dialog's checks, so a test that spoils one box knows which
    // check answered. Filling sends no request: the tests count from zero after it.
    void openReg()
    {
        reg = new TfrmF_Reg;
        // The fixture deletes the dialog and still reads result() from it after OK has ended it.
        reg->setReleasedByCaller(true);
        reg->show();
        reg->edtMOBILE->setText(QStringLiteral("13800138000"));
        reg->edtAccountID->setText(QStringLiteral("shop01"));
        reg->edtCHECK->setText(QStringLiteral("4711"));
        reg->edtUSERNAME->setText(QStringLiteral("小店"));
    }
    // Like openReg, but moving the focus may itself send a lookup, depending on whether the window
    // is active. The steps are ordered so that both cases end in the same state.
    void openReset()
    {
        reset = new TfrmF_ForgetPass;
        reset->setReleasedByCaller(true);
        reset->show();
        reset->edtMOBILE->setText(QStringLiteral("13800138000"));
        // Leaving the mobile box asks for its account (when the window has the focus).
        reset->edtCHECK->setFocus();
        // Set after the focus has moved, because the answer to a lookup writes this box and would
        // replace the account.
        reset->edtCODE->setText(QStringLiteral("shop01"));
        reset->edtCHECK->setText(QStringLiteral("4711"));
        reset->edtPass->setText(QStringLiteral("n3w"));
        reset->edtRePass->setText(QStringLiteral("n3w"));
        // Drops the lookup that may have been sent above, so request counts start at zero with or
        // without window focus.
        peer.clearRequests();
    }
    // The target as it came over the wire, before decoding, so a test can tell an encoded value
    // from an unencoded one.
    QByteArray lastTarget() const { return peer.lastRequest().target; }
    // Address and computer name differ per machine, so the expectation is built from the same two
    // functions. The leading "&" lets it follow the parameters before it directly.
    QByteArray localPart() const
    {
        return "&IP=" + GetLocalIP().toUtf8() + "&COMPNAME=" + GetComputerNameStr().toUtf8();
    }
    // Looks for any entry in the program directory, so a settings file or a log would make it
    // false too.
    bool nothingWrittenLocally() const { return QDir(dir.path()).isEmpty(); }

    TempProgramDir dir;
    HttpPeer peer;
    MessageRecorder boxes;
    // Becomes null when the dialog is deleted. Tests can therefore delete and reopen dialogs in a
    // loop, and TearDown does not delete one twice.
    QPointer<TfrmF_Reg> reg;
    QPointer<TfrmF_ForgetPass> reset;
};

} // namespace

TEST_F(CloudSignUpTest, RepliesTheServiceDidNotServeAreOneError)
{
    // Covers both layers of the reply: an empty body, no JSON, an outer error, no inner row, an
    // inner text that is not JSON, and no outer code. In the third body the inner row reports 0,
    // yet the outer ErrCode of 1 decides.
    const char *unreadable[] = {
        "",
        "<html>busy</html>",
        R"({"ErrCode":"1","ResponseData":"[{\"ERRCODE\":\"0\"}]"})",
        R"({"ErrCode":"0","ResponseData":"[]"})",
        R"({"ErrCode":"0","ResponseData":"not json"})",
        R"({"ResponseData":"[{\"ERRCODE\":\"0\"}]"})",
    };
    for (const char *body : unreadable) {
        SCOPED_TRACE(body);
        // "served" is about the reply being usable at all. A refusal by the service is a usable
        // reply and shows its own reason instead of the fixed text expected here.
        EXPECT_FALSE(ReadCloudReply(QString::fromUtf8(body)).served);
        // Cleared for each body, so a count of one means one box per reply.
        boxes.clear();
        EXPECT_FALSE(CloudReplyDone(ReadCloudReply(QString::fromUtf8(body)), false));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("请求失败，请联系管理员！"));
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    }
    // The service's codes as numbers mean the same as texts.
    EXPECT_TRUE(ReadCloudReply(QStringLiteral(R"({"ErrCode":0,"ResponseData":"[{\"ERRCODE\":0}]"})")).done());
}

TEST_F(CloudSignUpTest, SignUpSendsTheCodeRequestUnencodedWithoutBlanksInTheAccount)
{
    openReg();
    // Blanks lead, trail and stand inside the value: " 店 01 " has to become "店01" in the box as
    // well as in the request.
    reg->edtAccountID->setText(QStringLiteral(" 店 01 "));
    reg->btnSend->click();
    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(reg->edtAccountID->text(), QStringLiteral("店01"));
    EXPECT_EQ(lastTarget(),
        "/?Account=VI_DAZUDID&Method=PRO_USR_SENDSMS_FOR_TESMAR&MOBILE=13800138000" + localPart()
            + "&CODE=" + QStringLiteral("店01").toUtf8())
        << "a Chinese account goes unencoded";
    // The dialog keeps the full address it called. The peer's address for an empty path has no
    // slash at the end, because the target brings its own.
    EXPECT_EQ(reg->url.toUtf8(), peer.url(QString()).toUtf8() + lastTarget());
    EXPECT_EQ(boxes.last().text, QStringLiteral("短信发送成功！"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    // Once the code has been sent, the number and account it was requested for can no longer be
    // edited, and a second click on the send button has no effect.
    for (QWidget *w : {static_cast<QWidget *>(reg->edtMOBILE), static_cast<QWidget *>(reg->edtAccountID),
             static_cast<QWidget *>(reg->edtUSERNAME), static_cast<QWidget *>(reg->btnSend)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(reg->edtCHECK->isEnabled());
    EXPECT_EQ(reg->focusWidget(), reg->edtCHECK);

    // A refusal of the code request is an error box with the service's reason.
    delete reg;
    // A new dialog is needed because the successful request above locked the boxes of the first
    // one.
    openReg();
    peer.enqueue(HttpPeerAnswer::json(refused("发送过于频繁")));
    reg->btnSend->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("发送过于频繁"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    // The button has to stay usable after a refusal; the next step clicks it again on the same
    // dialog.
    EXPECT_TRUE(reg->btnSend->isEnabled());

    boxes.clear();
    // Ten digits starting with 2, so both the length and the first digit are wrong.
    reg->edtMOBILE->setText(QStringLiteral("2380013800"));
    // Forgets the refused request, so the zero below speaks for the last click alone.
    peer.clearRequests();
    reg->btnSend->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("手机号码不正确！"));
    EXPECT_EQ(reg->focusWidget(), reg->edtMOBILE);
    EXPECT_EQ(peer.requestCount(), 0);
    EXPECT_TRUE(nothingWrittenLocally());
}

TEST_F(CloudSignUpTest, SignUpChecksItsBoxesThenCreatesTheAccountEncoded)
{
    struct Case
    {
        // Label for the failure trace; text is the expected box in UTF-8 and focus the object name
        // of the box that must get the cursor.
        const char *name;
        std::function<void()> arrange;
        const char *text;
        const char *focus;
    };
    // Blanks alone count as no input, and "1380013800a" has the right length but a letter at the
    // end. The lambdas capture the fixture, not a dialog, because each round makes a new one and
    // reg is read when the lambda runs.
    const Case cases[] = {
        {"no account", [this] { reg->edtAccountID->setText("  "); }, "请输入账号！", "edtAccountID"},
        {"no mobile", [this] { reg->edtMOBILE->clear(); }, "请输入手机号！", "edtMOBILE"},
        {"not a mobile", [this] { reg->edtMOBILE->setText("1380013800a"); }, "手机号码不正确！", "edtMOBILE"},
        {"no code", [this] { reg->edtCHECK->setText(" "); }, "请输入验证码！", "edtCHECK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delete reg;
        openReg();
        c.arrange();
        boxes.clear();
        reg->btnOK->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        // Compared by object name, since the dialog of this round did not exist when the table was
        // built.
        EXPECT_EQ(reg->focusWidget()->objectName(), QLatin1String(c.focus));
        // The checks have to finish before anything is sent. No request has been made so far in
        // this test, so the count needs no clearing between rounds.
        EXPECT_EQ(peer.requestCount(), 0);
    }

    delete reg;
    openReg();
    // Queued for the first click only; the second click below gets the default success answer.
    peer.enqueue(HttpPeerAnswer::json(refused("账号已存在")));
    reg->btnOK->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("账号已存在"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning) << "a refused create is a warning";
    // Still zero, so the dialog has not been accepted and the same input can be sent again.
    EXPECT_EQ(reg->result(), 0);

    reg->btnOK->click();
    // Each of the two characters is three bytes in UTF-8, hence six escapes: %E5%B0%8F for the
    // first and %E5%BA%97 for the second.
    EXPECT_EQ(lastTarget(),
        "/?Account=VI_DAZUDID&Method=PRO_SYS_CREATE_TESMAR&CODE=shop01&MOBILE=13800138000&CHECK=4711&USERNAME="
        "%E5%B0%8F%E5%BA%97")
        << "the shop's name arrives URL-encoded";
    EXPECT_EQ(boxes.last().text, QStringLiteral("账号新建成功，账号： shop01，工号：001，初始密码：602517"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(reg->result(), mrOk);
    EXPECT_TRUE(nothingWrittenLocally());
}

TEST_F(CloudSignUpTest, ResetFindsTheAccountWhenTheMobileBoxIsLeft)
{
    openReset();
    // Emptied because openReset typed the same account; what stands in the box afterwards must
    // come from the answer.
    reset->edtCODE->clear();
    reset->activateWindow();
    // Focus events reach the boxes only in an active window. Without this wait no lookup would be
    // sent and the test would fail by chance.
    ASSERT_TRUE(QTest::qWaitForWindowActive(reset));
    // Queued before the focus moves, because the lookup runs within the focus change and its
    // result is checked straight after.
    peer.enqueue(HttpPeerAnswer::json(accountOf("shop01")));
    // openReset left the focus in the code box, so the mobile box has to be entered before it can
    // be left.
    reset->edtMOBILE->setFocus();
    reset->edtCHECK->setFocus();
    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(lastTarget(), "/?Account=VI_DAZUDID&Method=PRO_USR_GET_CODE_BY_MOBILE&MOBILE=13800138000");
    EXPECT_EQ(reset->edtCODE->text(), "shop01");
    EXPECT_TRUE(reset->edtCODE->isReadOnly());

    // Another number refills the box; one without an account empties it.
    peer.enqueue(HttpPeerAnswer::json(accountOf("shop02")));
    reset->edtMOBILE->setText(QStringLiteral("13900139000"));
    reset->edtMOBILE->setFocus();
    // Leaving towards a different box than before has the same effect.
    reset->edtPass->setFocus();
    EXPECT_EQ(reset->edtCODE->text(), "shop02");
    peer.enqueue(HttpPeerAnswer::json(refused("未注册")));
    reset->edtMOBILE->setFocus();
    reset->edtPass->setFocus();
    // The refusal carries no CODE field, so the box is emptied instead of keeping "shop02".
    EXPECT_EQ(reset->edtCODE->text(), QString());
    EXPECT_EQ(boxes.count(), 0) << "no ERRCODE test here";

    // An invalid number asks nothing.
    reset->edtMOBILE->setText(QStringLiteral("139"));
    reset->edtMOBILE->setFocus();
    reset->edtPass->setFocus();
    // Three valid numbers were left, giving three lookups; leaving "139" added none.
    EXPECT_EQ(peer.requestCount(), 3);
    EXPECT_TRUE(nothingWrittenLocally());
}

TEST_F(CloudSignUpTest, ResetChecksSendsTheCodeAndSetsTheNewPassword)
{
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *text;
    };
    // The repeat differs from "n3w" only in the case of one letter, so the comparison must respect
    // case.
    const Case sendChecks[] = {
        {"not a mobile", [this] { reset->edtMOBILE->setText("138"); }, "手机号码不正确！"},
        {"no account", [this] { reset->edtCODE->clear(); }, "该手机号未注册过账户！"},
        {"no new password", [this] { reset->edtPass->setText(" "); }, "新密码不能为空！"},
        {"repeat differs", [this] { reset->edtRePass->setText("n3W"); }, "密码不一致！"},
    };
    // Runs the same four cases against both buttons through a pointer to member: the code request
    // and the reset itself apply these checks before they send.
    for (QPushButton *TfrmF_ForgetPass::*button : {&TfrmF_ForgetPass::btnSend, &TfrmF_ForgetPass::btnOK}) {
        for (const Case &c : sendChecks) {
            SCOPED_TRACE(c.name);
            delete reset;
            openReset();
            c.arrange();
            boxes.clear();
            (reset->*button)->click();
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
            EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
            EXPECT_EQ(peer.requestCount(), 0);
        }
    }
    delete reset;
    openReset();
    // The SMS code is required by OK alone. The box is still empty when the send button is clicked
    // below, and that request goes out.
    reset->edtCHECK->clear();
    reset->btnOK->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("请输入验证码！"));
    EXPECT_EQ(reset->focusWidget(), reset->edtCHECK);

    reset->btnSend->click();
    EXPECT_EQ(
        lastTarget(), "/?Account=VI_DAZUDID&Method=PRO_USR_SENDSMS_FOR_TESMAR_PASS&MOBILE=13800138000" + localPart());
    EXPECT_EQ(boxes.last().text, QStringLiteral("短信发送成功！"));
    EXPECT_FALSE(reset->btnSend->isEnabled());

    reset->edtCHECK->setText(QStringLiteral("4711"));
    // One refusal, then the default answer: the dialog has to stay open after the first click so
    // that the second can succeed with unchanged input.
    peer.enqueue(HttpPeerAnswer::json(refused("验证码错误")));
    reset->btnOK->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("验证码错误"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(reset->result(), 0);

    reset->btnOK->click();
    EXPECT_EQ(
        lastTarget(), "/?Account=VI_DAZUDID&Method=PRO_SYS_GET_SYS_PASS&PASSWORD=n3w&MOBILE=13800138000&CHECK=4711");
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    // The expected account is the one openReset typed, as the default answer names none.
    EXPECT_TRUE(boxes.last().text.contains("shop01"));
    EXPECT_FALSE(boxes.last().text.contains("n3w")) << "the new password is not repeated";
    EXPECT_EQ(reset->result(), mrOk);
    EXPECT_TRUE(nothingWrittenLocally());
}

TEST_F(CloudSignUpTest, UnfinishedSignUpOnlyChecksTheMobileNumber)
{
    // After trimming, a number needs eleven characters, a leading 1 and digits from the third
    // character on. "1x800138000" passes, "1380013800" has ten characters and "138001380a0" has a
    // letter in tenth place.
    const struct
    {
        const char *text;
        bool valid;
    } numbers[] = {
        {"13800138000", true},
        {" 13800138000 ", true},
        {"1x800138000", true}, // the second character is not read
        {"23800138000", false},
        {"1380013800", false},
        {"138001380a0", false},
        {"", false},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(IsValidMobile(QString::fromLatin1(n.text)), n.valid) << n.text;

    TfrmF_NewAccunt form;
    // The form lives on the stack, so nothing else may delete it.
    form.setReleasedByCaller(true);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("用户注册"));
    EXPECT_EQ(form.edtPassWord->echoMode(), QLineEdit::Password);
    form.edtCODE->setText(QStringLiteral("2380013800"));
    form.btnSend->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("手机号码格式不正确！"));
    EXPECT_EQ(form.focusWidget(), form.edtCODE);
    boxes.clear();
    // With a valid number both buttons stay silent: no box, no request, and the form remains open.
    form.edtCODE->setText(QStringLiteral("13800138000"));
    form.btnSend->click();
    form.btnOK->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(peer.requestCount(), 0);
    EXPECT_TRUE(form.isVisible()) << "register does nothing";
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb): the cloud
// sign-in with its keyboard, the sign-up, the reset and the unfinished sign-up as one sheet.
TEST_F(CloudSignUpTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    dir.writeFile(QStringLiteral("Config.ini"), "[Login]\r\nAccount=A01\r\nUserReg=1\r\n");
    TfrmF_Login login;
    login.setReleasedByCaller(true);
    login.show();
    login.imgKeyBoardClick();
    login.edtCODE->setText(QStringLiteral("001"));
    openReg();
    openReset();
    TfrmF_NewAccunt newAccount;
    newAccount.setReleasedByCaller(true);
    EXPECT_TRUE(SaveScreenSheet({&login, reg.data(), reset.data(), &newAccount}, target));
}

// The service reads its query string strictly: each typed value arrives as one value, as typed,
// and adds no parameter, whatever "&", "=", "+", "%" or "#" it holds.
TEST_F(CloudSignUpTest, TypedValuesArriveWholeAtAStrictQueryParser)
{
    using Params = QList<QPair<QByteArray, QByteArray>>;
    // Sent without escaping, "a&MOBILE=1+%" would add a second MOBILE, "50%41" would decode to
    // "50A", the plus in "p q+r" could be read as a blank, and "h#x" would end at the "#". The
    // last value covers characters outside ASCII.
    for (const char *password : {"a&MOBILE=1+%", "50%41", "p q+r", "h#x", "é=ü"}) {
        SCOPED_TRACE(password);
        delete reset;
        openReset();
        // openReset has already filled both boxes, and typing would add to that text.
        reset->edtPass->clear();
        reset->edtRePass->clear();
        TypeText(reset->edtPass, QString::fromUtf8(password));
        TypeText(reset->edtRePass, QString::fromUtf8(password));
        reset->btnOK->click();
        // A list of pairs keeps order and duplicates, so an extra or repeated parameter fails the
        // comparison where a map could hide it.
        EXPECT_EQ(peer.lastRequest().params,
            (Params {{"Account", "VI_DAZUDID"}, {"Method", "PRO_SYS_GET_SYS_PASS"}, {"PASSWORD", password},
                {"MOBILE", "13800138000"}, {"CHECK", "4711"}}));
    }

    delete reg;
    openReg();
    reg->edtUSERNAME->clear();
    // Holds a complete "&CHECK=0" of its own, which must stay part of the name and leave the real
    // CHECK at 4711.
    TypeText(reg->edtUSERNAME, QStringLiteral("小店&CHECK=0 #1"));
    reg->btnOK->click();
    EXPECT_EQ(peer.lastRequest().params,
        (Params {{"Account", "VI_DAZUDID"}, {"Method", "PRO_SYS_CREATE_TESMAR"}, {"CODE", "shop01"},
            {"MOBILE", "13800138000"}, {"CHECK", "4711"}, {"USERNAME", "小店&CHECK=0 #1"}}));
    EXPECT_EQ(reg->result(), mrOk);
}
