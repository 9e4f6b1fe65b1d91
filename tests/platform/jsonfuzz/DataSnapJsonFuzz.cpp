// The application server's JSON answers and requests: what decodes holds the numbers and bytes
// the JSON holds, and encodes to a body that decodes to the same values.
#include "platform/DataSnapClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    // Aborting is how a broken rule reaches the fuzzer, which reports the crash and keeps the
    // input that caused it.
    std::abort();
}

bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The types are compared first because QVariant's == may convert between numeric types, so
        // an integer 1 could equal a double 1.0.
        if (a[i].metaType() != b[i].metaType() || a[i] != b[i])
            return false;
    }
    return true;
}

// A value read from a JSON member is that member: a number its value, an array its bytes.
void expectMembers(const QJsonArray &members, const QVariantList &values)
{
    if (members.size() != values.size())
        fail("a member was lost or added");
    for (qsizetype i = 0; i < members.size(); ++i) {
        // Only numbers and arrays are compared by content; members of other kinds are merely
        // counted.
        const QJsonValue member = members.at(i);
        const QVariant &value = values.at(i);
        if (member.isDouble() && value.toDouble() != member.toDouble())
            fail("a number reads as another number");
        if (member.isArray()) {
            const QJsonArray bytes = member.toArray();
            const QByteArray read = value.toByteArray();
            // The lengths must match before the loop, which indexes the read bytes by the
            // positions of the JSON array.
            if (read.size() != bytes.size())
                fail("a packet reads with another length");
            for (qsizetype k = 0; k < bytes.size(); ++k) {
                // Without uchar, a byte of 200 would read as -56 where char is signed and never
                // equal the 200 in the JSON.
                if (double(uchar(read.at(k))) != bytes.at(k).toDouble())
                    fail("a packet's byte reads as another byte");
            }
        }
    }
}

void answer(const QByteArray &body)
{
    QVariantList values;
    QString remote, format;
    if (!platform::DecodeDataSnapResult(body, &values, &remote, &format)) {
        // Exactly one of the two messages must be filled; both empty and both set fail alike.
        if (remote.isEmpty() == format.isEmpty())
            fail("a refused answer must be either the server's error or a malformed answer");
        return;
    }
    const QJsonDocument whole = QJsonDocument::fromJson(body);
    // An accepted body without a result array skips this comparison and gets just the round trip
    // below.
    if (whole.isObject() && whole.object().value(QLatin1String("result")).isArray())
        expectMembers(whole.object().value(QLatin1String("result")).toArray(), values);
    const QByteArray again = platform::EncodeDataSnapResult(values);
    QVariantList back;
    if (!platform::DecodeDataSnapResult(again, &back, &remote, &format))
        fail("an encoded answer does not decode");
    if (!sameValues(values, back))
        fail("an answer decodes, encodes and decodes to other values");
}

void request(const QByteArray &body)
{
    QVariantList values;
    QString error;
    if (!platform::DecodeDataSnapParameters(body, &values, &error)) {
        if (error.isEmpty())
            fail("a refused request says nothing");
        return;
    }
    // No such condition here: a missing _parameters gives an empty array, so an accepted request
    // without it must have decoded to no values.
    expectMembers(QJsonDocument::fromJson(body).object().value(QLatin1String("_parameters")).toArray(), values);
    QVariantList back;
    if (!platform::DecodeDataSnapParameters(platform::EncodeDataSnapParameters(values), &back, &error))
        fail("encoded parameters do not decode");
    if (!sameValues(values, back))
        fail("parameters decode, encode and decode to other values");
}

} // namespace

// The bytes as an answer of the server and as a request the peer reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each input goes through both decoders, and a refusal by the first does not keep the second
    // from running.
    answer(body);
    request(body);
    return 0;
}
