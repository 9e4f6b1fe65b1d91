#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class QIODevice;

// A picture kept in a database field: one length byte n, n bytes naming the graphic
// class ("TBITMAP", "TMETAFILE", "TICON" or "TJPEGIMAGE", any case), then the picture
// in that class's own file format (BMP, Windows metafile, icon, JPEG).
class ReportGraphic
{
public:
    enum Kind { Bitmap, Metafile, Icon, Jpeg };

    explicit ReportGraphic(Kind kind)
        : m_kind(kind)
    { }

    Kind kind() const { return m_kind; }
    // The decoded picture; null when the data was damaged, and always for a metafile
    // (no metafile renderer on this platform: its bytes are kept in data()).
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }

private:
    Kind m_kind;
    QImage m_image;
    QByteArray m_data;
};

// Writes every byte of V into Stream at its position; false with the device's error text.
bool VariantBytesToStream(const QByteArray &V, QIODevice &Stream, QString *errorText = nullptr);

// V := the whole of Stream, read from position 0; false with the device's error text.
bool StreamToVariantBytes(QIODevice &Stream, QByteArray &V, QString *errorText = nullptr);

// The picture of a blob; null for an unknown class name or a blob too short to name one.
// Damaged picture data gives a graphic of the named class with a null image. Never fails
// otherwise; the caller owns the result.
std::unique_ptr<ReportGraphic> GraphicFromVariant(const QByteArray &V);

// A blob of the given class name and picture data (names longer than 255 bytes are cut).
QByteArray MakePictureBlob(const QByteArray &className, const QByteArray &pictureData);
