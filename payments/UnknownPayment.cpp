#include "payments/UnknownPayment.h"

#include "foundation/AppVar.h"
#include "foundation/LogFile.h"
#include "payments/MobileRequests.h"
#include "payments/PayRecord.h"

namespace {

UnknownPaymentAnswer queryAlipay(const UnknownPayment &payment)
{
    AlipayOrder order;
    order.outTradeNo = payment.tradeNo;
    const AlipayExchange exchange
        = SendAlipayRequest(AlipayMethod::Query, AccOpt->GetString(QStringLiteral("APAppID")), order);
    UnknownPaymentAnswer answer;
    if (exchange.outcome.kind != AlipayOutcome::Done) {
        answer.status = exchange.outcome.notPaid ? UnknownPaymentAnswer::NotPaid : UnknownPaymentAnswer::Open;
        return answer;
    }
    RecordAlipayPayment(exchange.outcome.response, payment.tradeNo, exchange.responseString);
    answer.status = UnknownPaymentAnswer::Paid;
    if (!TextToFen(
            exchange.outcome.response.value(QStringLiteral("total_amount")).toVariant().toString(), &answer.paid))
        answer.paid = payment.amount;
    return answer;
}

UnknownPaymentAnswer queryWXPay(const UnknownPayment &payment)
{
    WXOrder order;
    order.tradeNo = payment.tradeNo;
    const WXExchange exchange = SendWXPayRequest(WXPayCall::Query, WXMerchantFromOptions(), order);
    UnknownPaymentAnswer answer;
    if (exchange.outcome.kind != WXOutcome::Done) {
        answer.status = exchange.outcome.notPaid ? UnknownPaymentAnswer::NotPaid : UnknownPaymentAnswer::Open;
        return answer;
    }
    RecordWXPayment(exchange.outcome.reply, payment.tradeNo, exchange.responseString);
    answer.status = UnknownPaymentAnswer::Paid;
    bool read = false;
    answer.paid = exchange.outcome.reply.value(QStringLiteral("total_fee")).trimmed().toLongLong(&read);
    if (!read)
        answer.paid = payment.amount;
    return answer;
}

} // namespace

UnknownPaymentAnswer QueryUnknownPayment(const UnknownPayment &payment)
{
    const UnknownPaymentAnswer answer = payment.wallet == Tender::WeiXin ? queryWXPay(payment) : queryAlipay(payment);
    if (answer.status == UnknownPaymentAnswer::Paid && answer.paid != payment.amount)
        WriteLogFile(ErrorLogFile,
            QStringLiteral("订单号：") + payment.tradeNo + QStringLiteral("，发起支付金额：")
                + FenToText(payment.amount) + QStringLiteral("元，实际支付金额：") + FenToText(answer.paid)
                + QStringLiteral("元"));
    return answer;
}

QString UnknownPaymentWarning(const QString &tradeNo)
{
    return QStringLiteral("上一笔支付结果未知（订单号：") + tradeNo
        + QStringLiteral("），请稍后再试或到支付记录中查询！");
}

QString UnknownRelayQuestion(const QString &tradeNo)
{
    return QStringLiteral("上一笔云POS支付结果未知（订单号：") + tradeNo
        + QStringLiteral("），请在商户后台核实顾客是否已付款。确认顾客未付款并重新收款？");
}

QString UnknownPaymentCloseQuestion(const QString &tradeNo)
{
    return QStringLiteral("上一笔支付结果未知（订单号：") + tradeNo
        + QStringLiteral("），顾客可能已付款，确定取消结账？");
}
