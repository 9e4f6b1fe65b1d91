#pragma once

#include "platform/DataSource.h"
#include "platform/FieldValue.h"
#include "platform/MemDataSet.h"
#include "platform/SQLConn.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

struct SaveStatement;

// The data-access object: one result set (qry), the SQL that filled it, optional
// dictionary rows (pDD), and select / execute / save / getters on the shared connection.
// Every call picks its back end anew from the connection: connected with Tag != 0 the
// direct SQL Server back end (the *_S variants), connected with Tag 0 the application
// server (the *_M variants, DBPackageServer.cpp), otherwise none: the call answers false
// and leaves the error text untouched. Nothing throws; failures answer false with a text.
class DBPkg
{
public:
    // pForm, when given, owns the package, its data set and source: they go with the form.
    explicit DBPkg(QObject *pForm = nullptr);
    ~DBPkg();
    DBPkg(const DBPkg &) = delete;
    DBPkg &operator=(const DBPkg &) = delete;

    QObject *Form = nullptr;
    platform::SqlConnection *Conn = nullptr;
    platform::MemDataSet *qry = nullptr;
    platform::DataSource *ds = nullptr;
    DBPkg *pDD = nullptr;
    QString SelfSQL;
    QString SelfErrMsg;

    void SetConn(platform::SqlConnection *pConn);
    void SetDD(DBPkg *pDDField);

    bool DBSQL(const QString &sql, QString &ErrMsg);
    bool doSQL(const QString &sql, QString &ErrMsg);
    bool doTranSQL(const QString &sql, QString &ErrMsg);
    // doSQL for a statement that carries a secret (a password, a key): a server that quotes
    // it back in its refusal ("Truncated value: '...'") must not put it into ErrorLog.txt, so
    // the message logged, and the one handed back, has every quoted text as '***'.
    bool doSecretSQL(const QString &sql, QString &ErrMsg);
    // Re-runs the last successful select (SelfSQL) with SelfErrMsg as its error text.
    void Refresh();

    // How the package's last call (DBSQL, doSQL, doTranSQL, SaveData, on either back end) ended:
    // None after a success; a call refused before it reached the server (no connection, a
    // reconnect not due or failed) is a broken link, one refused for its own content (a key
    // field missing) a server's error.
    platform::CallFailure LastFailure() const { return m_lastFailure; }
    // The last call got no answer (time-out or broken link): the server may have run it.
    bool LastCallUnanswered() const
    {
        return m_lastFailure == platform::CallFailure::TimedOut || m_lastFailure == platform::CallFailure::LinkBroken;
    }
    // The package's last call showed the route's lost-link box itself (the loss told once), in the
    // action under way: the caller's own box about that call stays away, so that a press shows one
    // box. A press that makes no call of its own is told by its window.
    bool LastCallToldLoss() const { return m_toldLoss && LossToldInThisAction(); }
    // The data layer shows a lost link's box now: marked until the event loop takes up the next event.
    static void NoteLossTold();
    static bool LossToldInThisAction();

    // Whether a call can go out now, as every call first asks: a broken link is opened again
    // when its reconnect is due. False with the failure's text otherwise; nothing is sent.
    bool LinkReady(QString &ErrMsg);

    // qry while the connection is set and connected, or its link lost by a fault (closed after a
    // failed reconnect, still the connection the next call opens again); otherwise (no
    // connection, or closed on purpose) an empty, closed data set.
    platform::MemDataSet *GetDS();
    bool IsNotNull();
    bool IsNull() { return !IsNotNull(); }
    QString GetStr(const QString &FieldName);
    int GetInt(const QString &FieldName);
    double GetFloat(const QString &FieldName);

    // Writes qry's change log to TableName, rows matched by KeyFieldName.
    bool SaveData(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg);
    // The statements a direct SaveData sends for qry's change log (a row still being edited
    // is posted first; none when the log is empty), for a caller that sends several logs in
    // one transaction of its own (TransactionBatch). The log stays until the caller merges
    // it. False with ErrMsg when the table's columns cannot be read (an unknown table also
    // writes ErrorLog.txt), the key field is missing, or (GetSaveSQL) a blob would have to
    // travel, which a batch text cannot carry.
    bool GetSaveStatements(
        const QString &TableName, const QString &KeyFieldName, QList<SaveStatement> *out, QString &ErrMsg);
    bool GetSaveSQL(const QString &TableName, const QString &KeyFieldName, QStringList &Statements, QString &ErrMsg);

    // SQL literals: of a key value by the value's own kind, of a field value by the field's type.
    static QString vartosql(const platform::Value &value);
    static QString GetValueByType(platform::FieldType MsType, const platform::Value &value);

    // Direct back end.
    bool DBSQL_S(const QString &sql, QString &ErrMsg);
    bool doSQL_S(const QString &sql, QString &ErrMsg);
    bool doTranSQL_S(const QString &sql, QString &ErrMsg);
    bool SaveData_S(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg);

    // Application-server back end (DBPackageServer.cpp).
    bool DBSQL_M(const QString &sql, QString &ErrMsg);
    bool doSQL_M(const QString &sql, QString &ErrMsg);
    bool doTranSQL_M(const QString &sql, QString &ErrMsg);
    bool SaveData_M(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg);
    // The same calls with an explicit account database (not called by the program).
    bool DBSQL_D(const QString &Database, const QString &sql, QString &ErrMsg);
    bool doSQL_D(const QString &Database, const QString &sql, QString &ErrMsg);
    bool doSQL_D1(const QString &Database, const QString &sql, QString &ErrMsg);

private:
    enum class BackEnd { None, Direct, Server };
    BackEnd backEnd() const;
    bool directLinkReady(QString &ErrMsg);
    // failure: how the call ended when the driver cannot tell (an exception); otherwise the
    // driver's own account of its last call.
    bool directFailure(
        const QString &text, QString &ErrMsg, bool select, std::optional<platform::CallFailure> failure = std::nullopt);
    // After a failed direct call whose link broke (or whose host went quiet): ErrMsg becomes the
    // loss text and true; otherwise ErrMsg stays.
    bool linkGone(QString &ErrMsg) const;
    // After a failed direct call that ran out its time-out on a server that still answers:
    // ErrMsg becomes the time-out text and true; otherwise ErrMsg stays.
    bool timedOut(QString &ErrMsg, bool select) const;
    // A call's end as the package keeps it: a failure the route did not name is the server's.
    bool ended(bool ok);
    void markLinkSuspect(const QString &text);
    // Before a select on the server, after a failed one on the direct back end or one no back
    // end takes: no rows of an earlier read stay to be acted on (closed and empty; the fields stay).
    void dropRows();
    bool saveRows_S(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg);
    // The column names of a table: the direct back end's catalogue, else an empty select.
    bool tableColumns(const QString &TableName, QStringList *columns, QString &ErrMsg);
    platform::MemDataSet *m_noConnDS = nullptr; // what GetDS answers without a connection
    // A server message as it goes to the log: its quoted texts masked while doSecretSQL runs.
    QString loggedMessage(const QString &message) const;
    bool m_secretStatement = false;
    platform::CallFailure m_lastFailure = platform::CallFailure::None;
    bool m_toldLoss = false;
    // A call begins: no failure yet, no loss told by it.
    void callStarts()
    {
        m_lastFailure = platform::CallFailure::None;
        m_toldLoss = false;
    }
    // The direct link's loss, told once per loss (tellLinkLost).
    void tellDirectLoss();
};

// A cache entry: an upper-cased module name with its data-access object.
struct FKDBPkg
{
    QString Name;
    DBPkg *pData = nullptr;
};

using FKDBPkgList = QList<FKDBPkg>;

// One statement of a direct save and the blobs it binds (Bobvalue1, Bobvalue2, ...).
struct SaveStatement
{
    QString sql;
    QList<platform::BlobParam> blobs;
};

// The statements that write a delta to TableName (only fields that are columns of the
// table, names compared without regard to letter case). False with ErrMsg when the key
// field is not in the delta.
// An empty column list fails: the table is unknown, and saving nothing would lose the rows.
bool BuildSaveStatements(const platform::MemDataSet &delta, const QStringList &columns, const QString &TableName,
    const QString &KeyFieldName, QList<SaveStatement> *out, QString &ErrMsg);

// Statements that belong together as one text for doSQL, in one transaction that any
// failing statement undoes whole: "SET XACT_ABORT ON; BEGIN TRAN; " + the statements
// separated by "; " + "; COMMIT". It runs the same on both back ends.
QString TransactionBatch(const QStringList &statements);

// While one lives (a list, report or bill list opening or running its query), a select cut
// off at its command time-out tells the user so once ("查询超时…", 提示) in place of the
// lost-link box of that call: a shop with a large database learns why the list is empty and
// where the wait is set. The link is handled as for any other call.
class QueryTimeoutNotice
{
public:
    QueryTimeoutNotice();
    ~QueryTimeoutNotice();
    QueryTimeoutNotice(const QueryTimeoutNotice &) = delete;
    QueryTimeoutNotice &operator=(const QueryTimeoutNotice &) = delete;

    // Whether the box about the link of a call that ended so stays away.
    static bool takesLossBox(platform::CallFailure failure);
    // After a failed select: the box, once per notice, when the select ran out its time-out.
    static void selectFailed(platform::CallFailure failure, int seconds);
    // Whether a notice alive now speaks for a select that ended so: the window's own box
    // about that failed select stays away, one box per time-out.
    static bool speaksFor(platform::CallFailure failure) { return takesLossBox(failure); }
    // Whether the action under way showed a time-out box (until the event loop takes up its next
    // event): the loss of the link that select met stays untold until then, one box per action,
    // and the next call that fails for it tells it.
    static bool hasSpoken();
    static QString text(int seconds);
};

// The caller's text for a call cut off at its time-out (seconds: the time-out that ended it), in
// place of the driver's English, which ErrorLog.txt keeps: a select (DBSQL) may be tried again, a
// statement (doSQL, doTranSQL, SaveData) may have run, so its text invites no retry.
QString TimedOutSelectText(int seconds);
QString TimedOutStatementText(int seconds);
