#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutModel.h"

#include <QList>
#include <QPointer>
#include <QString>

class QLabel;

// A scanned payment whose outcome its window could not learn (the answer was lost, or
// the minute ran out while the order was still open): the customer may have paid it.
// The checkout keeps it and resolves it before it takes money again.
struct UnknownPayment
{
    Tender wallet = Tender::Alipay;
    QString tradeNo;
    Fen amount = 0; // the amount of that attempt
};

// What one order query found out about such an Alipay or WeChat Pay payment.
struct UnknownPaymentAnswer
{
    enum Status {
        Paid, // the payment row is written (T_L_ALIPAY / T_L_WXPAY)
        NotPaid, // closed or never made: the customer has certainly not paid
        Open, // still waiting, or no answer could be read
    };
    Status status = Open;
    Fen paid = 0; // Paid: the amount the gateway reports; the attempt's when it reports none
    QString error; // NotPaid: what the gateway said, as the query's LastErrMsg
};

// Sends one order query (alipay.trade.query, /pay/orderquery) and records a paid order
// as its payment window would; a paid amount other than the attempt's goes to
// ErrorLog.txt with the order number.
UnknownPaymentAnswer QueryUnknownPayment(const UnknownPayment &payment);

// "上一笔支付结果未知（订单号：…），请稍后再试或到支付记录中查询！"
QString UnknownPaymentWarning(const QString &tradeNo);
// The relay has no query: the operator is asked whether the customer has not paid.
QString UnknownRelayQuestion(const QString &tradeNo);
// Asked before the checkout is closed without a result.
QString UnknownPaymentCloseQuestion(const QString &tradeNo);
// "上一笔支付已确认成功（订单号：…），已收款…元，请核对找零后再确定！": the kept order was
// found paid while other tenders hold money, so the checkout stays open on new figures.
QString UnknownPaymentPaidNotice(const QString &tradeNo, Fen paid);
// Asked before the checkout is closed without a result once a kept order was found paid
// and recorded.
QString CollectedPaymentCloseQuestion(const QString &tradeNo, Fen paid);

// While a checkout asks a gateway about a kept order: "正在查询支付状态，请稍候……" in
// the labels and the wait cursor, painted before the query goes out; both go when it ends.
class UnknownPaymentQuerying
{
public:
    explicit UnknownPaymentQuerying(const QList<QLabel *> &labels);
    ~UnknownPaymentQuerying();
    UnknownPaymentQuerying(const UnknownPaymentQuerying &) = delete;
    UnknownPaymentQuerying &operator=(const UnknownPaymentQuerying &) = delete;

private:
    QList<QPair<QPointer<QLabel>, QString>> m_labels; // each with the text it had
};
inline constexpr char16_t UnknownPaymentQueryingText[] = u"正在查询支付状态，请稍候……";
