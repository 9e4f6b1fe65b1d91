/*
 * Asks for a member's card password and reports mrOk once the typed text matches the stored one.
 * The constructor builds the rows and then reads the card number, name and stored password from
 * the shared Params, so the caller must put them there before opening the form. btnOKClick does
 * the comparison.
 */
#include "members/F_InputClientPass.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "members/PasswordForm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmF_InputClientPass::TfrmF_InputClientPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("请输入会员卡密码"));
    PasswordFormParts parts = MakePasswordForm(this, QStringLiteral("确定[&O]"), QStringLiteral("取消[&C]"));
    btnOK = parts.ok;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = parts.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    edtCARDNO = new QLineEdit(this);
    edtCARDNO->setObjectName(QStringLiteral("edtCARDNO"));
    edtCARDNO->setEnabled(false);
    parts.rows->addRow(QStringLiteral("会员卡卡号："), edtCARDNO);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setEnabled(false);
    parts.rows->addRow(QStringLiteral("会员卡姓名："), edtName);
    edtPass = AddPasswordRow(parts, QStringLiteral("edtPass"), QStringLiteral("请输入会员卡密码："));

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_InputClientPass::btnOKClick);

    SetDialogBorder(this);
    InitFormControls(this);
    edtCARDNO->setText(Params->GetString(QStringLiteral("ClientCode")));
    edtName->setText(Params->GetString(BagKey::ClientName));
    // Kept as the dialog's own copy, because the caller may blank the Params entry; the comparison
    // then no longer depends on the shared bag.
    m_storedPassword = Params->GetString(QStringLiteral("ClientPassword"));
}

void TfrmF_InputClientPass::btnOKClick()
{
    // A mismatch returns without setting a modal result, so the dialog stays open for another try.
    if (!SamePasswordIgnoringCase(m_storedPassword, edtPass->text())) {
        ShowWarn(QStringLiteral("会员密码不正确，请重新输入！"), QStringLiteral("提示"));
        edtPass->setFocus();
        return;
    }
    setModalResult(mrOk);
}
