#pragma once

#include "platform/SQLConn.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace platform {

// Driver "MSSQL": SQL Server through Qt Sql's QODBC over the FreeTDS ODBC driver, with a
// DSN-less connection string. Parameters (letter case ignored):
//   HostName   "host", "host,port" or "host\instance"
//   Port       TCP port when HostName carries none (default 1433)
//   DataBase   the database to use
//   User_Name / UserName, Password   SQL Server login
//   LoginTimeout   seconds to wait for the server at open (default 15): a port that
//                  accepts and never answers would otherwise hang for minutes; a reopen
//                  after a broken link waits at most ReconnectLoginSeconds
//   CommandTimeout seconds a statement may wait without an answer (0 or absent: none); a
//                  statement that meets it is cancelled, and when the cancel is not
//                  answered within as long again the connection is given up; when it is,
//                  a transaction the statement left open is rolled back at once (outside a
//                  transaction of the driver's own), the connection given up if that fails
// After each transaction batch (TransactionBatchStart) XACT_ABORT goes off again, as a
// statement of its own.
//   TDSVersion     FreeTDS protocol version (default 7.4)
//   ODBCDriver     path of libtdsodbc.so when it is not in a standard place
class MssqlDriver : public SqlDriver
{
public:
    MssqlDriver();
    ~MssqlDriver() override;

    bool open(const ConnParams &params, QString *error) override;
    bool reopen(const ConnParams &params, QString *error) override;
    // The login wait of a reopen: every call made while the server is away waits for it.
    static constexpr int ReconnectLoginSeconds = 3;
    void close() override;
    // Reads through ODBC itself on the plug-in's connection handle (OdbcFetch.h).
    bool select(const QString &sql, MemDataSet *into, QString *error) override;
    bool execute(const QString &sql, const QList<BlobParam> &blobs, QString *error) override;
    bool tableColumns(const QString &table, QStringList *columns, QString *error) override;
    bool beginTransaction(QString *error) override;
    bool commit(QString *error) override;
    bool rollback(QString *error) override;
    void setCommandTimeout(int seconds) override;
    bool lastCallTimedOut() const override { return m_timedOut; }
    // From the call's ODBC diagnostics (odbcCallFailure).
    CallFailure lastFailure() const override { return m_lastFailure; }
    // Once XACT_ABORT could not be put off after a batch, or a cut-off statement's rollback
    // failed: the session may hold either, so it was closed.
    bool gaveUpConnection() const override { return m_gaveUp; }

    // The DSN-less connection string for these parameters, every value braced as it stands:
    // FreeTDS ends a braced value at the first "}" before ";" or the end and undoes no
    // doubling, so a value holding "};" cannot be passed and gives an empty text and *error.
    static QString connectionString(const ConnParams &params, const QString &driverPath, QString *error = nullptr);
    // The FreeTDS ODBC library, or an empty text when it is not installed.
    static QString findFreeTdsDriver();
    // The database's text without the driver's "[FreeTDS][SQL Server]" prefixes; for a
    // user error raised by a procedure (error 50000) only the procedure's own message.
    static QString normaliseError(const QSqlError &error);

private:
    bool openWithin(const ConnParams &params, int loginSeconds, QString *error);
    void *connectionHandle() const;
    // After a call: whether it failed for want of any answer (see lastCallTimedOut).
    bool noteOutcome(bool ok, qint64 elapsedMs, CallFailure failure);
    bool noteTransactionCall(bool ok, QSqlDatabase &db, QString *error);
    bool executeOwnStatement(const QString &sql, QString *error, CallFailure *failure);
    bool runStatement(const QString &sql, const QList<BlobParam> &blobs, QString *error);
    // After a call: ends what a time-out left open (see the parameters above).
    bool settle(bool ok);
    void xactAbortOff();
    void giveUp();

    QString m_name; // the QSqlDatabase connection name
    int m_commandTimeout = 0; // what the calls wait now
    int m_connectionTimeout = 0; // what the statements of Qt's plug-in wait: set at opening
    bool m_timedOut = false;
    CallFailure m_lastFailure = CallFailure::None;
    bool m_inTransaction = false; // between beginTransaction and its commit or rollback
    bool m_gaveUp = false; // closed by giveUp, until the next opening
};

} // namespace platform
