#include "foundation/PayloadPack.h"

#include <QBuffer>
#include <QFileDevice>

#include <zlib.h>

namespace {

// zlib works through the payload in chunks of this size, input and output.
constexpr qsizetype ChunkSize = 32 * 1024;
// Upper limit of the address space reserved for an unpacked packet before its size is known.
constexpr qsizetype MaxFirstReserve = qsizetype(256) * 1024 * 1024;

bool isByteArray(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QByteArray;
}

bool failed(int status)
{
    return status == Z_STREAM_ERROR || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_NEED_DICT;
}

QVariant compress(const QByteArray &input)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    // deflateBound is the most the stream can take, so the output never moves while it grows.
    QByteArray output;
    output.reserve(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(input.size()))) + ChunkSize);
    const auto *next = reinterpret_cast<const Bytef *>(input.constData());
    qsizetype remaining = input.size();
    int status = Z_OK;
    do {
        const qsizetype take = qMin(remaining, ChunkSize);
        stream.next_in = const_cast<Bytef *>(next);
        stream.avail_in = static_cast<uInt>(take);
        next += take;
        remaining -= take;
        const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            const qsizetype used = output.size();
            output.resize(used + ChunkSize);
            stream.next_out = reinterpret_cast<Bytef *>(output.data() + used);
            stream.avail_out = static_cast<uInt>(ChunkSize);
            status = deflate(&stream, flush);
            output.resize(used + ChunkSize - stream.avail_out);
        } while (!failed(status) && stream.avail_out == 0);
    } while (!failed(status) && remaining > 0);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? QVariant(output) : QVariant();
}

QVariant decompress(const QByteArray &input)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    // The unpacked size is unknown. Reserving generously up front costs only address space (pages are touched
    // as they are written) and spares copying a large packet each time a growing buffer runs full.
    QByteArray output;
    output.reserve(qMin<qsizetype>(input.size() * 16, MaxFirstReserve) + ChunkSize);
    const auto *next = reinterpret_cast<const Bytef *>(input.constData());
    qsizetype remaining = input.size();
    int status = Z_OK;
    do {
        const qsizetype take = qMin(remaining, ChunkSize);
        stream.next_in = const_cast<Bytef *>(next);
        stream.avail_in = static_cast<uInt>(take);
        next += take;
        remaining -= take;
        do {
            const qsizetype used = output.size();
            if (used + ChunkSize > output.capacity())
                output.reserve(2 * output.capacity());
            output.resize(used + ChunkSize);
            stream.next_out = reinterpret_cast<Bytef *>(output.data() + used);
            stream.avail_out = static_cast<uInt>(ChunkSize);
            status = inflate(&stream, Z_NO_FLUSH);
            output.resize(used + ChunkSize - stream.avail_out);
        } while (!failed(status) && status != Z_STREAM_END && stream.avail_out == 0);
    } while (!failed(status) && status != Z_STREAM_END && remaining > 0);
    inflateEnd(&stream);
    // A stream that stops before its end mark (and check sum) is corrupt.
    if (status != Z_STREAM_END)
        return {};
    output.squeeze();
    if (output.isNull())
        output = QByteArray("");
    return QVariant(output);
}

} // namespace

QVariant ZipVariant(const QVariant &Source)
{
    if (Source.isNull() || !isByteArray(Source))
        return {};
    return compress(Source.toByteArray());
}

QVariant UnZipVariant(const QVariant &Source)
{
    if (Source.isNull() || !isByteArray(Source))
        return {};
    return decompress(Source.toByteArray());
}

QVariant StreamToByteVariant(QIODevice *Stream)
{
    if (!Stream || !Stream->isReadable())
        return QVariant(QByteArray(""));
    const qint64 position = Stream->pos();
    Stream->seek(0);
    QByteArray bytes = Stream->readAll();
    Stream->seek(position);
    if (bytes.isNull())
        bytes = QByteArray("");
    return QVariant(bytes);
}

bool ByteVariantToStream(const QVariant &Source, QIODevice *Stream)
{
    if (!Stream || !Stream->isWritable())
        return false;
    const QByteArray bytes = Source.toByteArray();
    if (auto *buffer = qobject_cast<QBuffer *>(Stream)) {
        const QIODevice::OpenMode mode = buffer->openMode();
        buffer->close();
        buffer->setData(bytes);
        buffer->open(mode);
        return buffer->seek(0);
    }
    auto *file = qobject_cast<QFileDevice *>(Stream);
    if (!file || !file->resize(0) || !file->seek(0))
        return false;
    if (file->write(bytes) != bytes.size())
        return false;
    return file->seek(0);
}
