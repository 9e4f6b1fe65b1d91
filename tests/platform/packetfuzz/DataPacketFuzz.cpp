// The data packet reader, plain and from a zlib stream: a packet that loads holds no more rows
// than its bytes can carry, writes a packet that loads again, and that one writes the same
// bytes, record for record, plain and packed alike.
#include "platform/MemDataSet.h"
#include "platform/ZlibStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Every value of the set reads, and as the same value in the other set.
void expectSameRecords(const platform::MemDataSet &a, const platform::MemDataSet &b)
{
    if (a.recordCount() != b.recordCount() || a.fieldCount() != b.fieldCount())
        fail("a packet written and read back has other records or fields");
    for (int row = 0; row < a.recordCount(); ++row) {
        for (int col = 0; col < a.fieldCount(); ++col) {
            const platform::Value x = a.valueAt(row, col);
            const platform::Value y = b.valueAt(row, col);
            if (x.kind() != y.kind() || x.toString() != y.toString())
                fail("a value reads back as another value");
        }
    }
}

} // namespace

// The first byte says how the rest arrives: even as a packet, odd as a zlib stream of one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    platform::MemDataSet loaded;
    const bool compressed = data[0] & 1;
    if (!(compressed ? loaded.loadCompressedPacket(bytes) : loaded.loadPacket(bytes))) {
        if (loaded.errorString().isEmpty())
            fail("a refused packet says nothing");
        return 0;
    }
    QByteArray inflated = bytes;
    if (compressed && !platform::ZlibUncompress(bytes, &inflated))
        fail("a stream that loads does not inflate");
    // Every row of a packet holds at least its value marks: rows without fields are damage.
    if (loaded.recordCount() > 0 && (loaded.fieldCount() == 0 || loaded.recordCount() > inflated.size()))
        fail("a packet loads more rows than its bytes hold");
    const QByteArray written = loaded.dataPacket();
    platform::MemDataSet again;
    if (!again.loadPacket(written))
        fail("a written packet does not load");
    if (again.dataPacket() != written)
        fail("a packet read back writes other bytes");
    expectSameRecords(loaded, again);
    QByteArray packed;
    if (!platform::ZlibCompress(written, &packed))
        fail("a packet does not pack");
    platform::MemDataSet unpacked;
    if (!unpacked.loadCompressedPacket(packed) || unpacked.dataPacket() != written)
        fail("a packed packet reads back as other bytes");
    return 0;
}
