/*
 * Moves the held member to the shop picked in a list and records the move as a bill. The member
 * step supplies the member's row, whether preset or read from a card, and showMember copies its
 * shop name into the read-only box. OK compares the shops, checks the card state, asks for
 * confirmation, then fills a ChangeShopBill and runs it as one statement. The operation log is
 * written only after that statement succeeds.
 */
#include "members/F_ChangeShop.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_ChangeShop::TfrmF_ChangeShop(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("CHANGESHOP"), QStringLiteral("ChangeShopClientID"), false})
{
    setWindowTitle(QStringLiteral("更换店面"));
    setObjectName(QStringLiteral("frmF_ChangeShop"));
    buildControls();
    // The list is filled with shop names tied to their IDs; btnOKClick later gets the ID of the
    // chosen entry through GetComboCode.
    FillComboBySQL(
        QStringLiteral("select ID,NAME from T_L_SHOP"), QStringLiteral("ID"), QStringLiteral("NAME"), false, cbxNEW);
    // Without a member found at the start, the old shop's box stays empty until a card is read.
    if (member.Begin())
        showMember();
}

TfrmF_ChangeShop::~TfrmF_ChangeShop() = default;

void TfrmF_ChangeShop::buildControls()
{
    auto *grpShop = new QGroupBox(this);
    auto *grid = new QGridLayout(grpShop);
    edtOLD = new QLineEdit(grpShop);
    edtOLD->setObjectName(QStringLiteral("edtOLD"));
    edtOLD->setReadOnly(true);
    cbxNEW = new QComboBox(grpShop);
    cbxNEW->setObjectName(QStringLiteral("cbxNEW"));
    edtREMARK = new QLineEdit(grpShop);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    grid->addWidget(new QLabel(QStringLiteral("原店面："), grpShop), 0, 0);
    grid->addWidget(edtOLD, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新店面："), grpShop), 1, 0);
    grid->addWidget(cbxNEW, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("备  注："), grpShop), 2, 0);
    grid->addWidget(edtREMARK, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(grpShop);
    layout->addLayout(buttons.row);

    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_ChangeShop::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChangeShop::btnOKClick);
}

void TfrmF_ChangeShop::showMember()
{
    edtOLD->setText(member.RowStr(QStringLiteral("T_L_SHOP_NAME")));
}

void TfrmF_ChangeShop::btnReadCardClick()
{
    // A failed read that still leaves a member held changes nothing, so the box goes on showing
    // that member's shop.
    if (member.ReadCard())
        showMember();
    else if (!member.HasMember())
        edtOLD->clear(); // the card was read but found no member: no shop of the one before
}

void TfrmF_ChangeShop::btnOKClick()
{
    if (!member.RequireClient())
        return;
    ChangeShopBill bill;
    bill.oldShopId = member.RowStr(QStringLiteral("T_L_SHOP_ID"));
    GetComboCode(cbxNEW, bill.newShopId);
    // The IDs are compared, not the names, and letter case is ignored: ab1 and AB1 are the same
    // shop. This comes before the state check and the question, so a move to the same shop is
    // never put to the operator.
    if (bill.oldShopId.compare(bill.newShopId, Qt::CaseInsensitive) == 0) {
        ShowWarn(QStringLiteral("新旧店面不能相同！"), TipCaption);
        cbxNEW->setFocus();
        return;
    }
    // A card that fails its state check ends the press before the question is asked.
    if (!member.CheckState() || !AskOkCancel(QStringLiteral("确定执行更换店面操作？"), TipCaption))
        return;
    // The ID is drawn after the confirmation and the bill is local, so a press after a failed save
    // makes a new bill with a new ID.
    NewOrderedID(bill.id);
    bill.clientId = member.ClientID();
    // This shop comes from AppInfo and is separate from the old and new shops of the move.
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.remark = edtREMARK->text();
    if (!QryPkg->doSQL(ChangeShopExecText(bill), LastErrMsg)) {
        ShowError(QStringLiteral("更换店面失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，更换店面操作成功！"), TipCaption);
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), member.ClientCode()));
    setModalResult(mrOk);
}

void TfrmF_ChangeShop::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
}
