/*
 * Asks for a card and its password, usually in two steps: the first press of OK checks the card
 * and names the member, a later one compares the password. Enter in either box, the OK button and
 * a card read all end in btnOKClick. RunCardCheck leaves its row in QryPkg, from which the ID,
 * password and name are taken.
 */
#include "members/F_CardInputPass.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "members/CardInputRules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ClientIdKey = QStringLiteral("T_L_CLIENT_ID");

} // namespace

TfrmF_CardInputPass::TfrmF_CardInputPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("请刷卡"));
    static_cast<CardCodeControls &>(*this) = MakeCardCodeControls(this);

    auto *lblPassword = new QLabel(QStringLiteral("请输入密码："), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);
    lblInfo = new QLabel(QStringLiteral("请刷卡……"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QPalette red = lblInfo->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblInfo->setPalette(red);

    auto *grid = new QGridLayout;
    grid->addWidget(lblCODE, 0, 0);
    grid->addWidget(edtCODE, 0, 1);
    grid->addWidget(btnIC, 0, 2);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
    layout->addLayout(MakeCardButtonRow(*this));
    resize(400, 170);

    connect(edtCODE, &QLineEdit::returnPressed, this, &TfrmF_CardInputPass::btnOKClick);
    connect(edtPassword, &QLineEdit::returnPressed, this, &TfrmF_CardInputPass::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CardInputPass::btnOKClick);
    connect(btnIC, &QPushButton::clicked, this, &TfrmF_CardInputPass::btnICClick);

    InitFormControls(this);
    SetDialogBorder(this);
    // Clears a member left by an earlier form. Otherwise btnOKClick would let a blank code pass on
    // the strength of that old ID.
    Params->Insert(ClientIdKey, QString());
    chkSK->setVisible(CardInputPassOffersWalkIn(Params->GetString(BagKey::ModalType)));
}

void TfrmF_CardInputPass::btnOKClick()
{
    // A blank code is refused only while no member is held; after an accepted card the press goes
    // on to the check.
    if (edtCODE->text().trimmed().isEmpty() && Params->GetString(ClientIdKey).isEmpty()) {
        ShowWarn(QStringLiteral("请输入卡号！"), TipCaption);
        edtCODE->setFocus();
        return;
    }
    const QString sql = CheckCardSql(edtCODE->text(), Params->GetString(BagKey::ModalType));
    if (!RunCardCheck(sql, edtCODE, true))
        return;
    // Stored before the password is compared, so a filled ID alone does not mean success: the
    // caller must go by ModalResult.
    Params->Insert(ClientIdKey, QryPkg->GetStr(QStringLiteral("T_L_CLIENT_ID")));
    const QString stored = QryPkg->GetStr(QStringLiteral("PASSWORD"));
    if (stored == AccOpt->GetString(QStringLiteral("ClientPass")) || stored == edtPassword->text()) {
        setModalResult(mrOk);
        return;
    }
    // The form stays open and the password box gets the focus. An empty box brings the request for
    // a password, a filled one the message that it was wrong.
    edtPassword->setFocus();
    const QString name = QryPkg->GetStr(QStringLiteral("NAME"));
    lblInfo->setText(QStringLiteral("会员：[") + name
        + (edtPassword->text().isEmpty() ? QStringLiteral("],请输入密码……")
                                         : QStringLiteral("],密码错误，请重新输入……")));
}

void TfrmF_CardInputPass::btnICClick()
{
    edtCODE->setText(ReadMemberCardCode());
    // A read that gives no code stops here without the warning btnOKClick would show.
    if (!edtCODE->text().trimmed().isEmpty())
        btnOKClick();
}
