/*
 * Runs an Alipay payment or refund in the payment window, from the first request to the database
 * record. CallAllFunc and CallAllFunc_Return are loops over a small state machine, and each
 * request in them goes through send, which sorts the reply into an outcome kind. Only a Done reply
 * is kept, in m_response and ResponseString, and the recording methods read it from there. Order
 * number, amount and the other inputs must therefore be set before a run starts, and recording
 * must follow a Done.
 */
#include "payments/F_Alipay.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "payments/MobileRequests.h"
#include "payments/PayClock.h"
#include "payments/PayRecord.h"

namespace {

// Milliseconds between two queries while the customer has yet to confirm or a query's answer was
// lost.
constexpr int PauseMs = 4000;

} // namespace

// The application ID is read once, here, so AccOpt must be loaded before the window is created.
TfrmF_Alipay::TfrmF_Alipay(QWidget *parent)
    : TfrmPayWindow(
        QStringLiteral("支付宝收银台"), QStringLiteral("支付宝收银台正在为您进行收款操作，请稍后……"), parent)
{
    AppID = AccOpt->GetString(QStringLiteral("APAppID"));
}

// An outcome without error text leaves the earlier LastErrMsg in place. The stored reply changes
// only on Done, so a request that fails later cannot overwrite the reply of a successful one.
AlipayOutcome::Kind TfrmF_Alipay::send(AlipayMethod method, const AlipayOrder &order)
{
    const AlipayExchange exchange = SendAlipayRequest(method, AppID, order);
    if (!exchange.outcome.error.isEmpty())
        LastErrMsg = exchange.outcome.error;
    if (exchange.outcome.kind == AlipayOutcome::Done) {
        m_response = exchange.outcome.response;
        ResponseString = exchange.responseString;
    }
    return exchange.outcome.kind;
}

// A repeated request carries the same TradeNo, so every attempt of a run concerns one order.
AlipayOutcome::Kind TfrmF_Alipay::CallAlipay()
{
    AlipayOrder order;
    order.authCode = UserKey;
    order.outTradeNo = TradeNo;
    order.subject = Title;
    order.amount = Amt;
    return send(AlipayMethod::Pay, order);
}

// Asks by our own order number, which is known even when the reply to the payment request was
// lost.
AlipayOutcome::Kind TfrmF_Alipay::CallQuery()
{
    AlipayOrder order;
    order.outTradeNo = TradeNo;
    return send(AlipayMethod::Query, order);
}

// Names the payment by tradeNo, unlike pay and query, which use outTradeNo.
AlipayOutcome::Kind TfrmF_Alipay::CallReturn()
{
    AlipayOrder order;
    order.tradeNo = Params->GetString(QStringLiteral("TradeNo"));
    order.refundAmount = Params->GetString(QStringLiteral("refund_amount"));
    return send(AlipayMethod::Refund, order);
}

// Sends the payment, then queries when its outcome is open. Once querying has begun no state leads
// back to SendPay, so an order that may already be paid is not charged again.
void TfrmF_Alipay::CallAllFunc()
{
    enum class State { SendPay, QueryAfterPay, QueryAgain, Paid, Failed };
    setStatus(QStringLiteral("正在进行支付操作，请稍后……"));
    const QDateTime start = CurrentPayClock().now();
    State state = State::SendPay;
    // The query of an order still waiting, or of an answer that was lost, comes 4 s
    // later; otherwise there is no pause: the gateway answers each request in its time.
    while (stillRunning(start)) {
        CurrentPayClock().pump();
        if (state == State::SendPay) {
            const AlipayOutcome::Kind kind = CallAlipay();
            setStatus(QStringLiteral("正在进行支付请求……"));
            // Again repeats the payment request at once. An unknown outcome is queried, not taken
            // as a failure, because the money may have moved; kinds not named here end the run as
            // failed.
            state = kind == AlipayOutcome::Done                                  ? State::Paid
                : kind == AlipayOutcome::Again                                   ? State::SendPay
                : kind == AlipayOutcome::Query || kind == AlipayOutcome::Unknown ? State::QueryAfterPay
                                                                                 : State::Failed;
        } else if (state == State::QueryAfterPay || state == State::QueryAgain) {
            setStatus(state == State::QueryAfterPay ? QStringLiteral("支付异常，正在查询支付状态……")
                                                    : QStringLiteral("查询异常，正在重新查询支付状态……"));
            switch (CallQuery()) {
            case AlipayOutcome::Done:
                state = State::Paid;
                break;
            case AlipayOutcome::Again:
                state = State::QueryAgain;
                break;
            // The state stays as it is, so the next pass simply queries again after the pause.
            case AlipayOutcome::Waiting:
                setStatus(QStringLiteral("等待顾客确认付款……"));
                CurrentPayClock().wait(PauseMs);
                break;
            case AlipayOutcome::Unknown:
                state = State::QueryAgain;
                CurrentPayClock().wait(PauseMs);
                break;
            default:
                state = State::Failed;
            }
        } else {
            break;
        }
    }
    CurrentPayClock().pump();
    // Ending in a query state means the run stopped without an answer, and the payment may still
    // have gone through. It must not be reported as failed. Ending in SendPay does count as
    // failed.
    if (state == State::QueryAfterPay || state == State::QueryAgain) {
        finishUnknown();
        return;
    }
    if (state != State::Paid) {
        finishFailed();
        return;
    }
    showDoneMark();
    SaveDataToDB();
    finishDone(QStringLiteral("恭喜，支付成功！"));
}

// Only Again repeats the refund. Unlike a payment, an unknown refund is neither resent nor queried
// here, since a second request might refund twice.
void TfrmF_Alipay::CallAllFunc_Return()
{
    enum class State { SendRefund, Refunded, Unknown, Failed };
    setStatus(QStringLiteral("正在进行退款申请操作，请稍后……"));
    const QDateTime start = CurrentPayClock().now();
    State state = State::SendRefund;
    while (stillRunning(start) && state == State::SendRefund) {
        CurrentPayClock().pump();
        const AlipayOutcome::Kind kind = CallReturn();
        setStatus(QStringLiteral("正在进行支付宝退款请求……"));
        state = kind == AlipayOutcome::Done  ? State::Refunded
            : kind == AlipayOutcome::Again   ? State::SendRefund
            : kind == AlipayOutcome::Unknown ? State::Unknown
                                             : State::Failed;
    }
    // Keeps the refund's record ID, trade number and amount, then falls through to the failure
    // exit below, as Unknown is not Refunded. LastErrMsg is replaced first, so that finishFailed
    // finds the text for an unknown refund.
    if (state == State::Unknown) {
        LastErrMsg = QString::fromUtf16(RefundUnknownText);
        KeepUnknownRefund(windowTitle(), QStringLiteral("T_L_ALIPAY"), Params->GetString(QStringLiteral("AlipayID")),
            Params->GetString(QStringLiteral("TradeNo")), Params->GetString(QStringLiteral("refund_amount")));
    }
    if (state != State::Refunded) {
        finishFailed();
        return;
    }
    showDoneMark();
    UpDataToDB();
    finishDone(QStringLiteral("恭喜，支付宝申请退款成功！"));
}

void TfrmF_Alipay::SaveDataToDB()
{
    RecordAlipayPayment(m_response, TradeNo, ResponseString);
}

// AlipayID selects the stored payment to mark as refunded, while ResponseString holds the refund's
// own reply from the last Done.
void TfrmF_Alipay::UpDataToDB()
{
    record(AlipayRefundSql(AppInfo->GetString(BagKey::UserID), Params->GetString(QStringLiteral("AlipayID"))),
        QStringLiteral("支付宝退款已成功"), Params->GetString(QStringLiteral("TradeNo")), ResponseString);
}
