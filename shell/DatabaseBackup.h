#pragma once

#include <QString>

namespace platform {
class SqlConnection;
}

// The statements and steps of the single-machine backup and restore of the account
// database. Every path and logical name goes into the text through QuotedStr, so a folder
// with a quote in its name can neither break nor change a statement.

// The account database's full backup to path, replacing the file.
QString BackupDatabaseSql(const QString &path);
// The file list of a backup file (LogicalName of the data file first, then the log's).
QString RestoreFileListSql(const QString &path);
// The one batch that takes the database offline, restores it from path with its files
// moved into dataFolder, and brings it online again.
QString RestoreDatabaseSql(
    const QString &path, const QString &dataLogicalName, const QString &logLogicalName, const QString &dataFolder);

// The file a chosen name stands for: ".bak" appended unless it ends (any case) in one of
// the given extensions.
QString WithDefaultExtension(const QString &file, const QStringList &extensions);

// Closes the shared connection and opens it again on database; false with *error.
bool ReopenOn(platform::SqlConnection *conn, const QString &database, QString *error);
