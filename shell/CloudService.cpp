/*
 * Sends requests to the cloud service and turns its JSON answers into a small struct the dialogs
 * can test. The address is assembled with escaped values, fetched by GET, and the reply is reduced
 * to the first element of its data. Success has two levels: the outer ErrCode tells whether the
 * request was served, the inner ERRCODE whether the service agreed to it.
 */
#include "shell/CloudService.h"

#include "foundation/AppVar.h"
#include "foundation/HttpUtils.h"
#include "foundation/MessageBoxes.h"
#include "foundation/UrlEncode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace {

// The service writes its codes as texts; a number 0 means the same.
bool isZero(const QJsonValue &value)
{
    // A missing member converts to an empty text and so does not count as zero.
    return value.toVariant().toString() == QLatin1String("0");
}

QJsonArray responseArray(const QJsonValue &data)
{
    // The data may come as a real array or as a text containing one; text that does not parse ends
    // up as an empty array.
    if (data.isArray())
        return data.toArray();
    return QJsonDocument::fromJson(data.toString().toUtf8()).array();
}

// A value as the service's query parser reads it back: every character up to U+00FF but
// letters, digits, "-", "." and "_" percent-encoded (its UTF-8 bytes), so that no "&", "=",
// "+", "%" or "#" typed into a box can end the value, add a parameter or change a character.
QString queryValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Surrogate halves are above this bound too, so a character made of two QChars passes
        // through unsplit. Below it, "a&b" becomes "a%26b".
        if (c.unicode() > 0xFF) {
            out += c;
            continue;
        }
        QByteArray bytes;
        UrlEncodeBytes(QString(c).toUtf8(), false, bytes);
        out += QString::fromLatin1(bytes);
    }
    return out;
}

} // namespace

QString CloudServiceUrl(const QString &method, const CloudPairs &pairs, bool encoded)
{
    QString url
        = AppInfo->GetString(QStringLiteral("ServerWebAddr")) + QStringLiteral("Account=VI_DAZUDID&Method=") + method;
    for (const auto &[key, value] : pairs)
        url += QLatin1Char('&') + key + QLatin1Char('=') + queryValue(value);
    if (!encoded)
        return url;
    QString sent;
    EncodeWideChars(url, sent);
    return sent;
}

bool CloudReply::done() const
{
    return served && isZero(first.value(QStringLiteral("ERRCODE")));
}

QString CloudReply::text(const QString &key) const
{
    return first.value(key).toVariant().toString();
}

CloudReply ReadCloudReply(const QString &reply)
{
    CloudReply answer;
    const QJsonDocument document = QJsonDocument::fromJson(reply.toUtf8());
    // The two spellings ErrCode and ERRCODE are different keys, since JSON member names are
    // case-sensitive.
    if (!document.isObject() || !isZero(document.object().value(QStringLiteral("ErrCode"))))
        return answer;
    const QJsonArray rows = responseArray(document.object().value(QStringLiteral("ResponseData")));
    if (rows.isEmpty() || !rows.first().isObject())
        return answer;
    answer.served = true;
    answer.first = rows.first().toObject();
    return answer;
}

bool CloudReplyDone(const CloudReply &reply, bool refusalIsError)
{
    if (!reply.served) {
        ShowError(QStringLiteral("请求失败，请联系管理员！"), QStringLiteral("错误"));
        return false;
    }
    if (reply.done())
        return true;
    const QString reason = reply.text(QStringLiteral("ERRMSG"));
    if (refusalIsError)
        ShowError(reason, QStringLiteral("错误"));
    else
        ShowWarn(reason, QStringLiteral("提示"));
    return false;
}

CloudReply CallCloudService(const QString &method, const CloudPairs &pairs, bool encoded, QString &url)
{
    url = CloudServiceUrl(method, pairs, encoded);
    QString reply;
    // If reply stays empty, it does not parse as an object and the result is simply not served.
    HttpGetForm2(url, reply);
    return ReadCloudReply(reply);
}
