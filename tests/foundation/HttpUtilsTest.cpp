/*
 * Drives the three HTTP GET routines against a local peer and compares how they report success and
 * failure. A test queues an answer, calls a routine, then checks the reply string, the shared
 * global LastErrMsg or the requests the peer recorded. On failure HttpGetText leaves an empty
 * reply, HttpGetForm writes "error", and HttpGetForm2 leaves an empty reply and sets LastErrMsg.
 * Reply and LastErrMsg are filled with marker text where a test must tell "written" from "left
 * alone".
 */
#include "foundation/AppVar.h"
#include "foundation/HttpUtils.h"
#include "tests/support/HttpPeer.h"

#include <gtest/gtest.h>

namespace {

// What each GET routine leaves behind for one kind of answer from the peer.
struct AnswerCase
{
    const char *why;
    HttpPeerAnswer answer;
    QString text; // HttpGetText
    QString form; // HttpGetForm
    QString form2; // HttpGetForm2
    // False means that LastErrMsg must stay exactly as it was, not that it is cleared.
    bool form2SetsError;
};

const QString Moved = QStringLiteral("moved 中");

std::vector<AnswerCase> answerCases()
{
    return {
        {"200", HttpPeerAnswer::text("好 ok"), QStringLiteral("好 ok"), QStringLiteral("好 ok"),
            QStringLiteral("好 ok"), false},
        {"302: only HttpGetText follows", HttpPeerAnswer::redirect("/moved"), Moved, "error", "", true},
        {"500", HttpPeerAnswer::error(500, "server broke"), "", "error", "", true},
        {"connection reset", HttpPeerAnswer::connectionReset(), "", "error", "", true},
    };
}

} // namespace

TEST(HttpUtils, EachGetRoutineReportsAnswersItsOwnWay)
{
    HttpPeer peer;
    // A followed redirect makes a second request, which is answered by path. The queue therefore
    // needs just one answer per call, even in the 302 case.
    peer.answerPath("/moved", HttpPeerAnswer::text(Moved.toUtf8()));
    for (const AnswerCase &c : answerCases()) {
        SCOPED_TRACE(c.why);
        // The old text proves that a failed call overwrites the reply with an empty string instead
        // of leaving it.
        QString reply = QStringLiteral("old");
        peer.enqueue(c.answer);
        HttpGetText(peer.url("/text"), true, reply);
        EXPECT_EQ(reply, c.text);

        peer.enqueue(c.answer);
        HttpGetForm(peer.url("/form"), reply);
        EXPECT_EQ(reply, c.form);

        // LastErrMsg is global and outlives the call. With a known value in it, success shows as
        // "earlier" kept and failure as some other text that is not empty.
        LastErrMsg = QStringLiteral("earlier");
        reply = QStringLiteral("old");
        peer.enqueue(c.answer);
        HttpGetForm2(peer.url("/form2"), reply);
        EXPECT_EQ(reply, c.form2);
        if (c.form2SetsError) {
            EXPECT_NE(LastErrMsg, QStringLiteral("earlier"));
            EXPECT_FALSE(LastErrMsg.isEmpty());
        } else {
            EXPECT_EQ(LastErrMsg, QStringLiteral("earlier"));
        }
    }
}

TEST(HttpUtils, RequestsCarryTheirHeadersAndTheUrlAsGiven)
{
    HttpPeer peer;
    QString reply;
    HttpGetText(peer.url("/n?account=A1&NAME=%E5%BC%A0+x"), true, reply);
    HttpGetForm(peer.url("/sms?msg=%D6%D0+%CE%C4"), reply);
    HttpGetForm2(peer.url("/?Account=VI&Method=Reg"), reply);

    const QList<HttpPeerRequest> seen = peer.requests();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].method, "GET");
    // The target is compared as raw text: the escapes and the plus sign must arrive neither
    // decoded nor encoded a second time.
    EXPECT_EQ(seen[0].target, "/n?account=A1&NAME=%E5%BC%A0+x");
    EXPECT_EQ(seen[0].header("User-Agent"), "Mozilla/5.0");
    EXPECT_EQ(seen[1].target, "/sms?msg=%D6%D0+%CE%C4");
    // The peer's param() undoes the escapes and turns the plus into a space, giving bytes that are
    // compared without assuming UTF-8.
    EXPECT_EQ(seen[1].param("msg"), "\xD6\xD0 \xCE\xC4");
    for (int i : {1, 2}) {
        EXPECT_EQ(seen[i].method, "GET");
        EXPECT_EQ(seen[i].header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_TRUE(seen[i].body.isEmpty());
    }
}

TEST(HttpUtils, ReplyDecoding)
{
    HttpPeer peer;
    QString reply;
    // The same three bytes are served twice without a charset. With true they become the single
    // character 中, with false three characters, one per byte.
    peer.enqueue(HttpPeerAnswer::text("\xE4\xB8\xAD", "text/plain"));
    HttpGetText(peer.url(), true, reply);
    EXPECT_EQ(reply, QStringLiteral("中")) << "UTF-8 when asked, whatever the answer says";

    peer.enqueue(HttpPeerAnswer::text("\xE4\xB8\xAD", "text/plain"));
    HttpGetText(peer.url(), false, reply);
    EXPECT_EQ(reply, QString::fromLatin1("\xE4\xB8\xAD")) << "bytes as they came without a charset";

    peer.enqueue(HttpPeerAnswer::json(R"({"msg":"成功"})"));
    HttpGetForm2(peer.url(), reply);
    EXPECT_EQ(reply, QStringLiteral(R"({"msg":"成功"})"));
}

TEST(HttpUtils, UnreachablePeerIsAFailure)
{
    int closedPort = 0;
    {
        // The peer lives only long enough to lend its port number. After the block nothing listens
        // there, so the requests below cannot connect.
        HttpPeer gone;
        closedPort = gone.port();
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    QString reply = QStringLiteral("old");
    HttpGetText(url, true, reply);
    EXPECT_EQ(reply, QString());
    HttpGetForm(url, reply);
    EXPECT_EQ(reply, QStringLiteral("error"));
    // Emptied first, so any text found afterwards was set by this HttpGetForm2 call.
    LastErrMsg.clear();
    HttpGetForm2(url, reply);
    EXPECT_EQ(reply, QString());
    EXPECT_FALSE(LastErrMsg.isEmpty());
}
