/*
 * Appends time-stamped lines, encoded as GBK, to log files. Both line formats skip blank text and
 * end in appendLine, which opens, writes and closes the file for each line.
 */
#include "foundation/LogFile.h"

#include "foundation/TextUtils.h"
#include "platform/DateTimeText.h"
#include "platform/GbkCodec.h"
#include "platform/ProgramDir.h"

#include <QDateTime>
#include <QFile>

namespace {

// Opened and closed per line, so copies of the program sharing a folder interleave whole lines.
void appendLine(const QString &filePath, const QString &line)
{
    QFile file(filePath);
    // The permissions take effect only when this call creates the file; an existing log keeps its
    // own.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(platform::ToGbk(line + QStringLiteral("\r\n")));
}

} // namespace

void WriteLogFile(const QString &fileName, const QString &text)
{
    WriteLogFileAt(platform::ProgramFile(fileName), text);
}

void WriteLogFileAt(const QString &filePath, const QString &text)
{
    if (TrimBlanks(text).isEmpty())
        return;
    // The clock is read once, so the date and the time in a line belong together even at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    appendLine(filePath,
        QLatin1Char('[') + platform::ShortDateText(now) + QLatin1Char(' ') + platform::LongTimeText(now)
            + QStringLiteral("] ") + text);
}

void AddLogLine(const QString &fileName, const QString &text)
{
    // Trimming serves this test only; leading blanks in a logged text are kept.
    if (TrimBlanks(text).isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    appendLine(platform::ProgramFile(fileName),
        platform::ShortDateText(now) + QLatin1Char('\t') + platform::LongTimeText(now) + QLatin1Char('\t') + text);
}
