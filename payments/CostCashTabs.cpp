#include "payments/CostCashTabs.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/SqlText.h"
#include "foundation/WebUtils.h"
#include "payments/AppKeyFile.h"
#include "payments/CheckoutCoupon.h"
#include "payments/MobileRequests.h"
#include "payments/PayRecord.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The tab of a wallet in pgcCost; the first tab is 0.
int tabOf(Wallet w)
{
    return w == Wallet::Alipay ? 1 : 2;
}

// An amount box's text as fen: an empty box is 0; false for a text on its way to a
// number.
bool amountOfText(const QString &text, Fen *fen)
{
    if (text.trimmed().isEmpty()) {
        *fen = 0;
        return true;
    }
    return TextToFen(text, fen);
}

} // namespace

TfrmCostCashTabs::TfrmCostCashTabs(CostCashKind kind, QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    m_model = std::make_unique<CostCashModel>(CostCashSetup::fromBags(kind, *Params, *AccOpt));
    // The charge's WeChat Pay scan box takes a code from the start; a code scanned there
    // before WeChat Pay holds the amount is refused by the amount check.
    m_wxScanOpenAtStart = kind == CostCashKind::Charge;
    buildControls();
    SetDialogBorder(this);
    InitFormControls(this);

    // A probe without an answer only leaves out its wallet's page: no payment is taken there.
    pgcCost->setTabVisible(tabOf(Wallet::Alipay), TableExists(QStringLiteral("T_L_ALIPAY")));
    pgcCost->setTabVisible(tabOf(Wallet::WeiXin), TableExists(QStringLiteral("T_L_WXPAY")));
    edtCOSTAMT->setReadOnly(AccOpt->GetString(QStringLiteral("CHANGEAMT")).trimmed() != QLatin1String("1"));
    if (m_model->dueRounded())
        Params->Insert(QStringLiteral("CostAmt"), qint64(m_model->due() / 100));
    CostAMT = FenToYuan(m_model->due());
    edtCOSTAMT->setText(FenToText(m_model->due()));
    JF = m_model->setup().points;
    AMT = FenToYuan(m_model->setup().balance);
    if (lblAMT)
        lblAMT->setText(m_model->balanceLabel());
    if (lblJF)
        lblJF->setText(m_model->pointsLabel());
    m_clientId = Params->GetString(BagKey::ClientID);

    CheckoutResult().writeTo(*Params, m_model->openingKeys());
    layout()->activate();
    FormHeight = sizeHint().height();
    ShowPassPanel();
    NewTradeNo(TradeNo);
    Params->Insert(QStringLiteral("TradeNo"), TradeNo);
    for (const WalletRow &r : m_wallets) {
        r.tradeNo->setText(QStringLiteral("订单号:") + TradeNo);
        r.info->clear();
    }
    pgcCost->setCurrentIndex(0);
    const WXMerchant merchant = WXMerchantFromOptions();
    appid = merchant.appid;
    mch_id = merchant.mch_id;
    key = merchant.key;
    sub_mch_id = merchant.sub_mch_id;

    connectControls();
    refresh();
}

TfrmCostCashTabs::~TfrmCostCashTabs() = default;

void TfrmCostCashTabs::connectControls()
{
    for (int i = 0; i < CashBoxCount; ++i) {
        const CashBox b = CashBox(i);
        const CashRow &r = m_rows[i];
        if (!r.chk)
            continue;
        connect(r.chk, &QCheckBox::clicked, this, [this, b](bool on) { cashClicked(b, on); });
        connect(r.amount, &QLineEdit::textChanged, this, [this, b](const QString &text) { amountEdited(b, text); });
        GuardMoneyLine(r.amount);
        r.amount->installEventFilter(this);
        if (r.second)
            connect(r.second, &QLineEdit::textChanged, this, [this, b](const QString &text) {
                if (m_syncing)
                    return;
                m_model->setText(b, text);
                refresh();
            });
    }
    for (Wallet w : {Wallet::Alipay, Wallet::WeiXin}) {
        const WalletRow &r = walletRow(w);
        connect(r.chk, &QCheckBox::clicked, this, [this, w](bool on) { walletClicked(w, false, on); });
        connect(r.personal, &QCheckBox::clicked, this, [this, w](bool on) { walletClicked(w, true, on); });
        connect(r.query, &QPushButton::clicked, this, [this, w] { btnQueryResultClick(w); });
    }
    connect(edtCOSTAMT, &QLineEdit::textChanged, this, &TfrmCostCashTabs::dueEdited);
    GuardMoneyLine(edtCOSTAMT);
    connect(pgcCost, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_syncing)
            tabShown(index);
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmCostCashTabs::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

std::optional<CashBox> TfrmCostCashTabs::boxOfAmount(const QObject *box) const
{
    for (int i = 0; i < CashBoxCount; ++i)
        if (m_rows[i].amount && m_rows[i].amount == box)
            return CashBox(i);
    return std::nullopt;
}

std::optional<Wallet> TfrmCostCashTabs::walletOfScan(const QObject *box) const
{
    for (Wallet w : {Wallet::Alipay, Wallet::WeiXin})
        if (walletRow(w).scan == box)
            return w;
    return std::nullopt;
}

bool TfrmCostCashTabs::eventFilter(QObject *watched, QEvent *event)
{
    // Entering an amount box ticks its tender, as a click on the box would; the focus
    // coming back with the window (after a message box) is no entering.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const auto b = boxOfAmount(watched);
        if (b && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_model->box(*b).checked
            && m_model->box(*b).enabled)
            cashClicked(*b, true);
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmCostCashTabs::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmCostCashTabs::FormShow()
{
    m_model->applyPayWay();
    refresh();
    ShowPassPanel();
    QLineEdit *focus = edtCOSTAMT;
    for (const CashRow &r : m_rows)
        if (r.chk && r.chk->isChecked()) {
            focus = r.amount;
            break;
        }
    focus->setFocus();
    focus->selectAll();
    // The signing key must be in place before any payment of this checkout.
    WriteAppKeyFile();
}

void TfrmCostCashTabs::cashClicked(CashBox b, bool on)
{
    m_wxScanOpenAtStart = false;
    m_model->setChecked(b, on);
    refresh();
    ShowPassPanel();
    if (b == CashBox::Coupon && on)
        row(b).second->setFocus();
}

void TfrmCostCashTabs::amountEdited(CashBox b, const QString &text)
{
    // A figure beyond the bound is not read: the box refuses it when left or at OK.
    if (m_syncing || TextBeyondMoneyLimit(text))
        return;
    m_wxScanOpenAtStart = false;
    Fen fen = 0;
    // A text on its way to a number (".") keeps the last amount it read as.
    if (amountOfText(text, &fen))
        m_model->setAmount(b, fen);
    refresh(b);
}

void TfrmCostCashTabs::dueEdited(const QString &text)
{
    if (m_syncing || TextBeyondMoneyLimit(text))
        return;
    Fen fen = 0;
    m_model->setDue(amountOfText(text, &fen) ? fen : 0);
    CostAMT = FenToYuan(m_model->due());
    refresh();
}

void TfrmCostCashTabs::walletClicked(Wallet w, bool personalBox, bool on)
{
    m_wxScanOpenAtStart = false;
    if (personalBox)
        m_model->setPersonal(w, on);
    else
        m_model->setWalletChecked(w, on);
    // A code scanned for a wallet that no longer holds the amount must not be paid with later.
    for (Wallet each : {Wallet::Alipay, Wallet::WeiXin})
        if (!m_model->scanEnabled(each))
            walletRow(each).scan->clear();
    refresh();
    ShowPassPanel();
    if (m_model->scanEnabled(w))
        walletRow(w).scan->setFocus();
}

void TfrmCostCashTabs::tabShown(int index)
{
    if (index != tabOf(Wallet::Alipay) && index != tabOf(Wallet::WeiXin))
        return;
    const Wallet w = index == tabOf(Wallet::Alipay) ? Wallet::Alipay : Wallet::WeiXin;
    if (!m_model->wallet(w).checked)
        walletClicked(w, false, true);
    else if (m_model->scanEnabled(w))
        walletRow(w).scan->setFocus();
}

void TfrmCostCashTabs::showTab(int index)
{
    if (!pgcCost->isTabVisible(index) || !pgcCost->isTabEnabled(index))
        return;
    if (pgcCost->currentIndex() == index)
        tabShown(index);
    else
        pgcCost->setCurrentIndex(index);
}

// Shows the model: every box and label, leaving a box whose text already reads as its
// amount alone so that typing in it is not disturbed.
void TfrmCostCashTabs::refresh(std::optional<CashBox> editing)
{
    m_syncing = true;
    for (int i = 0; i < CashBoxCount; ++i) {
        const CashRow &r = m_rows[i];
        if (!r.chk)
            continue;
        const CostCashModel::BoxState &s = m_model->box(CashBox(i));
        r.chk->setEnabled(s.enabled);
        r.chk->setChecked(s.checked);
        if (CashBox(i) != CashBox::Coupon)
            r.amount->setEnabled(s.enabled);
        Fen shown = 0;
        if (editing != CashBox(i) && !(amountOfText(r.amount->text(), &shown) && shown == s.amount))
            r.amount->setText(s.amount == 0 && !s.checked ? QString() : FenToText(s.amount));
        if (r.second) {
            if (r.second->text() != s.text)
                r.second->setText(s.text);
            if (CashBox(i) == CashBox::Coupon)
                r.second->setEnabled(s.checked);
        }
    }
    pgcCost->setTabEnabled(0, m_model->firstTabEnabled());
    for (Wallet w : {Wallet::Alipay, Wallet::WeiXin}) {
        const WalletRow &r = walletRow(w);
        const CostCashModel::WalletState &s = m_model->wallet(w);
        pgcCost->setTabEnabled(tabOf(w), m_model->walletTabEnabled(w));
        r.chk->setChecked(s.checked);
        r.personal->setChecked(s.personal);
        r.chk->setEnabled(!m_model->hasCollected());
        r.personal->setEnabled(!m_model->hasCollected());
        r.amount->setText(s.taken ? FenToText(s.amount) : QString());
        r.scan->setEnabled(m_model->scanEnabled(w) || (w == Wallet::WeiXin && m_wxScanOpenAtStart));
    }
    btnOK->setDefault(m_model->okDefault());
    m_syncing = false;
    SetZHaoLing();
}

void TfrmCostCashTabs::SetZHaoLing()
{
    lblZhaoLing->setText(m_model->changeText());
    lblZhaoLing->setToolTip(m_model->changeHint());
}

void TfrmCostCashTabs::ShowPassPanel()
{
    pnlPassword->setVisible(m_model->passwordShown());
}

void TfrmCostCashTabs::LookUpCoupon()
{
    // Unanswered: the coupon is not looked up and takes no amount; the save probes again.
    if (!TableExists(QStringLiteral("T_L_COUPON")))
        return;
    const QString sql
        = QStringLiteral("select AMT from VIW_T_L_COUPON where CODE=") + QuotedStr(m_model->box(CashBox::Coupon).text);
    QString error;
    if (!QryPkg->DBSQL(sql, error)) {
        ShowWarn(error, TipCaption);
        return;
    }
    if (QryPkg->IsNull()) {
        ShowWarn(QStringLiteral("电子券信息不存在或已过期！"), TipCaption);
        return;
    }
    m_model->setCouponAmount(Fen(QryPkg->GetInt(QStringLiteral("AMT"))) * 100);
    refresh();
}

bool TfrmCostCashTabs::couponAccepted()
{
    const QString code = m_model->box(CashBox::Coupon).text;
    if (code.trimmed().isEmpty())
        return true;
    // A coupon is taken unchecked only where the database has no check at all.
    switch (ProbeObject(QryPkg, QStringLiteral("FUN_CHECKCOUPON"))) {
    case ProbeResult::Absent:
        return true;
    case ProbeResult::Failed:
        ShowError(ReadFailMsg, ErrorCaption);
        return false;
    case ProbeResult::Present:
        break;
    }
    return CheckoutCouponAccepted(code, m_clientId, m_model->due());
}

void TfrmCostCashTabs::finish(const QString &tradeNo)
{
    m_model->result(tradeNo).writeTo(*Params, m_model->resultKeys());
    setModalResult(mrOk);
}

void TfrmCostCashTabs::btnOKClick()
{
    // Enter presses OK without leaving the box: a figure beyond the bound is refused first.
    QList<QLineEdit *> boxes {edtCOSTAMT};
    for (const CashRow &r : m_rows)
        boxes << r.amount;
    for (QLineEdit *box : boxes) {
        if (box && !TakeMoneyLine(box)) {
            box->setFocus();
            return;
        }
    }
    // The kept order may have been paid: taking the amount in another tender would charge
    // the customer twice.
    switch (resolveUnknown()) {
    case Resolution::Kept:
    case Resolution::Recomputed:
        return;
    case Resolution::Collected:
        acceptCollected();
        return;
    case Resolution::None:
        break;
    }
    for (Wallet w : {Wallet::Alipay, Wallet::WeiXin})
        if (pgcCost->currentIndex() == tabOf(w) && !m_model->wallet(w).personal && !m_model->wallet(w).collected) {
            StartScan(w);
            return;
        }
    if (const auto refusal = m_model->checkOk()) {
        ShowWarn(refusal->text, TipCaption);
        if (refusal->focus)
            row(*refusal->focus).amount->setFocus();
        return;
    }
    if (!couponAccepted())
        return;
    // The typed password is compared here and goes nowhere else.
    if (pnlPassword->isVisible()
        && edtPassword->text().toUpper() != Params->GetString(QStringLiteral("ClientPassword")).toUpper()) {
        ShowWarn(QStringLiteral("会员密码不正确，请重新输入！"), TipCaption);
        edtPassword->setFocus();
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定支付信息无误并且结账？"), TipCaption))
        return;
    finish(m_collectedTradeNo);
}

void TfrmCostCashTabs::acceptCollected()
{
    if (const auto refusal = m_model->checkOk()) {
        ShowWarn(refusal->text, TipCaption);
        return;
    }
    finish(m_collectedTradeNo);
}

TfrmCostCashTabs::Resolution TfrmCostCashTabs::resolveUnknown(UnknownPaymentAnswer *found)
{
    if (!m_unknown)
        return Resolution::None;
    const UnknownPayment kept = *m_unknown;
    UnknownPaymentAnswer answer;
    {
        // Both wallet tabs name the kept order; on the first tab the cashier sees neither.
        QList<QLabel *> labels {walletRow(Wallet::Alipay).info, walletRow(Wallet::WeiXin).info};
        if (pgcCost->currentIndex() == 0) {
            lblQuerying->show();
            labels << lblQuerying;
        }
        const UnknownPaymentQuerying querying(labels);
        answer = QueryUnknownPayment(kept);
    }
    lblQuerying->hide();
    if (found)
        *found = answer;
    if (answer.status == UnknownPaymentAnswer::Open) {
        ShowWarn(UnknownPaymentWarning(kept.tradeNo), TipCaption);
        return Resolution::Kept;
    }
    m_unknown.reset();
    for (const WalletRow &r : m_wallets)
        r.info->clear();
    if (answer.status == UnknownPaymentAnswer::NotPaid)
        return Resolution::None;
    const Wallet w = kept.wallet == Tender::WeiXin ? Wallet::WeiXin : Wallet::Alipay;
    m_model->collect(w, answer.paid);
    m_collectedTradeNo = kept.tradeNo;
    m_collectedAmount = answer.paid;
    walletRow(otherWallet(w)).scan->clear();
    refresh();
    // What the paid wallet did not cover is left to the tenders of the first tab.
    m_syncing = true;
    pgcCost->setCurrentIndex(0);
    m_syncing = false;
    if (!m_model->othersHoldMoney(w))
        return Resolution::Collected;
    // The change the cashier saw no longer holds.
    ShowWarn(UnknownPaymentPaidNotice(kept.tradeNo, answer.paid), TipCaption);
    return Resolution::Recomputed;
}

void TfrmCostCashTabs::StartScan(Wallet w)
{
    switch (resolveUnknown()) {
    case Resolution::Kept:
    case Resolution::Recomputed:
        return;
    case Resolution::Collected:
        acceptCollected();
        return;
    case Resolution::None:
        break;
    }
    if (m_model->wallet(w).collected)
        return;
    const WalletRow &r = walletRow(w);
    const QString code = r.scan->text().trimmed();
    if (code.isEmpty()) {
        ShowWarn(QStringLiteral("请扫描客户付款码！"), TipCaption);
        return;
    }
    if (const auto refusal = m_model->checkScan(w)) {
        ShowWarn(*refusal, TipCaption);
        return;
    }
    // The coupon that pays the rest goes into the result with the scan: it is checked first.
    if (!couponAccepted())
        return;
    Params->Insert(QStringLiteral("TradeNo"), TradeNo);
    Params->Insert(QStringLiteral("Amt"), FenToYuan(m_model->wallet(w).amount));
    Params->Insert(QStringLiteral("UserKey"), code);
    Params->Insert(QStringLiteral("bAlipayReturn"), false);
    Params->Insert(QStringLiteral("PayResultUnknown"), false);
    m_scanned[int(w)] = m_model->result(TradeNo);
    ShowModalByName(w == Wallet::Alipay ? QStringLiteral("TfrmF_Alipay") : QStringLiteral("TfrmF_WXPay"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
        finish(TradeNo);
        return;
    }
    r.query->show();
    if (!Params->GetBool(QStringLiteral("PayResultUnknown"))) {
        r.info->setText(QStringLiteral("支付失败，原因：") + LastErrMsg);
        return;
    }
    // The customer may have paid: both tabs say so, since a scan in the other wallet
    // would be a second charge.
    m_unknown
        = UnknownPayment {w == Wallet::WeiXin ? Tender::WeiXin : Tender::Alipay, TradeNo, m_model->wallet(w).amount};
    for (const WalletRow &each : m_wallets)
        each.info->setText(LastErrMsg);
}

bool TfrmCostCashTabs::CallQuery()
{
    AlipayOrder order;
    order.outTradeNo = TradeNo;
    const AlipayExchange exchange
        = SendAlipayRequest(AlipayMethod::Query, AccOpt->GetString(QStringLiteral("APAppID")), order);
    if (!exchange.outcome.error.isEmpty())
        LastErrMsg = exchange.outcome.error;
    if (exchange.outcome.kind != AlipayOutcome::Done)
        return false;
    m_alipayResponse = exchange.outcome.response;
    ResponseString = exchange.responseString;
    return true;
}

bool TfrmCostCashTabs::CallWXQuery()
{
    WXOrder order;
    order.tradeNo = TradeNo;
    const WXExchange exchange = SendWXPayRequest(WXPayCall::Query, {appid, mch_id, key, sub_mch_id}, order);
    if (!exchange.outcome.error.isEmpty())
        LastErrMsg = exchange.outcome.error;
    if (exchange.outcome.kind != WXOutcome::Done)
        return false;
    m_wxReply = exchange.outcome.reply;
    ResponseString = exchange.responseString;
    return true;
}

void TfrmCostCashTabs::btnQueryResultClick(Wallet w)
{
    // A kept order is settled as OK settles it: the figures of its scan may no longer be
    // the ones on the screen.
    if (m_unknown) {
        const Wallet kept = m_unknown->wallet == Tender::WeiXin ? Wallet::WeiXin : Wallet::Alipay;
        UnknownPaymentAnswer answer;
        const Resolution resolution = resolveUnknown(&answer);
        if (resolution == Resolution::Collected) {
            acceptCollected();
        } else if (answer.status == UnknownPaymentAnswer::NotPaid) {
            // The customer has not paid: the kept wallet's tab and the tab the cashier
            // pressed the button on say what the gateway found.
            LastErrMsg = answer.error;
            const QString text = kept == Wallet::Alipay ? QStringLiteral("查询失败，原因：") + LastErrMsg : LastErrMsg;
            walletRow(kept).info->setText(text);
            walletRow(w).info->setText(text);
        }
        return;
    }
    const WalletRow &r = walletRow(w);
    if (w == Wallet::Alipay) {
        if (!CallQuery()) {
            r.info->setText(QStringLiteral("查询失败，原因：") + LastErrMsg);
            return;
        }
        RecordAlipayPayment(m_alipayResponse, TradeNo, ResponseString);
        Fen paid = 0;
        const bool read
            = TextToFen(m_alipayResponse.value(QStringLiteral("total_amount")).toVariant().toString(), &paid);
        finishQueried(w, read ? QString::number(paid) : QString());
        return;
    }
    // The WeChat Pay texts already say what happened ("请求失败，原因：" ...).
    if (!CallWXQuery()) {
        r.info->setText(LastErrMsg);
        return;
    }
    RecordWXPayment(m_wxReply, TradeNo, ResponseString);
    finishQueried(w, m_wxReply.value(QStringLiteral("total_fee")).trimmed());
}

void TfrmCostCashTabs::finishQueried(Wallet w, const QString &paidFen)
{
    // The query button shows only after a scan of this wallet, so its figures are there.
    CheckoutResult r = m_scanned[int(w)].value_or(m_model->result(TradeNo));
    Fen &amount = w == Wallet::Alipay ? r.ALIPAYCOST : r.WXPAYCOST;
    bool read = false;
    const Fen paid = paidFen.toLongLong(&read);
    if (read && paid != amount) {
        WriteLogFile(ErrorLogFile,
            QStringLiteral("订单号：") + TradeNo + QStringLiteral("，发起支付金额：") + FenToText(amount)
                + QStringLiteral("元，实际支付金额：") + FenToText(paid) + QStringLiteral("元"));
        amount = paid;
        // The figures handed back add up again: the change is what was paid beyond the due.
        const Fen total
            = r.CARDCOST + r.CASHCOST + r.BANKCOST + r.JFCOST + r.OTHERCOST + r.COUPONCOST + r.ALIPAYCOST + r.WXPAYCOST;
        r.ZHAOLING = total > r.ACTUALAMT ? total - r.ACTUALAMT : 0;
    }
    r.writeTo(*Params, m_model->resultKeys());
    setModalResult(mrOk);
}

void TfrmCostCashTabs::done(int result)
{
    if (result != mrOk && isVisible()) {
        // The money of a kept order found paid is recorded but belongs to no bill yet.
        const QString question = m_unknown  ? UnknownPaymentCloseQuestion(m_unknown->tradeNo)
            : !m_collectedTradeNo.isEmpty() ? CollectedPaymentCloseQuestion(m_collectedTradeNo, m_collectedAmount)
                                            : QString();
        if (!question.isEmpty() && !AskOkCancel(question, TipCaption))
            return;
    }
    TfrmBaseFormStyle::done(result);
}

void TfrmCostCashTabs::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // In the coupon code box Enter looks the coupon up and the form's keys are off.
    if (row(CashBox::Coupon).second && sender == row(CashBox::Coupon).second) {
        if (enter) {
            Key = 0;
            LookUpCoupon();
        }
        return;
    }
    if (Key == Qt::Key_F1 || Key == Qt::Key_F2 || Key == Qt::Key_F3) {
        const int index = Key - Qt::Key_F1;
        Key = 0;
        showTab(index);
        return;
    }
    if (!enter)
        return;
    Key = 0;
    if (const auto w = walletOfScan(sender)) {
        StartScan(*w);
    } else if (auto *button = qobject_cast<QPushButton *>(sender)) {
        button->click();
    } else if (m_model->okDefault()) {
        btnOKClick();
    }
}
