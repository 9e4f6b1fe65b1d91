/*
 * Sends SMS through a gateway by HTTP and logs each attempt. SendOneSms builds the URL from the
 * account options, waits for the reply and hands it with the message to WriteSmsLog, whether or
 * not the send succeeded; SendSingleSMS feeds it from Params. CheckSMSLast uses the same account
 * for a balance query and writes no log row. The reply text alone decides whether a row counts as
 * sent.
 */
#include "payments/SmsSend.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "foundation/HttpUtils.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SecretOptions.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"
#include "foundation/UrlEncode.h"
#include "foundation/WebUtils.h"
#include "platform/GbkCodec.h"

namespace {

constexpr int LowBalance = 50;

} // namespace

QString SmsLogSql(const SmsLogEntry &entry)
{
    QString sql = entry.hasName
        ? QStringLiteral(
              "insert into T_L_SMSLOG(NAME,CREATEDATE,MOBILE,CONTENT,CODE,DISCRIBE,BSEND,CREATEUSER) values (")
            + QuotedStr(entry.name) + QLatin1Char(',')
        : QStringLiteral("insert into T_L_SMSLOG(CREATEDATE,MOBILE,CONTENT,CODE,DISCRIBE,BSEND,CREATEUSER) values (");
    // The values must follow the column list above: time, mobile, content and the raw reply as
    // CODE, then DISCRIBE and BSEND from the branch below, and the user last.
    sql += QuotedStr(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) + QLatin1Char(',')
        + QuotedStr(entry.mobile) + QLatin1Char(',') + QuotedStr(entry.content) + QLatin1Char(',')
        + QuotedStr(entry.reply) + QLatin1Char(',');
    if (SmsReplyIsSent(entry.reply)) {
        sql += QStringLiteral("'已发送',1,");
    } else {
        // A reply that only looks like the success code ("100 ") failed by the whole-text
        // rule: its row must not describe it as sent.
        QString text; // empty for a code the gateway does not define
        // For "100 " the trimmed text passes as sent, so the lookup is skipped and the row gets an
        // empty description with BSEND 0.
        if (!SmsReplyIsSent(entry.reply.trimmed()))
            SmsResultText(entry.reply, text);
        sql += QuotedStr(text) + QStringLiteral(",0,");
    }
    return sql + QuotedStr(entry.userId) + QLatin1Char(')');
}

void WriteSmsLog(const SmsLogEntry &entry)
{
    QString error;
    QryPkg->doSQL(SmsLogSql(entry), error);
}

QString SendOneSms(
    const QString &name, bool hasName, const QString &mobile, const QString &content, const QString &scheduledTime)
{
    const QString reply = SmsGatewayGet(SmsSendUrl(SmsSendAddress(), AccOpt->GetString(QStringLiteral("SmsUserName")),
        AccOptSecret(QStringLiteral("SmsPassWord")), mobile, content, scheduledTime));
    SmsLogEntry entry;
    entry.name = name;
    entry.hasName = hasName;
    // Taken after the gateway has answered, so a slow request is logged with the time of its
    // reply.
    entry.time = QDateTime::currentDateTime();
    entry.mobile = mobile;
    entry.content = content;
    entry.reply = reply;
    entry.userId = AppInfo->GetString(BagKey::UserID);
    WriteSmsLog(entry);
    return reply;
}

void SendSingleSMS()
{
    const QString number = Params->GetString(QStringLiteral("SMSNumber"));
    const QString content = Params->GetString(QStringLiteral("SMSContent"));
    if (AccOpt->GetString(QStringLiteral("SmsUserName")).trimmed().isEmpty() || number.isEmpty() || content.isEmpty())
        return;
    // The reply is not looked at here; a failed send shows in its log row.
    SendOneSms(Params->GetString(QStringLiteral("SMSName")), true, number, content);
}

void CheckSMSLast()
{
    const QString account = AccOpt->GetString(QStringLiteral("SmsUserName"));
    const QString password = AccOptSecret(QStringLiteral("SmsPassWord"));
    // SMSHINT turns the warning on with any value but 0, unlike the notice options, which have to
    // be exactly 1.
    if (account.isEmpty() || password.isEmpty() || AccOpt->GetInteger(QStringLiteral("SMSHINT")) == 0)
        return;
    const SmsBalanceReply balance
        = ReadSmsBalanceReply(SmsGatewayGet(SmsBalanceUrl(SmsBalanceAddress(), account, password)));
    // A reply of another kind gives no warning, since the count is used for a balance only. 49
    // warns, 50 does not.
    if (balance.kind == SmsBalanceReply::Balance && balance.count < LowBalance)
        ShowWarn(QStringLiteral("剩余短信：%1条！请尽快联系软件服务商购买，以免影响使用！").arg(balance.count),
            QStringLiteral("提示"));
}
