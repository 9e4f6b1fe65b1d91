/*
 * Runs the same checks over two log writers through a table that pairs each writer with a lambda
 * building the line expected of it. Each pass makes its own TempProgramDir, lets the writer work
 * under a bare file name and reads the file back through that directory, so no pass sees another's
 * log. Checked are the exact bytes and appending, blank text, and a log path that cannot be
 * opened.
 */
#include "foundation/LogFile.h"

#include "platform/DateTimeText.h"
#include "platform/GbkCodec.h"
#include "tests/support/TempProgramDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Writer = std::function<void(const QString &, const QString &)>;
using Formatter = std::function<QString(const QDateTime &, const QString &)>;

// One writer with the line expected of it; a row added to Formats goes through all the tests
// below.
struct Format
{
    const char *name;
    Writer write;
    Formatter line;
};

const Format Formats[] = {
    {"WriteLogFile", WriteLogFile,
        [](const QDateTime &at, const QString &text) {
            return '[' + platform::ShortDateText(at) + ' ' + platform::LongTimeText(at) + "] " + text + "\r\n";
        }},
    {"AddLogLine", AddLogLine,
        [](const QDateTime &at, const QString &text) {
            return platform::ShortDateText(at) + '\t' + platform::LongTimeText(at) + '\t' + text + "\r\n";
        }},
};

// The line the writer produced, given that the clock read before or after the call.
bool isLineOf(const Format &format, const QByteArray &written, const QDateTime &before, const QDateTime &after,
    const QString &text)
{
    // Compared as GBK bytes, so a line in another encoding fails on the Chinese text. A call
    // during which the time text changed twice could match neither candidate.
    return written == platform::ToGbk(format.line(before, text))
        || written == platform::ToGbk(format.line(after, text));
}

} // namespace

TEST(LogFile, BothFormatsWriteGbkLinesWithCrLfAndAppend)
{
    for (const Format &format : Formats) {
        TempProgramDir dir;
        // The blank at the end matters: the exact comparison fails if a writer trims its text.
        const QString first = QStringLiteral("打开窗体失败：TfrmF_Sale ");
        const QDateTime before = QDateTime::currentDateTime();
        format.write("ErrorLog.txt", first);
        const QDateTime after = QDateTime::currentDateTime();
        const QByteArray once = dir.readFile("ErrorLog.txt");
        EXPECT_TRUE(isLineOf(format, once, before, after, first)) << format.name << ": " << once.toStdString();
        EXPECT_TRUE(dir.isOwnerOnly("ErrorLog.txt")) << format.name;

        format.write("ErrorLog.txt", "second");
        const QByteArray twice = dir.readFile("ErrorLog.txt");
        EXPECT_TRUE(twice.startsWith(once)) << format.name;
        EXPECT_TRUE(twice.endsWith("second\r\n")) << format.name;
        // Two calls, two line feeds: no empty line in between and no missing line end.
        EXPECT_EQ(twice.count('\n'), 2) << format.name;
    }
}

TEST(LogFile, BlankTextWritesNothing)
{
    for (const Format &format : Formats) {
        TempProgramDir dir;
        // White space alone counts as blank, and the file must not even be created.
        format.write("ErrorLog.txt", " \t\r\n ");
        format.write("ErrorLog.txt", "");
        EXPECT_FALSE(QFile::exists(dir.filePath("ErrorLog.txt"))) << format.name;
    }
}

TEST(LogFile, UnwritableLogIsGivenUpSilently)
{
    for (const Format &format : Formats) {
        SCOPED_TRACE(format.name);
        TempProgramDir dir;
        // A folder in the log's place cannot be opened for writing, whoever runs the test.
        EXPECT_TRUE(QDir(dir.path()).mkdir("ErrorLog.txt"));
        format.write("ErrorLog.txt", "lost");
        const QFileInfo blocked(dir.filePath("ErrorLog.txt"));
        EXPECT_TRUE(blocked.isDir()) << format.name << ": the folder in its place is left alone";
        // Nothing may be put inside the folder either.
        EXPECT_TRUE(QDir(blocked.filePath()).isEmpty()) << format.name;
        // The writer goes on working for the next file.
        format.write("Other.txt", "kept");
        EXPECT_TRUE(dir.readFile("Other.txt").endsWith("kept\r\n")) << format.name;
    }
}
