#pragma once

#include <QString>

// The requests of the payment relay window and the reading of the relay's JSON
// answers, without any widget.

struct OskelAccount
{
    QString merchantNo; // option ShopID
    QString terminalId; // option terminal_id
    QString accessToken; // option access_token: travels in the URL, so no URL is ever logged
};
OskelAccount OskelAccountFromOptions();

// The yuan amount rounded to two decimals (halves to even) as whole fen: "1250".
QString OskelFen(double yuan);

// relayUrl (ending in "/?") followed by the pay or refund keys. Each value is
// percent-encoded, so a scanned code cannot add keys of its own.
QString OskelPayUrlFor(const QString &relayUrl, const OskelAccount &account, double amount, const QString &authNo);
QString OskelRefundUrlFor(
    const QString &relayUrl, const OskelAccount &account, double amount, const QString &outTradeNo);

// What LastErrMsg holds until the relay says otherwise.
inline constexpr char16_t OskelPresetError[] = u"数据处理失败，请联系管理员！";

struct OskelOutcome
{
    bool ok = false;
    QString error; // the failure text
    QString responseData; // the relay's ResponseData
    // The request failed or its reply could not be read: the relay may have taken the
    // money all the same.
    bool unknown = false;
};

// The reply of HttpGetForm ("error" when the request failed).
OskelOutcome ReadOskelReply(const QString &reply);

// The amount saved is the fen sent, in yuan.
QString OskelInsertSql(
    const QString &tradeNo, const QString &responseData, double amount, const QString &userId, const QString &shopId);
QString OskelRefundSql(const QString &userId, const QString &oskelPayId);
