#pragma once

#include <QLatin1String>
#include <QString>

// The two writers of the log files beside the program (ErrorLog.txt). Each appends
// one GBK line ending in CR LF, creating the file readable by its owner only (it
// holds SQL texts), and writes nothing when the text is blank after trimming. The
// text itself is written untrimmed. A log that cannot be written is given up
// silently: a read-only program folder must not turn a logged failure into a crash.

// The program's error log beside the program, the file every failure line goes to.
inline constexpr QLatin1String ErrorLogFile("ErrorLog.txt");

// "[" date " " time "] " text.
void WriteLogFile(const QString &fileName, const QString &text);
// The same line into a file named by its full path (a log that may live elsewhere).
void WriteLogFileAt(const QString &filePath, const QString &text);

// date TAB time TAB text: the format of the data-access layer and the error handler.
void AddLogLine(const QString &fileName, const QString &text);
