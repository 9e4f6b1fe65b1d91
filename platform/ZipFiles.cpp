#include "platform/ZipFiles.h"

#include "platform/MinizipLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace platform {

namespace {

constexpr int ChunkBytes = 1 << 16;

QStringList memberNames(unzFile zip, bool *ok)
{
    const MinizipLibrary &z = MinizipCalls();
    QStringList names;
    *ok = true;
    for (int at = z.unzGoToFirstFile(zip); at == UNZ_OK; at = z.unzGoToNextFile(zip)) {
        unz_file_info64 info {};
        char name[1024] = {};
        if (z.unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            *ok = false;
            return names;
        }
        // Bit 11: the name is UTF-8; older archivers wrote the system's code page.
        names << ((info.flag & (1u << 11)) ? QString::fromUtf8(name) : QString::fromLocal8Bit(name));
    }
    return names;
}

bool extractCurrent(unzFile zip, const QString &target, QString *error)
{
    const MinizipLibrary &z = MinizipCalls();
    QFile out(target);
    if (z.unzOpenCurrentFile(zip) != UNZ_OK || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(target));
        z.unzCloseCurrentFile(zip);
        return false;
    }
    std::vector<char> buffer(ChunkBytes);
    int n = 0;
    bool written = true;
    while ((n = z.unzReadCurrentFile(zip, buffer.data(), ChunkBytes)) > 0)
        written = written && out.write(buffer.data(), n) == n;
    const int closed = z.unzCloseCurrentFile(zip);
    out.close();
    if (n < 0 || closed != UNZ_OK || !written) {
        out.remove();
        *error = QStringLiteral("压缩文件内容损坏或无法写入：%1").arg(QFileInfo(target).fileName());
        return false;
    }
    return true;
}

} // namespace

bool IsPlainZipEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    return !name.contains(QLatin1String(".."));
}

bool ExtractZipFile(const QString &zipPath, const QString &folder, QStringList *written, QString *error)
{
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
    bool ok = false;
    const QStringList names = memberNames(zip, &ok);
    if (!ok) {
        z.unzClose(zip);
        *error = QStringLiteral("压缩文件目录损坏");
        return false;
    }
    for (const QString &name : names) {
        if (!IsPlainZipEntryName(name)) {
            z.unzClose(zip);
            *error = QStringLiteral("压缩文件含有不允许的文件名：%1").arg(name);
            return false;
        }
    }
    if (!QDir().mkpath(folder)) {
        z.unzClose(zip);
        *error = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    int index = 0;
    for (int at = z.unzGoToFirstFile(zip); at == UNZ_OK; at = z.unzGoToNextFile(zip), ++index) {
        const QString target = QDir(folder).filePath(names.value(index));
        if (!extractCurrent(zip, target, error)) {
            z.unzClose(zip);
            return false;
        }
        if (written)
            *written << target;
    }
    z.unzClose(zip);
    return true;
}

bool ZipOneFile(const QString &filePath, const QString &zipPath, QString *error)
{
    QFile in(filePath);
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
    bool ok = z.zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                  Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1u << 11, 1)
        == ZIP_OK;
    QByteArray chunk;
    while (ok && !(chunk = in.read(ChunkBytes)).isEmpty())
        ok = z.zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
    ok = ok && in.error() == QFileDevice::NoError;
    ok = z.zipCloseFileInZip(zip) == ZIP_OK && ok;
    ok = z.zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) {
        QFile::remove(zipPath);
        *error = QStringLiteral("压缩 %1 失败").arg(QDir::toNativeSeparators(filePath));
    }
    return ok;
}

} // namespace platform
