#pragma once

#include "foundation/MoneyRound.h"
#include "payments/CheckoutModel.h"

#include <QString>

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
