/*
 * Feeds arbitrary bytes to the TDS readers and aborts when one refuses its input without giving an
 * error text, so a silent refusal shows up as a crash. The bytes first pass through a
 * MessageReader as a stream, and each message it completes goes to the payload reader for its
 * type. They then go straight to the five payload readers, which are thus reached even when the
 * framing is malformed.
 */
#include "tests/support/TdsReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every reader either takes the bytes or refuses them with a reason.
void readAll(quint8 type, const QByteArray &payload)
{
    QString error;
    bool ok = true;
    switch (type) {
    case tds::PreLogin: {
        QList<tds::PreLoginOption> options;
        ok = tds::readPreLogin(payload, &options, &error);
        break;
    }
    case tds::Login7: {
        tds::LoginRequest login;
        ok = tds::readLogin(payload, &login, &error);
        break;
    }
    case tds::SqlBatch: {
        QString sql;
        ok = tds::readSqlBatch(payload, &sql, &error);
        break;
    }
    case tds::Rpc: {
        QList<tds::RpcRequest> calls;
        ok = tds::readRpc(payload, &calls, &error);
        break;
    }
    case tds::TransactionManager: {
        tds::TransactionRequest request;
        ok = tds::readTransactionRequest(payload, &request, &error);
        break;
    }
    default:
        return;
    }
    // The error text counts only after a refusal; what an accepting reader leaves in it is not
    // looked at.
    if (!ok && error.isEmpty())
        std::abort();
}

} // namespace

// The bytes as a connection's stream, arriving in two pieces, and as the payload of each kind
// of request.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    tds::MessageReader reader;
    tds::Message message;
    // Five bytes arrive as two and then three, so a message can straddle the cut.
    for (const QByteArray &piece : {bytes.left(bytes.size() / 2), bytes.mid(bytes.size() / 2)}) {
        reader.feed(piece);
        for (;;) {
            const auto r = reader.next(&message);
            if (r == tds::MessageReader::Malformed && reader.errorString().isEmpty())
                std::abort();
            if (r != tds::MessageReader::Ready)
                break;
            readAll(message.type, message.payload);
        }
    }
    for (quint8 type : {tds::PreLogin, tds::Login7, tds::SqlBatch, tds::Rpc, tds::TransactionManager})
        readAll(type, bytes);
    return 0;
}
