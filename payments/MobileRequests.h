#pragma once

#include "payments/AlipayRequest.h"
#include "payments/WXPayRequest.h"

// One request of the mobile payments to its gateway, sent and read: the payment
// windows run their flows of these, the tabbed checkout dialogs their manual order
// queries. The time of the request and the WeChat Pay nonce come from the payment
// clock. LastErrMsg is left alone: the caller takes the outcome's error text. A pay or
// refund request that never left the machine (the gateway unreachable, its name not
// resolved, the TLS handshake failed) is Failed with the network text, not Unknown.

struct AlipayExchange
{
    AlipayOutcome outcome;
    QString responseString; // the kept response object as compact JSON (Done only)
};

// Signed with the key of the key store; the gateway of Config.ini [Pay].
AlipayExchange SendAlipayRequest(AlipayMethod method, const QString &appId, const AlipayOrder &order);

struct WXExchange
{
    WXOutcome outcome;
    QString responseString; // the reply's body (Done only)
    // The request did not leave the shop (its file not written, the gateway not reached):
    // what the gateway made of an earlier request of the same order is still its own.
    bool neverSent = false;
};

// The request is written to its file beside the program first; the file's bytes are
// the body sent. A refund carries the merchant's client certificate.
WXExchange SendWXPayRequest(WXPayCall call, const WXMerchant &merchant, const WXOrder &order);
