#include "payments/MobileRequests.h"

#include "payments/PayClock.h"
#include "payments/PaySettings.h"
#include "payments/RequestSign.h"
#include "platform/HttpClient.h"
#include "platform/ProgramDir.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// The request as its file holds it, read back: the file's bytes are the body sent.
bool writeRequestFile(const QString &fileName, const QString &xml, QByteArray *body)
{
    QFile file(platform::ProgramFile(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = xml.toUtf8() + "\r\n";
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || !file.open(QIODevice::ReadOnly))
        return false;
    *body = file.readAll();
    return !body->isEmpty();
}

// A pay or refund request that never left the shop cannot have moved money: it is a plain
// failure. A query stays what its reading says: the order it asks about stays unknown
// however the query failed.
bool failedUnsent(const platform::HttpReply &reply, bool query)
{
    return !query && !reply.ok && reply.neverSent;
}

} // namespace

AlipayExchange SendAlipayRequest(AlipayMethod method, const QString &appId, const AlipayOrder &order)
{
    const QStringList params = AlipayParams(method, appId, AlipayBizContent(method, order), CurrentPayClock().now());
    QString sign;
    SignWithAppKey(MakeString(params), sign);
    platform::HttpRequest request;
    request.method = "POST";
    request.url = AlipayGatewayUrl().toUtf8();
    request.caFile = PayCaFile();
    request.timeoutMs = method == AlipayMethod::Pay ? PayRequestTimeoutMs() : PayTimeoutMs();
    request.headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded;charset=utf-8");
    request.body = AlipayFormBody(params, sign);
    const platform::HttpReply reply = platform::HttpSend(request);
    AlipayExchange exchange;
    exchange.outcome = ReadAlipayReply(method, reply.ok, reply.body);
    if (failedUnsent(reply, method == AlipayMethod::Query))
        exchange.outcome.kind = AlipayOutcome::Failed;
    if (exchange.outcome.kind == AlipayOutcome::Done)
        exchange.responseString
            = QString::fromUtf8(QJsonDocument(exchange.outcome.response).toJson(QJsonDocument::Compact));
    return exchange;
}

WXExchange SendWXPayRequest(WXPayCall call, const WXMerchant &merchant, const WXOrder &order)
{
    const WXFields fields
        = WXPayFields(call, merchant, order, CurrentPayClock().now().toString(QStringLiteral("yyyyMMddHHmmss")));
    platform::HttpRequest request;
    request.method = "POST";
    request.url = (WXPayHostUrl() + WXPayPath(call)).toUtf8();
    request.caFile = PayCaFile();
    request.timeoutMs = call == WXPayCall::Pay ? PayRequestTimeoutMs() : PayTimeoutMs();
    request.headers.emplaceBack("Content-Type", "text/xml; charset=utf-8");
    if (call == WXPayCall::Refund) {
        request.clientCertFile = WXCertFile();
        request.clientCertPassword = WXCertPassword();
    }
    WXExchange exchange;
    if (!writeRequestFile(WXPayFileName(call), WXPayXml(fields, WXPaySign(fields, merchant.key)), &request.body)) {
        // Like a request that never left: a pay or refund fails, a query leaves its order
        // as unknown as it was (its pay may have reached the gateway).
        exchange.outcome.kind = call == WXPayCall::Query ? WXOutcome::Unknown : WXOutcome::Failed;
        exchange.outcome.error = QString::fromUtf16(WXNetworkError);
        exchange.neverSent = true;
        return exchange;
    }
    const platform::HttpReply reply = platform::HttpSend(request);
    exchange.outcome = ReadWXReply(call, reply.ok, reply.body);
    exchange.neverSent = !reply.ok && reply.neverSent;
    if (failedUnsent(reply, call == WXPayCall::Query))
        exchange.outcome.kind = WXOutcome::Failed;
    if (exchange.outcome.kind == WXOutcome::Done)
        exchange.responseString = QString::fromUtf8(reply.body);
    return exchange;
}
