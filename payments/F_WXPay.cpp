/*
 * Runs one WeChat payment or one refund as a small state machine on top of TfrmPayWindow. The
 * public Call methods all go through send(), which builds the order, does the exchange and keeps
 * the last successful reply for the database step. CallAllFunc sends the payment once and then
 * queries until the result is known or the time is up, while CallAllFunc_Return may send the
 * refund again. Both write to the database after a confirmed success, and a refund in doubt is
 * kept through KeepUnknownRefund.
 */
#include "payments/F_WXPay.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/MoneyRound.h"
#include "foundation/TextUtils.h"
#include "payments/MobileRequests.h"
#include "payments/PayClock.h"
#include "payments/PayRecord.h"
#include "payments/PaySettings.h"

#include <QFile>

namespace {

// The wait after each payment or query request; the refund loop does not use it.
constexpr int PauseMs = 4000;

} // namespace

TfrmF_WXPay::TfrmF_WXPay(QWidget *parent)
    : TfrmPayWindow(QStringLiteral("微信收银台"), QStringLiteral("微信收银台正在为您进行收款操作，请稍后……"), parent)
{
    SetVar();
}

// The merchant data is copied once, at construction, so options changed while the window is open
// take effect after another SetVar call.
void TfrmF_WXPay::SetVar()
{
    const WXMerchant merchant = WXMerchantFromOptions();
    appid = merchant.appid;
    mch_id = merchant.mch_id;
    key = merchant.key;
    sub_mch_id = merchant.sub_mch_id;
}

// m_reply and ResponseString change on Done alone, so an unclear or failed answer never replaces
// the data that is to be recorded. LastErrMsg likewise keeps its earlier text when the exchange
// brings no error.
WXOutcome::Kind TfrmF_WXPay::send(WXPayCall call)
{
    WXOrder order;
    order.tradeNo = TradeNo;
    order.authCode = UserKey;
    order.amount = Amt;
    if (call == WXPayCall::Pay)
        order.createIp = GetLocalIP();
    if (call == WXPayCall::Refund)
        order.opUserId = AppInfo->GetString(QStringLiteral("CODE"));
    const WXExchange exchange = SendWXPayRequest(call, {appid, mch_id, key, sub_mch_id}, order);
    // Overwritten by each request, so CallAllFunc_Return has to read it before sending the next
    // one.
    m_neverSent = exchange.neverSent;
    if (exchange.outcome.kind == WXOutcome::Done) {
        m_reply = exchange.outcome.reply;
        ResponseString = exchange.responseString;
    }
    if (!exchange.outcome.error.isEmpty())
        LastErrMsg = exchange.outcome.error;
    return exchange.outcome.kind;
}

WXOutcome::Kind TfrmF_WXPay::CallWXPay()
{
    return send(WXPayCall::Pay);
}

WXOutcome::Kind TfrmF_WXPay::CallQuery()
{
    return send(WXPayCall::Query);
}

WXOutcome::Kind TfrmF_WXPay::CallReturn()
{
    return send(WXPayCall::Refund);
}

// No state leads back to SendPay, so the payment request goes out at most once and a slow answer
// cannot charge the customer twice. A typical run is Pay giving Again, Query giving Again, then
// Query giving Done, which ends in Paid.
void TfrmF_WXPay::CallAllFunc()
{
    enum class State { SendPay, Query, Paid, Failed };
    // An answer that was lost is asked for like one that said to ask again.
    const auto next = [](WXOutcome::Kind kind) {
        return kind == WXOutcome::Done                               ? State::Paid
            : kind == WXOutcome::Again || kind == WXOutcome::Unknown ? State::Query
                                                                     : State::Failed;
    };
    setStatus(QStringLiteral("正在进行支付操作，请稍后……"));
    const QDateTime start = CurrentPayClock().now();
    State state = State::SendPay;
    while (stillRunning(start)) {
        CurrentPayClock().pump();
        if (state == State::SendPay) {
            const WXOutcome::Kind kind = CallWXPay();
            setStatus(QStringLiteral("正在进行支付请求……"));
            CurrentPayClock().wait(PauseMs);
            state = next(kind);
        } else if (state == State::Query) {
            setStatus(QStringLiteral("支付异常，正在查询支付状态……"));
            const WXOutcome::Kind kind = CallQuery();
            CurrentPayClock().pump();
            CurrentPayClock().wait(PauseMs);
            state = next(kind);
        } else {
            break;
        }
    }
    // The time ran out while the result was still open, so the payment is reported as unknown
    // rather than failed: the customer may have paid.
    if (state == State::Query) {
        finishUnknown();
        return;
    }
    if (state != State::Paid) {
        finishFailed();
        return;
    }
    showDoneMark();
    // The reply recorded is that of the request that gave Done, which may be the payment itself or
    // a later query.
    SaveDataToDB();
    finishDone(QStringLiteral("恭喜，支付成功！"));
}

// Looks at the configured path and whether the file exists; its contents and password are not
// tested here.
bool TfrmF_WXPay::certificateReady()
{
    const QString file = WXCertFile();
    if (file.isEmpty()) {
        LastErrMsg = QStringLiteral("未设置微信支付商户证书（Config.ini [Pay] WXCertFile），不能申请微信退款！");
        return false;
    }
    if (!QFile::exists(file)) {
        LastErrMsg = QStringLiteral("找不到微信支付商户证书文件：") + file + QStringLiteral("，不能申请微信退款！");
        return false;
    }
    return true;
}

void TfrmF_WXPay::CallAllFunc_Return()
{
    enum class State { SendRefund, Refunded, Unknown, Failed };
    setStatus(QStringLiteral("正在进行退款申请操作，请稍后……"));
    if (!certificateReady()) {
        finishFailed();
        return;
    }
    const QDateTime start = CurrentPayClock().now();
    State state = State::SendRefund;
    // A resend follows an answer (SYSTEMERROR) that does not say the refund was not paid
    // out: one that never leaves the shop leaves that refund in doubt, not failed.
    bool answered = false;
    while (stillRunning(start) && state == State::SendRefund) {
        CurrentPayClock().pump();
        const WXOutcome::Kind kind = CallReturn();
        setStatus(QStringLiteral("正在进行微信退款请求……"));
        // The order of the tests matters: a resend that never left is Unknown whatever its kind,
        // because an earlier request did get out. Example: the first request gives Again and was
        // sent, so answered becomes true; the second has m_neverSent set, and the state is
        // Unknown. Had the very first one not left, its own kind would decide.
        state = answered && m_neverSent  ? State::Unknown
            : kind == WXOutcome::Done    ? State::Refunded
            : kind == WXOutcome::Again   ? State::SendRefund
            : kind == WXOutcome::Unknown ? State::Unknown
                                         : State::Failed;
        // Updated after the state is chosen, so that answered speaks of earlier requests and not
        // of the one just made.
        answered = answered || !m_neverSent;
    }
    // The refund may have been paid out: the row must not be refunded again blindly.
    if (state == State::Unknown) {
        // Replaces the text of the last request. This state then also passes through finishFailed
        // below, so the row is not marked as refunded.
        LastErrMsg = QString::fromUtf16(RefundUnknownText);
        KeepUnknownRefund(windowTitle(), QStringLiteral("T_L_WXPAY"), Params->GetString(QStringLiteral("AlipayID")),
            TradeNo, FenToText(YuanToFen(Amt)));
    }
    if (state != State::Refunded) {
        finishFailed();
        return;
    }
    showDoneMark();
    UpDataToDB();
    finishDone(QStringLiteral("恭喜，微信申请退款成功！"));
}

void TfrmF_WXPay::SaveDataToDB()
{
    RecordWXPayment(m_reply, TradeNo, ResponseString);
}

void TfrmF_WXPay::UpDataToDB()
{
    record(WXRefundSql(AppInfo->GetString(BagKey::UserID), Params->GetString(QStringLiteral("AlipayID"))),
        QStringLiteral("微信退款已成功"), TradeNo, ResponseString);
}
