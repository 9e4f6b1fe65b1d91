#pragma once

#include "tests/support/SqlDouble.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// A SQL Server stand-in on 127.0.0.1 (a free port) that speaks TDS 7.4 without encryption,
// so that the real "MSSQL" driver (Qt's ODBC plug-in over FreeTDS) runs end to end. It
// answers from the same rules as the SQL double (docs/tds-peer.md):
//
//   TdsPeer peer;
//   peer.on("select ID, NAME from T_A").rows({{"ID", FieldType::Integer}, {"NAME", FieldType::WideString}},
//       {{1, "总店"}}).types({"tinyint", "nchar(4)"});
//   peer.onPattern("^exec PRO_SAVE").error("余额不足！");
//   peer.requireLogin("sa", "secret");
//   conn.params().setValue("HostName", peer.hostName());   // "127.0.0.1,<port>"
//
// A batch that no rule matches as a whole is split at its semicolons and each statement
// answered by itself (several result sets; the first error ends the batch and rolls back a
// transaction the batch began). Each connection is a session with its own transaction count
// and SET XACT_ABORT; rules can hold a statement until the client's cancel, begin a
// transaction, and write and read rows that other sessions see only once committed. Requests
// are served on the peer's own threads; the accessors copy under a lock, so a test reads them
// once its blocking call has returned.
class TdsPeer
{
public:
    struct Login
    {
        QString user;
        QString password;
        QString database;
        QString appName;
        quint32 tdsVersion = 0;
        bool accepted = false;
    };

    TdsPeer();
    ~TdsPeer();
    TdsPeer(const TdsPeer &) = delete;
    TdsPeer &operator=(const TdsPeer &) = delete;

    int port() const;
    QString hostName() const; // "127.0.0.1,<port>", as the HostName parameter takes it

    SqlDouble::Rule &on(const QString &sql);
    SqlDouble::Rule &onPattern(const QString &regex);
    // The columns the driver's column query of a table (sp_columns) answers.
    void columns(const QString &table, const QStringList &columns);
    // Answers from the rules and tables of the scripted SQL double instead of its own, and records
    // what it receives in the double's call log (the double's texts() then are what the server
    // received). The double must outlive the peer; a test adds rules only while no call is running.
    void answerFrom(SqlDouble &sql);
    // Logins with another user or password are refused as SQL Server refuses them.
    void requireLogin(const QString &user, const QString &password);
    // Only these databases exist (names compared without regard to letter case); any when empty.
    void setDatabases(const QStringList &names);
    // Silent: connections are accepted and never answered (the login-timeout path).
    void setSilent(bool silent);
    // The next request whose text matches (a batch, or the text of a call) is recorded and
    // the connection then reset, unanswered: the server had the statement, the answer is lost.
    void resetOn(const QString &regex);
    // Away: every connection, open or new, is reset at its next request, logins included,
    // as a server that has gone; back again when set false.
    void setAway(bool away);

    // Every statement answered, with the session it ran on (1, 2, ... in order of connection),
    // that session's transaction count and its SET XACT_ABORT as the statement began.
    struct Statement
    {
        QString sql;
        int session = 0;
        int transactionCount = 0;
        bool xactAbort = false;
    };
    QList<Statement> statements() const;
    // A session's transaction count now (0 once its connection closed).
    int transactionCount(int session) const;
    int sessions() const; // the sessions opened so far
    // The committed keys of the rows rules wrote to a table (SqlDouble::Rule::writes).
    QStringList rowsOf(const QString &table) const;

    QList<Login> logins() const;
    QStringList texts() const; // every statement text as received, in order
    QStringList plainTexts() const; // the same without the "set nocount on " of selects
    // Every call with its bound binary parameters ("@P1" -> bytes).
    QList<SqlDouble::Call> calls() const;
    // "begin", "commit", "rollback" in order: transaction requests and those of batches.
    QStringList transactions() const;
    int attentions() const;
    // Requests refused as malformed, with the reason.
    QStringList protocolErrors() const;
    void clearTexts();

    struct Private;

private:
    std::unique_ptr<Private> d;
};
