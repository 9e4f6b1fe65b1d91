#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The requests of the WeChat Pay window to the merchant API (version 2: XML bodies
// signed with MD5) and the reading of its replies, without any widget.

enum class WXPayCall { Pay, Query, Refund };

// "/pay/micropay", "/pay/orderquery", "/secapi/pay/refund".
QString WXPayPath(WXPayCall call);
// "weixinpay.xml", "weixinquery.xml", "weixinrefund.xml".
QString WXPayFileName(WXPayCall call);

// The merchant values, chosen by option SpecialShop (1: the service provider's
// sub-merchant settings); the key opened from its sealed option.
struct WXMerchant
{
    QString appid;
    QString mch_id;
    QString key; // the API key: only ever part of the signed text
    QString sub_mch_id;
};
WXMerchant WXMerchantFromOptions();

struct WXOrder
{
    QString tradeNo; // out_trade_no (pay, query), transaction_id (refund)
    QString authCode; // pay
    double amount = 0; // yuan
    QString createIp; // pay
    QString opUserId; // refund: the employee's code
};

using WXFields = QList<QPair<QString, QString>>;

// The call's fields in XML order, the empty ones left out.
WXFields WXPayFields(WXPayCall call, const WXMerchant &merchant, const WXOrder &order, const QString &nonce);
// MD5 (upper case) of the fields sorted by name, joined as name=value by "&", with
// "key=" + the key at the end.
QString WXPaySign(const WXFields &fields, const QString &key);
// The body: the fields in their order and then sign, as one line of XML.
QString WXPayXml(const WXFields &fields, const QString &sign);
// Yuan as whole fen ("29" for 0.29).
QString WXFen(double yuan);

struct WXOutcome
{
    enum Kind {
        Done, // paid or refunded; the reply is kept
        Again, // ask again: the query after a pay, the next query, the refund again
        // No answer could be read (network error, time-out, unreadable reply) to a pay,
        // a query or a refund, or a query answered without saying paid, paying or not
        // paid (return_code not SUCCESS, another err_code, an empty trade_state): the
        // money may have moved, so the order is asked (a refund is left to the records).
        Unknown,
        Failed,
    };
    Kind kind = Failed;
    QString error; // the text for LastErrMsg; empty: leave LastErrMsg as it is
    QMap<QString, QString> reply; // the reply's elements by name (Done, and a query's notPaid)
    // A query (Failed) that found the order in a state other than SUCCESS and
    // USERPAYING, or no such order (ORDERNOTEXIST): the customer has certainly not paid it.
    bool notPaid = false;
};

inline constexpr char16_t WXNetworkError[] = u"请求异常，请检查网络连接！";

// The outcome of one request: transportOk false for a failed request.
WXOutcome ReadWXReply(WXPayCall call, bool transportOk, const QByteArray &reply);

// "insert into T_L_WXPAY(...) values(...)" from the kept reply, the fees in yuan.
QString WXInsertSql(const QMap<QString, QString> &reply, const QString &userId, const QString &shopId);
// The refund mark of the row wxpayId.
QString WXRefundSql(const QString &userId, const QString &wxpayId);
