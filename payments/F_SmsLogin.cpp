/*
 * Lets the user enter the SMS gateway account and saves it only after the gateway has answered a
 * balance query made with it. The constructor adds two fields to the panel of the options form and
 * redirects its OK button to CheckAndSave, which calls the inherited btnOKClick to save once the
 * check succeeds.
 */
#include "payments/F_SmsLogin.h"

#include "foundation/MessageBoxes.h"
#include "payments/SmsSend.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TfrmF_SmsLogin::TfrmF_SmsLogin(QWidget *parent)
    : TfrmF_OPT(parent)
{
    setObjectName(QStringLiteral("frmF_SmsLogin"));
    setWindowTitle(QStringLiteral("短信帐号配置"));
    auto *rows = new QFormLayout(pnl1);
    edtSmsUserName = new QLineEdit(pnl1);
    edtSmsUserName->setObjectName(QStringLiteral("edtSmsUserName"));
    rows->addRow(QStringLiteral("短信帐号"), edtSmsUserName);
    edtSmsPassWord = new QLineEdit(pnl1);
    edtSmsPassWord->setObjectName(QStringLiteral("edtSmsPassWord"));
    edtSmsPassWord->setEchoMode(QLineEdit::Password);
    rows->addRow(QStringLiteral("短信密码"), edtSmsPassWord);
    // Two rows: the dialog fits them instead of keeping the options base's empty size.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

    // The account is checked at the gateway before the options form saves it.
    disconnect(btnOK, &QPushButton::clicked, this, nullptr);
    // The disconnect has to come first. It removes every connection from the button's click to
    // this form, so a save connected by the base can't run beside the check.
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SmsLogin::CheckAndSave);
}

// Runs from the cheapest check to the dearest: both fields must hold more than spaces before the
// gateway is contacted. Every path except a Balance reply returns without saving and leaves the
// dialog's fields as typed.
void TfrmF_SmsLogin::CheckAndSave()
{
    const QString caption = QStringLiteral("提示");
    if (edtSmsUserName->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("短信账户不能为空，请输入！"), caption);
        edtSmsUserName->setFocus();
        return;
    }
    if (edtSmsPassWord->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("短信账户密码不能为空，请输入！"), caption);
        edtSmsPassWord->setFocus();
        return;
    }
    const QString url = SmsBalanceUrl(SmsBalanceAddress(), edtSmsUserName->text(), edtSmsPassWord->text());
    const SmsBalanceReply reply = ReadSmsBalanceReply(SmsGatewayGet(url));
    switch (reply.kind) {
    // The kind of reply decides, not the count: an account with 0 messages left is still valid and
    // gets saved.
    case SmsBalanceReply::Balance:
        ShowInfo(QStringLiteral("剩余短信：") + QString::number(reply.count) + QStringLiteral("条！"), caption);
        btnOKClick();
        return;
    // Refused and Failed are kept apart so that the user knows whether to look at the account or
    // at the network.
    case SmsBalanceReply::Refused:
        ShowError(QStringLiteral("验证失败，请检查帐号或者密码是否正确！"), QStringLiteral("错误"));
        return;
    case SmsBalanceReply::Failed:
        ShowError(QStringLiteral("验证失败，请检查网络是否正常！"), QStringLiteral("错误"));
        return;
    }
}
