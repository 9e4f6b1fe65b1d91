/*
 * Splits an amount due over the tenders, with a CheckoutModel holding the figures and the controls
 * merely showing them. Edits, clicks and keypad presses change the model, then refresh() writes it
 * back into the boxes while m_syncing keeps those writes from counting as typing. OK and Enter in
 * a scan box both settle a kept payment of unknown outcome (m_unknown) before going on. Either way
 * out ends in finish(), which puts the result into Params before the dialog closes. A payment
 * found paid later leaves its order number in m_collectedTradeNo for that result.
 */
#include "payments/F_CostCash_Sale.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyBoxes.h"
#include "foundation/SqlText.h"
#include "foundation/WebUtils.h"
#include "payments/AppKeyFile.h"
#include "payments/CheckoutCoupon.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The payment window of each scanned tender.
QString paymentWindow(Tender t)
{
    // FormKeyDown starts a scan only for the two wallets and the relay, so the default case stands
    // for the relay.
    switch (t) {
    case Tender::Alipay:
        return QStringLiteral("TfrmF_Alipay");
    case Tender::WeiXin:
        return QStringLiteral("TfrmF_WXPay");
    default:
        return QStringLiteral("TfrmF_OskelPay");
    }
}

int keyOfCharacter(QChar c)
{
    // Qt numbers its digit keys in a row, so '7' gives Qt::Key_0 + 7. A character that is neither
    // digit nor point gives 0.
    if (c.isDigit())
        return Qt::Key_0 + (c.unicode() - '0');
    return c == QLatin1Char('.') ? Qt::Key_Period : 0;
}

} // namespace

// The order matters: the controls must exist before they are filled, and the model before any
// handler can run. The first texts are set before connectControls(), so filling the due box does
// not come back through dueEdited().
TfrmF_CostCash_Sale::TfrmF_CostCash_Sale(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    buildControls();
    InitFormControls(this);
    SetDialogBorder(this);

    m_model = std::make_unique<CheckoutModel>(CheckoutSetup::fromBags(*Params, *AccOpt));
    const CheckoutSetup &setup = m_model->setup();
    // A rounded due replaces the amount passed in, so that Params and the dialog agree. It goes
    // back in whole yuan: 12300 fen become 123.
    if (m_model->dueRounded())
        Params->Insert(QStringLiteral("CostAmt"), qint64(m_model->due() / 100));
    edtCOSTAMT->setReadOnly(!setup.canChangeAmt);
    edtCOSTAMT->setText(FenToGroupedText(m_model->due()));
    JF = setup.points;
    AMT = FenToYuan(setup.balance);
    m_clientId = Params->GetString(BagKey::ClientID);
    lblAMT->setText(m_model->balanceLabel());
    const QString name = Params->GetString(BagKey::ClientName);
    if (setup.member) {
        lblClient->setText(QStringLiteral("会员为：") + name);
        lblAMT->setVisible(setup.callType != QLatin1String("CZCZ"));
    } else {
        lblClient->setText(QStringLiteral("客户为：") + name);
        lblAMT->setVisible(false);
    }
    lblJF->setText(m_model->pointsLabel());
    connectControls();
    refresh();
    // The default tender takes the focus as if it had been clicked.
    for (Tender t : {Tender::Card, Tender::Cash})
        if (m_model->state(t).selected)
            applyFocus(t, CheckoutModel::Focus::Amount);
}

TfrmF_CostCash_Sale::~TfrmF_CostCash_Sale() = default;

// Wires each tender row by its enum value, so the handlers work for any tender without knowing its
// box names. It needs the controls and the model in place.
void TfrmF_CostCash_Sale::connectControls()
{
    for (int i = 0; i < TenderCount; ++i) {
        const Tender t = Tender(i);
        TenderRow &r = rows[i];
        // The click reads the model, not the picture, to decide whether it selects or unselects.
        connect(r.img, &QToolButton::clicked, this, [this, t] { SetChkEnable(t, m_model->state(t).selected ? 0 : 1); });
        connect(r.amount, &QLineEdit::textChanged, this, [this, t](const QString &text) { amountEdited(t, text); });
        GuardMoneyLine(r.amount);
        r.amount->installEventFilter(this);
        if (r.second) {
            connect(r.second, &QLineEdit::textChanged, this, [this, t](const QString &text) {
                // refresh() fills this box too. Without the test its own write would go back into
                // the model and start another refresh.
                if (m_syncing)
                    return;
                m_model->setSecond(t, text);
                refresh();
            });
            r.second->installEventFilter(this);
        }
    }
    edtCOSTAMT->installEventFilter(this);
    connect(edtCOSTAMT, &QLineEdit::textChanged, this, &TfrmF_CostCash_Sale::dueEdited);
    GuardMoneyLine(edtCOSTAMT);
    lblCouponClient->installEventFilter(this);
    const auto personal = [this](Tender t, bool on) {
        applyFocus(t, m_model->setPersonal(t, on));
        refresh();
    };
    // The clicked signal comes from the operator alone; refresh() calling setChecked() does not
    // emit it, so showing the model cannot change it.
    connect(chkPersonalAlipay, &QCheckBox::clicked, this, [personal](bool on) { personal(Tender::Alipay, on); });
    connect(chkPersonalWXpay, &QCheckBox::clicked, this, [personal](bool on) { personal(Tender::WeiXin, on); });
    // All keys but these four type their own caption. The four have handlers of their own below,
    // and a caption such as the arrow would otherwise be sent as text.
    for (QPushButton *b : grpKbd->findChildren<QPushButton *>()) {
        if (b == btnBack || b == btnClear || b == btnReturn || b == btnDian)
            continue;
        connect(b, &QPushButton::clicked, this, [this, b] { keypadType(b->text()); });
    }
    connect(btnDian, &QPushButton::clicked, this, [this] { keypadKey(Qt::Key_Period, QStringLiteral(".")); });
    connect(btnBack, &QPushButton::clicked, this, [this] {
        if (!Handle || !Handle->isEnabled())
            return;
        // Dropping the selection and moving to the end makes Backspace take the last character
        // only. With the text still selected, as applyFocus() leaves it, the whole amount would
        // go.
        Handle->end(false);
        keypadKey(Qt::Key_Backspace, QString());
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        if (Handle && Handle->isEnabled())
            Handle->clear();
    });
    connect(btnReturn, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnReturnClick);
    connect(btnPayHelp, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnPayHelpClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmF_CostCash_Sale::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// Gives the tender whose amount box this is, or nothing for any other object, so callers can use
// it as a plain test as well.
std::optional<Tender> TfrmF_CostCash_Sale::tenderOfAmountBox(const QObject *box) const
{
    for (int i = 0; i < TenderCount; ++i)
        if (rows[i].amount == box)
            return Tender(i);
    return std::nullopt;
}

std::optional<Tender> TfrmF_CostCash_Sale::tenderOfSecondBox(const QObject *box) const
{
    // Rows without a second box hold null there; the first test keeps a null argument from
    // matching one of them.
    for (int i = 0; i < TenderCount; ++i)
        if (rows[i].second && rows[i].second == box)
            return Tender(i);
    return std::nullopt;
}

bool TfrmF_CostCash_Sale::eventFilter(QObject *watched, QEvent *event)
{
    // The keypad types into the amount box last left, or the coupon, remark or scan
    // box last entered; entering the amount due leaves it without a target.
    if (event->type() == QEvent::FocusOut && tenderOfAmountBox(watched))
        Handle = static_cast<QLineEdit *>(watched);
    else if (event->type() == QEvent::FocusIn && tenderOfSecondBox(watched))
        Handle = static_cast<QLineEdit *>(watched);
    else if (event->type() == QEvent::FocusIn && watched == edtCOSTAMT)
        Handle = nullptr;
    else if (event->type() == QEvent::MouseButtonRelease && watched == lblCouponClient)
        lblCouponClientClick();
    // The filter only takes note of events and passes them on, so the boxes still handle their own
    // focus changes.
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// Sends a caption one character at a time: "100" becomes three key presses.
void TfrmF_CostCash_Sale::keypadType(const QString &caption)
{
    for (QChar c : caption)
        keypadKey(keyOfCharacter(c), QString(c));
}

// Key events, rather than setText(), let the box apply its validator, replace its selection and
// emit textChanged as for a real keyboard. After applyFocus() has selected an amount, the first
// digit therefore replaces it. Without a target, or with a disabled one, the press is dropped.
void TfrmF_CostCash_Sale::keypadKey(int key, const QString &text)
{
    if (!Handle || !Handle->isEnabled())
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(Handle, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(Handle, &release);
}

void TfrmF_CostCash_Sale::amountEdited(Tender t, const QString &text)
{
    // A figure beyond the bound is not read: the box refuses it when left or at OK.
    if (m_syncing || TextBeyondMoneyLimit(text))
        return;
    // An emptied box is kept apart from an amount of zero: refresh() shows a blank tender as empty
    // and any other as a formatted figure.
    Fen fen = 0;
    if (text.trimmed().isEmpty())
        m_model->setBlank(t);
    else if (TextToFen(text, &fen))
        m_model->setAmount(t, fen);
    // A text on its way to a number (".", "1,") keeps the last amount it read as.
    refresh(t);
}

// Unlike the tender boxes, an empty or unreadable text counts here as a due of 0. refresh() does
// not write to the due box, so the typing stays as it is.
void TfrmF_CostCash_Sale::dueEdited(const QString &text)
{
    if (m_syncing || TextBeyondMoneyLimit(text))
        return;
    Fen fen = 0;
    m_model->setDue(TextToFen(text, &fen) ? fen : 0);
    refresh();
}

// A tender the model has disabled ignores the call, whether it comes from a click or from code.
void TfrmF_CostCash_Sale::SetChkEnable(Tender t, int Flag)
{
    if (!m_model->state(t).enabled)
        return;
    if (Flag == 1) {
        // The model says which box should get the focus, but refresh() has to run first: it
        // enables that box, and a disabled widget does not take the focus.
        const CheckoutModel::Focus focus = m_model->select(t);
        refresh();
        applyFocus(t, focus);
    } else {
        m_model->unselect(t);
        refresh();
    }
}

// An amount is selected whole so that the next digit replaces it. A request for the second box
// does nothing in a row that has none.
void TfrmF_CostCash_Sale::applyFocus(Tender t, CheckoutModel::Focus focus)
{
    const TenderRow &r = row(t);
    if (focus == CheckoutModel::Focus::Amount) {
        r.amount->setFocus();
        r.amount->selectAll();
    } else if (focus == CheckoutModel::Focus::Second && r.second) {
        r.second->setFocus();
    }
}

// Shows the model: every box, picture and label, leaving a box whose text already
// reads as its amount alone so that typing in it is not disturbed.
void TfrmF_CostCash_Sale::refresh(std::optional<Tender> editing)
{
    // setText() emits textChanged at once, so the flag must be up for the whole loop; otherwise
    // each write would be taken for typing and call refresh() again.
    m_syncing = true;
    for (int i = 0; i < TenderCount; ++i) {
        const CheckoutModel::TenderState &s = m_model->state(Tender(i));
        TenderRow &r = rows[i];
        r.img->setEnabled(s.enabled);
        r.img->setText(s.selected ? QStringLiteral("√") : QString());
        // Tag holds the Flag that the next click passes to SetChkEnable(): 0 while selected, 1
        // while not.
        r.img->setProperty("Tag", s.selected ? 0 : 1);
        r.amount->setEnabled(s.amountEnabled);
        Fen shown = 0;
        const QString text = r.amount->text();
        // Amounts are compared, not texts: "12.5" already reads as 1250 fen and is left alone,
        // although the formatted text may look different.
        const bool same = s.blank ? text.trimmed().isEmpty() : (TextToFen(text, &shown) && shown == s.amount);
        if (!same && editing != Tender(i))
            r.amount->setText(s.blank ? QString() : FenToGroupedText(s.amount));
        if (r.second) {
            r.second->setEnabled(s.secondEnabled);
            // Writing an equal text again would move the cursor to the end while the operator
            // types in the middle.
            if (r.second->text() != s.second)
                r.second->setText(s.second);
        }
    }
    chkPersonalAlipay->setChecked(m_model->state(Tender::Alipay).personal);
    chkPersonalWXpay->setChecked(m_model->state(Tender::WeiXin).personal);
    // A wallet the gateway has found paid keeps what it took.
    chkPersonalAlipay->setEnabled(!m_model->hasCollected());
    chkPersonalWXpay->setEnabled(!m_model->hasCollected());
    m_syncing = false;
    SetZHaoLing();
    SetBtnOk();
}

// This and the next two hand out yuan as a double; the sums themselves are kept in fen by the
// model.
double TfrmF_CostCash_Sale::GetLastCost(Tender t) const
{
    return FenToYuan(m_model->remaining(t));
}

double TfrmF_CostCash_Sale::GetAllAmt() const
{
    return FenToYuan(m_model->total());
}

double TfrmF_CostCash_Sale::CostAMT() const
{
    return FenToYuan(m_model->due());
}

void TfrmF_CostCash_Sale::SetZHaoLing()
{
    lblZhaoLing->setText(m_model->changeText());
    lblZhaoLing->setToolTip(m_model->changeHint());
}

// StartScan() calls this once its checks have passed. The number is kept twice: in Params for the
// payment window, and in TradeNo for finish() and for a payment that has to be kept as unknown.
void TfrmF_CostCash_Sale::SetTradeNo()
{
    NewTradeNo(TradeNo);
    Params->Insert(QStringLiteral("TradeNo"), TradeNo);
}

void TfrmF_CostCash_Sale::SetBtnOk()
{
    btnOk->setEnabled(m_model->okEnabled());
}

void TfrmF_CostCash_Sale::LoadCoupon()
{
    // Only where a coupon can pay: a member, and a call type whose procedure takes one.
    if (!m_model->setup().member || !m_model->state(Tender::Coupon).enabled)
        return;
    // The argument bag is also filled by lblCouponClientClick(), so it is emptied before use.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), m_clientId);
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_GET_COUPON_CANUSE"));
    QString error;
    if (!OpenSysSQL(QryPkg, *SysSQLArgs, error) || QryPkg->IsNull())
        return;
    // Tag 1 is what makes the label answer a click. A failed or empty query returns above and
    // leaves it at 0, as buildTenders() set it.
    lblCouponClient->setProperty("Tag", 1);
    lblCouponClient->setText(QStringLiteral("可用电子券：") + QString::number(QryPkg->qry->recordCount()));
    lblCouponClient->setCursor(Qt::PointingHandCursor);
}

void TfrmF_CostCash_Sale::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The signing key must be in place before any payment of this checkout.
    WriteAppKeyFile();
    LoadCoupon();
}

void TfrmF_CostCash_Sale::lblCouponClientClick()
{
    if (lblCouponClient->property("Tag").toInt() != 1 || !m_model->state(Tender::Coupon).enabled)
        return;
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), m_clientId);
    ShowModalByName(QStringLiteral("TfrmF_CouponClient"));
    if (Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    // LookUpCoupon() reads the code from the model, so the code must be stored there before the
    // lookup, not just shown in the box.
    SetChkEnable(Tender::Coupon, 1);
    m_model->setSecond(Tender::Coupon, Params->GetString(QStringLiteral("CouponCode")));
    refresh();
    LookUpCoupon();
}

// Fetches the coupon's amount by code and member together, so another member's coupon gives no
// row. After an error or an empty answer the model's amount stays as it was; couponAccepted() runs
// its own check before the checkout can end.
void TfrmF_CostCash_Sale::LookUpCoupon()
{
    const QString code = m_model->state(Tender::Coupon).second;
    QString error;
    const QString sql = QStringLiteral("select AMT from VIW_T_L_COUPON_CLIENT where CODE=") + QuotedStr(code)
        + QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(m_clientId);
    if (!QryPkg->DBSQL(sql, error)) {
        ShowWarn(error, TipCaption);
        return;
    }
    if (QryPkg->IsNull()) {
        ShowWarn(QStringLiteral("电子券信息不存在/已过期/不属于该会员！"), TipCaption);
        return;
    }
    // The view gives whole yuan and the model wants fen: 50 becomes 5000.
    m_model->setCouponAmount(Fen(QryPkg->GetInt(QStringLiteral("AMT"))) * 100);
    refresh();
}

bool TfrmF_CostCash_Sale::couponAccepted()
{
    return CheckoutCouponAccepted(m_model->state(Tender::Coupon).second, m_clientId, m_model->due());
}

// True at once when the model asks for no password; otherwise the answer is the ModalResult the
// password window leaves in Params.
bool TfrmF_CostCash_Sale::passwordAccepted()
{
    if (!m_model->needsPassword())
        return true;
    ShowModalByName(QStringLiteral("TfrmF_CheckClientPass"));
    return Params->GetInteger(BagKey::ModalResult) == mrOk;
}

// The number is passed in because it has two sources: the scan just paid, or a kept order found
// paid later. It is empty when neither happened. Params must be filled before the dialog closes,
// since the caller reads them afterwards.
void TfrmF_CostCash_Sale::finish(const QString &tradeNo)
{
    CheckoutResult r = m_model->result();
    r.TRADENO = tradeNo;
    r.writeTo(*Params);
    setModalResult(mrOk);
}

// Also reached from the keypad and from Enter in an amount box. The typed figures are taken first,
// so the kept payment is settled against what the boxes say.
void TfrmF_CostCash_Sale::btnOkClick()
{
    if (!btnOk->isEnabled() || !takeTypedAmounts())
        return;
    // The kept order may have been paid: taking the amount again in another tender
    // would charge the customer twice.
    const Resolution resolution = resolveUnknown();
    if (resolution == Resolution::Kept || resolution == Resolution::Recomputed)
        return;
    // Two outcomes arrive here: nothing kept any more, or a kept payment found paid with no money
    // in other tenders.
    acceptAmounts();
}

bool TfrmF_CostCash_Sale::takeTypedAmounts()
{
    // Enter presses OK without leaving the box: a figure beyond the bound is refused first.
    if (!TakeMoneyLine(edtCOSTAMT)) {
        edtCOSTAMT->setFocus();
        return false;
    }
    // Stops at the first box that refuses its text and puts the operator there; the rows after it
    // are not looked at.
    for (const TenderRow &r : rows) {
        if (!TakeMoneyLine(r.amount)) {
            r.amount->setFocus();
            return false;
        }
    }
    return true;
}

// Checks amounts, then coupon, then password, so the member is not asked for a password when the
// checkout would be refused anyway. Any refusal leaves the dialog open.
void TfrmF_CostCash_Sale::acceptAmounts()
{
    if (const auto refusal = m_model->checkAmounts(false)) {
        ShowWarn(refusal->text, TipCaption);
        if (refusal->focus)
            row(*refusal->focus).amount->setFocus();
        return;
    }
    if (!couponAccepted() || !passwordAccepted())
        return;
    finish(m_collectedTradeNo);
}

TfrmF_CostCash_Sale::Resolution TfrmF_CostCash_Sale::resolveUnknown()
{
    if (!m_unknown)
        return Resolution::None;
    // A copy, because m_unknown is reset below while the tender and the order number are still
    // needed.
    const UnknownPayment kept = *m_unknown;
    // The relay has no query: only the operator can tell whether the customer paid.
    if (kept.wallet == Tender::Oskel) {
        // OK here drops the kept order and lets the press go on; any other answer keeps it and
        // stops the press.
        if (!AskOkCancel(UnknownRelayQuestion(kept.tradeNo), TipCaption))
            return Resolution::Kept;
        m_unknown.reset();
        return Resolution::None;
    }
    UnknownPaymentAnswer answer;
    {
        // The braces limit this object to the query itself, so it is gone before a message box
        // opens.
        const UnknownPaymentQuerying querying({lblQuerying});
        answer = QueryUnknownPayment(kept);
    }
    switch (answer.status) {
    case UnknownPaymentAnswer::NotPaid:
        m_unknown.reset();
        return Resolution::None;
    case UnknownPaymentAnswer::Paid:
        m_unknown.reset();
        // The wallet takes the amount the gateway reports, not the one asked for. Number and
        // amount are recorded as well, for finish() and for the question in done().
        m_model->collect(kept.wallet, answer.paid);
        m_collectedTradeNo = kept.tradeNo;
        m_collectedAmount = answer.paid;
        refresh();
        // The change the cashier saw no longer holds: closing now would hand back figures
        // nobody was shown.
        if (m_model->othersHoldMoney(kept.wallet)) {
            ShowWarn(UnknownPaymentPaidNotice(kept.tradeNo, answer.paid), TipCaption);
            return Resolution::Recomputed;
        }
        return Resolution::Collected;
    case UnknownPaymentAnswer::Open:
        break;
    }
    // m_unknown is untouched on this path, so the next OK or scan asks the gateway again.
    ShowWarn(UnknownPaymentWarning(kept.tradeNo), TipCaption);
    return Resolution::Kept;
}

// Takes one scanned payment from the code box to the end of the checkout. The checks run from the
// figures over coupon and code to the password, all before an order number is made, so a refused
// scan opens no payment window.
void TfrmF_CostCash_Sale::StartScan(Tender t)
{
    // A payment the customer may already have made is settled before a new order.
    switch (resolveUnknown()) {
    case Resolution::Kept:
    case Resolution::Recomputed:
        return;
    case Resolution::Collected:
        // The checkout closes as OK closes it; a refused check leaves it open with the
        // payment recorded and its wallet holding what was paid.
        acceptAmounts();
        return;
    case Resolution::None:
        break;
    }
    // One scan closes the checkout: another scan still waiting would go into the
    // result without ever being collected.
    m_model->clearOtherScans(t);
    refresh();
    // The scanned amount is checked by itself first; the check of all tenders runs only if that
    // one passes, and a single refusal is shown.
    auto refusal = m_model->checkScanAmount(t);
    if (!refusal)
        refusal = m_model->checkAmounts(true);
    if (refusal) {
        ShowWarn(refusal->text, TipCaption);
        if (refusal->focus)
            row(*refusal->focus).amount->setFocus();
        return;
    }
    if (!couponAccepted())
        return;
    const QString code = m_model->state(t).second.trimmed();
    if (code.isEmpty()) {
        ShowWarn(QStringLiteral("请扫描客户付款码！"), TipCaption);
        return;
    }
    if (!passwordAccepted())
        return;
    SetTradeNo();
    Params->Insert(QStringLiteral("Amt"), FenToYuan(m_model->state(t).amount));
    Params->Insert(QStringLiteral("UserKey"), code);
    Params->Insert(QStringLiteral("bAlipayReturn"), false);
    if (t == Tender::Oskel)
        Params->Insert(QStringLiteral("Title"), QStringLiteral("云POS支付"));
    // Cleared before the window opens because it is read afterwards: a true left by an earlier
    // payment would make this one look unresolved.
    Params->Insert(QStringLiteral("PayResultUnknown"), false);
    ShowModalByName(paymentWindow(t));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
        finish(TradeNo);
        return;
    }
    // Nothing is overwritten here: this point is reached only after resolveUnknown() returned
    // None, which leaves m_unknown empty.
    if (Params->GetBool(QStringLiteral("PayResultUnknown")))
        m_unknown = UnknownPayment {t, TradeNo, m_model->state(t).amount};
    // The used code is removed and the box gets the focus, ready for another scan; the amount
    // stays.
    m_model->setSecond(t, QString());
    refresh();
    row(t).second->setFocus();
}

void TfrmF_CostCash_Sale::btnReturnClick()
{
    if (btnOk->isEnabled())
        btnOkClick();
}

void TfrmF_CostCash_Sale::btnPayHelpClick()
{
    ShowInfo(QStringLiteral("同时支持支付宝付款码，微信付款码，可向销售商联系开通！"), TipCaption);
}

void TfrmF_CostCash_Sale::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Params outlives the dialog, so a call type left in it could be taken for the next
    // checkout's.
    Params->Insert(QStringLiteral("CallType"), QString());
    // The next caller says again what its save takes.
    Params->Insert(QStringLiteral("CheckoutNoRelay"), false);
    Params->Insert(QStringLiteral("CheckoutNoTrade"), false);
}

// Asks only when a visible dialog closes without OK. A payment still unknown goes before one found
// paid, as its outcome is the more urgent question. Declining returns without calling the base,
// which keeps the dialog open.
void TfrmF_CostCash_Sale::done(int result)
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

void TfrmF_CostCash_Sale::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Key is a reference, so the test below sees what the base made of it. An Enter handled here
    // goes back as 0.
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    if (tenderOfAmountBox(sender)) {
        Key = 0;
        btnReturnClick();
    } else if (const auto t = tenderOfSecondBox(sender)) {
        Key = 0;
        // Enter in the remark box is taken as well but starts nothing.
        if (*t == Tender::Coupon)
            LookUpCoupon();
        else if (*t == Tender::Alipay || *t == Tender::WeiXin || *t == Tender::Oskel)
            StartScan(*t);
    }
}
