#pragma once

#include "platform/FieldValue.h"
#include "platform/MemDataSet.h"
#include "platform/SQLConn.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>

// The scripted SQL Server every test talks to. While it lives it is driver "MSSQL": a
// connection opened on that driver records every SQL text in order and answers by rules,
// one line each:
//
//   SqlDouble sql;
//   sql.on("select * from T_L_PRI where PRI='X'").rows({{"PRI", FieldType::String}}, {{"X"}});
//   sql.onPattern("^exec PRO_SAVE").error("余额不足！");
//   sql.columns("T_L_LOG", {"ID", "LOGTYPE", "DESCRIPTION"});
//   auto conn = sql.connect();          // an open connection, Tag 1
//   ... EXPECT_EQ(sql.plainTexts(), QStringList{...});
//
// Rules match the text as sent or without the leading "set nocount on " of a select; the
// rule added last wins. An unmatched select answers no rows and no fields, an unmatched
// statement succeeds (strict() makes both an error instead).
class SqlDouble
{
public:
    struct Rule
    {
        Rule &rows(const QList<platform::FieldDef> &fields, const QList<QList<platform::Value>> &rows = {});
        Rule &error(const QString &text);
        Rule &ok(); // success without rows
        Rule &times(int n); // applies to the next n matching calls only
        // The server's column types ("tinyint", "nchar(4)", "money", ...) for the TDS peer,
        // which otherwise derives them from the field types; the double answers the fields as given.
        Rule &types(const QStringList &sqlTypes);
        // An informational message (severity 10) the TDS peer sends after the statement's rows, or
        // alone for a statement without rows: a PRINT's (number 0) or an aggregate's warning about
        // NULLs (8153). The double and the application-server peer answer as without it.
        Rule &notice(int number, const QString &text);
        // How the scripted failure ends, as the driver tells it (CallFailure): a server's error
        // unless set. TimedOut: the statement ran out its command time-out, the session still
        // answering; LinkBroken: the link broke, so the next call's check of the link fails and
        // the connection is opened again. Without an error text the driver's usual one is given
        // ("Timeout expired", "Communication link failure").
        Rule &failure(platform::CallFailure kind);
        // The number of the server's error the TDS peer sends with the error text (8144: too many
        // arguments, 201: a parameter not supplied); 50000, a procedure's own raise, unless set.
        // The double and the application-server peer answer the text alone.
        Rule &errorNumber(int number);
        // What the statement does on the TDS peer's session (docs/tds-peer.md). Held until the
        // client's cancel: the double, which has no cancel, fails it as the time-out the driver
        // would report ("Timeout expired").
        Rule &heldUntilCancel();
        // Runs as a procedure that begins its own transaction, writes its rows and commits it;
        // held, it waits before its commit. The double answers as without it.
        Rule &beginsTransaction();
        // Writes a row to the peer's table, keyed by the first capture of the rule's pattern
        // (the whole text for an exact rule); reads answers the rows of the table the session
        // can read under that key, with the rule's fields (the key in the first). The double
        // answers as without them.
        Rule &writes(const QString &table);
        Rule &reads(const QString &table);
        // The TDS peer sends the answer after this many milliseconds (a lock waited for, a
        // deadlock found late); the double answers at once.
        Rule &answersAfter(int ms);
        // The key a writing or reading rule takes from a statement's text.
        QString keyOf(const QString &sql) const;

        QString exact;
        QRegularExpression pattern;
        bool isPattern = false;
        QList<platform::FieldDef> fields;
        QList<QList<platform::Value>> data;
        QString errorText;
        int remaining = -1;
        QStringList sqlTypes;
        int noticeNumber = -1; // none
        int errorNo = 0; // the peer's usual one
        QString noticeText;
        platform::CallFailure failureKind = platform::CallFailure::ServerError;
        bool held = false;
        int delayMs = 0;
        bool ownTransaction = false;
        QString writesTable;
        QString readsTable;
        bool fails() const; // an error text or a failure kind other than the default
    };

    struct Call
    {
        QString sql;
        QMap<QString, QByteArray> blobs; // parameter name -> bytes
    };

    SqlDouble();
    ~SqlDouble();
    SqlDouble(const SqlDouble &) = delete;
    SqlDouble &operator=(const SqlDouble &) = delete;

    Rule &on(const QString &sql);
    Rule &onPattern(const QString &regex);
    void columns(const QString &table, const QStringList &columns);
    void strict(bool on = true);
    void failOpen(const QString &error); // the next opens fail with this text ("" = open again)
    // Opens with another Password parameter fail as a refused SQL Server login does.
    void requirePassword(const QString &password);
    QList<platform::ConnParams> opens() const; // the parameters of every open, in order

    QStringList texts() const; // every text as sent, in order
    QStringList plainTexts() const; // the same without the "set nocount on " of selects
    QString lastText() const;
    const QList<Call> &calls() const;
    QStringList transactions() const; // "begin", "commit", "rollback" in order
    void clearTexts();

    // A connection on this double: driver "MSSQL", Tag 1, opened.
    std::unique_ptr<platform::SqlConnection> connect() const;
    // Sets an existing connection (the program's SQLConn) up the same way and opens it.
    static bool connect(platform::SqlConnection *conn);

    // The rules, tables and call log, for a peer that answers from this double on its own threads
    // while the test's thread waits for it (TdsPeer::answerFrom).
    struct Shared
    {
        std::list<Rule> *rules;
        QMap<QString, QStringList> *tables;
        QList<Call> *calls;
    };
    Shared shared();

    // The rule that answers this text (the last added that matches and is not used up), counting
    // the use; null when none does. Shared with the TDS peer so that both answer alike.
    // counting: false looks without using the rule up.
    static Rule *match(std::list<Rule> &rules, const QString &sql, bool counting = true);

    struct State;

private:
    std::shared_ptr<State> m_state;
    platform::SqlDriverFactory m_previous;
};
