#pragma once

#include "foundation/SmsGateway.h"

#include <QDateTime>
#include <QString>

// The SMS gateway: one GET per number to send, one GET for the account's balance,
// and one row of T_L_SMSLOG per attempt. Every sender of the program (the main
// window's single SMS, the SMS form, the coupon sender) builds its requests here.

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
