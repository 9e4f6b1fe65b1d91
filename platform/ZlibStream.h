#pragma once

#include <QByteArray>

#include <memory>

struct z_stream_s;

namespace platform {

// A zlib stream (header, deflate data, Adler-32) of the program's packed bytes, at
// zlib's default level. False when zlib fails; *out is then unspecified.
bool ZlibCompress(const QByteArray &in, QByteArray *out);

// The bytes packed in a complete zlib stream. False for anything else: a stream cut
// before its end mark and check sum, or bytes that are no stream at all. Bytes after
// the end mark are not read.
bool ZlibUncompress(const QByteArray &in, QByteArray *out);

// Reads the bytes packed in a zlib stream piece by piece, straight into the caller's
// memory, so that no unpacked copy of the whole stream is needed. The input must stay
// alive and unchanged while the reader is used.
class ZlibReader
{
public:
    explicit ZlibReader(const QByteArray &in);
    ~ZlibReader();
    ZlibReader(const ZlibReader &) = delete;
    ZlibReader &operator=(const ZlibReader &) = delete;

    // Up to max bytes into dst: how many arrived (0 once the end mark is passed), or -1
    // when the stream is corrupt or cut short. A failed reader stays failed.
    qint64 readSome(void *dst, quint64 max);
    // Exactly n bytes, or false.
    bool read(void *dst, quint64 n);
    // True when the stream ends here, with its check sum correct and no byte after it.
    bool atEnd();
    bool ended() const { return m_ended; }
    // The most bytes the rest of the stream can unpack to (deflate packs at most about
    // 1032:1), so that a reader can tell a plausible length from an impossible one.
    quint64 maxBytesLeft() const;

private:
    void feed();

    std::unique_ptr<z_stream_s> m_z;
    const char *m_next;
    qsizetype m_remaining;
    bool m_ok = false;
    bool m_ended = false;
};

} // namespace platform
