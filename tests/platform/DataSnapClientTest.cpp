/*
 * Pins down the JSON bodies exchanged with the server and the way a client reports a failed
 * exchange. The protocol tests feed literal bodies straight to the encode and decode functions.
 * The client tests start an AppServerPeer, register a method on it where one is called, build the
 * client from the peer's host and port, and then compare the reply with the calls the peer
 * recorded. A failure is judged by its category as well as its text, because the category tells a
 * caller whether the method may already have run.
 */
#include "platform/DataSnapClient.h"

#include "tests/support/AppServerPeer.h"

#include <gtest/gtest.h>

using platform::DataSnapClient;
using platform::DataSnapFailure;
using platform::DataSnapReply;
using platform::DataSnapSettings;

namespace {

// The peer must exist first, since its port is copied here. Only the slow-answer case passes a
// communication timeout other than 0.
DataSnapSettings settingsFor(const AppServerPeer &peer, int communicationTimeoutMs = 0)
{
    DataSnapSettings settings;
    settings.host = peer.host();
    settings.port = peer.port();
    settings.connectTimeoutMs = 2000;
    settings.communicationTimeoutMs = communicationTimeoutMs;
    return settings;
}

// Echoes the parameters back, then an empty result text.
AppServerAnswer echo(const AppServerCall &call)
{
    // The appended text stands for the method result, so a call with three parameters comes back
    // with four values.
    QVariantList values = call.in;
    values.append(QString());
    return AppServerAnswer::result(values);
}

} // namespace

TEST(DataSnapProtocol, BodiesAreTheDocumentedJson)
{
    // The explicit length 3 is needed because the bytes start with a NUL; without it the array
    // would be built as a C string and end up empty.
    const QVariantList in {QStringLiteral("ACC01"), QStringLiteral("select '会员' as A"), QByteArray("\x00\x7f\xff", 3),
        42, true, QVariant()};
    // Byte arrays travel as arrays of unsigned numbers, so 00 7f ff becomes [0,127,255], and an
    // invalid QVariant becomes null.
    EXPECT_EQ(platform::EncodeDataSnapParameters(in),
        QByteArray(R"({"_parameters":["ACC01","select '会员' as A",[0,127,255],42,true,null]})"));
    EXPECT_EQ(platform::EncodeDataSnapError(QStringLiteral("bad \"x\"")), QByteArray(R"({"error":"bad \"x\""})"));

    QVariantList values;
    QString remote, format;
    // 120 and 156 are 0x78 and 0x9c. The empty text and the empty array differ only in type after
    // decoding, so the checks below look at the meta type: "" must stay a QString and [] must
    // become a QByteArray.
    ASSERT_TRUE(
        platform::DecodeDataSnapResult(R"({"result":[[120,156],"",-3,false,null,[]]})", &values, &remote, &format));
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values[0].toByteArray(), QByteArray("\x78\x9c"));
    EXPECT_EQ(values[1].metaType().id(), QMetaType::QString);
    EXPECT_EQ(values[2], QVariant(-3));
    EXPECT_EQ(values[3], QVariant(false));
    EXPECT_TRUE(values[4].isNull());
    EXPECT_EQ(values[5].metaType().id(), QMetaType::QByteArray);

    // Brackets, quotes and escapes inside texts do not disturb the packets around them.
    ASSERT_TRUE(platform::DecodeDataSnapResult(
        R"( {"result":["a [1,2] \" ] [", [ 1 , 2 ],"\u4f1a\"",[255]]} )", &values, &remote, &format))
        << format.toStdString();
    ASSERT_EQ(values.size(), 4);
    // The "[1,2]" here sits inside a text and must stay text, while the spaced "[ 1 , 2 ]" after
    // it is a packet of two bytes.
    EXPECT_EQ(values[0].toString(), QStringLiteral("a [1,2] \" ] ["));
    EXPECT_EQ(values[1].toByteArray(), QByteArray("\x01\x02"));
    EXPECT_EQ(values[2].toString(), QStringLiteral("会\""));
    EXPECT_EQ(values[3].toByteArray(), QByteArray("\xff"));
}

TEST(DataSnapProtocol, BadAnswersAreToldApartFromServerErrors)
{
    struct Case
    {
        const char *why;
        QByteArray body;
        // True when the text must arrive in the remote string, false when it must arrive in the
        // format string.
        bool remote;
    };
    // An error member counts as a server error even when it is empty or null, and must still yield
    // some remote text. 256 and -1 lie just outside the byte range 0 to 255, so those arrays are
    // not packets.
    const Case cases[] = {
        {"server raised", R"({"error":"Invalid column name 'X'."})", true},
        {"server raised without words", R"({"error": ""})", true},
        {"server raised null", R"({"error":null})", true},
        {"empty body", "", false},
        {"not JSON", "<html>proxy error</html>", false},
        {"neither result nor error", R"({"answer":[1]})", false},
        {"array that is no packet", R"({"result":[[1,256]]})", false},
        {"negative byte", R"({"result":[[1,-1]]})", false},
        {"packet with a gap", R"({"result":[[1,,2]]})", false},
    };
    for (const Case &c : cases) {
        QVariantList values;
        QString remote, format;
        EXPECT_FALSE(platform::DecodeDataSnapResult(c.body, &values, &remote, &format)) << c.why;
        // Exactly one of the two strings may be filled. A caller can then tell a raised error from
        // an unreadable answer by which one is not empty.
        EXPECT_EQ(!remote.isEmpty(), c.remote) << c.why;
        EXPECT_EQ(!format.isEmpty(), !c.remote) << c.why;
    }
}

TEST(DataSnapClient, CallCarriesParametersByOrdinalAndReturnsOutputsThenResult)
{
    AppServerPeer peer;
    peer.setMethod(QStringLiteral("Execsql_D"), echo);
    const DataSnapClient client(settingsFor(peer));
    // Each byte is written as "90" plus a comma, so this packet alone takes about 210,000
    // characters of JSON, which exercises a body far larger than the other cases send.
    const QByteArray packet(70000, '\x5a');
    const DataSnapReply reply = client.call(QStringLiteral("TDsSerModule"), QStringLiteral("Execsql_D"),
        {QStringLiteral("ACC01"), QStringLiteral("update T set A='甲'"), packet});
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    // Three echoed parameters plus the result text that echo appends.
    ASSERT_EQ(reply.values.size(), 4);
    EXPECT_EQ(reply.values[1].toString(), QStringLiteral("update T set A='甲'"));
    EXPECT_EQ(reply.values[2].toByteArray(), packet);
    EXPECT_EQ(reply.failure, DataSnapFailure::None);

    const QList<AppServerCall> calls = peer.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].className, QStringLiteral("TDsSerModule"));
    EXPECT_EQ(calls[0].in.value(0).toString(), QStringLiteral("ACC01"));
    // The call leaves out its at-most-once argument, and such a request is expected to go out
    // without asking the server for permission to send the body.
    EXPECT_FALSE(calls[0].sentExpectContinue);
}

// Numbers of the protocol are 32-bit integers. One beyond them, in an answer of the server,
// makes the answer malformed (it used to be converted to int, which is undefined): the call
// fails with a communication error, the method may have run. The edges of int and a fraction
// within them read as they did.
TEST(DataSnapClient, ANumberBeyondIntIsAMalformedAnswer)
{
    struct Case
    {
        const char *why;
        QVariant value;
        // The type matters as well as the number: an int has to come back as int and a fraction as
        // double.
        QVariant read; // null: the answer is refused
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it directly would give a wider type and the meta type comparison would fail.
    const Case cases[] = {
        {"the largest int", 2147483647, 2147483647},
        {"the smallest int", -2147483647 - 1, -2147483647 - 1},
        {"a fraction", 2147483646.5, 2147483646.5},
        {"one beyond int", qint64(2147483648), QVariant()},
        {"one below int", qint64(-2147483649), QVariant()},
        {"a 64-bit figure", qint64(9007199254740993), QVariant()},
        {"a huge double", 1e300, QVariant()},
        {"a fraction beyond int", 4294967296.5, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AppServerPeer peer;
        // The handler keeps a reference to the case, which outlives the peer made in the same loop
        // pass. The tested number is placed second, hence "value 1" in the message: positions
        // count from zero.
        peer.setMethod(QStringLiteral("GetData_D"), [&c](const AppServerCall &) {
            return AppServerAnswer::result({QByteArray("\x78\x9c"), c.value, 0});
        });
        const DataSnapClient client(settingsFor(peer));
        const DataSnapReply reply = client.call(QStringLiteral("TDsSerModule"), QStringLiteral("GetData_D"),
            {QStringLiteral("ACC01"), QStringLiteral("select 1")});
        if (c.read.isNull()) {
            EXPECT_FALSE(reply.ok);
            EXPECT_EQ(reply.error.toStdString(),
                "Communication error: value 1 is a number beyond 32 bits (TDsSerModule.GetData_D).");
            EXPECT_EQ(reply.failure, DataSnapFailure::AfterSent);
            // Value 0 was a valid packet, yet nothing is handed out: one bad value discards the
            // whole answer.
            EXPECT_TRUE(reply.values.isEmpty());
        } else {
            ASSERT_TRUE(reply.ok) << reply.error.toStdString();
            ASSERT_EQ(reply.values.size(), 3);
            EXPECT_EQ(reply.values[1], c.read);
            EXPECT_EQ(reply.values[1].metaType(), c.read.metaType());
        }
    }
    // The same in the body as a server writes it, and in a request the peer reads.
    QVariantList values;
    QString remote, format;
    // 1e400 is beyond even a double, whose limit is about 1.8e308, so it has to be refused without
    // ever having a usable numeric value.
    EXPECT_FALSE(platform::DecodeDataSnapResult(R"({"result":[1e400]})", &values, &remote, &format));
    EXPECT_FALSE(format.isEmpty());
    QString error;
    // One below the smallest int; "A" is value 0, so the number is reported as value 1.
    EXPECT_FALSE(platform::DecodeDataSnapParameters(R"({"_parameters":["A",-2147483649]})", &values, &error));
    EXPECT_EQ(error.toStdString(), "value 1 is a number beyond 32 bits");
}

// A text that begins with U+FEFF keeps it both ways: in the parameters the server reads and in
// the answer the client reads, whether the server wrote the character as its UTF-8 bytes or as
// an escape. Qt's JSON reader took the bytes for a byte-order mark and dropped them.
TEST(DataSnapClient, TextsBeginningWithAByteOrderMarkKeepIt)
{
    // The mark is tried in front of a text, alone, in the middle and doubled, so dropping just one
    // leading mark would show as well.
    const QVariantList texts = {QStringLiteral("\uFEFF会员"), QStringLiteral("\uFEFF"), QStringLiteral("a\uFEFFb"),
        QStringLiteral("\uFEFF\uFEFFx")};
    AppServerPeer peer;
    peer.setMethod(QStringLiteral("Execsql_D"), echo);
    const DataSnapClient client(settingsFor(peer));
    const DataSnapReply reply = client.call(QStringLiteral("TDsSerModule"), QStringLiteral("Execsql_D"), texts);
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    // Compares UTF-16 units, with a bar after each text so that a character moving from one text
    // to its neighbour is noticed.
    const auto joined = [](const QVariantList &values) {
        std::u16string all;
        for (const QVariant &v : values)
            all += v.toString().toStdU16String() + u"|";
        return all;
    };
    ASSERT_EQ(peer.calls().size(), 1);
    EXPECT_EQ(joined(peer.calls()[0].in), joined(texts));
    // mid cuts off the result text that echo appends, leaving only the returned parameters.
    EXPECT_EQ(joined(reply.values.mid(0, texts.size())), joined(texts));

    // The first body is an ordinary literal, so EF BB BF reaches the decoder as the raw bytes of
    // U+FEFF. The second is a raw literal, so the decoder sees the six characters of the escape.
    for (const QByteArray &body : {QByteArray("{\"result\":[\"\xEF\xBB\xBF\xE4\xBC\x9A\xE5\x91\x98\",[1]]}"),
             QByteArray(R"({"result":["\ufeff会员",[1]]})")}) {
        QVariantList values;
        QString remote, format;
        ASSERT_TRUE(platform::DecodeDataSnapResult(body, &values, &remote, &format)) << format.toStdString();
        EXPECT_EQ(values.value(0).toString().toStdU16String(), u"\uFEFF会员");
    }
}

// No method is registered on the peer, so the probe must succeed without one, and the peer counts
// it apart from method calls.
TEST(DataSnapClient, ProbeAsksTheAdministrativeClass)
{
    AppServerPeer peer;
    const DataSnapClient client(settingsFor(peer));
    QString error;
    EXPECT_TRUE(client.probe(&error)) << error.toStdString();
    EXPECT_EQ(peer.probeCount(), 1);
    EXPECT_EQ(peer.callCount(), 0);
}

TEST(DataSnapClient, TransportFailuresSayWhetherTheRequestCanHaveReachedTheServer)
{
    struct Case
    {
        const char *why;
        std::function<void(AppServerPeer &)> fault;
        // Passed to the call as its last argument.
        bool atMostOnce;
        int timeoutMs;
        DataSnapFailure failure;
        const char *words; // upper-case words the message must hold
        const char *absent; // upper-case words it must not hold
        // Whether the last call the peer recorded, if there is one, got as far as running the
        // method.
        bool ran;
    };
    // The second and third rows use the same drop and differ only in atMostOnce: with it the
    // failure is NotSent, without it AfterSent, though the method ran in neither. In the timeout
    // row the peer waits 700 ms against a limit of 200 ms.
    const Case cases[] = {
        {"refused", [](AppServerPeer &p) { p.setRefusing(true); }, true, 0, DataSnapFailure::NotSent,
            "SOCKET CONNECTION", "", false},
        {"dropped before the server took the body", [](AppServerPeer &p) { p.dropNext(AppServerDrop::BeforeReading); },
            true, 0, DataSnapFailure::NotSent, "SOCKET CONNECTION", "", false},
        {"dropped after a whole request went out: cannot be proven unsent",
            [](AppServerPeer &p) { p.dropNext(AppServerDrop::BeforeReading); }, false, 0, DataSnapFailure::AfterSent,
            "SOCKET CONNECTION", "", false},
        {"dropped after the method ran", [](AppServerPeer &p) { p.dropNext(AppServerDrop::AfterReading); }, true, 0,
            DataSnapFailure::AfterSent, "SOCKET CONNECTION", "", true},
        {"no answer in time", [](AppServerPeer &p) { p.answerNextSlowly(700); }, true, 200, DataSnapFailure::AfterSent,
            "READ ERROR", "SOCKET CONNECTION", true},
        {"server raised", [](AppServerPeer &p) { p.raiseNext(QStringLiteral("Invalid column name 'X'.")); }, true, 0,
            DataSnapFailure::Remote, "INVALID COLUMN NAME", "SOCKET", true},
    };
    for (const Case &c : cases) {
        AppServerPeer peer;
        peer.setMethod(QStringLiteral("Execsql_D"), echo);
        // The fault has to be armed before the call, because it applies to the next request the
        // peer gets.
        c.fault(peer);
        const DataSnapClient client(settingsFor(peer, c.timeoutMs));
        const DataSnapReply reply = client.call(QStringLiteral("TDsSerModule"), QStringLiteral("Execsql_D"),
            {QStringLiteral("ACC01"), QStringLiteral("exec PRO_SALE 'x'")}, c.atMostOnce);
        EXPECT_FALSE(reply.ok) << c.why;
        EXPECT_EQ(reply.failure, c.failure) << c.why << ": " << reply.error.toStdString();
        const QString upper = reply.error.toUpper();
        // The words are looked for one by one, not as a phrase, and an empty list checks nothing.
        // In the absent list each word is forbidden by itself.
        for (const QString &word : QString::fromLatin1(c.words).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(upper.contains(word)) << c.why << ": " << reply.error.toStdString();
        for (const QString &word : QString::fromLatin1(c.absent).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_FALSE(upper.contains(word)) << c.why << ": " << reply.error.toStdString();
        const QList<AppServerCall> calls = peer.calls();
        // A refused connection may leave no recorded call, so the list is tested for emptiness
        // before its last entry is read.
        EXPECT_EQ(!calls.isEmpty() && calls.constLast().ran, c.ran) << c.why;
    }
}

TEST(DataSnapClient, AServerThatStoppedListeningComesBackOnTheSamePort)
{
    AppServerPeer peer;
    peer.setMethod(QStringLiteral("Execsql_D"), echo);
    peer.dropNext(AppServerDrop::AfterReading);
    // The drop armed above is the fault that triggers the refusal: the call fails on the drop, and
    // the probe after it finds nobody listening.
    peer.refuseAfterNextFault();
    const DataSnapClient client(settingsFor(peer));
    QString error;
    EXPECT_FALSE(client.call(QStringLiteral("TDsSerModule"), QStringLiteral("Execsql_D"), {QString(), QString()}).ok);
    EXPECT_FALSE(client.probe(&error));
    EXPECT_TRUE(error.contains(QLatin1String("refused"))) << error.toStdString();
    // The client still holds the port it was built with, so the next probe succeeds only if the
    // peer listens on that same port again.
    peer.setRefusing(false);
    EXPECT_TRUE(client.probe(&error)) << error.toStdString();
}
