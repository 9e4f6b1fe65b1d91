/*
 * Builds the gateway's send and balance requests, fetches them over HTTP and reads the replies. A
 * caller takes an address from the configuration, makes a URL from it, passes that to
 * SmsGatewayGet and hands the text to the reader for that kind of request. Nothing is kept between
 * calls.
 */
#include "foundation/SmsGateway.h"

#include "foundation/Config.h"
#include "foundation/HttpUtils.h"
#include "foundation/TextUtils.h"
#include "foundation/UrlEncode.h"
#include "foundation/WebUtils.h"
#include "platform/GbkCodec.h"

namespace {

QString encoded(const QString &value)
{
    QByteArray bytes;
    UrlEncodeBytes(platform::ToGbk(value), true, bytes);
    return QString::fromLatin1(bytes);
}

QString accountQuery(const QString &account, const QString &password)
{
    // The hash is plain hexadecimal, so it needs no encoding.
    return QStringLiteral("uid=") + encoded(account) + QStringLiteral("&pwd=") + MD5Upper(password);
}

} // namespace

QString SmsSendAddress()
{
    return ReadIniStr(
        ConfigFileName, QStringLiteral("MsgConfig"), QStringLiteral("SendMsgURL"), ConfigDefault::SendMsgURL);
}

QString SmsBalanceAddress()
{
    return ReadIniStr(ConfigFileName, QStringLiteral("MsgCongfig"), QStringLiteral("YECX"), ConfigDefault::BalanceURL);
}

QString SmsSendUrl(const QString &address, const QString &account, const QString &password, const QString &mobile,
    const QString &content, const QString &scheduledTime)
{
    // The "?" is added here, so the configured address must not carry a query of its own.
    QString url = address + QLatin1Char('?') + accountQuery(account, password);
    if (!scheduledTime.isEmpty())
        url += QStringLiteral("&time=") + encoded(scheduledTime);
    return url + QStringLiteral("&mobile=") + encoded(mobile) + QStringLiteral("&content=") + encoded(content);
}

QString SmsBalanceUrl(const QString &address, const QString &account, const QString &password)
{
    return address + QLatin1Char('?') + accountQuery(account, password);
}

QString SmsGatewayGet(const QString &url)
{
    QString reply;
    // A failure shows only in the reply text, so callers must pass it to SmsReplyIsSent or
    // ReadSmsBalanceReply.
    HttpGetForm(url, reply);
    return reply;
}

bool SmsReplyIsSent(const QString &reply)
{
    return reply == QLatin1String("100");
}

SmsBalanceReply ReadSmsBalanceReply(const QString &reply)
{
    SmsBalanceReply result;
    if (reply.startsWith(QLatin1String("100"))) {
        result.kind = SmsBalanceReply::Balance;
        bool ok = false;
        // Skips the code and two separators: "100||250" gives 250. A bare "100" leaves nothing to
        // convert and counts as 0.
        const int count = reply.mid(5).trimmed().toInt(&ok);
        result.count = ok ? count : 0;
    } else if (reply.startsWith(QLatin1String("101"))) {
        result.kind = SmsBalanceReply::Refused;
    }
    return result;
}
