/*
 * Runs HttpSend against HttpPeer, a local server that answers as it is told and records the
 * requests it received. A test queues an answer or ties one to a path, sends a request, then
 * checks both the reply and what the peer saw. A reply counts as ok only with a success status;
 * other statuses and transport failures carry an error text. The last test separates failures
 * before the request left from those after it.
 */
#include "platform/HttpClient.h"
#include "tests/support/HttpPeer.h"

#include <gtest/gtest.h>

#include <functional>

using platform::HttpReply;
using platform::HttpRequest;
using platform::HttpSend;

namespace {

HttpRequest get(const QString &url, bool followRedirects = false)
{
    HttpRequest request;
    request.url = url.toUtf8();
    request.followRedirects = followRedirects;
    return request;
}

} // namespace

TEST(HttpClient, GetSendsHeadersAndReturnsBodyOfTwoHundred)
{
    HttpPeer peer;
    peer.enqueue(HttpPeerAnswer::text("张三", "text/plain; charset=utf-8"));
    // The URL is already encoded. The peer must see the query byte for byte, while its param()
    // decodes it: %E4%B8%AD becomes 中 and the plus sign a blank.
    HttpRequest request = get(peer.url("/a/b?x=%E4%B8%AD&y=1+2"));
    request.headers.emplaceBack("User-Agent", "Mozilla/5.0");

    const HttpReply reply = HttpSend(request);

    ASSERT_TRUE(reply.ok) << reply.errorText.toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.bodyText(), QStringLiteral("张三"));
    EXPECT_EQ(reply.header("content-type"), "text/plain; charset=utf-8");
    ASSERT_EQ(peer.requestCount(), 1);
    const HttpPeerRequest seen = peer.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/a/b");
    EXPECT_EQ(seen.query, "x=%E4%B8%AD&y=1+2");
    EXPECT_EQ(seen.param("x"), QByteArray("中"));
    EXPECT_EQ(seen.param("y"), "1 2");
    EXPECT_EQ(seen.header("user-agent"), "Mozilla/5.0");
    EXPECT_TRUE(seen.body.isEmpty());
}

TEST(HttpClient, PostSendsBody)
{
    HttpPeer peer;
    HttpRequest request = get(peer.url("/pay"));
    request.method = "POST";
    request.body = "<xml> </xml>";
    request.headers.emplaceBack("Content-Type", "text/xml");

    // No answer was queued; the peer then replies with a success of its own.
    EXPECT_TRUE(HttpSend(request).ok);
    EXPECT_EQ(peer.lastRequest().method, "POST");
    EXPECT_EQ(peer.lastRequest().body, "<xml> </xml>");
    EXPECT_EQ(peer.lastRequest().header("Content-Type"), "text/xml");
}

TEST(HttpClient, RedirectIsFailureUnlessFollowed)
{
    HttpPeer peer;
    peer.answerPath("/old", HttpPeerAnswer::redirect("/new"));
    peer.answerPath("/new", HttpPeerAnswer::text("moved here"));

    const HttpReply stopped = HttpSend(get(peer.url("/old")));
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.status, 302);
    EXPECT_TRUE(stopped.errorText.startsWith("HTTP/1.1 302")) << stopped.errorText.toStdString();
    // One request only: the target of the redirect was not asked for.
    EXPECT_EQ(peer.requestCount(), 1);

    const HttpReply followed = HttpSend(get(peer.url("/old"), true));
    EXPECT_TRUE(followed.ok);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "moved here");
    EXPECT_EQ(peer.lastRequest().path, "/new");
}

TEST(HttpClient, ErrorStatusIsFailureWithStatusLineAndBody)
{
    HttpPeer peer;
    peer.enqueue(HttpPeerAnswer::error(500, "boom"));

    const HttpReply reply = HttpSend(get(peer.url("/")));

    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.errorText, QStringLiteral("HTTP/1.1 500 Internal Server Error"));
    EXPECT_EQ(reply.body, "boom");
}

TEST(HttpClient, TransportFailuresCarryAnErrorText)
{
    HttpPeer peer;
    peer.enqueue(HttpPeerAnswer::connectionReset());
    const HttpReply reset = HttpSend(get(peer.url("/")));
    EXPECT_FALSE(reset.ok);
    // The connection ended before a status line came, so there is no status to report.
    EXPECT_EQ(reset.status, 0);
    EXPECT_TRUE(reset.errorText.contains("reset")) << reset.errorText.toStdString();
    // The request must not be sent a second time after the reset, since the peer has already read
    // it.
    EXPECT_EQ(peer.requestCount(), 1);

    peer.enqueue(HttpPeerAnswer::text("late").delayed(500));
    HttpRequest impatient = get(peer.url("/"));
    // The answer comes after 500 ms, so a limit of 100 ms runs out first.
    impatient.timeoutMs = 100;
    const HttpReply timedOut = HttpSend(impatient);
    EXPECT_FALSE(timedOut.ok);
    EXPECT_FALSE(timedOut.errorText.isEmpty());

    int closedPort = 0;
    {
        // The peer lives only in this block. It leaves behind a port number on which nothing
        // listens any more, so the connection is refused.
        HttpPeer gone;
        closedPort = gone.port();
    }
    const HttpReply refused = HttpSend(get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.errorText.isEmpty());
}

TEST(HttpClient, OnlyHttpSchemesAreAllowed)
{
    // If the scheme were let through, the body would hold the contents of a local file.
    const HttpReply reply = HttpSend(get(QStringLiteral("file:///etc/hostname")));
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_FALSE(reply.errorText.isEmpty());
}

// A failed request says whether it left the machine: only a failure while the connection
// (for https the TLS handshake) never completed is taken for one that sent nothing.
TEST(HttpClient, AFailedRequestSaysWhetherItWasSent)
{
    HttpPeer plain;
    // Each TLS peer has its own certificate. `other` serves no request: its certificate file is
    // used as a CA file that does not match `tls`. `asking` also demands a client certificate.
    HttpPeer tls {HttpPeerTls {}};
    HttpPeer other {HttpPeerTls {}};
    HttpPeer asking {HttpPeerTls {.askClientCert = true}};
    ASSERT_TRUE(tls.isReady() && other.isReady() && asking.isReady()) << "openssl could not make the certificates";
    int closedPort = 0;
    {
        HttpPeer gone;
        closedPort = gone.port();
    }
    // One way for a request to fail. neverSent is the flag expected in the reply, and it also
    // decides whether an answer is queued and how many requests the peer should have counted.
    struct Case
    {
        const char *why;
        HttpPeer *peer; // the peer addressed, or none
        QString url;
        // Left empty when the plain request needs no change.
        std::function<void(HttpRequest &)> setUp;
        HttpPeerAnswer answer;
        bool neverSent;
    } cases[] = {
        {"nothing listens on the port", nullptr, QStringLiteral("http://127.0.0.1:%1/pay").arg(closedPort), {}, {},
            true},
        {"nothing listens, https", nullptr, QStringLiteral("https://127.0.0.1:%1/pay").arg(closedPort), {}, {}, true},
        {"the name does not resolve", nullptr, QStringLiteral("https://gateway.invalid/pay"), {}, {}, true},
        {"not http", nullptr, QStringLiteral("ftp://127.0.0.1/pay"), {}, {}, true},
        {"the CA file does not hold the peer's certificate", &tls, tls.url("/pay"),
            [&](HttpRequest &r) { r.caFile = other.certFile(); }, {}, true},
        {"the system store does not know the peer", &tls, tls.url("/pay"), {}, {}, true},
        {"a wrong client certificate password", &asking, asking.url("/pay"),
            [&](HttpRequest &r) {
                // The CA file is the right one, so the password is the only thing that can fail.
                r.caFile = asking.certFile();
                r.clientCertFile = asking.clientCertFile();
                r.clientCertPassword = QStringLiteral("wrong");
            },
            {}, true},
        {"reset after the request was read", &plain, plain.url("/pay"), {}, HttpPeerAnswer::connectionReset(), false},
        {"TLS: reset after the request was read", &tls, tls.url("/pay"),
            [&](HttpRequest &r) { r.caFile = tls.certFile(); }, HttpPeerAnswer::connectionReset(), false},
        {"timed out waiting for the answer", &plain, plain.url("/pay"), [](HttpRequest &r) { r.timeoutMs = 200; },
            HttpPeerAnswer::text("late").delayed(1000), false},
        {"TLS: timed out waiting for the answer", &tls, tls.url("/pay"),
            [&](HttpRequest &r) {
                r.caFile = tls.certFile();
                // Long enough for the local handshake to finish, but far below the 1500 ms delay.
                // The time must run out while the answer is awaited, or the case would count as
                // never sent.
                r.timeoutMs = 300;
            },
            HttpPeerAnswer::text("late").delayed(1500), false},
        {"an error status", &plain, plain.url("/pay"), {}, HttpPeerAnswer::error(500), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.peer) {
            // Several cases share a peer, so the count starts from zero for each of them.
            c.peer->clearRequests();
            // An answer queued for a request that never arrives would stay in the queue and be
            // given to a later case on the same peer.
            if (!c.neverSent)
                c.peer->enqueue(c.answer);
        }
        HttpRequest request = get(c.url);
        if (c.setUp)
            c.setUp(request);
        const HttpReply reply = HttpSend(request);
        EXPECT_FALSE(reply.ok);
        EXPECT_FALSE(reply.errorText.isEmpty());
        EXPECT_EQ(reply.neverSent, c.neverSent) << reply.errorText.toStdString();
        if (c.peer) {
            // The peer's own count confirms the flag: no request when it is set, exactly one when
            // it is not.
            EXPECT_EQ(c.peer->requestCount(), c.neverSent ? 0 : 1);
        }
    }
}
