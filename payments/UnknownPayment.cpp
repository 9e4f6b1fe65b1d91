/*
 * Asks Alipay or WeChat Pay what became of an earlier payment and supplies the texts shown to the
 * operator about it. QueryUnknownPayment picks the wallet; the matching query sends one request,
 * maps its outcome to Paid, NotPaid or Open, and records a paid order before it returns. The
 * amounts are then compared in fen. The UnknownPaymentQuerying guard has to exist before that call
 * starts, since the request blocks the thread that paints the labels.
 */
#include "payments/UnknownPayment.h"

#include "foundation/AppVar.h"
#include "foundation/LogFile.h"
#include "payments/MobileRequests.h"
#include "payments/PayRecord.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

// An order query that found the order in a final state other than paid answers no error
// text of its own: the state's description, or what the state means.
QString wxStateText(const QMap<QString, QString> &reply)
{
    const QString desc = reply.value(QStringLiteral("trade_state_desc")).trimmed();
    if (!desc.isEmpty())
        return desc;
    static const QMap<QString, QString> states = {{QStringLiteral("CLOSED"), QStringLiteral("订单已关闭")},
        {QStringLiteral("REVOKED"), QStringLiteral("订单已撤销")},
        {QStringLiteral("NOTPAY"), QStringLiteral("订单未支付")},
        {QStringLiteral("PAYERROR"), QStringLiteral("支付失败")},
        {QStringLiteral("REFUND"), QStringLiteral("订单已转入退款")}};
    const QString state = reply.value(QStringLiteral("trade_state")).trimmed();
    // A state that is not listed comes back as the gateway sent it; without a state the text is
    // empty.
    return states.value(state.toUpper(), state);
}

UnknownPaymentAnswer queryAlipay(const UnknownPayment &payment)
{
    AlipayOrder order;
    order.outTradeNo = payment.tradeNo;
    const AlipayExchange exchange
        = SendAlipayRequest(AlipayMethod::Query, AccOpt->GetString(QStringLiteral("APAppID")), order);
    UnknownPaymentAnswer answer;
    if (exchange.outcome.kind != AlipayOutcome::Done) {
        // Only notPaid makes the failure final. Anything else stays Open, because taking a lost
        // reply for unpaid could charge the customer twice.
        answer.status = exchange.outcome.notPaid ? UnknownPaymentAnswer::NotPaid : UnknownPaymentAnswer::Open;
        answer.error = exchange.outcome.error;
        return answer;
    }
    RecordAlipayPayment(exchange.outcome.response, payment.tradeNo, exchange.responseString);
    answer.status = UnknownPaymentAnswer::Paid;
    // Alipay reports yuan, and toVariant() takes the value as a JSON string or number. When it
    // cannot be read the attempt's own amount stands in, so no difference is logged later.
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
        answer.error = exchange.outcome.error;
        // The state text fills in only where the query gave no error, so a message from the
        // gateway is kept.
        if (answer.status == UnknownPaymentAnswer::NotPaid && answer.error.isEmpty())
            answer.error = QStringLiteral("请求失败，原因：") + wxStateText(exchange.outcome.reply);
        return answer;
    }
    RecordWXPayment(exchange.outcome.reply, payment.tradeNo, exchange.responseString);
    answer.status = UnknownPaymentAnswer::Paid;
    bool read = false;
    // WeChat Pay counts in whole fen, so "1250" is 12.50 yuan and needs no conversion. A failed
    // parse yields 0, which the attempt's amount then replaces.
    answer.paid = exchange.outcome.reply.value(QStringLiteral("total_fee")).trimmed().toLongLong(&read);
    if (!read)
        answer.paid = payment.amount;
    return answer;
}

} // namespace

UnknownPaymentAnswer QueryUnknownPayment(const UnknownPayment &payment)
{
    const UnknownPaymentAnswer answer = payment.wallet == Tender::WeiXin ? queryWXPay(payment) : queryAlipay(payment);
    // A difference is logged but does not change the result: for an attempt of 1250 and a report
    // of 1200 the caller gets Paid with 1200.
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

// Yes here means that the customer has not paid and money is taken again, so the text first sends
// the operator to check the merchant back end.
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

QString UnknownPaymentPaidNotice(const QString &tradeNo, Fen paid)
{
    return QStringLiteral("上一笔支付已确认成功（订单号：") + tradeNo + QStringLiteral("），已收款") + FenToText(paid)
        + QStringLiteral("元，请核对找零后再确定！");
}

QString CollectedPaymentCloseQuestion(const QString &tradeNo, Fen paid)
{
    return QStringLiteral("已收款") + FenToText(paid) + QStringLiteral("元（订单号：") + tradeNo
        + QStringLiteral("），取消结账后此笔收款不会计入单据，确定取消？");
}

// The labels must be non-null and distinct. A label listed twice would save the querying text as
// its second old text, and the destructor, going in the same order, would leave that on the
// screen.
UnknownPaymentQuerying::UnknownPaymentQuerying(const QList<QLabel *> &labels)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QLabel *label : labels) {
        m_labels.append({label, label->text()});
        label->setText(QString::fromUtf16(UnknownPaymentQueryingText));
    }
    // The request blocks this thread: the text must be laid out and on the screen before
    // it goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // repaint() draws at once, where update() would wait for the event loop that the request holds
    // up.
    for (QLabel *label : labels)
        label->repaint();
}

UnknownPaymentQuerying::~UnknownPaymentQuerying()
{
    // A label destroyed in the meantime has turned its QPointer null and is skipped.
    for (const auto &[label, before] : m_labels)
        if (label)
            label->setText(before);
    // Qt stacks override cursors, so this takes back exactly the one set in the constructor.
    QApplication::restoreOverrideCursor();
}
