// The workbook readers and the backup archives built against library names that exist
// nowhere, as on a machine without libfreexl and libminizip. Given a folder holding
// book.xls, book.xlsx, backup.zip and a.bak, it tries each use once and reports on stdout
// one line per use: "<use>\t<ok|failed>\t<error text>".
#include "platform/XlsReader.h"
#include "platform/XlsxReader.h"
#include "platform/ZipFiles.h"

#include <QDir>

#include <cstdio>

namespace {

void say(const char *use, bool ok, const QString &error)
{
    std::printf("%s\t%s\t%s\n", use, ok ? "ok" : "failed", error.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    platform::WorkbookSheet sheet;
    platform::XlsReader xls;
    const bool xlsRead = xls.read(dir.filePath(QStringLiteral("book.xls")), &sheet);
    say("xls", xlsRead, xls.errorString());
    platform::XlsxReader xlsx;
    const bool xlsxRead = xlsx.read(dir.filePath(QStringLiteral("book.xlsx")), &sheet);
    say("xlsx", xlsxRead, xlsx.errorString());
    QString error;
    bool found = false;
    const bool extracted = platform::ExtractZipMember(dir.filePath(QStringLiteral("backup.zip")),
        QStringLiteral("a.bak"), dir.filePath(QStringLiteral("Data/a.bak")), &found, &error);
    say("extract", extracted, error);
    error.clear();
    const bool zipped
        = platform::ZipOneFile(dir.filePath(QStringLiteral("a.bak")), dir.filePath(QStringLiteral("a.zip")), &error);
    say("zip", zipped, error);
    return 0;
}
