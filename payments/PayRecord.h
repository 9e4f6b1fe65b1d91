#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// Runs the statement that records a payment or a refund the gateway has already
// carried out. When it fails the money has moved all the same: the whole reply goes
// to ErrorLog.txt as one line under what, and a warning names the trade number so
// that the row can be put right by hand. Nothing is shown when the record is written.
void RecordPayment(const QString &sql, const QString &what, const QString &tradeNo, const QString &reply);

// The T_L_ALIPAY row of a paid Alipay order (the response object of its reply) and
// the T_L_WXPAY row of a paid WeChat Pay order (the elements of its reply), recorded as
// above under the employee and shop signed in; tradeNo is the merchant order number.
void RecordAlipayPayment(const QJsonObject &response, const QString &tradeNo, const QString &reply);
void RecordWXPayment(const QMap<QString, QString> &elements, const QString &tradeNo, const QString &reply);
