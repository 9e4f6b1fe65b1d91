#include "platform/HttpClient.h"
#include "tests/support/HttpPeer.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(reset.status, 0);
    EXPECT_TRUE(reset.errorText.contains("reset")) << reset.errorText.toStdString();
    EXPECT_EQ(peer.requestCount(), 1);

    peer.enqueue(HttpPeerAnswer::text("late").delayed(500));
    HttpRequest impatient = get(peer.url("/"));
    impatient.timeoutMs = 100;
    const HttpReply timedOut = HttpSend(impatient);
    EXPECT_FALSE(timedOut.ok);
    EXPECT_FALSE(timedOut.errorText.isEmpty());

    int closedPort = 0;
    {
        HttpPeer gone;
        closedPort = gone.port();
    }
    const HttpReply refused = HttpSend(get(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.errorText.isEmpty());
}

TEST(HttpClient, OnlyHttpSchemesAreAllowed)
{
    const HttpReply reply = HttpSend(get(QStringLiteral("file:///etc/hostname")));
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_FALSE(reply.errorText.isEmpty());
}
