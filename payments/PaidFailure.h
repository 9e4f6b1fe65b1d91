#pragma once

#include <QString>

struct CheckoutResult;

// A save that fails after the checkout took mobile money must say so, or the cashier
// takes the money a second time. The line names the wallet, the amount and the order:
// "顾客已付款：支付宝 88.80元，订单号：<TRADENO>。请勿重复收款，此笔款项可在支付记录中查到。"
// (the order part only when TRADENO is not empty; several wallets joined by "、").
// Empty when the result carries no Alipay, WeChat Pay or relay amount.
QString MobilePaidLine(const CheckoutResult &r);

// The caller's own failure box (failText, caption), with MobilePaidLine as its second
// line when there is one; that line then goes to ErrorLog.txt followed by the server's
// text, so the payment can be matched to the bill that was not booked.
void ShowSaveFailure(
    const QString &failText, const QString &caption, const CheckoutResult &r, const QString &serverText);
