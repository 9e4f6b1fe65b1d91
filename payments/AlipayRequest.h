#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The requests of the Alipay window to the open platform's gateway and the reading of
// its replies, without any widget: biz_content, the signed text, the form body, the
// outcome of one reply and the statements that record it.

enum class AlipayMethod { Pay, Query, Refund };

// "alipay.trade.pay", "alipay.trade.query", "alipay.trade.refund".
QString AlipayMethodName(AlipayMethod method);
// The reply's member for the method: "alipay_trade_pay_response" ...
QString AlipayResponseName(AlipayMethod method);

struct AlipayOrder
{
    QString authCode; // the customer's payment code (pay)
    QString outTradeNo; // the merchant order number (pay, query)
    QString subject; // the payment item (pay)
    double amount = 0; // yuan (pay)
    QString tradeNo; // Alipay's trade number (refund)
    QString refundAmount; // as the caller passed it (refund)
};

// A compact JSON object of text members in the given order, every character outside
// ASCII written as \u and four hexadecimal digits (so the whole text is ASCII).
QString AsciiJsonObject(const QList<QPair<QString, QString>> &members);

// The method's biz_content.
QString AlipayBizContent(AlipayMethod method, const AlipayOrder &order);

// The request's parameters as name=value, sorted by name (app_id, biz_content,
// charset, method, sign_type, timestamp), values not encoded.
QStringList AlipayParams(AlipayMethod method, const QString &appId, const QString &bizContent, const QDateTime &time);

// The signed text: the sorted entries joined by "&".
QString MakeString(const QStringList &params);

// The HTML form body: the entries and then sign, each name and value percent-encoded
// as UTF-8.
QByteArray AlipayFormBody(const QStringList &params, const QString &sign);

struct AlipayOutcome
{
    enum Kind {
        Done, // paid or refunded; response holds the reply's response object
        Again, // the gateway refused the signature: send the same request again
        Query, // the payment's state is open: ask for it
        // A query found the order but not paid (WAIT_BUYER_PAY, no or another
        // trade_status): ask again a little later.
        Waiting,
        // No answer could be read (network error, time-out, unreadable reply) to a pay
        // request or a query, or a query answered without saying paid, waiting or not
        // paid (10003, 20000, another code, no response member): the gateway may have
        // taken the money, so it is asked.
        Unknown,
        Failed,
    };
    Kind kind = Failed;
    QString error; // the text for LastErrMsg; empty: leave LastErrMsg as it is
    QJsonObject response;
    // A query (Failed) that found the order closed or never made: the customer has
    // certainly not paid it.
    bool notPaid = false;
};

// The text of a request that failed on the way or was answered unreadably.
inline constexpr char16_t AlipayNetworkError[] = u"请求异常，请检查网络连接！";

// The error text of a query that found the order not yet paid, and of one that found
// it closed.
inline constexpr char16_t AlipayWaitingError[] = u"等待顾客确认付款";
inline constexpr char16_t AlipayClosedError[] = u"交易已关闭，顾客未付款";

// The outcome of one request: transportOk false for a failed request (reply unused).
// A query's code 10000 is paid only with trade_status TRADE_SUCCESS or TRADE_FINISHED;
// TRADE_CLOSED, and code 40004 with ACQ.TRADE_NOT_EXIST, are not paid for certain;
// any other answer to a query is Unknown.
AlipayOutcome ReadAlipayReply(AlipayMethod method, bool transportOk, const QByteArray &reply);

// "insert into T_L_ALIPAY(...) values(...)" for the kept response object: the ten
// reply members as quoted texts or NULL, then the employee, the shop and the app ID.
QString AlipayInsertSql(
    const QJsonObject &response, const QString &userId, const QString &shopId, const QString &appId);

// The refund mark of the row alipayId.
QString AlipayRefundSql(const QString &userId, const QString &alipayId);
