/*
 * Opens a ZIP archive from a byte array by giving minizip a table of file callbacks whose file is
 * a Stream, the bytes plus a read position. The constructor fills the table and opens the handle;
 * names, contains and read all work on that one handle, and the destructor closes it. The handle
 * has a single current member, which each of these calls moves, even the const ones. The error
 * text is set on failure and not cleared by a later success, so it belongs to the call that just
 * failed.
 */
#include "platform/ZipReader.h"

#include "platform/MinizipLibrary.h"

#include <cstring>

namespace platform {

// minizip's file functions over the bytes in memory: the archive never touches the disk.
struct ZipReader::Stream
{
    QByteArray bytes;
    // Stays between 0 and bytes.size(): memSeek refuses other targets and memRead advances by no
    // more than what is left.
    qint64 pos = 0;
};

namespace {

using MemoryStream = ZipReader::Stream;

// The stream handle is the opaque pointer itself, the reader's Stream. The path is ignored, and a
// mode that includes writing gets null, which minizip takes as a failed open.
voidpf memOpen(voidpf opaque, const void *, int mode)
{
    return (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 ? nullptr : opaque;
}

// Gives a short count near the end: with 100 bytes and pos at 90, a request for 64 copies 10, and
// the next one returns 0.
uLong memRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *s = static_cast<MemoryStream *>(stream);
    const qint64 left = s->bytes.size() - s->pos;
    const qint64 n = qMin(left, qint64(size));
    if (n <= 0)
        return 0;
    std::memcpy(buf, s->bytes.constData() + s->pos, size_t(n));
    s->pos += n;
    return uLong(n);
}

uLong memWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T memTell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<MemoryStream *>(stream)->pos);
}

long memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *s = static_cast<MemoryStream *>(stream);
    const qint64 size = s->bytes.size();
    // The offset is unsigned. Bounding it by the size first keeps the cast and the additions below
    // from overflowing.
    if (offset > ZPOS64_T(size))
        return -1;
    qint64 target = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target = s->pos + qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target = size + qint64(offset);
        break;
    default:
        return -1;
    }
    // With 100 bytes and pos at 40, a relative seek of 70 gives 110 and is refused, leaving pos at
    // 40.
    if (target < 0 || target > size)
        return -1;
    s->pos = target;
    return 0;
}

// Nothing to release: the Stream belongs to the ZipReader.
int memClose(voidpf, voidpf)
{
    return 0;
}

int memError(voidpf, voidpf)
{
    return 0;
}

} // namespace

ZipReader::ZipReader(const QByteArray &archive)
    : m_stream(std::make_unique<Stream>())
{
    const MinizipLibrary *minizip = Minizip();
    if (!minizip) {
        m_error = QStringLiteral("缺少程序库 %1").arg(QLatin1String(MinizipFileName()));
        return;
    }
    m_stream->bytes = archive;
    zlib_filefunc64_def funcs {};
    funcs.zopen64_file = memOpen;
    funcs.zread_file = memRead;
    funcs.zwrite_file = memWrite;
    funcs.ztell64_file = memTell;
    funcs.zseek64_file = memSeek;
    funcs.zclose_file = memClose;
    funcs.zerror_file = memError;
    // minizip keeps this pointer for as long as the handle is open, so the Stream lives on the
    // heap and must outlast m_zip. The table itself is copied and may be local.
    funcs.opaque = m_stream.get();
    m_zip = minizip->unzOpen2_64("", &funcs);
    if (!m_zip)
        m_error = QStringLiteral("压缩包不完整或已损坏");
}

ZipReader::~ZipReader()
{
    // This runs before the members are destroyed, so the close callback still finds its Stream.
    if (m_zip)
        MinizipCalls().unzClose(m_zip);
}

QStringList ZipReader::names() const
{
    QStringList list;
    if (!m_zip)
        return list;
    const MinizipLibrary &z = MinizipCalls();
    char name[1024];
    for (int rc = z.unzGoToFirstFile(m_zip); rc == UNZ_OK; rc = z.unzGoToNextFile(m_zip)) {
        unz_file_info64 info;
        // An entry that cannot be read ends the walk, and the names gathered so far are returned.
        if (z.unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        list.append(QString::fromUtf8(name));
    }
    return list;
}

bool ZipReader::contains(const QString &name) const
{
    // The last argument, 1, asks minizip to compare letter case.
    return m_zip && MinizipCalls().unzLocateFile(m_zip, name.toUtf8().constData(), 1) == UNZ_OK;
}

bool ZipReader::read(const QString &name, QByteArray *out, qint64 maxBytes)
{
    // Cleared before the first check, so every failing return leaves *out empty.
    out->clear();
    if (!m_zip)
        return false;
    const MinizipLibrary &z = MinizipCalls();
    if (z.unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK) {
        m_error = QStringLiteral("缺少部件 %1").arg(name);
        return false;
    }
    unz_file_info64 info;
    if (z.unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        m_error = QStringLiteral("部件 %1 无法打开").arg(name);
        return false;
    }
    // minizip hands out the bytes of some other methods still compressed, as if they were the data.
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        m_error = QStringLiteral("部件 %1 的压缩方式无法读取").arg(name);
        return false;
    }
    if (z.unzOpenCurrentFile(m_zip) != UNZ_OK) {
        m_error = QStringLiteral("部件 %1 无法打开").arg(name);
        return false;
    }
    // The stated size only reserves room: the data decides how much there is.
    if (info.uncompressed_size > 0 && qint64(info.uncompressed_size) <= maxBytes)
        out->reserve(qsizetype(info.uncompressed_size));
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const int n = z.unzReadCurrentFile(m_zip, buffer, sizeof buffer);
        if (n < 0) {
            m_error = QStringLiteral("部件 %1 的数据已损坏").arg(name);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so *out never exceeds the limit: with maxBytes at 100000, a
        // first full buffer of 65536 fits, and a second would make 131072 and is refused.
        if (out->size() + n > maxBytes) {
            m_error = QStringLiteral("部件 %1 过大").arg(name);
            ok = false;
            break;
        }
        out->append(buffer, n);
    }
    // Closing checks the CRC of a member that was read to its end.
    const int closed = z.unzCloseCurrentFile(m_zip);
    // After a failed loop the close result is ignored, so the first error message stays.
    if (ok && closed != UNZ_OK) {
        m_error = QStringLiteral("部件 %1 的数据已损坏").arg(name);
        ok = false;
    }
    if (!ok)
        out->clear();
    return ok;
}

} // namespace platform
