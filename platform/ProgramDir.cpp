/*
 * Chooses the program's folder on the first ProgramDir() call and keeps it in the static string
 * behind cachedDir(). An empty string means not chosen yet, so ResetProgramDir() only clears it
 * and the next call chooses again.
 */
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

// The executable's folder, also before the application object exists (the start-up
// reads Config.ini first): the choice must not depend on who asks first.
QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // On Linux this link leads to the running binary. Should it not resolve, the empty result
    // sends chooseDir() on to the per-user folder.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.exists() ? QFileInfo(exe.canonicalFilePath()).absolutePath() : QString();
}

QString chooseDir()
{
    const QString home = qEnvironmentVariable("TESMAR_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        // A relative TESMAR_HOME is made absolute here, so a later change of working directory
        // does not move the cached folder.
        return QDir(home).absolutePath();
    }
    const QString exeDir = executableDir();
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
