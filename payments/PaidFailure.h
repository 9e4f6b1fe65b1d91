#pragma once

#include <QString>

class Pkg;
class QWidget;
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

// The text of such a box: failText, with MobilePaidLine as its second line when there
// is one (that line then written to ErrorLog.txt as ShowSaveFailure does).
QString PaidFailureText(const QString &failText, const CheckoutResult &r, const QString &serverText);

// The catalogued saving call of a checked-out transaction, as RunSysSQLCheck runs it
// with its boxes shown; the box of a failed read and of the procedure's refusal carry
// MobilePaidLine as their second line.
bool RunCheckoutSysSQL(QWidget *form, const Pkg &args, const CheckoutResult &r);
