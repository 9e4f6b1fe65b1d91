/*
 * Checks packing of byte arrays held in variants into zlib streams, and copying between such
 * variants and I/O devices. Packing and unpacking are tested as a pair, against zlib itself, and
 * with input that must yield a null variant. The device functions are tested on a memory buffer
 * and on a temporary file.
 */
#include "foundation/PayloadPack.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray repetitive(qsizetype size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "ID=22881DCD-6500-4A1B-1A2B-3C4D5E6F9C8D;NAME=\xe4\xbc\x9a\xe5\x91\x98;";
    bytes.truncate(size);
    return bytes;
}

} // namespace

TEST(PayloadPack, RoundTripsEveryKindOfPacket)
{
    struct Case
    {
        const char *why;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty array", QByteArray("")},
        {"one byte", QByteArray("\0", 1)},
        {"exactly one chunk", repetitive(32 * 1024)},
        {"incompressible, several chunks", randomBytes(200 * 1024 + 17)},
        {"highly compressible, output far larger than one chunk", repetitive(3 * 1024 * 1024)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QVariant packed = ZipVariant(c.bytes);
        EXPECT_EQ(packed.metaType().id(), QMetaType::QByteArray);
        const QVariant unpacked = UnZipVariant(packed);
        // An empty and a null QByteArray compare equal, so this check is what tells an unpacked
        // empty array from the null variant that a failure gives.
        EXPECT_EQ(unpacked.metaType().id(), QMetaType::QByteArray);
        EXPECT_EQ(unpacked.toByteArray(), c.bytes);
    }
}

TEST(PayloadPack, PackedFormIsAPlainZlibStreamAtTheDefaultLevel)
{
    const QByteArray bytes = repetitive(100000);
    const QByteArray packed = ZipVariant(bytes).toByteArray();

    // compressBound gives the worst-case size. compress2 then lowers size to the bytes really
    // written, and the rest of the buffer must be cut off before comparing.
    QByteArray reference(static_cast<qsizetype>(compressBound(bytes.size())), Qt::Uninitialized);
    uLongf size = static_cast<uLongf>(reference.size());
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(reference.data()), &size,
                  reinterpret_cast<const Bytef *>(bytes.constData()), bytes.size(), Z_DEFAULT_COMPRESSION),
        Z_OK);
    reference.truncate(static_cast<qsizetype>(size));
    EXPECT_EQ(packed, reference);
}

TEST(PayloadPack, BadInputGivesANullValueAndRaisesNothing)
{
    const QByteArray good = ZipVariant(repetitive(5000)).toByteArray();
    QByteArray damaged = good;
    // The last byte belongs to the check sum that ends a zlib stream. XOR with a non-zero value is
    // sure to change it while the compressed data stay intact, so only the final check can notice.
    damaged[damaged.size() - 1] = static_cast<char>(damaged.back() ^ 0x5a);
    struct Case
    {
        const char *why;
        QVariant source;
    };
    const Case cases[] = {
        {"null", QVariant()},
        {"not a byte array", QVariant(42)},
        {"text is not a byte array", QVariant(QStringLiteral("abc"))},
        {"not a zlib stream", QVariant(QByteArray("this is no zlib stream"))},
        {"empty bytes", QVariant(QByteArray(""))},
        {"truncated stream", QVariant(good.left(good.size() / 2))},
        {"damaged check sum", QVariant(damaged)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(UnZipVariant(c.source).isNull()) << c.why;
    EXPECT_TRUE(ZipVariant(QVariant()).isNull());
    EXPECT_TRUE(ZipVariant(QVariant(42)).isNull());
}

TEST(PayloadPack, StreamsCarryTheWholeContent)
{
    QBuffer buffer;
    buffer.setData("old content that is longer");
    buffer.open(QIODevice::ReadWrite);
    // Position 5 lies inside the content: a copy starting there would lose "old c", and the
    // position must be back at 5 afterwards.
    buffer.seek(5);
    EXPECT_EQ(StreamToByteVariant(&buffer).toByteArray(), QByteArray("old content that is longer"));
    EXPECT_EQ(buffer.pos(), 5);

    ASSERT_TRUE(ByteVariantToStream(QByteArray("new"), &buffer));
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(buffer.readAll(), QByteArray("new"));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("a longer old file content");
    // Writing left the position at the end, 25 bytes in. The new content must start at 0 and the
    // file must shrink to 5 bytes, or the old tail would be read back too.
    ASSERT_TRUE(ByteVariantToStream(QByteArray("short"), &file));
    EXPECT_EQ(file.pos(), 0);
    EXPECT_EQ(file.readAll(), QByteArray("short"));
}
