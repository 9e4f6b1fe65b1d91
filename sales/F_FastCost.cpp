#include "sales/F_FastCost.h"

#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kRateCaption = QStringLiteral("折扣率：");

bool optionOn(const char *name)
{
    return AccOpt->GetInteger(QString::fromLatin1(name)) == 1;
}

} // namespace

bool FastCostExecText(const FastCostBill &bill, const CheckoutResult &r, QString *text, QString &ErrMsg)
{
    const QStringList leading {QuotedStr(bill.id), QuotedStr(bill.clientId), QuotedStr(bill.shopId),
        QuotedStr(bill.userId), QuotedStr(bill.salesmanId), FenToText(bill.amount), QuotedStr(bill.remark)};
    return SavingExecText(QStringLiteral("PRO_SAVECOSTAMT"), leading.join(QLatin1Char(',')), r, text, ErrMsg);
}

double FastCostDue(Fen amount, bool discounted, double rate)
{
    return discounted ? FenToYuan(amount) * rate : FenToYuan(amount);
}

TfrmF_FastCost::TfrmF_FastCost(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("FASTCOST"), QStringLiteral("FastCostClientID")})
{
    setWindowTitle(QStringLiteral("快速消费"));
    // The receipt set-up below picks the print view by this name, before the registry sets it.
    setObjectName(QStringLiteral("frmF_FastCost"));
    buildControls();
    member.lblYEWUYUAN = lblYEWUYUAN;
    member.btnSelYeWuYuan = btnSelYeWuYuan;
    // The amount typed is what the bill books; the due follows from it and the member.
    m_kept.faceBy([this] {
        KeptBillFace face = member.Face();
        face.due = amount();
        face.booked = {mmoCOSTREMARK->toPlainText(), member.T_L_YEWUYUAN_ID};
        return face;
    });
    if (member.Begin())
        showRate(true);
    lblInfo->setVisible(optionOn("FastZK"));
    if (optionOn("QUOTAAMT"))
        applyQuota();
}

TfrmF_FastCost::~TfrmF_FastCost() = default;

void TfrmF_FastCost::buildControls()
{
    edtCOSTAMT = new controls::NumberEdit(this);
    edtCOSTAMT->setObjectName(QStringLiteral("edtCOSTAMT"));
    edtCOSTAMT->setDisplayFormat(QStringLiteral("0.##;-0.##"));
    GuardMoneyBox(edtCOSTAMT);
    QFont big = edtCOSTAMT->font();
    big.setPixelSize(35);
    edtCOSTAMT->setFont(big);
    edtCOSTAMT->setStyleSheet(QStringLiteral("color: red;"));
    mmoCOSTREMARK = new QPlainTextEdit(this);
    mmoCOSTREMARK->setObjectName(QStringLiteral("mmoCOSTREMARK"));
    mmoCOSTREMARK->setTabChangesFocus(true);
    mmoCOSTREMARK->setMaximumHeight(60);
    lblInfo = new QLabel(kRateCaption, this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblYEWUYUAN = new QLabel(QStringLiteral("业务员："), this);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    for (QLabel *l : {lblInfo, lblYEWUYUAN})
        l->setStyleSheet(QStringLiteral("color: red;"));
    btnReadCard = new QPushButton(QStringLiteral("读卡[&C]"), this);
    btnReadCard->setObjectName(QStringLiteral("btnReadCard"));
    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSelYeWuYuan = new QPushButton(QStringLiteral("选择业务员[F8]"), this);
    btnSelYeWuYuan->setObjectName(QStringLiteral("btnSelYeWuYuan"));
    for (QPushButton *b : {btnReadCard, btnCancel, btnSelYeWuYuan})
        b->setAutoDefault(false);
    btnOK->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("消费金额："), this), 0, 0);
    grid->addWidget(edtCOSTAMT, 0, 1);
    grid->addWidget(lblInfo, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("备    注："), this), 1, 0);
    grid->addWidget(mmoCOSTREMARK, 1, 1, 1, 2);
    grid->addWidget(lblYEWUYUAN, 2, 1);
    grid->addWidget(btnSelYeWuYuan, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReadCard);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_FastCost::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_FastCost::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, &TfrmF_FastCost::btnSelYeWuYuanClick);
}

void TfrmF_FastCost::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (edtCOSTAMT->isEnabled())
        edtCOSTAMT->setFocus();
}

double TfrmF_FastCost::memberRate()
{
    return member.RowFloat(QStringLiteral("DISCRATE"));
}

// The rate label: the member's column, or the rate of FUN_GETDISCRATE in this shop where
// the database has it (on opening only; a later card read shows the column). A rate that
// could not be read is shown as none: OK asks for it again. Without a member it shows no rate.
void TfrmF_FastCost::showRate(bool fromFunction)
{
    if (!member.HasClient()) {
        lblInfo->setText(kRateCaption);
        return;
    }
    std::optional<double> rate = memberRate();
    const ProbeResult byShop
        = fromFunction ? ProbeObject(QryPkg, QStringLiteral("FUN_GETDISCRATE")) : ProbeResult::Absent;
    if (byShop == ProbeResult::Failed)
        rate.reset();
    else if (byShop == ProbeResult::Present)
        rate = GetDiscRate(member.ClientID(), AppInfo->GetString(BagKey::T_L_SHOP_ID));
    lblInfo->setText(kRateCaption + (rate ? QString::number(*rate, 'g', 15) : QString()));
}

// A fixed amount per employee: his AMT in T_L_EMPLOY, when above 0, cannot be changed.
void TfrmF_FastCost::applyQuota()
{
    const QString sql
        = QStringLiteral("select * from T_L_EMPLOY where ID=") + QuotedStr(AppInfo->GetString(BagKey::UserID));
    if (!QryPkg->DBSQL(sql, LastErrMsg) || QryPkg->IsNull() || QryPkg->GetDS()->findField(QStringLiteral("AMT")) < 0)
        return;
    const double quota = QryPkg->GetFloat(QStringLiteral("AMT"));
    if (YuanToFen(quota) <= 0)
        return;
    edtCOSTAMT->setValue(quota);
    edtCOSTAMT->setEnabled(false);
    setWindowTitle(windowTitle() + QStringLiteral("-定额消费"));
}

Fen TfrmF_FastCost::amount() const
{
    // The amount is the box's text as shown ("0.##"): what the operator sees is charged.
    bool ok = false;
    const double v = edtCOSTAMT->shownValue().toDouble(&ok);
    Fen fen = 0;
    return ok && YuanToFenChecked(v, &fen) ? fen : 0;
}

void TfrmF_FastCost::btnReadCardClick()
{
    // A card whose read failed clears the member: the previous member's rate goes with him.
    if (member.ReadCard() || !member.HasClient())
        showRate(false);
    if (edtCOSTAMT->isVisible() && edtCOSTAMT->isEnabled())
        edtCOSTAMT->setFocus();
}

void TfrmF_FastCost::btnSelYeWuYuanClick()
{
    member.PickSalesman(member.T_L_YEWUYUAN_ID);
}

void TfrmF_FastCost::btnOKClick()
{
    if (!btnOK->isEnabled() || !TakeMoneyBoxes({edtCOSTAMT}))
        return;
    // A bill whose save failed may have been booked all the same: it is looked up first,
    // and saved, when it must, under its own ID.
    if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id, m_kept.bookedFace().cardNo); })
        || !member.RequireClient())
        return;
    const Fen typed = amount();
    if (typed <= 0) {
        ShowWarn(QStringLiteral("金额必须大于0！"), TipCaption);
        edtCOSTAMT->setFocus();
        return;
    }
    if (!member.CheckState() || !member.AcceptNoSalesman(QStringLiteral("KSXF_YWY_HINT")))
        return;
    const bool discounted = optionOn("FastZK");
    double rate = 1;
    if (discounted) {
        // Without the answer the rate is unknown: neither the shop's rate nor the member's
        // column may stand in for it.
        const ProbeResult byShop = ProbeObject(QryPkg, QStringLiteral("FUN_GETDISCRATE"));
        if (byShop == ProbeResult::Failed) {
            ShowError(ReadFailMsg, ErrorCaption);
            return;
        }
        const std::optional<double> read = byShop == ProbeResult::Present
            ? GetDiscRate(member.ClientID(), AppInfo->GetString(BagKey::T_L_SHOP_ID))
            : memberRate();
        if (!read) {
            ShowError(ReadFailMsg, ErrorCaption);
            return;
        }
        rate = *read;
    }
    const double due = FastCostDue(typed, discounted, rate);
    // A member's rate above 1 may take the due beyond the bound.
    Fen dueFen = 0;
    if (!YuanToFenChecked(due, &dueFen)) {
        ShowAmountOutOfRange();
        edtCOSTAMT->setFocus();
        return;
    }
    CheckoutResult result;
    const auto runCheckout = [this, due](CheckoutResult &r) {
        TellCheckoutTendersOf(*Params, QStringLiteral("PRO_SAVECOSTAMT"));
        return member.RunCheckout(QStringLiteral("KSXF"), due, windowTitle(), r);
    };
    const KeptBillFace face = m_kept.face();
    if (!m_kept.checkout(face, runCheckout, result))
        return;

    FastCostBill bill;
    bill.id = m_kept.id();
    if (bill.id.isEmpty())
        NewOrderedID(bill.id);
    bill.clientId = member.ClientID();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.salesmanId = member.T_L_YEWUYUAN_ID;
    bill.amount = typed;
    bill.remark = mmoCOSTREMARK->toPlainText();
    QString exec;
    if (!FastCostExecText(bill, result, &exec, LastErrMsg) || !QryPkg->doSQL(exec, LastErrMsg)) {
        m_kept.keep(bill.id, result, face);
        ShowSaveFailure(QStringLiteral("消费失败，请联系管理员！"), QStringLiteral("错误"), result, LastErrMsg);
        return;
    }
    m_kept.drop();
    ShowInfo(QStringLiteral("恭喜，消费成功！"), TipCaption);
    afterSave(bill.id, member.ClientCode());
}

// After the booked bill, in this order: the log, the closing, the receipt and notices.
void TfrmF_FastCost::afterSave(const QString &billId, const QString &cardNo)
{
    AddOpLog(OpLogBusiness,
        QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + cardNo
            + QStringLiteral("]"));
    btnOK->setEnabled(false);
    member.SendNotices(billId, QStringLiteral("KSXF"));
    setModalResult(mrOk);
}

void TfrmF_FastCost::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    m_kept.drop();
}

void TfrmF_FastCost::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if (Key == Qt::Key_F8) {
        Key = 0;
        btnSelYeWuYuanClick();
    }
}
