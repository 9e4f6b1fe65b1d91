// Packing a 10 MB data packet for the application server, beside zlib's one-shot compress/uncompress of the
// same bytes: the chunked packing should stay within 1.2x of the plain calls.
#include "foundation/PayloadPack.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

// Rows of a member list as a data packet carries them: repeated field layouts, IDs, names and amounts.
const QByteArray &packet()
{
    static const QByteArray bytes = [] {
        QByteArray b;
        b.reserve(10 * 1024 * 1024);
        quint32 seed = 12345;
        int row = 0;
        while (b.size() < 10 * 1024 * 1024) {
            seed = seed * 1103515245u + 12345u;
            b += QByteArray::number(seed, 16).rightJustified(8, '0').toUpper();
            b += "-6500-4A1B-1A2B-3C4D5E6F9C8D";
            b += "\x02\x00\x08\xe5\xbc\xa0\xe4\xb8\x89";
            b += QByteArray::number(row++);
            b += QByteArray::number((seed % 100000) / 100.0, 'f', 2);
            b += "\x00\x01\x13"
                 "13800138000";
        }
        b.truncate(10 * 1024 * 1024);
        return b;
    }();
    return bytes;
}

void BM_ZipUnZipVariant(benchmark::State &state)
{
    const QVariant source(packet());
    for (auto _ : state) {
        const QVariant packed = ZipVariant(source);
        const QVariant unpacked = UnZipVariant(packed);
        benchmark::DoNotOptimize(unpacked.constData());
    }
    state.SetBytesProcessed(state.iterations() * packet().size());
}

void BM_PlainZlibCompressUncompress(benchmark::State &state)
{
    const QByteArray &bytes = packet();
    for (auto _ : state) {
        // Fresh buffers per round, as a caller of the one-shot calls needs them (the packed size is the bound,
        // the unpacked size is known here only because the benchmark knows it).
        QByteArray packed(static_cast<qsizetype>(compressBound(bytes.size())), Qt::Uninitialized);
        QByteArray unpacked(bytes.size(), Qt::Uninitialized);
        uLongf packedSize = static_cast<uLongf>(packed.size());
        compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef *>(bytes.constData()), bytes.size(), Z_DEFAULT_COMPRESSION);
        uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
        uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &unpackedSize,
            reinterpret_cast<const Bytef *>(packed.constData()), packedSize);
        benchmark::DoNotOptimize(unpacked.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_ZipUnZipVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainZlibCompressUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
