#pragma once

#include <QDateTime>
#include <QString>

// The SMS gateway: one GET per number to send, one GET for the account's balance,
// and one row of T_L_SMSLOG per attempt. Every sender of the program (the main
// window's single SMS, the SMS form, the coupon sender) builds its requests here.

// Config.ini [MsgConfig] SendMsgURL, read at each call; the send address of the gateway.
QString SmsSendAddress();
// Config.ini [MsgCongfig] YECX (the section is spelled so in the file); the balance address.
QString SmsBalanceAddress();

// address + "?uid=" + account + "&pwd=" + MD5Upper(password) [+ "&time=" + scheduledTime]
// + "&mobile=" + number + "&content=" + text. Every value travels in GBK, percent-encoded
// byte by byte with a blank as "+", so that no value can add parameters of its own. The
// address is used as configured.
QString SmsSendUrl(const QString &address, const QString &account, const QString &password, const QString &mobile,
    const QString &content, const QString &scheduledTime = QString());
// address + "?uid=" + account + "&pwd=" + MD5Upper(password), values encoded as above.
QString SmsBalanceUrl(const QString &address, const QString &account, const QString &password);

// The gateway's reply text, or "error" when the request failed.
QString SmsGatewayGet(const QString &url);

// Only the whole reply "100" means sent ("100 " is a failure).
bool SmsReplyIsSent(const QString &reply);

struct SmsBalanceReply
{
    enum Kind { Balance, Refused, Failed };
    Kind kind = Failed;
    int count = 0; // the messages left, with kind Balance (0 when the rest is no number)
};
// "100" + two separator characters + the count; "101..." is a refused account;
// anything else, "error" included, a failed request.
SmsBalanceReply ReadSmsBalanceReply(const QString &reply);

struct SmsLogEntry
{
    QString name; // the member's name; not written when !hasName (numbers typed by hand)
    bool hasName = true;
    QDateTime time;
    QString mobile;
    QString content;
    QString reply;
    QString userId;
};
// The insert of one attempt into T_L_SMSLOG, every value quoted.
QString SmsLogSql(const SmsLogEntry &entry);
// Runs it on the shared query object; a failure is not reported.
void WriteSmsLog(const SmsLogEntry &entry);

// Sends text to one number with the account of the options SmsUserName/SmsPassword
// and writes its log row (time now, employee AppInfo UserID); the gateway's reply.
QString SendOneSms(const QString &name, bool hasName, const QString &mobile, const QString &content,
    const QString &scheduledTime = QString());

// The main window's single SMS: Params SMSNumber, SMSName and SMSContent, when the
// account option, the number and the text are all set.
void SendSingleSMS();

// The main window's balance warning after sign-in (options SmsUserName, SmsPassword,
// SMSHINT): "剩余短信：N条！请尽快联系软件服务商购买，以免影响使用！" below 50.
void CheckSMSLast();
