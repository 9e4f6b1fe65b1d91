#pragma once

#include <QString>

// The SMS gateway's addresses, request texts and replies: what the senders of the
// payments library and the settings dialog's balance check share.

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
