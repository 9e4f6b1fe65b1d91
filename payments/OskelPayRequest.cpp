/*
 * Builds the relay's pay and refund URLs, reads its JSON reply and writes the SQL that records a
 * payment or marks it refunded. An account read from the options goes into a URL, the reply text
 * becomes an OskelOutcome, and its responseData can then go into the insert. Nothing here sends a
 * request or runs SQL; the functions return values and share no state.
 */
#include "payments/OskelPayRequest.h"

#include "foundation/AppVar.h"
#include "foundation/MoneyRound.h"
#include "foundation/Pkg.h"
#include "foundation/SecretOptions.h"
#include "foundation/SqlText.h"
#include "foundation/UrlEncode.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Brings any JSON value to text, so an ErrCode sent as a number or as a string goes through the
// same comparison. Objects and arrays become compact JSON; null and a missing key become empty.
QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return Pkg::FloatToText(value.toDouble());
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The part common to both requests; only the method and the name of the amount key differ. Those
// two go in unencoded and must be plain literals. There is no separator at either end, so the
// caller's next key starts with an ampersand. An amount of 12.5 under total_fee gives
// total_fee=1250.
QString keys(const OskelAccount &account, const char *method, const char *feeName, double amount)
{
    return QLatin1String("method=") + QLatin1String(method) + QLatin1String("&merchant_no=")
        + UrlEncodeText(account.merchantNo) + QLatin1String("&terminal_id=") + UrlEncodeText(account.terminalId)
        + QLatin1Char('&') + QLatin1String(feeName) + QLatin1Char('=') + OskelFen(amount)
        + QLatin1String("&access_token=") + UrlEncodeText(account.accessToken);
}

} // namespace

OskelAccount OskelAccountFromOptions()
{
    // The values follow the member order of OskelAccount; reordering that struct would silently
    // swap them.
    return {AccOpt->GetString(QStringLiteral("ShopID")), AccOpt->GetString(QStringLiteral("terminal_id")),
        AccOptSecret(QStringLiteral("access_token"))};
}

QString OskelFen(double yuan)
{
    return QString::number(YuanToFen(yuan));
}

QString OskelPayUrlFor(const QString &relayUrl, const OskelAccount &account, double amount, const QString &authNo)
{
    return relayUrl + keys(account, "SB_BarcodePay", "total_fee", amount) + QLatin1String("&auth_no=")
        + UrlEncodeText(authNo);
}

QString OskelRefundUrlFor(
    const QString &relayUrl, const OskelAccount &account, double amount, const QString &outTradeNo)
{
    return relayUrl + keys(account, "SB_Refund", "refund_fee", amount) + QLatin1String("&out_trade_no=")
        + UrlEncodeText(outTradeNo);
}

// Tells three cases apart: ErrCode 0 is success, any other ErrCode is the relay's own refusal, and
// an unreadable reply sets unknown, since no answer proves that no money moved.
OskelOutcome ReadOskelReply(const QString &reply)
{
    OskelOutcome outcome;
    outcome.error = QString::fromUtf16(OskelPresetError);
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    // For a document that is not an object this yields an empty one, so root can be taken before
    // the check.
    const QJsonObject root = document.object();
    // The request failed, or the reply is not an object with ErrCode: the preset text,
    // so the window always ends with one.
    if (reply == QLatin1String("error") || !document.isObject() || !root.contains(QStringLiteral("ErrCode"))) {
        outcome.unknown = true;
        return outcome;
    }
    const QString responseData = valueText(root.value(QStringLiteral("ResponseData")));
    if (valueText(root.value(QStringLiteral("ErrCode"))) == QLatin1String("0")) {
        outcome.ok = true;
        outcome.error.clear();
        outcome.responseData = responseData;
        return outcome;
    }
    const QString message = valueText(root.value(QStringLiteral("ErrMsg")));
    // The failure text falls back from ErrMsg to ResponseData and then to the preset. An ErrCode
    // of 1 with an empty ErrMsg and ResponseData "x" reports "x".
    outcome.error = message.isEmpty() ? responseData : message;
    if (outcome.error.isEmpty())
        outcome.error = QString::fromUtf16(OskelPresetError);
    return outcome;
}

// The values must keep the order of the column list. ID and time come from the database server.
// The amount passes through the same YuanToFen as the URL, so both round alike, and it stands
// unquoted as a number.
QString OskelInsertSql(
    const QString &tradeNo, const QString &responseData, double amount, const QString &userId, const QString &shopId)
{
    return QLatin1String("insert into T_L_OSKELPAY(ID, out_trade_no,transaction_id,total_fee,CREATEDATE, "
                         "CREATEUSER, T_L_SHOP_ID) values(newid(),")
        + QuotedStr(tradeNo) + QLatin1Char(',') + QuotedStr(responseData) + QLatin1Char(',')
        + FenToText(YuanToFen(amount)) + QLatin1String(",GETDATE(),") + QuotedStr(userId) + QLatin1Char(',')
        + QuotedStr(shopId) + QLatin1Char(')');
}

// Marks the whole payment as returned by copying total_fee into ReturnAmt. oskelPayId is the row's
// ID made by newid() at the insert, not the trade number.
QString OskelRefundSql(const QString &userId, const QString &oskelPayId)
{
    return QLatin1String("UPDATE T_L_OSKELPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy=") + QuotedStr(userId)
        + QLatin1String(",RETURNDATE=GETDATE() WHERE ID=") + QuotedStr(oskelPayId);
}
