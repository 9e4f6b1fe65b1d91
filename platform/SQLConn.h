#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class MemDataSet;

// Connection parameters: names compared without regard to letter case, values texts.
class ConnParams
{
public:
    QString value(const QString &name, const QString &defaultValue = QString()) const;
    void setValue(const QString &name, const QString &value);
    bool contains(const QString &name) const;
    void remove(const QString &name);
    void clear() { m_items.clear(); }
    QStringList names() const;

private:
    int indexOf(const QString &name) const;
    QList<std::pair<QString, QString>> m_items;
};

// A binary parameter of a statement, bound by name (":Bobvalue1" in the text).
struct BlobParam
{
    QString name;
    QByteArray bytes;
};

// How a failed call ended, as every route tells it: the kinds call for different handling (a
// time-out may have left work open on a live session, a broken link wants a reconnect, a
// server's refusal is the answer).
enum class CallFailure {
    None,
    // The server answered with its own error, a deadlock victim or a lock time-out included,
    // however late it came; so does a call refused before it was sent for want of a valid text.
    ServerError,
    // The call ran out its command time-out (direct: SQLSTATE HYT00; application server: the
    // program's own time-out ended the call after it was sent).
    TimedOut,
    // The link broke: SQLSTATE class 08, the driver gave the connection up, or on the server
    // route the request was not sent or its answer never came.
    LinkBroken,
};

// What a back end must do for the data-access layer. Every operation answers false with
// a readable error text instead of throwing.
class SqlDriver
{
public:
    virtual ~SqlDriver() = default;

    virtual bool open(const ConnParams &params, QString *error) = 0;
    // Opens again after the link broke; a driver may wait less for the server here than at
    // the first sign-in, where a slow server is worth the wait.
    virtual bool reopen(const ConnParams &params, QString *error) { return open(params, error); }
    virtual void close() = 0;
    // All rows of the first result set, with their column types, into a closed, re-filled data set.
    virtual bool select(const QString &sql, MemDataSet *into, QString *error) = 0;
    // A statement or batch that returns no rows; blobs bind to the names the text uses.
    virtual bool execute(const QString &sql, const QList<BlobParam> &blobs, QString *error) = 0;
    // The column names of a table (empty when there is no such table).
    virtual bool tableColumns(const QString &table, QStringList *columns, QString *error) = 0;
    // Whether the link still answers: "select 1" on this driver.
    virtual bool alive(QString *error);

    virtual bool beginTransaction(QString *error);
    virtual bool commit(QString *error);
    virtual bool rollback(QString *error);

    // A server method called as a command with ordinal parameters (the application
    // server's driver); the direct drivers do not offer it.
    virtual bool callMethod(const QString &command, const QVariantList &in, QVariantList *out, QString *error);

    // How long a call may wait without any answer from the server, in seconds (0: as long as
    // the server works on it). A driver without a time-out of its own ignores it.
    virtual void setCommandTimeout(int seconds) { Q_UNUSED(seconds); }
    // The last failed call waited its whole time-out without an answer and the connection
    // is gone with it: the host has gone quiet, unlike a server that refused the call.
    virtual bool lastCallTimedOut() const { return false; }
    // How the driver's last call ended (None after a success). A driver that cannot tell
    // answers None, which the data-access layer reads as a server's error for a failed call.
    virtual CallFailure lastFailure() const { return CallFailure::None; }
    // The driver closed its connection after its last call answered (a clean-up statement that
    // followed it failed): the link is to be checked, and opened again, before the next call.
    virtual bool gaveUpConnection() const { return false; }
};

// How every transaction batch of the program begins ("SET XACT_ABORT ON; BEGIN TRAN; "): one
// failing statement undoes the whole batch. The direct driver knows the batches by it and puts
// XACT_ABORT off again after each, as the procedures of the account database expect it.
QString TransactionBatchStart();

using SqlDriverFactory = std::function<std::unique_ptr<SqlDriver>()>;

// The driver registry: name (letter case ignored) -> factory. "MSSQL" is built in; other
// drivers and test doubles register themselves. Returns the factory it replaced (empty if none),
// so a double can put the previous one back.
SqlDriverFactory registerSqlDriver(const QString &name, SqlDriverFactory factory);
SqlDriverFactory sqlDriverFactory(const QString &name);

// The database connection: a driver chosen by name, its parameters, and the Tag by
// which the data-access layer picks its back end.
class SqlConnection : public QObject
{
    Q_OBJECT
public:
    explicit SqlConnection(QObject *parent = nullptr);
    ~SqlConnection() override;

    QString driverName() const { return m_driverName; }
    void setDriverName(const QString &name); // closes an open connection
    ConnParams &params() { return m_params; }
    const ConnParams &params() const { return m_params; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    QString connectionName() const { return m_connectionName; }
    void setConnectionName(const QString &name) { m_connectionName = name; }

    // Both reset the link state to Sound.
    bool open(QString *error = nullptr);
    void close();
    // Opens the link again after it broke (the data-access layer's reconnect), through the
    // driver's reopen. After a failed attempt the next one is made no sooner than
    // ReconnectSpacingMs later: until then this fails at once with that attempt's text, so
    // that a server that has gone does not hold every call for a login wait.
    bool reopen(QString *error = nullptr);
    // A reconnect failed and the next attempt is not due yet.
    bool reconnectWaiting() const;
    static constexpr qint64 ReconnectSpacingMs = 10000;
    // The milliseconds the spacing runs on: a steady clock unless a test sets its own (empty
    // puts the steady clock back).
    void setMsClock(std::function<qint64()> clock) { m_msClock = std::move(clock); }
    bool connected() const { return m_driver != nullptr; }
    // The open driver; null while closed.
    SqlDriver *driver() const { return m_driver.get(); }
    QString errorString() const { return m_error; }

    // The link as the data-access layer sees it, kept here because all its objects share one
    // connection: Suspect after a failed call (checked before the next call), Lost after a break
    // that could not be mended (closed, yet still the connection the next call opens again).
    enum class Link { Sound, Suspect, Lost };
    Link link() const { return m_link; }
    void setLink(Link link) { m_link = link; }
    // A call got no answer at all (the host went quiet, the server's answer never came): the
    // link is lost and the next reconnect is due ReconnectSpacingMs from now, calls until then
    // failing at once with this text.
    void markLost(const QString &text);
    // True the first time after the link was last opened: a loss is told once.
    bool tellLossOnce();

    // The command time-out of every call: the parameter CommandTimeout in seconds (0 or
    // absent: none), passed to the driver at each opening and when it changes.
    void setCommandTimeout(int seconds);
    int commandTimeout() const;
    // While a UntimedCalls lives the calls wait as long as the server works on them.
    int effectiveCommandTimeout() const { return m_untimed > 0 ? 0 : commandTimeout(); }

Q_SIGNALS:
    void opened();
    void closed();

private:
    friend class UntimedCalls;
    bool openDriver(bool again, QString *error);
    qint64 nowMs() const;
    void passCommandTimeout();

    QString m_driverName;
    ConnParams m_params;
    int m_tag = 0;
    bool m_loginPrompt = false;
    QString m_connectionName;
    std::unique_ptr<SqlDriver> m_driver;
    QString m_error;
    Link m_link = Link::Sound;
    std::function<qint64()> m_msClock;
    std::optional<qint64> m_nextReconnectMs; // when the next reconnect is due, after a failed one
    bool m_lossTold = false;
    int m_untimed = 0;
};

// The statements that back up, restore, attach or clear the database run for as long as the
// server needs: while this lives the connection's calls have no command time-out.
class UntimedCalls
{
public:
    explicit UntimedCalls(SqlConnection *conn);
    ~UntimedCalls();
    UntimedCalls(const UntimedCalls &) = delete;
    UntimedCalls &operator=(const UntimedCalls &) = delete;

private:
    QPointer<SqlConnection> m_conn;
};

} // namespace platform
