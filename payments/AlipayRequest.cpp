/*
 * Turns an Alipay order into the texts of a gateway request and turns the reply into an outcome
 * the caller can act on; nothing here sends, signs or runs SQL. For a request, AlipayBizContent
 * feeds AlipayParams, MakeString joins those entries into the text to sign, and AlipayFormBody
 * encodes the same entries with the finished signature. ReadAlipayReply then classifies the
 * answer, and the response it keeps on success is what AlipayInsertSql expects. The functions
 * share no state, but the body must be built from the very list that was signed, or the signature
 * no longer matches.
 */
#include "payments/AlipayRequest.h"

#include "foundation/Pkg.h"
#include "foundation/SqlText.h"
#include "foundation/UrlEncode.h"
#include "foundation/WebUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QJsonParseError>

#include <algorithm>

namespace {

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u > 0x7e) {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// A member's value as the text that goes into the table; numbers as their shortest form.
QString memberText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return Pkg::FloatToText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and a missing member both read as empty text, so the callers compare codes without
    // first asking whether they are there.
    default:
        return {};
    }
}

// Prefers sub_msg, the more specific text, over msg. With neither the result is empty, which
// AlipayOutcome defines as leaving LastErrMsg alone.
QString failureText(const QJsonObject &response)
{
    const QString sub = memberText(response.value(QStringLiteral("sub_msg")));
    return sub.isEmpty() ? memberText(response.value(QStringLiteral("msg"))) : sub;
}

} // namespace

QString AlipayMethodName(AlipayMethod method)
{
    switch (method) {
    case AlipayMethod::Pay:
        return QStringLiteral("alipay.trade.pay");
    case AlipayMethod::Query:
        return QStringLiteral("alipay.trade.query");
    case AlipayMethod::Refund:
        // Refund leaves the switch and takes the return below, so the function ends in a return on
        // every path. AlipayBizContent is built the same way.
        break;
    }
    return QStringLiteral("alipay.trade.refund");
}

QString AlipayResponseName(AlipayMethod method)
{
    return AlipayMethodName(method).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1String("_response");
}

// Keeps the order and any repeated name as given; an empty list gives {}. Values are quoted
// without exception, so an amount of 5 is sent as "5" and not as a number.
QString AsciiJsonObject(const QList<QPair<QString, QString>> &members)
{
    QStringList parts;
    for (const auto &[name, value] : members)
        parts << jsonString(name) + QLatin1Char(':') + jsonString(value);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString AlipayBizContent(AlipayMethod method, const AlipayOrder &order)
{
    switch (method) {
    case AlipayMethod::Pay:
        // The amount is formatted here from a double, whereas a refund's amount is already text
        // and goes through untouched. The timeout_express of 1m limits the time in which the order
        // can be paid to one minute.
        return AsciiJsonObject(
            {{QStringLiteral("auth_code"), order.authCode}, {QStringLiteral("out_trade_no"), order.outTradeNo},
                {QStringLiteral("scene"), QStringLiteral("bar_code")}, {QStringLiteral("subject"), order.subject},
                {QStringLiteral("total_amount"), Pkg::FloatToText(order.amount)},
                {QStringLiteral("timeout_express"), QStringLiteral("1m")}});
    case AlipayMethod::Query:
        return AsciiJsonObject({{QStringLiteral("out_trade_no"), order.outTradeNo}});
    case AlipayMethod::Refund:
        break;
    }
    return AsciiJsonObject(
        {{QStringLiteral("trade_no"), order.tradeNo}, {QStringLiteral("refund_amount"), order.refundAmount}});
}

QStringList AlipayParams(AlipayMethod method, const QString &appId, const QString &bizContent, const QDateTime &time)
{
    // There is no sign entry, because the signature is computed from this list; AlipayFormBody
    // adds it afterwards. The time is formatted as passed, without a zone conversion.
    QStringList params = {QLatin1String("app_id=") + appId, QLatin1String("biz_content=") + bizContent,
        QStringLiteral("charset=utf-8"), QLatin1String("method=") + AlipayMethodName(method),
        QStringLiteral("sign_type=RSA"),
        QLatin1String("timestamp=") + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    // Compares the names alone, up to the first equals sign, so a value never influences the
    // order. The list above is already sorted; this keeps it so when a parameter is added.
    std::sort(params.begin(), params.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('='), 0, 0) < b.section(QLatin1Char('='), 0, 0);
    });
    return params;
}

QString MakeString(const QStringList &params)
{
    QString text;
    MakeQueryParams(params, text);
    return text;
}

QByteArray AlipayFormBody(const QStringList &params, const QString &sign)
{
    QStringList fields;
    for (const QString &entry : params + QStringList {QLatin1String("sign=") + sign}) {
        // Splits at the first equals sign, since values may hold more: a Base64 signature ending
        // in "==" keeps both in its value, where they are encoded. An entry must therefore contain
        // one.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        fields << UrlEncodeText(entry.left(equals)) + QLatin1Char('=') + UrlEncodeText(entry.mid(equals + 1));
    }
    return fields.join(QLatin1Char('&')).toLatin1();
}

AlipayOutcome ReadAlipayReply(AlipayMethod method, bool transportOk, const QByteArray &reply)
{
    AlipayOutcome outcome;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
    // An empty reply is a parse error too and ends here. When the transport failed, whatever was
    // parsed is ignored.
    if (!transportOk || parseError.error != QJsonParseError::NoError) {
        outcome.error = QString::fromUtf16(AlipayNetworkError);
        // A payment may have been taken all the same, a refund paid out.
        outcome.kind = AlipayOutcome::Unknown;
        return outcome;
    }
    const QString responseName = AlipayResponseName(method);
    const QJsonObject root = document.object();
    // A query that does not say paid, waiting or not paid tells nothing about the
    // customer's money: it is asked again, like one whose answer was lost.
    const AlipayOutcome::Kind otherwise
        = method == AlipayMethod::Query ? AlipayOutcome::Unknown : AlipayOutcome::Failed;
    // Checked step by step because the reply may be valid JSON and still be an array, lack the
    // method's member or carry no code.
    if (!document.isObject() || !JsonHasKey(root, responseName) || !root.value(responseName).isObject()
        || !JsonHasKey(root.value(responseName), QStringLiteral("code"))) {
        outcome.kind = otherwise;
        return outcome; // the error text stays as it was
    }
    const QJsonObject response = root.value(responseName).toObject();
    const QString code = memberText(response.value(QStringLiteral("code")));
    const QString subCode = memberText(response.value(QStringLiteral("sub_code")));
    // Text and kind are preset for a refusal, and the branches below change just what differs. A
    // payment answered with an unlisted code falls through them all and stays Failed with the
    // gateway's text.
    outcome.error = failureText(response);
    outcome.kind = otherwise;
    if (code == QLatin1String("10000") && method == AlipayMethod::Query) {
        // The query finds orders the customer has not paid (yet) as well.
        const QString status = memberText(response.value(QStringLiteral("trade_status")));
        if (status == QLatin1String("TRADE_SUCCESS") || status == QLatin1String("TRADE_FINISHED")) {
            outcome.kind = AlipayOutcome::Done;
            outcome.response = response;
            outcome.error.clear();
        } else if (status == QLatin1String("TRADE_CLOSED")) {
            outcome.kind = AlipayOutcome::Failed;
            outcome.error = QString::fromUtf16(AlipayClosedError);
            outcome.notPaid = true;
        } else {
            // Reached by WAIT_BUYER_PAY as well as by a missing or unknown trade_status.
            outcome.kind = AlipayOutcome::Waiting;
            outcome.error = QString::fromUtf16(AlipayWaitingError);
        }
    } else if (code == QLatin1String("10000")) {
        // For a payment or a refund code 10000 is enough; trade_status is consulted for queries
        // alone.
        outcome.kind = AlipayOutcome::Done;
        outcome.response = response;
        outcome.error.clear();
    } else if (code == QLatin1String("40002")) {
        // Applies to all three methods. Another sub_code under 40002 keeps the preset kind:
        // Unknown for a query, Failed for the others.
        if (subCode == QLatin1String("isv.invalid-signature"))
            outcome.kind = AlipayOutcome::Again;
    } else if (method == AlipayMethod::Query && code == QLatin1String("40004")
        && subCode == QLatin1String("ACQ.TRADE_NOT_EXIST")) {
        // The gateway's own text stays in error here, unlike the closed order above, which gets a
        // fixed one.
        outcome.kind = AlipayOutcome::Failed;
        outcome.notPaid = true;
    } else if (method == AlipayMethod::Pay && (code == QLatin1String("10003") || code == QLatin1String("20000"))) {
        // Neither code settles the payment: 10003 means the customer still has to confirm, 20000
        // that the gateway could not tell. The caller has to query before treating it as paid or
        // refused.
        outcome.kind = AlipayOutcome::Query;
    } else if (method == AlipayMethod::Pay && subCode == QLatin1String("ACQ.PAYMENT_AUTH_CODE_INVALID")) {
        // Replaces the text alone; the kind remains Failed, and a new payment code is needed.
        outcome.error = QStringLiteral("获取顾客账户信息失败，请顾客刷新付款码后重新收款");
    }
    return outcome;
}

QString AlipayInsertSql(const QJsonObject &response, const QString &userId, const QString &shopId, const QString &appId)
{
    // The order must match the column list in the statement below, with the employee, shop and app
    // ID after these ten. A name added here needs its column there.
    static const char *const members[] = {"trade_no", "out_trade_no", "buyer_user_id", "buyer_logon_id", "total_amount",
        "receipt_amount", "buyer_pay_amount", "point_amount", "gmt_payment", "store_name"};
    QStringList values;
    for (const char *member : members) {
        const QJsonValue value = response.value(QLatin1String(member));
        // An absent member becomes NULL, while an empty text still goes through QuotedStr, so the
        // table can tell the two apart. Amounts are quoted as well and left to the server to
        // convert.
        values << (value.isUndefined() || value.isNull() ? QStringLiteral("NULL") : QuotedStr(memberText(value)));
    }
    values << QuotedStr(userId) << QuotedStr(shopId) << QuotedStr(appId);
    return QStringLiteral("insert into T_L_ALIPAY(trade_no, out_trade_no, buyer_user_id, buyer_logon_id, "
                          "total_amount, receipt_amount, buyer_pay_amount, point_amount, gmt_payment, store_name, "
                          "CREATEUSER, T_L_SHOP_ID, APPID) values(")
        + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Marks the whole payment as returned: ReturnAmt is copied from the row's own total_amount, and
// the date comes from the database server's clock. Running it again for the same row overwrites
// the employee and the date.
QString AlipayRefundSql(const QString &userId, const QString &alipayId)
{
    return QLatin1String("UPDATE T_L_ALIPAY SET IsReturn=1,ReturnAmt=total_amount,ReturnEmploy=") + QuotedStr(userId)
        + QLatin1String(",RETURNDATE=GETDATE() WHERE ID=") + QuotedStr(alipayId);
}
