/*
 * Converts between byte-array variants, zlib streams and Qt devices. ZipVariant and UnZipVariant
 * accept a byte array only and answer an invalid variant otherwise; the stream pair copies bytes
 * unchanged.
 */
#include "foundation/PayloadPack.h"

#include "platform/ZlibStream.h"

#include <QBuffer>
#include <QFileDevice>

namespace {

bool isByteArray(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QByteArray;
}

QVariant compress(const QByteArray &input)
{
    QByteArray output;
    return platform::ZlibCompress(input, &output) ? QVariant(output) : QVariant();
}

QVariant decompress(const QByteArray &input)
{
    QByteArray output;
    if (!platform::ZlibUncompress(input, &output))
        return {};
    // Zero unpacked bytes stay a non-null empty array, distinct from the invalid variant of a
    // failure.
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
    // Reading starts at 0 wherever the caller stood, so the old position is saved first and
    // restored after.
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
        // QBuffer ignores setData while open, so it is closed and reopened in its former mode.
        buffer->close();
        buffer->setData(bytes);
        buffer->open(mode);
        return buffer->seek(0);
    }
    auto *file = qobject_cast<QFileDevice *>(Stream);
    if (!file || !file->resize(0) || !file->seek(0))
        return false;
    // The old content is already gone here; after false the file may hold only part of the bytes.
    if (file->write(bytes) != bytes.size())
        return false;
    return file->seek(0);
}
