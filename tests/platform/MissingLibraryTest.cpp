#include "tests/support/WorkbookFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Without libfreexl or libminizip (the probe asks for names no machine has) each use
// fails with a text that names the missing library, and nothing is written or lost.
TEST(MissingLibrary, EachUseFailsNamingTheLibraryAndLosesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    const QByteArray bak = "backup data";
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/data/workbook.xls"),
        folder.filePath(QStringLiteral("book.xls"))));
    ASSERT_TRUE(WorkbookFiles::WriteXlsx(folder.filePath(QStringLiteral("book.xlsx")), {{QStringLiteral("姓名")}}));
    ASSERT_TRUE(writeFile(
        folder.filePath(QStringLiteral("backup.zip")), WorkbookFiles::ZipArchive({{QStringLiteral("a.bak"), bak}})));
    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("a.bak")), bak));

    QProcess probe;
    probe.start(QStringLiteral(MISSING_LIBRARY_PROBE_PATH), {dir.path()});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));

    const QString zip = QDir::toNativeSeparators(folder.filePath(QStringLiteral("a.zip")));
    const struct
    {
        const char *use;
        QString text;
    } cases[] = {
        {"xls", QStringLiteral("EXCEL文件无法读取：缺少程序库 libfreexl-absent.so.1")},
        // Without the archive library an .xlsx is unread, not damaged.
        {"xlsx", QStringLiteral("EXCEL文件无法读取：缺少程序库 libminizip-absent.so.1")},
        {"extract", QStringLiteral("无法打开压缩文件：缺少程序库 libminizip-absent.so.1")},
        {"zip", QStringLiteral("无法建立 %1：缺少程序库 libminizip-absent.so.1").arg(zip)},
    };
    ASSERT_GE(lines.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString expected = QLatin1String(cases[i].use) + QStringLiteral("\tfailed\t") + cases[i].text;
        EXPECT_EQ(lines.at(int(i)).toStdString(), expected.toStdString());
    }
    // Nothing extracted, no archive left behind, the backup itself untouched.
    EXPECT_FALSE(folder.exists(QStringLiteral("Data")));
    EXPECT_FALSE(folder.exists(QStringLiteral("a.zip")));
    QFile kept(folder.filePath(QStringLiteral("a.bak")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bak);
}
