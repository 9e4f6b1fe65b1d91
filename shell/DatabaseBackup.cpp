/*
 * Produces the SQL Server statements for backing up and restoring the account database, and moves
 * a connection from one database to another. A restore needs the logical file names first, which
 * the file list statement returns, and then passes them to the restore batch.
 */
#include "shell/DatabaseBackup.h"

#include "foundation/SqlText.h"
#include "platform/SQLConn.h"
#include "shell/LoginCommon.h"

#include <QDir>
#include <QStringList>

namespace {

const QString Account = QLatin1String(AccountDBType);

QString backupDataFile(const QString &folder, const char *extension)
{
    return QDir::toNativeSeparators(QDir(folder).filePath(Account + QLatin1String(extension)));
}

} // namespace

QString BackupDatabaseSql(const QString &path)
{
    return QStringLiteral("BACKUP DATABASE [") + Account + QStringLiteral("] TO DISK = ") + QuotedStr(path)
        + QStringLiteral(" WITH INIT, NOUNLOAD, NOSKIP, STATS=10, NOFORMAT");
}

QString RestoreFileListSql(const QString &path)
{
    return QStringLiteral("restore filelistonly from disk=") + QuotedStr(path);
}

// The session running this batch must be on another database, because SQL Server refuses to
// restore one that the session itself is using. ROLLBACK IMMEDIATE ends other sessions' open
// transactions instead of waiting for them.
QString RestoreDatabaseSql(
    const QString &path, const QString &dataLogicalName, const QString &logLogicalName, const QString &dataFolder)
{
    return QStringLiteral("ALTER DATABASE [") + Account + QStringLiteral("] SET OFFLINE WITH ROLLBACK IMMEDIATE ")
        + QStringLiteral("RESTORE DATABASE [") + Account + QStringLiteral("] FROM DISK = ") + QuotedStr(path)
        + QStringLiteral(" WITH FILE = 1, NOUNLOAD,REPLACE, STATS = 10, RECOVERY,MOVE ") + QuotedStr(dataLogicalName)
        + QStringLiteral(" TO ") + QuotedStr(backupDataFile(dataFolder, ".mdf")) + QStringLiteral(",MOVE ")
        + QuotedStr(logLogicalName) + QStringLiteral(" TO ") + QuotedStr(backupDataFile(dataFolder, ".ldf"))
        + QStringLiteral(" ALTER database [") + Account + QStringLiteral("] set  online ");
}

QString WithDefaultExtension(const QString &file, const QStringList &extensions)
{
    // With ".bak" in the list, "shop.BAK" stays as it is, while "shop.old" becomes "shop.old.bak".
    for (const QString &extension : extensions) {
        if (file.endsWith(extension, Qt::CaseInsensitive))
            return file;
    }
    return file + QStringLiteral(".bak");
}

bool ReopenOn(platform::SqlConnection *conn, const QString &database, QString *error)
{
    // The new name takes effect at the next open. If that fails, the previous database is not
    // restored here.
    conn->close();
    conn->params().setValue(QStringLiteral("DataBase"), database);
    return conn->open(error);
}
