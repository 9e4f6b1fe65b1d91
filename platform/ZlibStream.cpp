#include "platform/ZlibStream.h"

#include <zlib.h>

#include <algorithm>

namespace platform {

namespace {

// zlib takes its input and gives its output in pieces of at most this size.
constexpr qsizetype ChunkSize = 32 * 1024;
// zlib counts in 32-bit units: larger inputs and outputs go in slices of this size.
constexpr quint64 SliceSize = quint64(1) << 30;
// Upper limit of the address space reserved for unpacked bytes before their size is known.
constexpr qsizetype MaxFirstReserve = qsizetype(256) * 1024 * 1024;

bool failed(int status)
{
    return status == Z_STREAM_ERROR || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_NEED_DICT;
}

} // namespace

bool ZlibCompress(const QByteArray &in, QByteArray *out)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    // deflateBound is the most the stream can take, so the output never moves while it grows.
    out->clear();
    out->reserve(qsizetype(deflateBound(&stream, uLong(in.size()))) + ChunkSize);
    const auto *next = reinterpret_cast<const Bytef *>(in.constData());
    qsizetype remaining = in.size();
    int status = Z_OK;
    do {
        const qsizetype take = qMin(remaining, ChunkSize);
        stream.next_in = const_cast<Bytef *>(next);
        stream.avail_in = uInt(take);
        next += take;
        remaining -= take;
        const int flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            const qsizetype used = out->size();
            out->resize(used + ChunkSize);
            stream.next_out = reinterpret_cast<Bytef *>(out->data() + used);
            stream.avail_out = uInt(ChunkSize);
            status = deflate(&stream, flush);
            out->resize(used + ChunkSize - stream.avail_out);
        } while (!failed(status) && stream.avail_out == 0);
    } while (!failed(status) && remaining > 0);
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

bool ZlibUncompress(const QByteArray &in, QByteArray *out)
{
    ZlibReader reader(in);
    // The unpacked size is unknown. Reserving generously up front costs only address space (pages are touched
    // as they are written) and spares copying a large result each time a growing buffer runs full.
    out->clear();
    out->reserve(qMin<qsizetype>(in.size() * 16, MaxFirstReserve) + ChunkSize);
    while (!reader.ended()) {
        const qsizetype used = out->size();
        if (used + ChunkSize > out->capacity())
            out->reserve(2 * out->capacity());
        out->resize(used + ChunkSize);
        const qint64 got = reader.readSome(out->data() + used, quint64(ChunkSize));
        if (got < 0)
            return false;
        out->resize(used + qsizetype(got));
    }
    out->squeeze();
    return true;
}

ZlibReader::ZlibReader(const QByteArray &in)
    : m_z(std::make_unique<z_stream>())
    , m_next(in.constData())
    , m_remaining(in.size())
{
    feed();
    m_ok = inflateInit(m_z.get()) == Z_OK;
}

ZlibReader::~ZlibReader()
{
    if (m_ok)
        inflateEnd(m_z.get());
}

void ZlibReader::feed()
{
    if (m_z->avail_in > 0 || m_remaining == 0)
        return;
    const qsizetype take = qsizetype(std::min<quint64>(quint64(m_remaining), SliceSize));
    m_z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_next));
    m_z->avail_in = uInt(take);
    m_next += take;
    m_remaining -= take;
}

qint64 ZlibReader::readSome(void *dst, quint64 max)
{
    if (m_ended)
        return 0;
    if (!m_ok)
        return -1;
    if (max == 0)
        return 0;
    feed();
    const uInt step = uInt(std::min(max, SliceSize));
    m_z->next_out = static_cast<Bytef *>(dst);
    m_z->avail_out = step;
    const int status = inflate(m_z.get(), Z_NO_FLUSH);
    const uInt got = step - m_z->avail_out;
    if (status == Z_STREAM_END) {
        m_ended = true;
    } else if (status != Z_OK) {
        // Z_BUF_ERROR here means the input ran out before the end mark.
        inflateEnd(m_z.get());
        m_ok = false;
        return -1;
    }
    return qint64(got);
}

bool ZlibReader::read(void *dst, quint64 n)
{
    auto *out = static_cast<char *>(dst);
    while (n > 0) {
        if (m_ended)
            return false;
        const qint64 got = readSome(out, n);
        if (got < 0)
            return false;
        out += got;
        n -= quint64(got);
    }
    return true;
}

bool ZlibReader::atEnd()
{
    char probe;
    while (!m_ended) {
        if (readSome(&probe, 1) != 0)
            return false;
    }
    return m_z->avail_in == 0 && m_remaining == 0;
}

quint64 ZlibReader::maxBytesLeft() const
{
    if (!m_ok || m_ended)
        return 0;
    const quint64 packed = quint64(m_remaining) + m_z->avail_in;
    return (packed + 1) * 1032 + (quint64(1) << 16);
}

} // namespace platform
