/*
 * Shows the shared password prompt and turns the three possible results of CheckAdminPassword into
 * a close with mrOk or a message that leaves the dialog open for another try.
 */
#include "shell/F_PassCheck.h"

#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "shell/LoginCommon.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TfrmF_PassCheck::TfrmF_PassCheck(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("管理员密码验证"));
    const PasswordPrompt prompt = MakePasswordPrompt(this, QStringLiteral("请输入管理员密码"), QStringLiteral("验证"));
    edtPass = prompt.edtPass;
    chkShowPass = prompt.chkShowPass;
    btnOK = prompt.btnOK;
    resize(300, 120);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_PassCheck::btnOKClick);

    InitFormControls(this);
    SetDialogBorder(this);
    edtPass->setFocus();
}

void TfrmF_PassCheck::btnOKClick()
{
    switch (CheckAdminPassword(edtPass->text())) {
    case PasswordCheck::Match:
        setModalResult(mrOk);
        break;
    case PasswordCheck::NoMatch:
        ShowWarn(QStringLiteral("管理员密码不正确，请重新输入！"), QStringLiteral("提示"));
        edtPass->setFocus();
        break;
    // Here the check itself could not be made, so the typed password is neither right nor wrong;
    // the message must stay different from the one for a mismatch.
    case PasswordCheck::Failed:
        ShowError(QStringLiteral("查询密码失败，请联系管理员！"), QStringLiteral("错误"));
        break;
    }
}
