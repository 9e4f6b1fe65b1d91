/*
 * Builds a small sign-up dialog from the shared cloud-dialog helpers and tests the typed mobile
 * number when the code button is clicked.
 */
#include "shell/F_NewAccunt.h"

#include "shell/CloudDialogs.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

bool IsValidMobile(const QString &text)
{
    const QString number = text.trimmed();
    // The length test comes first because front() must not be called on an empty string.
    if (number.size() != 11 || number.front() != QLatin1Char('1'))
        return false;
    bool readable = false;
    // Only the last nine characters are converted: 13800000000 gives 800000000, which fits an int,
    // while all eleven digits would overflow and be refused.
    number.mid(2).toInt(&readable);
    return readable;
}

TfrmF_NewAccunt::TfrmF_NewAccunt(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("用户注册"));
    auto *grid = new QGridLayout;
    edtCODE = AddCloudBox(this, grid, 0, "edtCODE", "手机：");
    btnSend = MakeCloudButton(this, "btnSend", "发送验证码");
    grid->addWidget(btnSend, 0, 2);
    edtPassWord = AddCloudBox(this, grid, 1, "edtPassWord", "短信验证码：", "", true);
    const CloudDialogButtons buttons = LayOutCloudDialog(this, grid, "注册(&R)");
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;
    resize(360, 130);

    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });

    FinishCloudDialog(this, edtCODE);
}

void TfrmF_NewAccunt::btnSendClick()
{
    if (!IsValidMobile(edtCODE->text()))
        RefuseBox("手机号码格式不正确！", edtCODE);
}
