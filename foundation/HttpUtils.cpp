/*
 * Wraps the platform's blocking HTTP client in three GET helpers that differ in headers,
 * redirects, decoding and the way they report failure. The two form variants share getForm and
 * turn its reply into either a fixed error word or a stored message.
 */
#include "foundation/HttpUtils.h"

#include "foundation/AppVar.h"
#include "platform/HttpClient.h"

namespace {

platform::HttpReply getForm(const QString &url)
{
    platform::HttpRequest request;
    request.url = url.toUtf8();
    request.headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
    return platform::HttpSend(request);
}

} // namespace

void HttpGetText(const QString &url, bool decodeUtf8, QString &reply)
{
    platform::HttpRequest request;
    request.url = url.toUtf8();
    request.followRedirects = true;
    request.headers.emplaceBack("User-Agent", "Mozilla/5.0");
    const platform::HttpReply answer = platform::HttpSend(request);
    if (!answer.ok) {
        reply.clear();
        return;
    }
    reply = decodeUtf8 ? QString::fromUtf8(answer.body) : answer.bodyText("ISO-8859-1");
}

void HttpGetForm(const QString &url, QString &reply, bool *neverSent)
{
    const platform::HttpReply answer = getForm(url);
    reply = answer.ok ? answer.bodyText() : QStringLiteral("error");
    // After a success this is false as well, so true means a failed request that may be repeated
    // without acting twice.
    if (neverSent)
        *neverSent = !answer.ok && answer.neverSent;
}

void HttpGetForm2(const QString &url, QString &reply)
{
    const platform::HttpReply answer = getForm(url);
    if (!answer.ok) {
        reply.clear();
        // Written only on failure: a successful call leaves an older message in place.
        LastErrMsg = answer.errorText;
        return;
    }
    reply = answer.bodyText();
}
