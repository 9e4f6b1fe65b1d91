/*
 * Resets the password of a hosted account in three calls to the cloud service. Leaving the mobile
 * box looks up the account, the send button requests a verification code, and OK submits the code
 * with the new password. Both buttons pass through checkBoxes first, so the account must be found
 * and both passwords filled in before a code can be sent. The calls share m_url, which is emptied
 * after the one that carries the password.
 */
#include "shell/F_ForgetPass.h"

#include "foundation/MessageBoxes.h"
#include "foundation/TextUtils.h"
#include "foundation/WebUtils.h"
#include "shell/CloudDialogs.h"
#include "shell/CloudService.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmF_ForgetPass::TfrmF_ForgetPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("密码找回"));
    auto *grid = new QGridLayout;
    edtMOBILE = AddCloudBox(this, grid, 0, "edtMOBILE", "手机号：");
    btnSend = MakeCloudButton(this, "btnSend", "发送验证码");
    grid->addWidget(btnSend, 0, 2);
    edtCODE = AddCloudBox(this, grid, 1, "edtCODE", "账号：");
    edtCODE->setReadOnly(true);
    edtCHECK = AddCloudBox(this, grid, 2, "edtCHECK", "验证码：");
    edtPass = AddCloudBox(this, grid, 3, "edtPass", "新密码：", "", true);
    edtRePass = AddCloudBox(this, grid, 4, "edtRePass", "重复密码：", "", true);

    const CloudDialogButtons buttons = LayOutCloudDialog(this, grid, "修改密码");
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;
    resize(400, 230);

    edtMOBILE->installEventFilter(this);
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    FinishCloudDialog(this, edtMOBILE);
}

// Watches only the mobile box. A popup, such as the box's own context menu, also takes the focus,
// but the user has not left the box then, so no lookup is made. The event is passed on in either
// case, so the box still handles its loss of focus.
bool TfrmF_ForgetPass::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the box for another control of the dialog, not the dialog losing the
    // focus to another window.
    if (watched == edtMOBILE && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edtMOBILEExit();
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_ForgetPass::edtMOBILEExit()
{
    // An unfinished or invalid number makes no call and shows no message here; checkBoxes reports
    // it when a button is pressed.
    if (!IsMobileNo(edtMOBILE->text()))
        return;
    const CloudReply reply = CallCloudService(
        QStringLiteral("PRO_USR_GET_CODE_BY_MOBILE"), {{QStringLiteral("MOBILE"), edtMOBILE->text()}}, true, m_url);
    if (!reply.served) {
        CloudReplyDone(reply, true);
        return;
    }
    // A number without an account leaves the box empty: the send checks it.
    edtCODE->setText(reply.text(QStringLiteral("CODE")));
}

// Stops at the first fault, tells it and names the box concerned. A missing account points at the
// mobile box, because the account box is read-only and filled from the number.
bool TfrmF_ForgetPass::checkBoxes()
{
    if (!IsMobileNo(edtMOBILE->text())) {
        RefuseBox("手机号码不正确！", edtMOBILE);
        return false;
    }
    if (edtCODE->text().isEmpty()) {
        RefuseBox("该手机号未注册过账户！", edtMOBILE);
        return false;
    }
    // Trimming serves only this test: a password of blanks is refused, but blanks around other
    // characters are kept and sent.
    if (edtPass->text().trimmed().isEmpty()) {
        RefuseBox("新密码不能为空！", edtPass);
        return false;
    }
    if (edtRePass->text() != edtPass->text()) {
        RefuseBox("密码不一致！", edtRePass);
        return false;
    }
    return true;
}

void TfrmF_ForgetPass::btnSendClick()
{
    if (!checkBoxes())
        return;
    const CloudReply reply = CallCloudService(QStringLiteral("PRO_USR_SENDSMS_FOR_TESMAR_PASS"),
        {{QStringLiteral("MOBILE"), edtMOBILE->text()}, {QStringLiteral("IP"), GetLocalIP()},
            {QStringLiteral("COMPNAME"), GetComputerNameStr()}},
        false, m_url);
    if (!CloudReplyDone(reply, true))
        return;
    ShowInfo(QStringLiteral("短信发送成功！"), QStringLiteral("提示"));
    // Nothing here enables the button again, so a code is sent once per opening of the dialog. A
    // failed send returns earlier and leaves it enabled for a retry.
    btnSend->setEnabled(false);
    edtCHECK->setFocus();
}

void TfrmF_ForgetPass::btnOKClick()
{
    if (!checkBoxes())
        return;
    if (edtCHECK->text().trimmed().isEmpty()) {
        RefuseBox("请输入验证码！", edtCHECK);
        return;
    }
    const CloudReply reply = CallCloudService(QStringLiteral("PRO_SYS_GET_SYS_PASS"),
        {{QStringLiteral("PASSWORD"), edtPass->text()}, {QStringLiteral("MOBILE"), edtMOBILE->text()},
            {QStringLiteral("CHECK"), edtCHECK->text()}},
        true, m_url);
    // Cleared before the reply is examined, so that the early return on failure drops it too.
    m_url.clear(); // it holds the new password
    if (!CloudReplyDone(reply, false))
        return;
    ShowInfo(QStringLiteral("账号") + edtCODE->text() + QStringLiteral("的密码已修改成功，请使用新密码登录！"),
        QStringLiteral("提示"));
    setModalResult(mrOk);
}
