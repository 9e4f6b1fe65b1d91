// The TDS peer itself, spoken to byte by byte: what it refuses and what a cancel gets.
#include "tests/support/TdsPeer.h"
#include "tests/support/TdsReader.h"

#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Puts a packet header before the payload. The big-endian length counts the header too, and status
// 0x01 marks the last packet of a message; the case that needs an unfinished message passes 0x00.
QByteArray packet(quint8 type, const QByteArray &payload, quint8 status = 0x01)
{
    QByteArray out(tds::kHeaderSize, '\0');
    out[0] = char(type);
    out[1] = char(status);
    qToBigEndian<quint16>(quint16(payload.size() + tds::kHeaderSize), out.data() + 2);
    out[6] = 1;
    return out + payload;
}

// Numbers inside a payload are little-endian, unlike the length in the packet header.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(quint16(v), b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A login record as a client writes it: the fixed part, then the texts it points at.
QByteArray loginPayload(const QString &user, const QString &password, const QString &database)
{
    QByteArray pw = tds::toUcs2(password);
    // TDS sends the password with the two halves of each byte swapped and then XORed with 0xA5:
    // 'p' is 0x70, becomes 0x07, then 0xA2.
    for (char &b : pw) {
        const quint8 x = quint8((quint8(b) << 4) | (quint8(b) >> 4));
        b = char(x ^ 0xA5);
    }
    // The order is set by the login record: host, user, password, application, server, an unused
    // place, client library, language, database. Empty entries stay in, since a text is known by
    // its position.
    const QByteArray texts[] = {tds::toUcs2("pc"), tds::toUcs2(user), pw, tds::toUcs2("test"), tds::toUcs2("127.0.0.1"),
        {}, tds::toUcs2("raw"), {}, tds::toUcs2(database)};
    QByteArray offsets;
    QByteArray data;
    // Size of everything before the texts: 36 bytes of numbers, 36 for nine offset and length
    // pairs, 6 zero bytes, 12 for three more pairs and 4 at the end.
    const int fixed = 94;
    for (const QByteArray &t : texts) {
        // Offsets count bytes from the start of the record, lengths count characters. "pc" is at
        // 94 with length 2 but takes 4 bytes, so the user name starts at 98.
        offsets += le16(fixed + int(data.size())) + le16(int(t.size() / 2));
        data += t;
    }
    const int end = fixed + int(data.size());
    QByteArray body = le32(0) + le32(0x74000004) + le32(4096) + le32(7) + le32(1) + le32(0)
        + QByteArray::fromHex("e0030000") + le32(0) + le32(0x0409) + offsets + QByteArray(6, '\0') + le16(end) + le16(0)
        + le16(end) + le16(0) + le16(end) + le16(0) + le32(0);
    body += data;
    // The total is known only now, so it overwrites the zero that was put first in the body.
    qToLittleEndian<quint32>(quint32(body.size()), body.data());
    return body;
}

// One whole reply: its packets' payloads joined.
QByteArray reply(QTcpSocket &s)
{
    QByteArray buffer;
    QByteArray payload;
    for (;;) {
        // One read may bring several packets or part of one, so whole packets are taken off the
        // front and the rest waits for more bytes.
        while (buffer.size() >= tds::kHeaderSize) {
            const int length = qFromBigEndian<quint16>(buffer.constData() + 2);
            if (buffer.size() < length)
                break;
            payload += buffer.mid(tds::kHeaderSize, length - tds::kHeaderSize);
            // Read before the packet is removed, because removal moves the next packet's bytes
            // into this place.
            const bool last = buffer[1] & 0x01;
            buffer.remove(0, length);
            if (last)
                return payload;
        }
        // On a timeout or a closed connection the caller gets the payload gathered so far, which
        // may be empty.
        if (!s.waitForReadyRead(3000))
            return payload;
        buffer += s.readAll();
    }
}

// The block that opens a batch or call: 22 bytes in all, holding one header of 18, which is 4 for
// its length, 2 for type 2, 8 for a zero transaction descriptor and 4 for a request count of 1.
QByteArray allHeaders()
{
    return le32(22) + le32(18) + le16(2) + QByteArray(8, '\0') + le32(1);
}

} // namespace

TEST(TdsPeer, MalformedRequestsAreRefusedAndThePeerGoesOn)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    const QByteArray login = packet(tds::Login7, loginPayload("sa", "pw", "master"));
    QByteArray shortLogin = loginPayload("sa", "pw", "master");
    // Cut before the packet is built, so the packet's own length is right and just the record is
    // short of its 94 fixed bytes.
    shortLogin.truncate(60);
    QByteArray textBeyond = loginPayload("sa", "pw", "master");
    // Bytes 38 and 39 hold the host name's length. 127 characters from offset 94 would end at 348,
    // while the record has 150 bytes.
    textBeyond[38] = char(0x7F); // the host name's length runs past the record
    // 0xFFFF says that the procedure is given by number, here 10, followed by empty flags. The
    // parameter stops after its zero name length, with no status or type.
    const QByteArray truncatedParam = allHeaders() + le16(0xFFFF) + le16(10) + le16(0) + QByteArray::fromHex("00");
    const Case cases[] = {
        {"packet shorter than its header", QByteArray::fromHex("0101000400000100"), "shorter than its header"},
        {"a packet of another type inside a message", packet(tds::SqlBatch, "ab", 0x00) + packet(tds::Rpc, "cd"),
            "inside a message"},
        {"pre-login without terminator", packet(tds::PreLogin, QByteArray::fromHex("0000050000")), "terminator"},
        {"login shorter than its fixed part", packet(tds::Login7, shortLogin), "bad login length"},
        {"login text beyond the record", packet(tds::Login7, textBeyond), "beyond the message"},
        {"statement before login", packet(tds::SqlBatch, allHeaders() + tds::toUcs2("select 1")), "before login"},
        {"call with a truncated parameter", login + packet(tds::Rpc, truncatedParam), "truncated"},
        {"call with an unknown type",
            login + packet(tds::Rpc, allHeaders() + le16(0xFFFF) + le16(10) + le16(0) + QByteArray::fromHex("0000f1")),
            "unsupported type"},
        {"batch of an odd byte count", login + packet(tds::SqlBatch, allHeaders() + "abc"), "odd number"},
        {"unknown message type", packet(0x55, "x"), "unexpected message type"},
    };
    // One peer serves all the cases, so a bad request that stopped it would fail those after it.
    // Its error list keeps growing, which is why each case counts from the size before it.
    TdsPeer peer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(peer.protocolErrors().size());
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(peer.port()));
        EXPECT_TRUE(s.waitForConnected(3000));
        s.write(c.bytes);
        s.flush();
        // The peer answers what was sound (a login) and then closes the connection.
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(3000))
            s.readAll();
        EXPECT_NE(s.state(), QAbstractSocket::ConnectedState);
        const QStringList errors = peer.protocolErrors();
        EXPECT_EQ(errors.size(), before + 1);
        if (!errors.isEmpty()) {
            EXPECT_TRUE(errors.last().contains(QLatin1String(c.reason))) << errors.last().toStdString();
        }
    }
}

TEST(TdsPeer, LoginIsReadAndAttentionAcknowledged)
{
    TdsPeer peer;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(peer.port()));
    ASSERT_TRUE(s.waitForConnected(3000));
    // The Chinese characters and the space show that the password survives the byte swapping and
    // the two-byte encoding.
    s.write(packet(tds::Login7, loginPayload(QStringLiteral("sa"), QStringLiteral("密码 x"), "QZ_TESMAR")));
    const QByteArray ack = reply(s);
    EXPECT_TRUE(ack.contains(char(0xAD))) << "login acknowledged";
    ASSERT_EQ(peer.logins().size(), 1);
    EXPECT_EQ(peer.logins()[0].password, QStringLiteral("密码 x"));
    EXPECT_EQ(peer.logins()[0].database, QStringLiteral("QZ_TESMAR"));

    s.write(packet(tds::Attention, {}));
    const QByteArray done = reply(s);
    // A single done token and nothing else: 1 byte of token, 2 of status, 2 of command and 8 of
    // row count.
    ASSERT_EQ(done.size(), 13);
    EXPECT_EQ(quint8(done[0]), 0xFD);
    EXPECT_EQ(qFromLittleEndian<quint16>(done.constData() + 1), 0x20) << "the done token carries the attention bit";
    EXPECT_EQ(peer.attentions(), 1);
    EXPECT_TRUE(peer.protocolErrors().isEmpty());
}
