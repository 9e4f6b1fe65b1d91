/*
 * Registers a hosted account in two calls to the cloud service: the first asks for a verification
 * code by SMS, the second creates the account with that code. Both handlers check the boxes first,
 * stop at the first refusal, and leave the dialog open when the service does not report success.
 * Once the code is sent, the boxes it was requested with are locked, so the second call repeats
 * the same mobile number and account. Two links in the button row open web pages.
 */
#include "shell/F_Reg.h"

#include "foundation/AppVar.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextUtils.h"
#include "foundation/WebUtils.h"
#include "shell/CloudDialogs.h"
#include "shell/CloudService.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// A page of the maker's web site (Config.ini [Corp] WebAddr); nothing without one.
void openWebPage(const QString &page)
{
    QString address = AppInfo->GetString(QStringLiteral("WebAddr")).trimmed();
    if (address.isEmpty())
        return;
    // One slash is put between address and page only when it is lacking; with an empty page the
    // address is opened as configured.
    if (!page.isEmpty() && !address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    QDesktopServices::openUrl(QUrl::fromUserInput(address + page));
}

QLabel *makeLink(QWidget *form, const char *name, const char *text, const QString &page)
{
    auto *link = new QLabel(QStringLiteral("<a href=\"#\">") + QString::fromUtf8(text) + QStringLiteral("</a>"), form);
    link->setObjectName(QLatin1String(name));
    // The page name is captured by value because the argument is gone by the time the link is
    // clicked; with the form as context, the connection ends when the form is destroyed.
    QObject::connect(link, &QLabel::linkActivated, form, [page] { openWebPage(page); });
    return link;
}

} // namespace

TfrmF_Reg::TfrmF_Reg(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("新账号注册"));
    auto *grid = new QGridLayout;
    edtMOBILE = AddCloudBox(this, grid, 0, "edtMOBILE", "手机号：");
    btnSend = MakeCloudButton(this, "btnSend", "发送验证码");
    grid->addWidget(btnSend, 0, 2);
    edtAccountID = AddCloudBox(this, grid, 1, "edtAccountID", "账号：", "英文，数字或者英文+数字");
    edtCHECK = AddCloudBox(this, grid, 2, "edtCHECK", "验证码：");
    edtUSERNAME = AddCloudBox(this, grid, 3, "edtUSERNAME", "店铺名称：", "非必填");

    lblHome = makeLink(this, "lblHome", "进入官网", QString());
    lblNotice = makeLink(this, "lblNotice", "注册须知", QStringLiteral("reg.html"));
    const CloudDialogButtons buttons = LayOutCloudDialog(this, grid, "注册(&O)");
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;
    // Both inserts go to position 0, so the later one ends up leftmost: lblHome, lblNotice, then
    // what the row already held.
    buttons.row->insertWidget(0, lblNotice);
    buttons.row->insertWidget(0, lblHome);
    resize(420, 200);

    // Enter in a box moves on to the next control.
    for (QLineEdit *box : {edtMOBILE, edtAccountID, edtCHECK, edtUSERNAME})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(btnSend, &QPushButton::clicked, this, [this] { btnSendClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });

    FinishCloudDialog(this, edtMOBILE);
}

void TfrmF_Reg::btnSendClick()
{
    if (!IsMobileNo(edtMOBILE->text())) {
        RefuseBox("手机号码不正确！", edtMOBILE);
        return;
    }
    // Spaces are taken out of the box itself, not of a copy, so "ab 12" becomes "ab12" on screen,
    // in this request and in the later one that creates the account.
    edtAccountID->setText(QString(edtAccountID->text()).remove(QLatin1Char(' ')));
    const CloudReply reply = CallCloudService(QStringLiteral("PRO_USR_SENDSMS_FOR_TESMAR"),
        {{QStringLiteral("MOBILE"), edtMOBILE->text()}, {QStringLiteral("IP"), GetLocalIP()},
            {QStringLiteral("COMPNAME"), GetComputerNameStr()}, {QStringLiteral("CODE"), edtAccountID->text()}},
        false, url);
    // After a failed request the controls stay enabled, so the user can correct the input and send
    // again.
    if (!CloudReplyDone(reply, true))
        return;
    ShowInfo(QStringLiteral("短信发送成功！"), TipCaption);
    // The code was requested for this number and account, so they may no longer change; edtCHECK
    // stays open for the code. Nothing here enables the controls again, so another number needs a
    // new dialog.
    for (QWidget *control : {static_cast<QWidget *>(edtMOBILE), static_cast<QWidget *>(edtAccountID),
             static_cast<QWidget *>(edtUSERNAME), static_cast<QWidget *>(btnSend)})
        control->setEnabled(false);
    edtCHECK->setFocus();
}

void TfrmF_Reg::btnOKClick()
{
    if (edtAccountID->text().trimmed().isEmpty()) {
        RefuseBox("请输入账号！", edtAccountID);
        return;
    }
    if (edtMOBILE->text().trimmed().isEmpty()) {
        RefuseBox("请输入手机号！", edtMOBILE);
        return;
    }
    // Checked again although btnSendClick does the same, because OK can be pressed without a code
    // ever having been requested.
    if (!IsMobileNo(edtMOBILE->text())) {
        RefuseBox("手机号码不正确！", edtMOBILE);
        return;
    }
    if (edtCHECK->text().trimmed().isEmpty()) {
        RefuseBox("请输入验证码！", edtCHECK);
        return;
    }
    const CloudReply reply = CallCloudService(QStringLiteral("PRO_SYS_CREATE_TESMAR"),
        {{QStringLiteral("CODE"), edtAccountID->text()}, {QStringLiteral("MOBILE"), edtMOBILE->text()},
            {QStringLiteral("CHECK"), edtCHECK->text()}, {QStringLiteral("USERNAME"), edtUSERNAME->text()}},
        true, url);
    // A refusal keeps the dialog and its input, so a mistyped code can be corrected and OK pressed
    // again.
    if (!CloudReplyDone(reply, false))
        return;
    ShowInfo(QStringLiteral("账号新建成功，账号： ") + edtAccountID->text()
            + QStringLiteral("，工号：001，初始密码：602517"),
        TipCaption);
    setModalResult(mrOk);
}
