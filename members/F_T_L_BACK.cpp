/*
 * Runs the return of a member card, from choosing the member to printing the bill. A member chosen
 * beforehand or read from a card fills the refund box, the deposit and the grid of count balances.
 * Pressing OK first settles a return kept from a failed save, then checks the member, asks for
 * confirmation and sends the bill to the database in fen. A failed save keeps the bill's ID and
 * screen contents for the next press; a booked one goes through afterSave, which logs, prints and
 * closes.
 */
#include "members/F_T_L_BACK.h"

#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"
#include "platform/MemDataSet.h"
#include "reports/ParvelReportStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A blank box counts 0.
Fen boxFen(const controls::NumberEdit *box)
{
    bool ok = false;
    // Text that is no number, or an amount YuanToFenChecked refuses, also gives 0. A box showing
    // 12.5 yields 1250 fen.
    const double yuan = box->shownValue().toDouble(&ok);
    Fen fen = 0;
    return ok && YuanToFenChecked(yuan, &fen) ? fen : 0;
}

} // namespace

TfrmF_T_L_BACK::TfrmF_T_L_BACK(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("BACKCARD"), QStringLiteral("BackClientID"), false})
{
    setWindowTitle(QStringLiteral("会员退卡"));
    // The receipt set-up picks the print view by this name, before the registry sets it.
    setObjectName(QStringLiteral("frmF_T_L_BACK"));
    // The order matters: the grid must exist before the package is tied to it, and the boxes
    // before the face callback or showMember reads or fills them.
    buildControls();
    pDataJC = CreateGridPkg(this, QStringLiteral("T_L_LAST_JC"), grdJC);
    // The callback reads the boxes when it is called, so the face carries the refund, deposit and
    // remark of that moment, with both amounts in fen as in the bill itself.
    m_kept.faceBy([this] {
        KeptBillFace face = member.Face();
        face.booked = {QString::number(boxFen(edtBACK)), QString::number(boxFen(edtYAJIN)), edtREMARK->text()};
        return face;
    });
    // Without a member m_deposit is still 0, so showDeposit puts 0 into the deposit box.
    if (member.Begin())
        showMember();
    else
        showDeposit();
}

TfrmF_T_L_BACK::~TfrmF_T_L_BACK() = default;

void TfrmF_T_L_BACK::buildControls()
{
    auto *grpJC = new QGroupBox(QStringLiteral("计次项目余额"), this);
    grdJC = new controls::GridView(grpJC);
    grdJC->setObjectName(QStringLiteral("grdJC"));
    auto *jcLayout = new QVBoxLayout(grpJC);
    jcLayout->addWidget(grdJC);

    auto *grpBack = new QGroupBox(this);
    auto *grid = new QGridLayout(grpBack);
    edtBACK = new controls::NumberEdit(grpBack);
    edtBACK->setObjectName(QStringLiteral("edtBACK"));
    edtBACK->setDisplayFormat(QStringLiteral("0.##;-0.##"));
    auto *note
        = new QLabel(QStringLiteral("（默认为储值金额，如果充值时有优惠，请谨慎填写此项，默认现金退款）"), grpBack);
    note->setStyleSheet(QStringLiteral("color: red;"));
    chkYAJIN = new QCheckBox(QStringLiteral("退押金"), grpBack);
    chkYAJIN->setObjectName(QStringLiteral("chkYAJIN"));
    edtYAJIN = new controls::NumberEdit(grpBack);
    edtYAJIN->setObjectName(QStringLiteral("edtYAJIN"));
    GuardMoneyBox(edtBACK);
    GuardMoneyBox(edtYAJIN);
    edtREMARK = new QLineEdit(grpBack);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    grid->addWidget(new QLabel(QStringLiteral("退还余额："), grpBack), 0, 0);
    grid->addWidget(edtBACK, 0, 1);
    grid->addWidget(note, 1, 1, 1, 2);
    grid->addWidget(chkYAJIN, 2, 0);
    grid->addWidget(edtYAJIN, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("备  注："), grpBack), 3, 0);
    grid->addWidget(edtREMARK, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(grpJC, 1);
    layout->addWidget(grpBack);
    layout->addLayout(buttons.row);
    resize(620, 560);

    // Ticking from code fires this signal as well, so showMember's setChecked already runs
    // showDeposit once.
    connect(chkYAJIN, &QCheckBox::toggled, this, &TfrmF_T_L_BACK::showDeposit);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_T_L_BACK::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_T_L_BACK::btnOKClick);
}

void TfrmF_T_L_BACK::showMember()
{
    // Proposes the whole stored value and overwrites whatever was typed for the member before.
    edtBACK->setValue(member.RowFloat(QStringLiteral("AMT")));
    m_deposit = member.RowInt(QStringLiteral("YAJIN"));
    pDataJC->DBSQL(
        QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID=") + QuotedStr(member.ClientID()),
        LastErrMsg);
    // Any other setting leaves the tick as it stands, including one left from the previous member.
    if (AccOpt->GetInteger(QStringLiteral("BACKYAJIN")) == 1)
        chkYAJIN->setChecked(true);
    // Needed although the tick has its own signal: if the box was already ticked, nothing toggles.
    // With 50 on screen and a new member whose deposit is 20, this call is what changes the box to
    // 20.
    showDeposit();
}

void TfrmF_T_L_BACK::showDeposit()
{
    // Unticking replaces a typed amount with 0, and ticking again brings back the member's
    // deposit, not the typed figure.
    edtYAJIN->setValue(chkYAJIN->isChecked() ? m_deposit : 0);
}

void TfrmF_T_L_BACK::btnReadCardClick()
{
    if (member.ReadCard()) {
        showMember();
        return;
    }
    // The card was read but no member came back: nothing of the member before may stay on
    // screen as money to refund. A dialog that returned no member keeps him, the refund typed
    // and the deposit as they are.
    if (!member.HasMember()) {
        // A null value leaves the box blank, which boxFen counts as 0. The deposit must be zeroed
        // before showDeposit, which copies it into the box while ticked.
        edtBACK->setValue(platform::Value::null());
        m_deposit = 0;
        showDeposit();
        if (platform::MemDataSet *balances = pDataJC->GetDS())
            balances->clear();
    }
}

void TfrmF_T_L_BACK::btnOKClick()
{
    // The enabled test also stops a direct call of this method after afterSave has switched the
    // button off.
    if (!btnOK->isEnabled() || !TakeMoneyBoxes({edtBACK, edtYAJIN}))
        return;
    // A return whose save failed may have been booked all the same: it is looked up before
    // the card-state check, so that the balance and deposit are never refunded twice.
    if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id, m_kept.bookedFace().cardNo); })
        || !member.RequireClient() || !member.CheckState())
        return;
    if (!AskOkCancel(QStringLiteral("确定执行退卡操作？"), TipCaption))
        return;
    ReturnCardBill bill;
    // A retry after a failed save reuses the ID kept from that attempt, so both attempts name the
    // same bill; a new ID is drawn when none is kept.
    bill.id = m_kept.idOr(QString());
    if (bill.id.isEmpty())
        NewOrderedID(bill.id);
    bill.clientId = member.ClientID();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.refund = boxFen(edtBACK);
    bill.deposit = boxFen(edtYAJIN);
    bill.remark = edtREMARK->text();
    // Taken before the save: a save that lost its link leaves a screen that reads nothing.
    const KeptBillFace face = m_kept.face();
    if (!QryPkg->doSQL(ReturnCardExecText(bill), LastErrMsg)) {
        // The button stays enabled and the form open, so the user can press again; that press
        // starts with the lookup of this kept bill.
        m_kept.keep(bill.id, {}, face);
        ShowError(QStringLiteral("退卡失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    m_kept.drop();
    ShowInfo(QStringLiteral("恭喜，退卡成功！"), TipCaption);
    // Here the card number comes from the member on screen, whereas a return found by lookup takes
    // it from the kept face, since the screen may have changed in between.
    afterSave(bill.id, member.ClientCode());
}

// After the booked return: the operation log and the return bill, then the form closes.
void TfrmF_T_L_BACK::afterSave(const QString &billId, const QString &cardNo)
{
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), cardNo));
    // Switched off before printing, so that a further press cannot book a second return while the
    // form is still open.
    btnOK->setEnabled(false);
    AutoPrintBill(billId, member.print.PrintMod, *member.rptPrint, member.print, member.printer);
    setModalResult(mrOk);
}

void TfrmF_T_L_BACK::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    m_kept.drop();
}
