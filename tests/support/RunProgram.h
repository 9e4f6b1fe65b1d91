#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a tool of the system to its end (30 s at most) and gives what it wrote; *ok says
// whether it ran and succeeded.
inline QString runProgram(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}
