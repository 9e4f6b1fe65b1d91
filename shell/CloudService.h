#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

// The cloud web service behind the sign-up and the password reset: one GET to
// AppInfo ServerWebAddr with the registry's account, the method and its pairs, and a
// JSON reply whose ResponseData is itself a JSON array.

using CloudPairs = QList<std::pair<QString, QString>>;

// ServerWebAddr + "Account=VI_DAZUDID&Method=" + method, then "&key=value" per pair in
// order, each value's characters up to U+00FF percent-encoded (letters, digits, "-", "."
// and "_" as they are). encoded: the whole address through EncodeWideChars, which escapes
// the characters above U+00FF.
QString CloudServiceUrl(const QString &method, const CloudPairs &pairs, bool encoded);

struct CloudReply
{
    bool served = false; // ErrCode "0" and ResponseData holds an element 0
    QJsonObject first; // element 0 of ResponseData
    bool done() const; // served and element 0's ERRCODE is "0"
    QString text(const QString &key) const; // a member of element 0 as text
};

CloudReply ReadCloudReply(const QString &reply);

// What a dialog does with a reply: not served, the error "请求失败，请联系管理员！";
// refused, element 0's ERRMSG (an error box when refusalIsError, else a warning).
// True when done.
bool CloudReplyDone(const CloudReply &reply, bool refusalIsError);

// Sends the request (HttpGetForm2) and reads the reply. url gets the address sent.
CloudReply CallCloudService(const QString &method, const CloudPairs &pairs, bool encoded, QString &url);
