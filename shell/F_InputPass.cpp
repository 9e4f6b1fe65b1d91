/*
 * Asks for a password and keeps its window open until one matches. Showing the window clears
 * bCanClose, a matching password sets it, and both done() and closeEvent() refuse while it is
 * false. The flag must therefore be set before the modal result, or the result would be dropped.
 */
#include "shell/F_InputPass.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "shell/LoginCommon.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

TfrmF_InputPass::TfrmF_InputPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("密码验证……"));
    // No border and no system buttons: nothing on the window closes it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    const PasswordPrompt prompt
        = MakePasswordPrompt(this, QStringLiteral("请输入当前用户密码或者管理员密码"), QStringLiteral(" 解锁 "));
    edtPass = prompt.edtPass;
    chkShowPass = prompt.chkShowPass;
    btnOK = prompt.btnOK;
    setStyleSheet(QStringLiteral("TfrmF_InputPass { border: 1px solid palette(dark); }"));
    resize(300, 120);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_InputPass::btnOKClick);
}

void TfrmF_InputPass::showEvent(QShowEvent *event)
{
    InitFormControls(this);
    // Cleared on each show, so a window shown again after an unlock is locked again.
    bCanClose = false;
    edtPass->setEchoMode(chkShowPass->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    TfrmBaseFormStyle::showEvent(event);
    edtPass->setFocus();
}

void TfrmF_InputPass::btnOKClick()
{
    const QString typed = edtPass->text();
    // The current user's own password is tried first; the administrator check runs only when it
    // differs.
    if (typed.compare(AppInfo->GetString(QStringLiteral("Password")), Qt::CaseInsensitive) == 0) {
        bCanClose = true;
        setModalResult(mrOk);
        return;
    }
    switch (CheckAdminPassword(typed)) {
    case PasswordCheck::Match:
        bCanClose = true;
        setModalResult(mrOk);
        break;
    case PasswordCheck::NoMatch:
        ShowWarn(QStringLiteral("您的密码/管理员密码不正确，请重新输入！"), QStringLiteral("提示"));
        edtPass->setFocus();
        break;
    // Here the check itself could not be made, so the user is not told that the password was
    // wrong. The lock stays, and the button can be pressed again.
    case PasswordCheck::Failed:
        ShowError(QStringLiteral("查询密码失败，请联系管理员！"), QStringLiteral("错误"));
        break;
    }
}

void TfrmF_InputPass::done(int result)
{
    // Esc, Alt+F4 and close() all end here: only a correct password closes the lock.
    if (!bCanClose)
        return;
    TfrmBaseFormStyle::done(result);
}

void TfrmF_InputPass::closeEvent(QCloseEvent *event)
{
    if (!bCanClose) {
        event->ignore();
        return;
    }
    TfrmBaseFormStyle::closeEvent(event);
}
