#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Request building and reply reading for the payment, SMS and cloud-service
// screens. None of these shows a message or can fail.

// The name=value lines in list order joined by "&", nothing encoded (the payment
// signature is computed over exactly this text). A line without "=" is a name with
// an empty value.
void MakeQueryParams(const QStringList &list, QString &text);

// The XML body of a WeChat Pay request: "<xml> ", one element per line in list order,
// "</xml>". The values of attach, sign and body (any letter case) go into CDATA
// sections, the others are written as text. Names are written as they stand.
void MakePayXml(const QStringList &list, QString &xml);

// True when obj is a JSON object with a member named exactly key (letter case counts).
bool JsonHasKey(const QJsonValue &obj, const QString &key);

// A merchant order number: the local time as yyyyMMddHHmmsszzz and two random digits.
void NewTradeNo(QString &tradeNo);
// The same from a given time and random number 0-99.
QString FormatTradeNo(const QDateTime &localTime, int random);
// Tests replace the clock and the random source; nullptr restores the real one.
using TradeNoClock = QDateTime (*)();
using TradeNoRandom = int (*)();
void SetTradeNoClock(TradeNoClock clock);
void SetTradeNoRandom(TradeNoRandom random);

// True when the text, without leading and trailing blanks, is eleven ASCII digits
// starting with "1".
bool IsMobileNo(const QString &text);

// The text of an SMS gateway reply code ("100" -> "发送成功"); text is left as it is
// for codes the gateway does not define and for codes that are no number.
void SmsResultText(const QString &code, QString &text);
