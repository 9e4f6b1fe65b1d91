/*
 * Packs pictures into database blobs and unpacks them, and copies blob bytes to and from a
 * QIODevice. The class name in a blob is looked up in a table that gives both the graphic's kind
 * and the Qt decoder, if there is one. The raw picture bytes are kept even when no image can be
 * decoded.
 */
#include "reports/PictureBlob.h"

#include <QBuffer>
#include <QIODevice>

namespace {

struct GraphicClass
{
    const char *name;
    ReportGraphic::Kind kind;
    const char *format; // Qt image format, nullptr when Qt cannot decode it
};

constexpr GraphicClass GraphicClasses[] = {
    {"TBITMAP", ReportGraphic::Bitmap, "BMP"},
    {"TMETAFILE", ReportGraphic::Metafile, nullptr},
    {"TICON", ReportGraphic::Icon, "ICO"},
    {"TJPEGIMAGE", ReportGraphic::Jpeg, "JPG"},
};

} // namespace

bool VariantBytesToStream(const QByteArray &V, QIODevice &Stream, QString *errorText)
{
    // A failed write returns -1 and a short one a smaller count, so comparing sizes catches both;
    // bytes already written stay in Stream.
    if (Stream.write(V) == V.size())
        return true;
    if (errorText)
        *errorText = Stream.errorString();
    return false;
}

bool StreamToVariantBytes(QIODevice &Stream, QByteArray &V, QString *errorText)
{
    if (!Stream.seek(0)) {
        if (errorText)
            *errorText = Stream.errorString();
        return false;
    }
    V = Stream.readAll();
    if (Stream.size() >= 0 && V.size() != Stream.size()) {
        if (errorText)
            *errorText = Stream.errorString();
        return false;
    }
    return true;
}

std::unique_ptr<ReportGraphic> GraphicFromVariant(const QByteArray &V)
{
    if (V.isEmpty())
        return nullptr;
    const int nameLength = quint8(V.at(0));
    // The length byte itself is not available to the name: in 8 bytes a name of 7 fits and leaves
    // an empty picture, a name of 8 is refused.
    if (nameLength > V.size() - 1)
        return nullptr;
    const QByteArray name = V.mid(1, nameLength).toUpper();
    for (const GraphicClass &c : GraphicClasses) {
        if (name != c.name)
            continue;
        auto graphic = std::make_unique<ReportGraphic>(c.kind);
        const QByteArray picture = V.mid(1 + nameLength);
        graphic->setData(picture);
        if (c.format)
            graphic->setImage(QImage::fromData(picture, c.format));
        return graphic;
    }
    return nullptr;
}

QByteArray MakePictureBlob(const QByteArray &className, const QByteArray &pictureData)
{
    // The length must fit in one byte, so "TICON" with 100 picture bytes gives 1 + 5 + 100 = 106
    // bytes.
    const QByteArray name = className.left(255);
    QByteArray blob;
    blob.reserve(1 + name.size() + pictureData.size());
    blob.append(char(quint8(name.size())));
    blob.append(name);
    blob.append(pictureData);
    return blob;
}
