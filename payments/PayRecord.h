#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// Runs the statement that records a payment or a refund the gateway has already
// carried out. When it fails the money has moved all the same: the whole reply goes
// to ErrorLog.txt as one line under what, and a warning names the trade number (and
// the payment row, when given) so that the row can be put right by hand. Nothing is
// shown when the record is written. False when the record failed.
bool RecordPayment(const QString &sql, const QString &what, const QString &tradeNo, const QString &reply,
    const QString &rowId = QString());

// The relay refund of T_L_OSKELPAY row rowId has gone through: the row is marked
// refunded. When the mark fails the row's ID is kept for the rest of the program run,
// so that no report pays the same row out a second time; false then.
bool RecordRelayRefund(const QString &rowId, const QString &tradeNo, const QString &reply);

// Whether the row rowId of a payment table was refunded during this run while its mark
// failed, so that the table still holds it unrefunded.
bool IsUnmarkedRefund(const QString &table, const QString &rowId);
// A refund sent whose answer was lost (or unreadable): the gateway may have paid it out.
// ErrorLog.txt gets a line under caption with "退款结果未知", the trade number and the
// amount, and the row of table is refused for another refund for the rest of the run.
void KeepUnknownRefund(
    const QString &caption, const QString &table, const QString &rowId, const QString &tradeNo, const QString &amount);
// Whether the refund of that row ended unknown in this run.
bool IsUnknownRefund(const QString &table, const QString &rowId);
inline constexpr char16_t RefundUnknownText[] = u"退款结果未知，请在支付记录中查询后再退款！";

// Forgets every kept row (a new run, as the tests see it).
void ForgetUnmarkedRefunds();

// The T_L_ALIPAY row of a paid Alipay order (the response object of its reply) and
// the T_L_WXPAY row of a paid WeChat Pay order (the elements of its reply), recorded as
// above under the employee and shop signed in; tradeNo is the merchant order number.
void RecordAlipayPayment(const QJsonObject &response, const QString &tradeNo, const QString &reply);
void RecordWXPayment(const QMap<QString, QString> &elements, const QString &tradeNo, const QString &reply);
