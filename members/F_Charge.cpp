#include "members/F_Charge.h"

#include "members/ChargePress.h"

#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"

#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/OrderedID.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kDisplayFormat = QStringLiteral("0.##;-0.##");

// An amount box that empties itself when entered while it holds 0, so the operator
// types over nothing.
class ChargeAmountEdit : public controls::NumberEdit
{
public:
    using controls::NumberEdit::NumberEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        controls::NumberEdit::focusInEvent(event);
        Fen fen = 0;
        if (!TextToFen(text(), &fen) || fen == 0)
            clear();
    }
};

// The box's amount as it shows it (also while typed into); an empty box is 0. A figure
// beyond the bound is never read: the box reads as its value until it refuses the text.
Fen boxAmount(const controls::NumberEdit *box)
{
    bool ok = false;
    const double yuan = box->shownValue().toDouble(&ok);
    Fen fen = 0;
    return ok && YuanToFenChecked(yuan, &fen) ? fen : 0;
}

ChargeAmounts::RuleAnswer lookUpRule(Fen paid)
{
    ChargeAmounts::RuleAnswer answer;
    if (!QryPkg->DBSQL(ChargeRuleSql(paid), LastErrMsg)) {
        answer.kind = ChargeAmounts::RuleAnswer::Failed;
        return answer;
    }
    if (QryPkg->IsNull())
        return answer;
    answer.kind = ChargeAmounts::RuleAnswer::Found;
    // A gift beyond the bound counts as a rule that cannot apply.
    if (!YuanToFenChecked(QryPkg->GetFloat(QStringLiteral("GIFTAMT")), &answer.gift))
        answer.kind = ChargeAmounts::RuleAnswer::Failed;
    return answer;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TfrmF_Charge::TfrmF_Charge(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("CHARGE"), QStringLiteral("ChargeClientID")})
{
    setWindowTitle(QStringLiteral("会员储值充值"));
    // The receipt set-up below picks the print view by this name, before the registry sets it.
    setObjectName(QStringLiteral("frmF_Charge"));
    buildControls();
    member.lblYEWUYUAN = lblYEWUYUAN;
    member.btnSelYeWuYuan = btnSelYeWuYuan;
    m_kept.faceBy([this] {
        KeptBillFace face = member.Face();
        face.due = m_amounts.paid();
        face.booked = {QString::number(m_amounts.credited()), QString::number(m_amounts.gift()), edtRemark->text(),
            member.T_L_YEWUYUAN_ID};
        return face;
    });
    member.Begin();
    for (controls::NumberEdit *box : {edtActualAmt, edtGiftAMT, edtChargeAMT})
        box->setValue(0.0);
}

TfrmF_Charge::~TfrmF_Charge() = default;

void TfrmF_Charge::buildControls()
{
    pnlgrp2 = new QGroupBox(QStringLiteral("此次充值信息"), this);
    pnlgrp2->setObjectName(QStringLiteral("pnlgrp2"));
    auto *grid = new QGridLayout(pnlgrp2);
    const auto amountBox = [this](const char *name) {
        auto *box = new ChargeAmountEdit(pnlgrp2);
        box->setObjectName(QString::fromLatin1(name));
        box->setDisplayFormat(kDisplayFormat);
        QFont font = box->font();
        font.setPointSize(14);
        font.setBold(true);
        box->setFont(font);
        box->setMinimumWidth(180);
        return box;
    };
    edtActualAmt = amountBox("edtActualAmt");
    edtGiftAMT = amountBox("edtGiftAMT");
    edtChargeAMT = amountBox("edtChargeAMT");
    edtRemark = new QLineEdit(pnlgrp2);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    lblYEWUYUAN = new QLabel(QStringLiteral("业务员："), pnlgrp2);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    lblYEWUYUAN->setStyleSheet(QStringLiteral("color: red;"));
    btnSelYeWuYuan = new QPushButton(QStringLiteral("选择业务员"), pnlgrp2);
    btnSelYeWuYuan->setObjectName(QStringLiteral("btnSelYeWuYuan"));
    grid->addWidget(captionLabel(QStringLiteral("实收金额："), pnlgrp2), 0, 0);
    grid->addWidget(edtActualAmt, 0, 1);
    grid->addWidget(captionLabel(QStringLiteral("赠送金额："), pnlgrp2), 1, 0);
    grid->addWidget(edtGiftAMT, 1, 1);
    grid->addWidget(captionLabel(QStringLiteral("充值金额："), pnlgrp2), 2, 0);
    grid->addWidget(edtChargeAMT, 2, 1);
    grid->addWidget(captionLabel(QStringLiteral("备    注："), pnlgrp2), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 3);
    grid->addWidget(lblYEWUYUAN, 0, 2, 1, 2);
    grid->addWidget(btnSelYeWuYuan, 1, 2);
    grid->setColumnStretch(3, 1);

    btnReadCard = new QPushButton(QStringLiteral("读卡[&C]"), this);
    btnReadCard->setObjectName(QStringLiteral("btnReadCard"));
    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnReadCard, btnOK, btnCancel, btnSelYeWuYuan})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReadCard);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(pnlgrp2);
    layout->addLayout(buttons);

    for (controls::NumberEdit *box : {edtActualAmt, edtGiftAMT, edtChargeAMT}) {
        GuardMoneyBox(box);
        connect(box, &QLineEdit::textChanged, this, [this, box] { boxEdited(box); });
    }
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_Charge::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_Charge::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, &TfrmF_Charge::btnSelYeWuYuanClick);
}

void TfrmF_Charge::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    edtActualAmt->setFocus();
}

void TfrmF_Charge::boxEdited(controls::NumberEdit *box)
{
    if (m_syncing)
        return;
    const Fen amount = boxAmount(box);
    const ChargeAmounts before = m_amounts;
    bool changed = false;
    if (box == edtActualAmt)
        changed = m_amounts.setPaid(amount, lookUpRule);
    else if (box == edtGiftAMT)
        changed = m_amounts.setGift(amount);
    else
        changed = m_amounts.setCredited(amount);
    // A sum or difference beyond the bound (a gift on top of a paid amount near it) refuses
    // the change that computes it: every box shows its value again.
    if (changed && !(FenFits(m_amounts.paid()) && FenFits(m_amounts.gift()) && FenFits(m_amounts.credited()))) {
        m_amounts = before;
        showAmounts();
        ShowAmountOutOfRange();
        return;
    }
    if (changed)
        showAmounts();
}

void TfrmF_Charge::showAmounts()
{
    // The box being typed in keeps the operator's text; the others show the new values.
    // A gift that got no answer shows no figure, nor does the credited amount built on it.
    m_syncing = true;
    const std::pair<controls::NumberEdit *, Fen> values[]
        = {{edtActualAmt, m_amounts.paid()}, {edtGiftAMT, m_amounts.gift()}, {edtChargeAMT, m_amounts.credited()}};
    for (const auto &[box, fen] : values) {
        if (box != edtActualAmt && m_amounts.giftUnread()) {
            if (!box->text().isEmpty())
                box->setValue(platform::Value());
        } else if (boxAmount(box) != fen || (box->text().isEmpty() && !box->hasFocus())) {
            box->setValue(FenToYuan(fen));
        }
    }
    m_syncing = false;
}

void TfrmF_Charge::btnReadCardClick()
{
    member.ReadCard();
    edtChargeAMT->setFocus();
}

void TfrmF_Charge::btnSelYeWuYuanClick()
{
    member.PickSalesman(QString());
}

bool TfrmF_Charge::passesChecks()
{
    if (!member.RequireClient())
        return false;
    // A gift whose rule got no answer is read again for the amount on screen; a gift other
    // than the one shown is shown before anything is charged.
    const auto readGift = [this] {
        const bool read = m_amounts.readGiftAgain(lookUpRule);
        showAmounts();
        return read;
    };
    if (m_amounts.giftUnread() && !ReadAgainBeforeCharge(readGift, {edtGiftAMT, edtChargeAMT}))
        return false;
    // Whether the member's level forbids charges cannot be told without the answer.
    const ProbeResult levelRule = ProbeColumn(QStringLiteral("VIW_T_L_CLIENT"), QStringLiteral("NOTCHARGE"));
    if (levelRule == ProbeResult::Failed) {
        ShowError(ReadFailMsg, ErrorCaption);
        return false;
    }
    if (levelRule == ProbeResult::Present && member.RowInt(QStringLiteral("NOTCHARGE")) == 1) {
        ShowWarn(QStringLiteral("该会员级别设置不允许进行充值操作！"), TipCaption);
        return false;
    }
    if (AccOpt->GetInteger(QStringLiteral("CHARGEFUZHI")) != 1 && m_amounts.credited() <= 0) {
        ShowWarn(QStringLiteral("充值金额不允许小于0！"), TipCaption);
        edtChargeAMT->setFocus();
        return false;
    }
    return member.CheckState() && member.AcceptNoSalesman(QStringLiteral("CZCZ_YWY_HINT"));
}

void TfrmF_Charge::btnOKClick()
{
    if (!btnOK->isEnabled())
        return;
    // A charge whose save failed may have been booked all the same: it is looked up first,
    // and saved, when it must, under its own ID, so that the card is never credited twice.
    // Enter presses OK without leaving the box: a figure beyond the bound is refused first.
    if (!TakeMoneyBoxes({edtActualAmt, edtGiftAMT, edtChargeAMT}))
        return;
    if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id); }) || !passesChecks())
        return;
    // The checkout collects what the member pays; the gift costs him nothing.
    const Fen paid = m_amounts.paid();
    CheckoutResult result;
    const auto runCheckout = [this, paid](CheckoutResult &r) {
        // A probe without an answer offers no wallet and no relay; the save asks it again.
        ChargeProbes probes;
        QString unanswered;
        ProbeChargeProcedure(&probes, unanswered);
        TellCheckoutTenders(*Params, probes.trade, probes.relay);
        return member.RunCheckout(QStringLiteral("CZCZ"), FenToYuan(paid), windowTitle(), r);
    };
    const KeptBillFace face = m_kept.face();
    if (m_kept.checkout(face, runCheckout, result))
        save(result, face);
}

void TfrmF_Charge::save(const CheckoutResult &result, const KeptBillFace &face)
{
    ChargeBill bill;
    bill.id = m_kept.id();
    if (bill.id.isEmpty())
        NewOrderedID(bill.id);
    bill.clientId = member.ClientID();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.credited = m_amounts.credited();
    bill.gift = m_amounts.gift();
    bill.paid = m_amounts.paid();
    bill.remark = edtRemark->text();
    bill.salesmanId = member.T_L_YEWUYUAN_ID;
    ChargeProbes probes;
    if (!ProbeChargeProcedure(&probes, LastErrMsg)
        || !QryPkg->doSQL(ChargeExecText(bill, result, probes), LastErrMsg)) {
        m_kept.keep(bill.id, result, face);
        ShowSaveFailure(QStringLiteral("充值失败，请联系管理员！"), QStringLiteral("错误"), result, LastErrMsg);
        return;
    }
    m_kept.drop();
    ShowInfo(QStringLiteral("恭喜，充值成功！"), TipCaption);
    afterSave(bill.id);
}

// After the booked charge: the form closes once the receipt and the notices are out.
void TfrmF_Charge::afterSave(const QString &billId)
{
    btnOK->setEnabled(false);
    member.SendNotices(billId, QStringLiteral("CZCZ"));
    setModalResult(mrOk);
}

void TfrmF_Charge::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    m_kept.drop();
}

void TfrmF_Charge::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    if (sender == edtActualAmt || sender == edtChargeAMT) {
        Key = 0;
        btnOKClick();
    } else if (sender == edtGiftAMT) {
        Key = 0;
        edtChargeAMT->setFocus();
    }
}
