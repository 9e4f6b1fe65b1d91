/*
 * Builds the WeChat Pay request texts, classifies the replies and composes the SQL that records
 * them; sending and executing are left to the caller. WXMerchantFromOptions supplies the
 * credentials, WXPayFields turns them and an order into a field list, WXPaySign signs that list
 * and WXPayXml wraps the same list plus the signature. The list must not change between those last
 * two steps, or the signature no longer matches the body. ReadWXReply then sorts the answer into
 * an outcome, whose kept elements WXInsertSql can store. Apart from the option lookups, the
 * functions keep no state between calls.
 */
#include "payments/WXPayRequest.h"

#include "foundation/AppVar.h"
#include "foundation/MoneyRound.h"
#include "foundation/Pkg.h"
#include "foundation/SecretOptions.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"
#include "foundation/WebUtils.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace {

QString option(const char *name)
{
    return AccOpt->GetString(QString::fromLatin1(name));
}

// Case is ignored, so "Success" and "SUCCESS" count as the same code; a missing element arrives as
// an empty string and matches none of the codes.
bool same(const QString &value, const char *expected)
{
    return value.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// The reply's elements under its root, by name; false when it is no well-formed XML.
bool readElements(const QByteArray &reply, QMap<QString, QString> *elements)
{
    QXmlStreamReader xml(reply);
    // Depth 1 is the root and depth 2 its direct children. Deeper elements are walked to keep the
    // count right, but their text is not collected.
    int depth = 0;
    QString name;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2) {
                name = xml.name().toString();
                text.clear();
            }
        } else if (xml.isCharacters() && depth == 2) {
            // Appended rather than assigned, because the reader may deliver one element's text in
            // several pieces, for example around a CDATA section.
            text += xml.text();
        } else if (xml.isEndElement()) {
            // The first of two elements with the same name wins. An empty element is still
            // inserted, with empty text, so contains() tells "sent but empty" from "not sent".
            if (depth == 2 && !elements->contains(name))
                elements->insert(name, text);
            --depth;
        }
    }
    // Elements gathered before a syntax error stay in the map, so a caller may use it only when
    // the answer is true.
    return !xml.hasError() && !elements->isEmpty();
}

// "1234" becomes 12.34 before formatting; text that is no number becomes 0 rather than an error.
QString feeInYuan(const QString &fen)
{
    bool ok = false;
    const double value = fen.toDouble(&ok);
    return Pkg::FloatToText(ok ? value / 100.0 : 0.0);
}

} // namespace

// Refund leaves the switch and takes the last return, which gives the function a result on every
// path; a new call type without its own case would get the refund path too.
QString WXPayPath(WXPayCall call)
{
    switch (call) {
    case WXPayCall::Pay:
        return QStringLiteral("/pay/micropay");
    case WXPayCall::Query:
        return QStringLiteral("/pay/orderquery");
    case WXPayCall::Refund:
        break;
    }
    return QStringLiteral("/secapi/pay/refund");
}

QString WXPayFileName(WXPayCall call)
{
    switch (call) {
    case WXPayCall::Pay:
        return QStringLiteral("weixinpay.xml");
    case WXPayCall::Query:
        return QStringLiteral("weixinquery.xml");
    case WXPayCall::Refund:
        break;
    }
    return QStringLiteral("weixinrefund.xml");
}

WXMerchant WXMerchantFromOptions()
{
    WXMerchant merchant;
    // Only SpecialShop 1 fills sub_mch_id. Otherwise it stays empty, and WXPayFields then drops
    // that field from the request.
    if (AccOpt->GetInteger(QStringLiteral("SpecialShop")) == 1) {
        merchant.appid = option("WXAppIDS");
        merchant.mch_id = option("WXSHOPIDS");
        merchant.key = AccOptSecret(QStringLiteral("WXSecretS"));
        merchant.sub_mch_id = option("WXSubShop");
    } else {
        merchant.appid = option("WXAppID");
        merchant.mch_id = option("WXSHOPID");
        merchant.key = AccOptSecret(QStringLiteral("WXSecret"));
    }
    return merchant;
}

// The rounding is left to YuanToFen: in binary floating point 0.29 * 100 comes out just under 29,
// and cutting off the fraction would charge 28.
QString WXFen(double yuan)
{
    return QString::number(YuanToFen(yuan));
}

WXFields WXPayFields(WXPayCall call, const WXMerchant &merchant, const WXOrder &order, const QString &nonce)
{
    WXFields fields;
    const QString fen = WXFen(order.amount);
    switch (call) {
    case WXPayCall::Pay:
        // This is the order of the XML body, not of the signature; WXPaySign sorts its own copy.
        fields = {{QStringLiteral("appid"), merchant.appid}, {QStringLiteral("auth_code"), order.authCode},
            {QStringLiteral("body"), QLatin1String("Tesmar Pay No:") + order.tradeNo},
            {QStringLiteral("mch_id"), merchant.mch_id}, {QStringLiteral("nonce_str"), nonce},
            {QStringLiteral("out_trade_no"), order.tradeNo}, {QStringLiteral("sub_mch_id"), merchant.sub_mch_id},
            {QStringLiteral("spbill_create_ip"), order.createIp}, {QStringLiteral("total_fee"), fen}};
        break;
    case WXPayCall::Query:
        fields = {{QStringLiteral("appid"), merchant.appid}, {QStringLiteral("mch_id"), merchant.mch_id},
            {QStringLiteral("sub_mch_id"), merchant.sub_mch_id}, {QStringLiteral("nonce_str"), nonce},
            {QStringLiteral("out_trade_no"), order.tradeNo}};
        break;
    case WXPayCall::Refund:
        // The one trade number serves both as the transaction to refund and as the refund's own
        // number, so repeating the request repeats the same refund number. Both fees carry the
        // same amount, which makes it a refund in full.
        fields = {{QStringLiteral("appid"), merchant.appid}, {QStringLiteral("mch_id"), merchant.mch_id},
            {QStringLiteral("sub_mch_id"), merchant.sub_mch_id}, {QStringLiteral("nonce_str"), nonce},
            {QStringLiteral("transaction_id"), order.tradeNo}, {QStringLiteral("out_refund_no"), order.tradeNo},
            {QStringLiteral("total_fee"), fen}, {QStringLiteral("refund_fee"), fen},
            {QStringLiteral("op_user_id"), order.opUserId}};
        break;
    }
    // Dropped here, before signing, so that the signature and the body are made from the same
    // fields.
    fields.removeIf([](const QPair<QString, QString> &field) { return field.second.isEmpty(); });
    return fields;
}

QString WXPaySign(const WXFields &fields, const QString &key)
{
    // Sorting a copy leaves the caller's order alone for WXPayXml. A query's appid, mch_id,
    // sub_mch_id, nonce_str, out_trade_no is signed as appid, mch_id, nonce_str, out_trade_no,
    // sub_mch_id.
    WXFields sorted = fields;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) { return a.first < b.first; });
    QStringList lines;
    for (const auto &[name, value] : sorted)
        lines << name + QLatin1Char('=') + value;
    // Added after the sort, since the key has to stand last whatever the field names are.
    lines << QLatin1String("key=") + key;
    QString text;
    MakeQueryParams(lines, text);
    return MD5Upper(text);
}

QString WXPayXml(const WXFields &fields, const QString &sign)
{
    QStringList lines;
    for (const auto &[name, value] : fields)
        lines << name + QLatin1Char('=') + value;
    // The signature joins the body only here; it is not among the fields that were signed.
    lines << QLatin1String("sign=") + sign;
    QString xml;
    MakePayXml(lines, xml);
    return xml;
}

// The checks run from the outside in: transport and XML, then return_code, then result_code, and
// last the trade state or the error code. The kind is set to a default early, so each later branch
// changes it only where it knows better.
WXOutcome ReadWXReply(WXPayCall call, bool transportOk, const QByteArray &reply)
{
    WXOutcome outcome;
    const QString network = QString::fromUtf16(WXNetworkError);
    QMap<QString, QString> e;
    // A payment or a refund whose answer went unread may have gone through all the same.
    if (!transportOk || !readElements(reply, &e) || !e.contains(QStringLiteral("return_code"))) {
        outcome.kind = WXOutcome::Unknown;
        outcome.error = network;
        return outcome;
    }
    // A query that does not say paid, paying or not paid tells nothing about the
    // customer's money: it is asked again, like one whose answer was lost.
    outcome.kind = call == WXPayCall::Query ? WXOutcome::Unknown : WXOutcome::Failed;
    // return_code speaks for the exchange itself; what became of the order is told by result_code
    // further down.
    const QString returnCode = e.value(QStringLiteral("return_code"));
    if (same(returnCode, "FAIL")) {
        outcome.error = QStringLiteral("请求失败，原因：") + e.value(QStringLiteral("return_msg"));
        return outcome;
    }
    if (!same(returnCode, "SUCCESS"))
        return outcome; // the error text stays as it was
    // Without result_code a pay or refund moves from Failed to Unknown, because the reply does not
    // settle whether the money moved.
    if (!e.contains(QStringLiteral("result_code"))) {
        outcome.kind = WXOutcome::Unknown;
        outcome.error = network;
        return outcome;
    }
    if (same(e.value(QStringLiteral("result_code")), "SUCCESS")) {
        // For a pay or a refund a successful result_code is the final word. For a query it says
        // only that the question was answered; the order's state is in trade_state.
        if (call != WXPayCall::Query) {
            outcome.kind = WXOutcome::Done;
            outcome.reply = e;
            return outcome;
        }
        const QString state = e.value(QStringLiteral("trade_state"));
        if (same(state, "SUCCESS")) {
            outcome.kind = WXOutcome::Done;
            outcome.reply = e;
        } else if (same(state, "USERPAYING")) {
            outcome.kind = WXOutcome::Again;
            outcome.error = QStringLiteral("请求等待，原因：等待用户确认");
        } else if (!state.trimmed().isEmpty()) {
            outcome.kind = WXOutcome::Failed;
            outcome.notPaid = true;
            outcome.reply = e;
        }
        return outcome;
    }
    const QString errCode = e.value(QStringLiteral("err_code"));
    const QString reason = e.value(QStringLiteral("err_code_des"));
    outcome.error = QStringLiteral("请求失败，原因：") + reason;
    // SYSTEMERROR is worth another try for all three calls. BANKERROR is so only for a pay: a
    // query stays Unknown and a refund stays Failed.
    if (same(errCode, "SYSTEMERROR")) {
        outcome.kind = WXOutcome::Again;
    } else if (same(errCode, "BANKERROR")) {
        if (call == WXPayCall::Pay)
            outcome.kind = WXOutcome::Again;
    } else if (same(errCode, "USERPAYING") && call == WXPayCall::Pay) {
        outcome.kind = WXOutcome::Again;
        outcome.error = QStringLiteral("请求等待，原因：") + reason;
    } else if (same(errCode, "ORDERNOTEXIST") && call == WXPayCall::Query) {
        // Overrides the query's Unknown default: an order that does not exist cannot have been
        // paid.
        outcome.kind = WXOutcome::Failed;
        outcome.notPaid = true;
    }
    return outcome;
}

QString WXInsertSql(const QMap<QString, QString> &reply, const QString &userId, const QString &shopId)
{
    // The order must match the column list in the statement below, as values are paired with
    // columns by position alone; the user and the shop follow at the end.
    static const char *const elements[] = {"appid", "mch_id", "openid", "bank_type", "total_fee", "cash_fee",
        "cash_fee_type", "coupon_fee", "transaction_id", "out_trade_no", "time_end"};
    QStringList values;
    for (const char *element : elements) {
        const QString name = QLatin1String(element);
        if (!reply.contains(name)) {
            // An unquoted NULL, so that an element the reply left out differs in the table from
            // one sent empty.
            values << QStringLiteral("NULL");
        } else if (name.endsWith(QLatin1String("_fee"))) {
            values << feeInYuan(reply.value(name));
        } else {
            values << QuotedStr(reply.value(name));
        }
    }
    values << QuotedStr(userId) << QuotedStr(shopId);
    return QStringLiteral("insert into T_L_WXPAY(appid, mch_id, openid, bank_type, total_fee, cash_fee, "
                          "cash_fee_type, coupon_fee, transaction_id, out_trade_no, time_end, CREATEUSER, "
                          "T_L_SHOP_ID) values(")
        + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Copies the row's own total_fee into ReturnAmt, which fits the full refund that WXPayFields
// requests; the date is the database server's.
QString WXRefundSql(const QString &userId, const QString &wxpayId)
{
    return QLatin1String("UPDATE T_L_WXPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy=") + QuotedStr(userId)
        + QLatin1String(",RETURNDATE=GETDATE() WHERE ID=") + QuotedStr(wxpayId);
}
