/*
 * Asks a member to type the password and closes with mrOk once it matches the one stored for that
 * member. The constructor takes the member's ID, card and name from Params, so the caller must
 * fill them before creating the form. The password is read from the database at each confirm, not
 * when the form opens.
 */
#include "members/F_CheckClientPass.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "members/PasswordForm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

QLabel *redLabel(QWidget *form, const QString &name)
{
    auto *label = new QLabel(form);
    label->setObjectName(name);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(red);
    return label;
}

} // namespace

TfrmF_CheckClientPass::TfrmF_CheckClientPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("会员密码验证"));
    // The shared builder supplies the buttons and the row layout; the card and name rows are added
    // before the password row so that they stand above it.
    PasswordFormParts parts = MakePasswordForm(this, QStringLiteral("确定"), QStringLiteral("取消"));
    btnOK = parts.ok;
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = parts.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblCODE = redLabel(this, QStringLiteral("lblCODE"));
    lblNAME = redLabel(this, QStringLiteral("lblNAME"));
    parts.rows->addRow(QStringLiteral("会员卡号："), lblCODE);
    parts.rows->addRow(QStringLiteral("会员姓名："), lblNAME);
    edtPassword = AddPasswordRow(parts, QStringLiteral("edtPassword"), QStringLiteral("请会员输入密码："));

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CheckClientPass::btnOKClick);
    connect(edtPassword, &QLineEdit::returnPressed, this, &TfrmF_CheckClientPass::btnOKClick);

    InitFormControls(this);
    SetDialogBorder(this);
    ClientID = Params->GetString(BagKey::ClientID);
    lblCODE->setText(Params->GetString(QStringLiteral("ClientCode")));
    lblNAME->setText(Params->GetString(BagKey::ClientName));
}

void TfrmF_CheckClientPass::btnOKClick()
{
    QString error;
    const bool read
        = QryPkg->DBSQL(QStringLiteral("select PASSWORD from T_L_CLIENT where ID=") + QuotedStr(ClientID), error);
    // The order matters: the field is read only after the select has succeeded and IsNotNull has
    // held, and whatever fails falls through to the one message below.
    if (read && QryPkg->IsNotNull()
        && SamePasswordIgnoringCase(QryPkg->GetStr(QStringLiteral("PASSWORD")), edtPassword->text())) {
        setModalResult(mrOk);
        return;
    }
    ShowError(QStringLiteral("会员密码验证失败！"), QStringLiteral("错误"));
    // The form stays open after a refusal, ready for another try.
    edtPassword->setFocus();
}
