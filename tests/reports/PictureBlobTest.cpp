/*
 * Checks how picture blobs become graphic objects, how bytes are copied between arrays and
 * streams, and two report helpers that build a number format and empty a folder. The graphic and
 * format tests run a table of inputs through one call, whereas the stream and folder tests build
 * on the state left by their earlier steps. Pictures are encoded in memory, and the folder test
 * works in a temporary directory.
 */
#include "reports/PictureBlob.h"
#include "reports/ReportHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The size of 7 by 5 lets the caller tell a decoded picture from an empty one. A format that Qt
// cannot write leaves the array empty.
QByteArray encodedImage(const char *format)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(PictureBlob, GraphicFromVariantByClassName)
{
    const QByteArray bmp = encodedImage("BMP");
    const QByteArray jpeg = encodedImage("JPG");
    const QByteArray ico = encodedImage("ICO");
    // Twenty bytes end inside the bitmap headers, so the class name is still readable but the
    // picture is not.
    QByteArray damagedBmp = bmp.left(20);
    // The flags object and decoded separate three results: no object, an object without an image,
    // and an object with one. The kind is not compared when there is no object. In the last row
    // the length byte says 9 but seven letters follow.
    struct Row
    {
        const char *why;
        QByteArray blob;
        bool object;
        ReportGraphic::Kind kind;
        bool decoded;
    } rows[] = {
        {"bitmap", MakePictureBlob("TBITMAP", bmp), true, ReportGraphic::Bitmap, true},
        {"class names compare without case", MakePictureBlob("tBitmap", bmp), true, ReportGraphic::Bitmap, true},
        {"JPEG through Qt's reader", MakePictureBlob("TJPEGIMAGE", jpeg), true, ReportGraphic::Jpeg, true},
        {"icon", MakePictureBlob("TICON", ico), true, ReportGraphic::Icon, true},
        {"metafile kept undecoded", MakePictureBlob("TMETAFILE", "\xd7\xcd\xc6\x9a"), true, ReportGraphic::Metafile,
            false},
        {"damaged bitmap data: an empty bitmap, not null", MakePictureBlob("TBITMAP", damagedBmp), true,
            ReportGraphic::Bitmap, false},
        {"bitmap without data", MakePictureBlob("TBITMAP", {}), true, ReportGraphic::Bitmap, false},
        {"unknown class", MakePictureBlob("TPNGOBJECT", bmp), false, ReportGraphic::Bitmap, false},
        {"empty blob", QByteArray(), false, ReportGraphic::Bitmap, false},
        {"length byte beyond the blob", QByteArray("\x09TBITMAP"), false, ReportGraphic::Bitmap, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        const std::unique_ptr<ReportGraphic> g = GraphicFromVariant(r.blob);
        EXPECT_EQ(g != nullptr, r.object);
        if (!g)
            continue;
        EXPECT_EQ(g->kind(), r.kind);
        EXPECT_EQ(!g->image().isNull(), r.decoded);
        if (r.decoded) {
            EXPECT_EQ(g->image().size(), QSize(7, 5));
        }
    }
    EXPECT_EQ(
        GraphicFromVariant(MakePictureBlob("TMETAFILE", "\xd7\xcd\xc6\x9a"))->data(), QByteArray("\xd7\xcd\xc6\x9a"));
}

TEST(PictureBlob, StreamRoutinesCopyWholeStreams)
{
    QByteArray storage("abc");
    QBuffer buffer(&storage);
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(3);
    // Writing starts at the current position, so the bytes land behind abc. The explicit size 3 is
    // needed because the data begins with a zero byte, where a plain C string would end.
    ASSERT_TRUE(VariantBytesToStream(QByteArray("\x00\xff\x01", 3), buffer));
    QByteArray v("old");
    ASSERT_TRUE(StreamToVariantBytes(buffer, v)); // reads from position 0, not from the end
    EXPECT_EQ(v, QByteArray("abc\x00\xff\x01", 6));

    QBuffer readOnly(&storage);
    readOnly.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_FALSE(VariantBytesToStream("x", readOnly, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportHelpers, MakeNumberFormat)
{
    // The parts are the prefix, ##0, a comma for thousands, then a point and one zero per decimal:
    // ¥ with one decimal and thousands gives ¥##0,.0. A negative count acts like zero.
    struct Row
    {
        QString prefix;
        int decimals;
        bool thousands;
        QString expected;
    } rows[] = {
        {"", 2, true, "##0,.00"},
        {"", 0, false, "##0"},
        {"", 3, false, "##0.000"},
        {"", -2, false, "##0"},
        {"¥", 1, true, "¥##0,.0"},
    };
    for (const Row &r : rows) {
        QString result = "unchanged";
        MakeNumberFormat(r.prefix, r.decimals, r.thousands, result);
        EXPECT_EQ(result, r.expected) << r.decimals;
    }
}

TEST(ReportHelpers, DeleteFolderFilesLeavesFoldersAndReadOnlyFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(DeleteFolderFiles(dir.path(), "*.*")); // empty folder
    for (const char *name : {"a.tmp", "b.tmp", ".hidden.tmp", "keep.txt", "readonly.tmp", "noext"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(dir.filePath("readonly.tmp"), QFileDevice::ReadOwner);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub.tmp"));

    // The pattern also matches the hidden file, which goes, and the read-only file and the folder
    // sub.tmp, which stay. The listing asks for hidden entries too, or a leftover one would go
    // unnoticed.
    EXPECT_TRUE(DeleteFolderFiles(dir.path(), "*.tmp"));
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList {"keep.txt", "noext", "readonly.tmp", "sub.tmp"}));

    EXPECT_TRUE(DeleteFolderFiles(dir.path(), "*.*")); // every name, with or without a dot
    left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList {"readonly.tmp", "sub.tmp"}));

    EXPECT_FALSE(DeleteFolderFiles(dir.filePath("missing"), "*.*"));
}

} // namespace
