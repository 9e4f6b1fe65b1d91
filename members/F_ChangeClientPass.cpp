/*
 * Builds a dialog with two password boxes and, on OK, checks them, asks for confirmation and
 * stores the password with one update of T_L_CLIENT. A failed check, a declined question or a
 * failed update leaves the form open with its entries, so the operator can try again; the modal
 * result is set here after a successful update.
 */
#include "members/F_ChangeClientPass.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "members/PasswordForm.h"

#include <QLineEdit>
#include <QPushButton>

QString ChangeClientPassSql(const QString &clientId, const QString &password)
{
    return QStringLiteral("update T_L_CLIENT set password=") + QuotedStr(password) + QStringLiteral(" where ID=")
        + QuotedStr(clientId);
}

TfrmF_ChangeClientPass::TfrmF_ChangeClientPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("重置会员密码"));
    PasswordFormParts parts = MakePasswordForm(this, QStringLiteral("确定[&O]"), QStringLiteral("取消[&C]"));
    btn2 = parts.ok;
    btn2->setObjectName(QStringLiteral("btn2"));
    btn3 = parts.cancel;
    btn3->setObjectName(QStringLiteral("btn3"));
    edt1 = AddPasswordRow(parts, QStringLiteral("edt1"), QStringLiteral("新密码："));
    edt2 = AddPasswordRow(parts, QStringLiteral("edt2"), QStringLiteral("重复新密码："));

    connect(btn2, &QPushButton::clicked, this, &TfrmF_ChangeClientPass::btn2Click);

    InitFormControls(this);
    SetDialogBorder(this);
}

void TfrmF_ChangeClientPass::btn2Click()
{
    const QString hint = QStringLiteral("提示");
    // Trimming serves this test alone: three spaces count as empty, while " ab " passes and keeps
    // its spaces.
    if (edt1->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("密码不能为空！"), hint);
        edt1->setFocus();
        return;
    }
    // An exact comparison: "ab" and "ab " differ, as do "ab" and "AB".
    if (edt1->text() != edt2->text()) {
        ShowWarn(QStringLiteral("两次密码不一致！"), hint);
        edt2->setFocus();
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定执行重置密码操作？"), hint))
        return;
    // The ID is read from Params at the press, so it must be set by then.
    const QString sql = ChangeClientPassSql(Params->GetString(QStringLiteral("ChangePasswordClientID")), edt1->text());
    QString error;
    if (!QryPkg->doSecretSQL(sql, error)) {
        ShowError(QStringLiteral("重置密码失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，重置密码成功！"), hint);
    setModalResult(mrOk);
}
