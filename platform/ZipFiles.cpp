/*
 * Packs one file into a new zip archive and extracts one named member from an archive, calling
 * minizip through a function table that may be missing. Extraction goes through the directory
 * twice: first every entry is checked and the member's index noted, then the reader walks to that
 * index and inflates it. A refused entry anywhere stops the extraction before a file is created.
 * Both directions delete a result that they could not finish, and report failure through *error.
 */
#include "platform/ZipFiles.h"

#include "platform/MinizipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace platform {

namespace {

// 65536 bytes, the size of one step in both directions, so that a large file is never held in
// memory whole.
constexpr int ChunkBytes = 1 << 16;

// The methods this reader inflates; anything else would be written out still compressed.
bool knownMethod(uLong method)
{
    return method == 0 || method == Z_DEFLATED;
}

// Checks every entry and finds the member; the index of the member in directory order, -1
// when it is absent, -2 with *error when an entry is refused.
int checkedMemberIndex(unzFile zip, const QString &member, QString *error)
{
    const MinizipLibrary &z = MinizipCalls();
    int found = -1;
    int index = 0;
    int at = z.unzGoToFirstFile(zip);
    // The index moves on in the loop header, so folder entries skipped with continue are counted
    // too. ExtractZipMember() relies on this when it walks the directory again by counting steps.
    for (; at == UNZ_OK; at = z.unzGoToNextFile(zip), ++index) {
        unz_file_info64 info {};
        char name[MaxZipEntryNameBytes + 1] = {};
        // One byte less than the array is offered, so the zero that ends the name remains even if
        // the name fills the rest.
        if (z.unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            *error = QStringLiteral("压缩文件目录损坏");
            return -2;
        }
        if (info.size_filename >= uLong(MaxZipEntryNameBytes)) {
            *error = QStringLiteral("压缩文件含有过长的文件名（%1 字节）").arg(info.size_filename);
            return -2;
        }
        // Bit 11: the name is UTF-8; older archivers wrote the system's code page.
        const QString text = (info.flag & (1u << 11)) ? QString::fromUtf8(name) : QString::fromLocal8Bit(name);
        // A name with a trailing slash that claims to hold data is not taken for a folder; it goes
        // on to the name check, which refuses it for the slash.
        const bool folderEntry
            = (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))) && info.uncompressed_size == 0;
        if (folderEntry)
            continue;
        if (!IsPlainZipEntryName(text)) {
            *error = QStringLiteral("压缩文件含有不允许的文件名：%1").arg(text);
            return -2;
        }
        if (!knownMethod(info.compression_method)) {
            *error = QStringLiteral("压缩文件 %1 的压缩方式（%2）无法解压").arg(text).arg(info.compression_method);
            return -2;
        }
        // The first match wins when names repeat or differ only in case. The loop still runs on,
        // as the entries after it must be checked too.
        if (found < 0 && text.compare(member, Qt::CaseInsensitive) == 0)
            found = index;
    }
    // The walk must end by reaching the end of the list; any other status means that the directory
    // could not be read to its end.
    if (at != UNZ_END_OF_LIST_OF_FILE) {
        *error = QStringLiteral("压缩文件目录损坏");
        return -2;
    }
    return found;
}

bool extractCurrent(unzFile zip, const QString &target, QString *error)
{
    const MinizipLibrary &z = MinizipCalls();
    unz_file_info64 info {};
    QFile out(target);
    // NewOnly: a file that exists already, whoever made it, is never written over.
    if (z.unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || z.unzOpenCurrentFile(zip) != UNZ_OK || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target));
        z.unzCloseCurrentFile(zip);
        return false;
    }
    std::vector<char> buffer(ChunkBytes);
    int n = 0;
    quint64 total = 0;
    bool written = true;
    // unzReadCurrentFile() gives the number of bytes, 0 at the end of the member and a negative
    // value for an error, which is why n is looked at again after the loop.
    while (written && (n = z.unzReadCurrentFile(zip, buffer.data(), ChunkBytes)) > 0) {
        written = out.write(buffer.data(), n) == n;
        total += quint64(n);
    }
    // Closing compares the checksum once the member has been read to its end, so damaged content
    // may show only here.
    const int closed = z.unzCloseCurrentFile(zip);
    // The tail still in the file's buffer is written at the flush and the close; a full disk
    // shows there, after every write() has answered in full.
    written = written && out.flush();
    out.close();
    written = written && out.error() == QFileDevice::NoError;
    // A backup cut short on the disk restores as a damaged database: the bytes on disk must be
    // every byte the archive says the member holds.
    written = written && total == info.uncompressed_size && QFileInfo(target).size() == qint64(total);
    if (n < 0 || closed != UNZ_OK || !written) {
        out.remove();
        *error = QStringLiteral("压缩文件内容损坏或无法写入：%1").arg(QFileInfo(target).fileName());
        return false;
    }
    return true;
}

} // namespace

// Accepts a bare file name only: "data.db" passes, while "dir/data.db", "C:data.db" and "a..b" do
// not. Two dots are refused anywhere in the name, not just as a path step.
bool IsPlainZipEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    return !name.contains(QLatin1String(".."));
}

bool ExtractZipMember(const QString &zipPath, const QString &member, const QString &target, bool *found, QString *error)
{
    *found = false;
    const MinizipLibrary *minizip = Minizip();
    if (!minizip) {
        *error = QStringLiteral("无法打开压缩文件：缺少程序库 %1").arg(QLatin1String(MinizipFileName()));
        return false;
    }
    const MinizipLibrary &z = *minizip;
    unzFile zip = z.unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zip) {
        *error = QStringLiteral("无法打开压缩文件");
        return false;
    }
    const int index = checkedMemberIndex(zip, member, error);
    if (index < 0) {
        z.unzClose(zip);
        // An absent member is no failure: the result is true with *found false. A refused entry,
        // -2, gives false with *error already set.
        return index == -1;
    }
    *found = true;
    // The check has left the reader at the end of the directory, so it goes back to the first
    // entry and takes index steps.
    int at = z.unzGoToFirstFile(zip);
    for (int i = 0; at == UNZ_OK && i < index; ++i)
        at = z.unzGoToNextFile(zip);
    if (at != UNZ_OK) {
        z.unzClose(zip);
        *error = QStringLiteral("压缩文件目录损坏");
        return false;
    }
    // QFile creates no folders, so the target's folder must exist before extractCurrent() opens
    // the file.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        z.unzClose(zip);
        *error = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
        return false;
    }
    const bool ok = extractCurrent(zip, target, error);
    z.unzClose(zip);
    return ok;
}

bool ZipOneFile(const QString &filePath, const QString &zipPath, QString *error)
{
    QFile in(filePath);
    // Opened before the archive is created, so an unreadable source leaves no zip behind.
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取 %1").arg(QDir::toNativeSeparators(filePath));
        return false;
    }
    const MinizipLibrary *minizip = Minizip();
    if (!minizip) {
        *error = QStringLiteral("无法建立 %1：缺少程序库 %2")
                     .arg(QDir::toNativeSeparators(zipPath), QLatin1String(MinizipFileName()));
        return false;
    }
    const MinizipLibrary &z = *minizip;
    zipFile zip = z.zipOpen64(QFile::encodeName(zipPath).constData(), APPEND_STATUS_CREATE);
    if (!zip) {
        *error = QStringLiteral("无法建立 %1").arg(QDir::toNativeSeparators(zipPath));
        return false;
    }
    const QByteArray name = QFileInfo(filePath).fileName().toUtf8();
    zip_fileinfo info {};
    // Bit 11 in the flags marks the name as UTF-8, matching toUtf8() above and the test in
    // checkedMemberIndex(). The last argument asks for zip64, so that the entry may exceed 4 GB.
    bool ok = z.zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                  Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1u << 11, 1)
        == ZIP_OK;
    QByteArray chunk;
    while (ok && !(chunk = in.read(ChunkBytes)).isEmpty())
        ok = z.zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
    // read() gives an empty array both at the end and on an error; only error() tells them apart.
    ok = ok && in.error() == QFileDevice::NoError;
    // The closing calls stand to the left of "&& ok", so they run even after a failure. zipClose()
    // also writes the directory, without which the archive cannot be read.
    ok = z.zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = z.zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        QFile::remove(zipPath);
        *error = QStringLiteral("压缩 %1 失败").arg(QDir::toNativeSeparators(filePath));
    }
    return ok;
}

} // namespace platform
