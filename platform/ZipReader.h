#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// Reads the members of a ZIP archive held in memory (minizip over the bytes, no
// temporary file). Damaged archives are refused with errorString(): an archive whose
// central directory is missing or cut short does not open, and a member whose data is
// cut short or whose CRC does not match is not returned.
class ZipReader
{
public:
    explicit ZipReader(const QByteArray &archive);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString errorString() const { return m_error; }

    // The member names, in the order of the central directory.
    QStringList names() const;
    bool contains(const QString &name) const;
    // The inflated bytes of a member (names compared exactly, as ZIP stores them).
    // False with errorString() when it is absent, damaged or larger than maxBytes.
    bool read(const QString &name, QByteArray *out, qint64 maxBytes = DefaultMaxBytes);

    // A member of an office file never comes near this; a larger one is a zip bomb.
    static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;

    struct Stream; // what minizip's file functions read from (ZipReader.cpp)

private:
    std::unique_ptr<Stream> m_stream;
    void *m_zip = nullptr;
    QString m_error;
};

} // namespace platform
