#pragma once

#include <QLatin1String>
#include <QString>

// Where the mobile payment windows send their requests: settings of the installation
// in Config.ini [Pay], each read when a request is made.
//
//   AlipayGateway   the Alipay open platform's gateway (ends in /gateway.do)
//   WXPayHost       the WeChat Pay merchant API's host (the call paths are appended)
//   OskelPayURL     the payment relay's address ending in "/?"; no default
//   WXCertFile      the merchant's TLS client certificate for WeChat Pay refunds
//                   (PKCS#12 .p12/.pfx or PEM; a relative path is beside the program)
//   WXCertPassword  its password, in the protected form of platform/DataProtection.h
//                   or, as an installer may leave it, in clear
//   TimeoutSeconds  how long one gateway request may take (default 60; a pay request
//                   20, so that the minute of a payment leaves room for its queries)
//   CAFile          certificate authorities trusted for these services instead of the
//                   system's store (a private authority of the shop's network)

namespace PayDefault {
inline constexpr QLatin1String AlipayGateway("https://openapi.alipay.com/gateway.do");
inline constexpr QLatin1String WXPayHost("https://api.mch.weixin.qq.com");
} // namespace PayDefault

QString AlipayGatewayUrl();
QString WXPayHostUrl();
// Empty when the installation names no relay.
QString OskelPayUrl();
// Empty when no certificate is set; else its full path.
QString WXCertFile();
// Empty when none is set or a protected value cannot be opened here.
QString WXCertPassword();
// Empty: the system's store.
QString PayCaFile();
int PayTimeoutMs();
// A pay request's own time-out: TimeoutSeconds when set, else 20 s. A pay request that
// hung for the whole minute would leave the window no time to ask for the order.
int PayRequestTimeoutMs();
