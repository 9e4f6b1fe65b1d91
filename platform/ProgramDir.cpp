#include "platform/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

QString &cachedDir()
{
    static QString dir;
    return dir;
}

QString chooseDir()
{
    const QString home = qEnvironmentVariable("TESMAR_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return QDir(home).absolutePath();
    }
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
        return exeDir;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/tesmar");
    QDir().mkpath(data);
    return data;
}

} // namespace

QString ProgramDir()
{
    QString &dir = cachedDir();
    if (dir.isEmpty())
        dir = chooseDir();
    return dir;
}

QString ProgramFile(const QString &fileName)
{
    return ProgramDir() + QLatin1Char('/') + fileName;
}

void ResetProgramDir()
{
    cachedDir().clear();
}

} // namespace platform
