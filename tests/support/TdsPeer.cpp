#include "tests/support/TdsPeer.h"

#include "tests/support/TdsReader.h"
#include "tests/support/TdsTokens.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <list>
#include <optional>
#include <thread>
#include <utility>

using platform::Value;
using tds::Column;
using tds::TokenWriter;

namespace {

// The trailing space belongs to the prefix, so plainTexts() can cut it off and leave the statement
// starting at its first character. A batch that begins with it gets no row count for statements
// without a result set.
const QString kTdsNoCount = QStringLiteral("set nocount on ");
// Error number sent when a failing rule sets no positive number of its own, and for errors the
// peer raises while encoding rows.
constexpr qint32 kUserError = 50000;

// The statements of a batch: split at semicolons outside quotes and brackets.
QStringList splitStatements(const QString &sql)
{
    // Splits "a; 'b;c'" into "a" and "'b;c'". A doubled quote, as in 'it''s;', closes and at once
    // reopens the quoted part, so the semicolon after it still counts as quoted.
    QStringList out;
    QString current;
    QChar quote;
    for (QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'[') {
            // The closing bracket differs from the opening one, so the character to wait for is
            // stored rather than the one just seen.
            quote = u']';
        } else if (ch == u';') {
            // Blank pieces are dropped: "select 1;;" yields one statement, and ";" alone yields an
            // empty list, which batch() handles separately.
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += ch;
    }
    // The last statement needs no semicolon, so what remains after the loop is added here.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// "begin", "commit" or "rollback" when the statement is one of those.
QString transactionWord(const QString &statement)
{
    // Runs of white space collapse and case is dropped, so "BEGIN   Tran" matches. The whole
    // statement must match: "begin tran t1" yields an empty string and is treated as an ordinary
    // statement.
    const QString s = statement.simplified().toLower();
    if (s == QLatin1String("begin tran") || s == QLatin1String("begin transaction"))
        return QStringLiteral("begin");
    if (s == QLatin1String("commit") || s == QLatin1String("commit tran") || s == QLatin1String("commit transaction"))
        return QStringLiteral("commit");
    if (s == QLatin1String("rollback") || s == QLatin1String("rollback tran")
        || s == QLatin1String("rollback transaction"))
        return QStringLiteral("rollback");
    return QString();
}

// "on" or "off" when the statement is SET XACT_ABORT ON|OFF.
QString xactAbortWord(const QString &statement)
{
    static const QRegularExpression set(
        QStringLiteral("^set\\s+xact_abort\\s+(on|off)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = set.match(statement.simplified());
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// IF @@TRANCOUNT > 0 ROLLBACK [TRAN[SACTION]]: the rollback of whatever is open.
bool isConditionalRollback(const QString &statement)
{
    // Spaces around the comparison are optional, so "IF @@TRANCOUNT>0 ROLLBACK TRAN" matches as
    // well as the spaced form.
    static const QRegularExpression rollback(
        QStringLiteral("^if\\s+@@trancount\\s*>\\s*0\\s+rollback(\\s+tran(saction)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return rollback.match(statement.simplified()).hasMatch();
}

// The procedure an "exec NAME ..." statement runs, for the error token.
QString procedureOf(const QString &statement)
{
    // The comma cut handles arguments written straight after the name: "exec p,1" gives "p", and
    // "exec p @a=1" gives "p" through the split at spaces.
    const QStringList words = statement.simplified().split(u' ');
    if (words.size() >= 2
        && (words[0].compare(QLatin1String("exec"), Qt::CaseInsensitive) == 0
            || words[0].compare(QLatin1String("execute"), Qt::CaseInsensitive) == 0))
        return words[1].section(u',', 0, 0);
    return QString();
}

// Writes the id as eight bytes, lowest first: 258 (0x0102) becomes 02 01 followed by six zero
// bytes.
QByteArray descriptor(quint64 id)
{
    QByteArray out;
    for (int i = 0; i < 8; ++i)
        out.append(char(quint8(id >> (8 * i))));
    return out;
}

} // namespace

struct TdsPeer::Private
{
    // Guards the plain members below that sessions and the test thread both use. It is not
    // recursive, so a method that holds it must not call one that locks it again.
    mutable QMutex mutex;
    // A list rather than a vector: on() and onPattern() hand out references to elements, and those
    // must survive later additions.
    std::list<SqlDouble::Rule> ownRules;
    QMap<QString, QStringList> ownTables;
    QList<SqlDouble::Call> ownCalls;
    // The rules, tables and call log in use: the peer's own, or those of a SQL double.
    std::list<SqlDouble::Rule> *rules = &ownRules;
    QMap<QString, QStringList> *tables = &ownTables;
    QList<SqlDouble::Call> *calls = &ownCalls;
    QList<Login> logins;
    // The words "begin", "commit" and "rollback" in the order they ran, from all sessions
    // together, including nested begins and inner commits.
    QStringList transactions;
    QStringList protocolErrors;
    int attentions = 0;
    bool checkLogin = false;
    QString user;
    QString password;
    // An empty list accepts any database name.
    QStringList databases;
    // This flag and the two other atomic ones are read by the threads without taking the mutex.
    std::atomic<bool> silent {false};
    std::atomic<bool> away {false};
    // Each pattern works once: batch() removes it when it matches.
    QList<QRegularExpression> resets;
    QList<TdsPeer::Statement> statements;
    QMap<int, int> transactionCounts; // session -> its count now
    // Incremented before use, so the first session is 1 and 0 stays free to mean "committed" in
    // Written. It also serves as the number of sessions started so far.
    int nextSession = 0;
    // The rows rules wrote, by table: the key and the session whose open transaction holds it
    // (0: committed).
    struct Written
    {
        QString key;
        int session = 0;
    };
    QMap<QString, QList<Written>> written;

    // A session's transaction ended: its rows committed or dropped.
    void endTransaction(int session, bool commit)
    {
        // The caller holds the mutex. After a commit, rows this session wrote become visible to
        // the others; after a rollback they are gone.
        for (QList<Written> &rows : written) {
            // Goes from the end so that removing a row does not shift the ones still to be
            // visited.
            for (qsizetype i = rows.size() - 1; i >= 0; --i) {
                if (rows[i].session != session)
                    continue;
                if (commit)
                    rows[i].session = 0;
                else
                    rows.removeAt(i);
            }
        }
    }

    int listenFd = -1;
    int port = 0;
    // Set before the listening socket is shut down, so that a connection arriving at that moment
    // is closed instead of served.
    std::atomic<bool> stopping {false};
    std::thread acceptor;
    std::list<std::thread> sessions;
    // Sockets the destructor must shut down and close. A connection that was reset is taken out,
    // because its descriptor is already closed.
    QList<int> sessionFds;
    // Shared by the sessions so that two open transactions never carry the same descriptor. It
    // starts at 1 because a session uses 0 for "no transaction".
    std::atomic<quint64> nextDescriptor {1};

    void acceptLoop();
    void serve(int fd);
};

namespace {

// One client connection: reads its messages in order and answers each.
class Session
{
public:
    Session(TdsPeer::Private *peer, int fd)
        : m_peer(peer)
        , m_fd(fd)
    {
        QMutexLocker lock(&m_peer->mutex);
        m_id = ++m_peer->nextSession;
        m_peer->transactionCounts.insert(m_id, 0);
    }
    // The connection closed: the server rolls back what the session left open.
    ~Session()
    {
        // Runs in serve() after the last message. The count goes back to 0, so transactionCount()
        // reports nothing open for a connection that has ended.
        QMutexLocker lock(&m_peer->mutex);
        m_peer->endTransaction(m_id, false);
        m_peer->transactionCounts.insert(m_id, 0);
    }

    // The request just read asked for a reset (resetOn, setAway).
    bool resetRequested() const { return m_reset; }

    // Returns when the client closes, the socket is shut down, a message is malformed, or an
    // answer ends the connection. serve() then closes or resets the socket depending on
    // resetRequested().
    void run()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero means an orderly end, which is also what the destructor's shutdown produces to
            // wake this thread; a negative value is an error.
            if (n <= 0)
                return;
            // Checked after data has arrived, so an idle connection stays up until its next
            // request and is reset then.
            if (m_peer->away) {
                m_reset = true;
                return;
            }
            // The bytes are thrown away before the reader sees them, so they get no answer later,
            // even once the peer is no longer silent.
            if (m_peer->silent)
                continue;
            // One read may hold part of a message or several, so the reader keeps the remainder
            // and the inner loop drains each complete message before reading again.
            m_reader.feed(QByteArray(buffer, qsizetype(n)));
            tds::Message message;
            for (;;) {
                const auto r = m_reader.next(&message);
                if (r == tds::MessageReader::NeedMore)
                    break;
                if (r == tds::MessageReader::Malformed) {
                    protocolError(m_reader.errorString());
                    return;
                }
                if (!answer(message) || m_reset)
                    return;
            }
        }
    }

private:
    // Returns false to end the connection. Handlers fill the token writer while holding the mutex;
    // the delay and the send happen after it is released, so one slow session does not block the
    // others.
    bool answer(const tds::Message &m)
    {
        QString error;
        TokenWriter w;
        bool ok = true;
        switch (m.type) {
        case tds::PreLogin: {
            QList<tds::PreLoginOption> options;
            if (!tds::readPreLogin(m.payload, &options, &error))
                return protocolError(error);
            // The pre-login reply is a complete payload of its own, not a token stream, so it
            // bypasses the common tail below.
            return send(tds::preLoginReply());
        }
        case tds::Login7:
            ok = login(m.payload, w, &error);
            break;
        case tds::SqlBatch: {
            QString sql;
            // Before a successful login the text is not even parsed; the error then stays empty
            // and is reported below as a request before login.
            ok = m_loggedIn && tds::readSqlBatch(m.payload, &sql, &error);
            if (ok)
                batch(sql, {}, w, false);
            break;
        }
        case tds::Rpc: {
            QList<tds::RpcRequest> requests;
            ok = m_loggedIn && tds::readRpc(m.payload, &requests, &error);
            // One message can carry several calls. A held call stops the loop, because the calls
            // after it would have to wait for it.
            for (int i = 0; ok && !m_held && i < requests.size(); ++i)
                call(requests[i], w, i + 1 < requests.size());
            break;
        }
        case tds::TransactionManager: {
            tds::TransactionRequest request;
            ok = m_loggedIn && tds::readTransactionRequest(m.payload, &request, &error);
            if (ok)
                transaction(request, w);
            break;
        }
        case tds::Attention: {
            QMutexLocker lock(&m_peer->mutex);
            ++m_peer->attentions;
            if (m_held) {
                // The held statement stops where it waited: what it began stays open, unless
                // XACT_ABORT is on, which makes the attention roll the transaction back.
                w.append(m_heldTokens);
                m_heldTokens.clear();
                m_held = false;
                if (m_xactAbort && m_tranCount > 0)
                    transactionStatement(QStringLiteral("rollback"), w);
                // Restored after the rollback decision, because a SET XACT_ABORT ON inside the
                // held call must still count for it.
                if (m_callXactAbort) {
                    m_xactAbort = *m_callXactAbort;
                    m_callXactAbort.reset();
                }
                m_peer->transactionCounts.insert(m_id, m_tranCount);
            }
            lock.unlock();
            // Every other answer has already gone out whole: the client waits for the acknowledgement.
            w.done(TokenWriter::Done, TokenWriter::Attn);
            break;
        }
        default:
            return protocolError(QStringLiteral("unexpected message type %1").arg(m.type));
        }
        if (!ok)
            return protocolError(error.isEmpty() ? QStringLiteral("request before login") : error);
        // Nothing is sent: the client should see the reset instead of an answer.
        if (m_reset)
            return false;
        {
            // Published before the reply goes out, so a test whose client has its answer already
            // reads the new count.
            QMutexLocker lock(&m_peer->mutex);
            m_peer->transactionCounts.insert(m_id, m_tranCount);
        }
        if (m_held && m.type != tds::Attention) {
            // Nothing goes out until the client's attention.
            m_heldTokens.append(w);
            // The connection goes on reading, since the attention that releases the statement
            // arrives as a later message.
            return true;
        }
        // The exchange clears the delay, so it applies to this one answer.
        if (m_delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::exchange(m_delayMs, 0)));
        return send(w.payload());
    }

    // Returns false only when the request cannot be read. A refused login still returns true: the
    // client gets error tokens and the connection stays open, but m_loggedIn remains false.
    bool login(const QByteArray &payload, TokenWriter &w, QString *error)
    {
        tds::LoginRequest request;
        if (!tds::readLogin(payload, &request, error))
            return false;
        // Clamped from below at 512, so a client that asks for 0 gets 512. From here on send()
        // passes this size on for replies, including the login answer itself.
        m_packetSize = int(qBound<quint32>(512, request.packetSize, tds::kMaxPacketSize));
        TdsPeer::Login login {
            request.userName, request.password, request.database, request.appName, request.tdsVersion, false};
        QMutexLocker lock(&m_peer->mutex);
        const QString database = request.database.isEmpty() ? QStringLiteral("master") : request.database;
        const bool known = m_peer->databases.isEmpty() || m_peer->databases.contains(database, Qt::CaseInsensitive);
        // User names compare without case, passwords exactly. Without requireLogin() any pair
        // passes.
        const bool userOk = !m_peer->checkLogin
            || (request.userName.compare(m_peer->user, Qt::CaseInsensitive) == 0
                && request.password == m_peer->password);
        // Refused attempts are logged too, with accepted left false.
        login.accepted = known && userOk;
        m_peer->logins.append(login);
        lock.unlock();
        if (!login.accepted) {
            // The database message appears only when the credentials were right. A wrong password
            // gives 18456 alone; a wrong database gives 4060 followed by 18456.
            if (userOk)
                w.message(true, 4060, 11,
                    QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                        .arg(database));
            w.message(true, 18456, 14, QStringLiteral("Login failed for user '%1'.").arg(request.userName));
            w.done(TokenWriter::Done, TokenWriter::Error);
            return true;
        }
        w.envChange(1, database, QStringLiteral("master"));
        w.envChangeBytes(7, tds::collation(), QByteArray());
        w.envChange(2, QStringLiteral("us_english"), QString());
        w.envChange(4, QString::number(m_packetSize), QString::number(m_packetSize));
        w.loginAck(0x74000004);
        w.done(TokenWriter::Done, TokenWriter::Final);
        m_loggedIn = true;
        return true;
    }

    // Answers a batch (or the text of a call) from the rules. `inProc` writes the done tokens
    // of a statement inside a call.
    void batch(const QString &sql, const QMap<QString, QByteArray> &blobs, TokenWriter &w, bool inProc)
    {
        // Held for the whole batch. record(), sessionStatement(), runsOnSession(), rowsOf() and
        // transactionStatement() rely on it and do not lock themselves, and callers must come here
        // without it.
        QMutexLocker lock(&m_peer->mutex);
        // Logged before anything else, so a batch that ends in a reset still shows up in texts().
        m_peer->calls->append(SqlDouble::Call {sql, blobs});
        for (qsizetype i = 0; i < m_peer->resets.size(); ++i) {
            if (m_peer->resets[i].match(sql).hasMatch()) {
                // Removed on first use, so the same text sent again on a new connection is
                // answered normally.
                m_peer->resets.removeAt(i);
                m_reset = true;
                return;
            }
        }
        const QStringList parts = splitStatements(sql);
        // A rule for the complete text wins. Otherwise each statement finds its own: "begin tran;
        // insert x; commit" becomes three lookups and three done tokens.
        const SqlDouble::Rule *whole = SqlDouble::match(*m_peer->rules, sql);
        // Text with no statement in it, such as ";", is treated as one statement, so the client
        // still receives a done token.
        const QStringList statements = whole || parts.isEmpty() ? QStringList {sql} : parts;
        // Searches the raw text because xactAbortWord() accepts only a statement that is nothing
        // else; here "set nocount on set xact_abort on" counts as well.
        const bool abortsTransaction = sql.contains(QLatin1String("xact_abort on"), Qt::CaseInsensitive);
        if (whole) {
            // A rule for the whole batch still sets what the batch sets and begins and ends the
            // transactions it names.
            record(sql);
            for (const QString &part : parts) {
                // When the rule fails the batch, only its begins run, as if the failure came
                // before any commit. "begin tran; x; commit" then reaches the error with a count
                // of 1, which is rolled back only under XACT_ABORT.
                const QString word = transactionWord(part);
                if (!xactAbortWord(part).isEmpty())
                    m_xactAbort = xactAbortWord(part) == QLatin1String("on");
                else if (!word.isEmpty() && (whole->errorText.isEmpty() || word == QLatin1String("begin")))
                    transactionStatement(word, w);
            }
        }
        const bool noCount = sql.startsWith(kTdsNoCount, Qt::CaseInsensitive);
        const TokenWriter::DoneToken doneToken = inProc ? TokenWriter::DoneInProc : TokenWriter::Done;
        // A failure ends the batch, so outside a call no More flag follows. Inside a call the
        // return status and the final done token are still to come.
        const quint16 failed = quint16(TokenWriter::Error | (inProc ? TokenWriter::More : 0));
        for (int i = 0; i < statements.size(); ++i) {
            const QString &s = statements[i];
            // In a batch of three, the first two carry More and the last does not. Inside a call
            // each one does.
            const quint16 more = (i + 1 < statements.size() || inProc) ? TokenWriter::More : 0;
            if (!whole)
                record(s);
            // A statement the session itself acts on, unless a rule holds it.
            const SqlDouble::Rule *held = whole ? nullptr : SqlDouble::match(*m_peer->rules, s, false);
            // These statements are answered by the session, so a rule for "commit" takes effect
            // here only if it is a held one.
            if (!whole && !(held && held->held) && sessionStatement(s, w)) {
                w.done(doneToken, more);
                continue;
            }
            // A statement without a matching rule succeeds with no result set.
            const SqlDouble::Rule *rule = whole ? whole : SqlDouble::match(*m_peer->rules, s);
            // Delays do not add up: statements with 100 and 250 ms make the answer wait 250 ms.
            if (rule)
                m_delayMs = qMax(m_delayMs, rule->delayMs);
            // A rule that fails writes no row and opens no transaction. A held rule does both,
            // even if it has an error text.
            if (rule && ruleError(*rule).isEmpty() && !runsOnSession(*rule, s, w))
                return; // held until the client's attention
            // Rows with an error: the statement fails after them, as a conversion error at a
            // later row does on SQL Server.
            const bool failsAfterRows = rule && !rule->errorText.isEmpty() && !rule->fields.isEmpty();
            // Errors from the rule come first; describing or encoding the columns can add one
            // later. Rows are left out in either case unless the rule fails after its rows.
            QString error = rule && !failsAfterRows ? rule->errorText : QString();
            QList<Column> columns;
            if (rule && error.isEmpty() && !rule->fields.isEmpty())
                describe(*rule, &columns, &error);
            const QList<QList<Value>> data = rule ? rowsOf(*rule, s) : QList<QList<Value>>();
            // Rows are built apart from the answer, so if one cannot be encoded the client gets
            // the error message without a half-written result set.
            TokenWriter rows;
            if (!columns.isEmpty()) {
                rows.columns(columns);
                for (int r = 0; r < data.size() && error.isEmpty(); ++r) {
                    // The prefix tells a rule whose values do not fit its columns from an error
                    // the rule asked for.
                    if (!rows.row(columns, data[r], &error))
                        error = QStringLiteral("TdsPeer: ") + error;
                }
            }
            // An encoding error takes precedence over the rule's own, and its rows are then not
            // sent.
            if (failsAfterRows && error.isEmpty()) {
                w.append(rows);
                error = rule->errorText;
            }
            if (!error.isEmpty()) {
                w.message(true, rule && rule->errorNo > 0 ? rule->errorNo : kUserError, 16, error, procedureOf(s));
                // SET XACT_ABORT ON makes the failed statement roll its transaction back.
                if (m_tranCount > 0 && (abortsTransaction || m_xactAbort))
                    transactionStatement(QStringLiteral("rollback"), w);
                w.done(doneToken, failed);
                // The remaining statements of the batch do not run and are not recorded.
                return;
            }
            const bool notice = rule && rule->noticeNumber >= 0;
            if (columns.isEmpty()) {
                if (notice)
                    w.message(false, rule->noticeNumber, 10, rule->noticeText, procedureOf(s));
                // The Count flag is left out under the nocount prefix or after a notice, so the
                // client sees no affected-row count.
                w.done(doneToken, quint16(more | (noCount || notice ? 0 : TokenWriter::Count)));
                continue;
            }
            w.append(rows);
            if (notice)
                w.message(false, rule->noticeNumber, 10, rule->noticeText, procedureOf(s));
            w.done(doneToken, quint16(more | TokenWriter::Count), quint64(data.size()));
        }
    }

    // A rule's error text: none for a held statement, which fails only by its cancel.
    static QString ruleError(const SqlDouble::Rule &rule) { return rule.held ? QString() : rule.errorText; }

    // Called before the statement runs, so the entry shows the state it started from: a first
    // "begin tran" is recorded with a count of 0.
    void record(const QString &statement) { m_peer->statements.append({statement, m_id, m_tranCount, m_xactAbort}); }

    // SET XACT_ABORT, a conditional rollback and the transaction statements: true when the
    // statement was one of them and has run.
    bool sessionStatement(const QString &s, TokenWriter &w)
    {
        if (const QString on = xactAbortWord(s); !on.isEmpty()) {
            m_xactAbort = on == QLatin1String("on");
            return true;
        }
        if (isConditionalRollback(s)) {
            // With nothing open the statement does nothing, but it still counts as handled and
            // gets its done token.
            if (m_tranCount > 0)
                transactionStatement(QStringLiteral("rollback"), w);
            return true;
        }
        const QString word = transactionWord(s);
        if (word.isEmpty())
            return false;
        transactionStatement(word, w);
        return true;
    }

    // What a rule's statement does to the session before its answer: its own transaction, the
    // row it writes, the hold. False when it is held.
    bool runsOnSession(const SqlDouble::Rule &rule, const QString &s, TokenWriter &w)
    {
        // With no outer transaction the count goes to 1 here and back to 0 at the commit below. A
        // held rule stops in between and leaves the transaction open for the attention.
        if (rule.ownTransaction)
            transactionStatement(QStringLiteral("begin"), w);
        // Outside a transaction the row is committed at once (0). Inside one it belongs to the
        // session until endTransaction() settles it; the own begin above already counts.
        if (!rule.writesTable.isEmpty())
            m_peer->written[rule.writesTable].append({rule.keyOf(s), m_tranCount > 0 ? m_id : 0});
        if (rule.held) {
            m_held = true;
            return false;
        }
        if (rule.ownTransaction)
            transactionStatement(QStringLiteral("commit"), w);
        return true;
    }

    // The rows a rule answers: those the session can read of the table it reads, else its own.
    QList<QList<Value>> rowsOf(const SqlDouble::Rule &rule, const QString &s) const
    {
        if (rule.readsTable.isEmpty())
            return rule.data;
        const QString key = rule.keyOf(s);
        QList<QList<Value>> out;
        for (const auto &row : m_peer->written.value(rule.readsTable)) {
            // A row another session has not committed is skipped, not waited for, so a reader
            // never blocks here.
            if (row.key != key || (row.session != 0 && row.session != m_id))
                continue;
            // The first column is the key and the others are null: a rule with three fields
            // answers key, null, null.
            QList<Value> values {Value(row.key)};
            while (values.size() < rule.fields.size())
                values.append(Value::null());
            out.append(values);
        }
        return out;
    }

    // The columns of a rule: its own types, else those its fields stand for.
    static void describe(const SqlDouble::Rule &rule, QList<Column> *columns, QString *error)
    {
        for (int i = 0; i < rule.fields.size(); ++i) {
            Column c {rule.fields[i].name, tds::columnTypeOf(rule.fields[i])};
            // The type list may be shorter than the fields; those beyond its end keep the type
            // derived from the field. An unreadable type name stops here with the error set, and
            // batch() then sends no rows.
            if (i < rule.sqlTypes.size() && !tds::columnType(rule.sqlTypes[i], &c.type, error))
                return;
            columns->append(c);
        }
    }

    // A begin adds one to the count (the outermost one opens the transaction), a commit takes
    // one off (the last one commits), a rollback ends them all.
    void transactionStatement(const QString &word, TokenWriter &w)
    {
        // The caller holds the mutex. Two begins and two commits take the count through 1, 2, 1,
        // 0, and the client hears of a transaction only at the first begin and the last commit.
        m_peer->transactions << word;
        if (word == QLatin1String("begin")) {
            if (m_tranCount++ == 0) {
                m_transaction = m_peer->nextDescriptor++;
                w.envChangeBytes(8, descriptor(m_transaction), QByteArray());
            }
            return;
        }
        const bool commit = word == QLatin1String("commit");
        // An inner commit only lowers the count: the rows stay uncommitted and no token is
        // written.
        if (commit && m_tranCount > 1) {
            --m_tranCount;
            return;
        }
        // The old descriptor goes out before it is cleared, since the client must learn which
        // transaction ended.
        w.envChangeBytes(commit ? 9 : 10, QByteArray(), descriptor(m_transaction));
        m_transaction = 0;
        m_tranCount = 0;
        m_peer->endTransaction(m_id, commit);
    }

    void transaction(const tds::TransactionRequest &request, TokenWriter &w)
    {
        // Requests from the driver's transaction calls end up in the same counter and log as the
        // SQL statements, so both ways can be mixed on one connection.
        QMutexLocker lock(&m_peer->mutex);
        switch (request.kind) {
        case 5:
            transactionStatement(QStringLiteral("begin"), w);
            break;
        case 7:
        case 8:
            transactionStatement(request.kind == 7 ? QStringLiteral("commit") : QStringLiteral("rollback"), w);
            // The client can ask for the next transaction in the same request, so both changes
            // travel in one reply.
            if (request.beginNext)
                transactionStatement(QStringLiteral("begin"), w);
            break;
        default:
            w.message(true, 3971, 16, QStringLiteral("The server failed to resume the transaction."));
            w.done(TokenWriter::Done, TokenWriter::Error);
            return;
        }
        w.done(TokenWriter::Done, TokenWriter::Final);
    }

    // The calls FreeTDS makes for prepared and parameterised statements, and catalogue calls.
    void call(const tds::RpcRequest &r, TokenWriter &w, bool more)
    {
        // A missing parameter reads as empty text instead of going past the end of the list.
        const auto text = [&](int i) { return r.params.value(i).value.toString(); };
        const quint16 last = more ? TokenWriter::More : 0;
        int handle = 0;
        QString sql;
        int firstValue = 0;
        switch (r.procId) {
        case 2: // sp_cursoropen: cursor, text, options; SQL Server runs what cannot be a cursor directly
            sql = text(1);
            // Past the last parameter, so none of a cursor call's parameters is taken for a value.
            firstValue = r.params.size();
            w.message(false, 16954, 10, QStringLiteral("Executing SQL directly; no cursor."));
            break;
        case 10: // sp_executesql: text, declarations, values
            sql = text(0);
            firstValue = 2;
            break;
        case 11: // sp_prepare: handle, declarations, text, options
        case 13: // sp_prepexec: handle, declarations, text, values
            sql = text(2);
            firstValue = 3;
            // Handles start at 1, which leaves 0 to mean "no handle to return" at the end of this
            // method.
            handle = m_nextHandle++;
            m_prepared.insert(handle, sql);
            break;
        case 12: // sp_execute: handle, values
            handle = r.params.value(0).value.toInt();
            sql = m_prepared.value(handle);
            firstValue = 1;
            // An unknown or already released handle finds no text and gets the error instead of
            // running an empty batch.
            if (sql.isEmpty()) {
                w.message(
                    true, 8179, 16, QStringLiteral("Could not find prepared statement with handle %1.").arg(handle));
                w.done(TokenWriter::DoneProc, quint16(TokenWriter::Error | last));
                return;
            }
            // Cleared so that executing does not send the handle back as an output value.
            handle = 0;
            break;
        case 15: // sp_unprepare
            m_prepared.remove(r.params.value(0).value.toInt());
            w.returnStatus(0);
            w.done(TokenWriter::DoneProc, last);
            return;
        default:
            if (r.procName.compare(QLatin1String("sp_columns"), Qt::CaseInsensitive) == 0) {
                columnsOf(r, w, last);
                return;
            }
            // Other procedures become "exec NAME" without arguments, which is the text rules match
            // and texts() shows. Binary arguments remain available through the call's blobs.
            sql = QStringLiteral("exec ") + (r.procName.isEmpty() ? QString::number(r.procId) : r.procName);
            break;
        }
        QMap<QString, QByteArray> blobs;
        for (int i = firstValue; i < r.params.size(); ++i) {
            // FreeTDS sends the values unnamed, in the order of the @P1, @P2 ... of the text.
            const QString name
                = r.params[i].name.isEmpty() ? QStringLiteral("@P%1").arg(i - firstValue + 1) : r.params[i].name;
            // Only binary values are kept, but the numbering counts each one: if just the second
            // of three values is binary, it is stored as @P2.
            if (r.params[i].value.typeId() == QMetaType::QByteArray)
                blobs.insert(name, r.params[i].value.toByteArray());
        }
        // Procedure 11 only stores the text. Nothing runs or is logged until it is executed,
        // whereas 13 stores and runs in one call.
        if (r.procId != 11) {
            // A SET inside a call lasts to the end of the call.
            const bool before = m_xactAbort;
            batch(sql, blobs, w, true);
            // No return status or final done token yet: the attention finishes the answer and puts
            // the setting back.
            if (m_held) {
                m_callXactAbort = before;
                return;
            }
            m_xactAbort = before;
        }
        w.returnStatus(0);
        // Returned under the name of the first parameter. For procedure 2 the value is 0, as no
        // cursor was opened.
        if (handle || r.procId == 2)
            w.returnInt(1, r.params.value(0).name, handle);
        w.done(TokenWriter::DoneProc, last);
    }

    // The column query of a table, in the columns ODBC names (only the names are the peer's).
    void columnsOf(const tds::RpcRequest &r, TokenWriter &w, quint16 last)
    {
        // Stays empty when the call names no table. Backslashes are removed below, so an escaped
        // MY\_TABLE finds MY_TABLE.
        QString table;
        for (const tds::RpcParam &p : r.params) {
            if (p.name.compare(QLatin1String("@table_name"), Qt::CaseInsensitive) == 0)
                table = p.value.toString();
        }
        // FreeTDS sends the name with its terminating NUL.
        table.remove(u'\\').remove(QChar(0));
        QMutexLocker lock(&m_peer->mutex);
        // Upper case matches how columns() stores the names. An unknown table gives an empty list,
        // and the client then receives the column headings with no rows.
        const QStringList names = m_peer->tables->value(table.toUpper());
        m_peer->calls->append(SqlDouble::Call {QStringLiteral("exec sp_columns ") + table, {}});
        lock.unlock();
        const char *const layout[][2]
            = {{"TABLE_QUALIFIER", "nvarchar(128)"}, {"TABLE_OWNER", "nvarchar(128)"}, {"TABLE_NAME", "nvarchar(128)"},
                {"COLUMN_NAME", "nvarchar(128)"}, {"DATA_TYPE", "smallint"}, {"TYPE_NAME", "nvarchar(128)"},
                {"PRECISION", "int"}, {"LENGTH", "int"}, {"SCALE", "smallint"}, {"RADIX", "smallint"},
                {"NULLABLE", "smallint"}, {"REMARKS", "varchar(254)"}, {"COLUMN_DEF", "nvarchar(4000)"},
                {"SQL_DATA_TYPE", "smallint"}, {"SQL_DATETIME_SUB", "smallint"}, {"CHAR_OCTET_LENGTH", "int"},
                {"ORDINAL_POSITION", "int"}, {"IS_NULLABLE", "varchar(254)"}, {"SS_DATA_TYPE", "tinyint"}};
        QList<Column> columns;
        QString error;
        for (const auto &c : layout) {
            // The order of the layout is also the order of the values in the rows below; a change
            // to one must be made in the other.
            Column col {QString::fromLatin1(c[0]), {}};
            tds::columnType(QString::fromLatin1(c[1]), &col.type, &error);
            columns << col;
        }
        w.columns(columns);
        // One row for each registered column, with positions counted from 1. The length of 510 is
        // 255 characters at two bytes each.
        for (int i = 0; i < names.size(); ++i) {
            // Every column reads as nvarchar(255), nullable.
            w.row(columns,
                {"QZ_TESMAR", "dbo", table, names[i], -9, "nvarchar", 255, 510, Value::null(), Value::null(), 1, "",
                    Value::null(), -9, Value::null(), 510, i + 1, "YES", 39},
                &error);
        }
        w.done(TokenWriter::DoneInProc, quint16(TokenWriter::More | TokenWriter::Count), quint64(names.size()));
        w.returnStatus(0);
        w.done(TokenWriter::DoneProc, last);
    }

    // Call it without the mutex, since the socket may block. False means the client is gone and
    // ends the session.
    bool send(const QByteArray &payload)
    {
        const QByteArray bytes = tds::replyPackets(payload, m_packetSize);
        qsizetype at = 0;
        while (at < bytes.size()) {
            // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // closed connection into an error return instead of a SIGPIPE that would kill the test
            // process.
            const ssize_t n = ::send(m_fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            at += n;
        }
        return true;
    }

    // Takes the mutex itself and returns false so that answer() can log the reason and end the
    // connection in one statement.
    bool protocolError(const QString &why)
    {
        QMutexLocker lock(&m_peer->mutex);
        m_peer->protocolErrors << why;
        return false;
    }

    TdsPeer::Private *m_peer;
    int m_fd;
    tds::MessageReader m_reader;
    // Used for replies until the login settles the size.
    int m_packetSize = 4096;
    bool m_loggedIn = false;
    bool m_reset = false;
    int m_id = 0;
    // Zero while no transaction is open.
    quint64 m_transaction = 0;
    int m_tranCount = 0;
    bool m_xactAbort = false; // off at login, as SQL Server's default
    bool m_held = false; // a statement waits for the client's attention
    int m_delayMs = 0; // the answer waits this long (Rule::answersAfter)
    TokenWriter m_heldTokens; // what the request had answered before it
    std::optional<bool> m_callXactAbort; // the setting a held call goes back to
    // Handles belong to the connection, so one prepared on another session is unknown here.
    QMap<int, QString> m_prepared;
    int m_nextHandle = 1;
};

} // namespace

void TdsPeer::Private::acceptLoop()
{
    for (;;) {
        // Blocks until a client connects or the destructor shuts the listening socket down, which
        // makes it fail and ends the loop.
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0 || stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        // The descriptor is listed before its thread starts and under the same lock, so serve()
        // finds it there when it has to remove it.
        QMutexLocker lock(&mutex);
        sessionFds << fd;
        sessions.emplace_back([this, fd] { serve(fd); });
    }
}

void TdsPeer::Private::serve(int fd)
{
    Session session(this, fd);
    // Blocks for the life of the connection.
    session.run();
    if (session.resetRequested()) {
        // No linger: the close sends a reset instead of an orderly end. The number leaves the
        // list first, so the destructor never shuts down a descriptor that was reused.
        QMutexLocker lock(&mutex);
        // The lock lives in this inner block, so the return releases it before the Session
        // destructor takes the same mutex.
        sessionFds.removeOne(fd);
        const linger abort {1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd);
        return;
    }
    // The descriptor stays open until the peer goes: closing it here could let the number be
    // reused while the destructor still shuts it down.
    ::shutdown(fd, SHUT_RDWR);
}

TdsPeer::TdsPeer()
    : d(std::make_unique<Private>())
{
    d->listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below, so several
    // peers can run side by side.
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    if (d->listenFd < 0 || ::bind(d->listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(d->listenFd, 16) != 0
        || ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        // The constructor does not throw: port() stays 0, no thread starts, and the test finds the
        // reason in protocolErrors().
        d->protocolErrors << QStringLiteral("cannot listen on 127.0.0.1");
        return;
    }
    d->port = ntohs(addr.sin_port);
    // Started last, once the state the thread uses is in place. It keeps a plain pointer to
    // Private, which holds because the destructor joins it.
    d->acceptor = std::thread([p = d.get()] { p->acceptLoop(); });
}

TdsPeer::~TdsPeer()
{
    // Comes before the shutdown, so the accept loop sees the flag when it wakes.
    d->stopping = true;
    if (d->listenFd >= 0) {
        ::shutdown(d->listenFd, SHUT_RDWR);
        // Not joinable when the constructor failed to listen. Once it has been joined no new
        // session can appear, so the lists below no longer grow.
        if (d->acceptor.joinable())
            d->acceptor.join();
        ::close(d->listenFd);
    }
    {
        // Wakes sessions blocked in recv(). The lock is dropped before the joins, because a
        // session that is ending needs the mutex itself.
        QMutexLocker lock(&d->mutex);
        for (int fd : d->sessionFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread &t : d->sessions)
        t.join();
    // Closed after the joins, when no thread uses the numbers any more.
    for (int fd : d->sessionFds)
        ::close(fd);
}

int TdsPeer::port() const
{
    return d->port;
}

QString TdsPeer::hostName() const
{
    // Host and port joined by a comma, the form SQL Server clients accept as a server name.
    return QStringLiteral("127.0.0.1,%1").arg(d->port);
}

// The caller fills in the returned rule after the lock is released, so it should be complete
// before a client sends a matching statement. After answerFrom() the rule lands in the SQL
// double's list.
SqlDouble::Rule &TdsPeer::on(const QString &sql)
{
    QMutexLocker lock(&d->mutex);
    d->rules->emplace_back();
    d->rules->back().exact = sql;
    return d->rules->back();
}

SqlDouble::Rule &TdsPeer::onPattern(const QString &regex)
{
    QMutexLocker lock(&d->mutex);
    d->rules->emplace_back();
    SqlDouble::Rule &r = d->rules->back();
    r.isPattern = true;
    r.pattern = QRegularExpression(regex, QRegularExpression::CaseInsensitiveOption);
    return r;
}

void TdsPeer::columns(const QString &table, const QStringList &columns)
{
    QMutexLocker lock(&d->mutex);
    d->tables->insert(table.toUpper(), columns);
}

// Only pointers are taken over, so the SQL double must outlive their use here. Rules, tables and
// calls the peer had before are no longer consulted.
void TdsPeer::answerFrom(SqlDouble &sql)
{
    const SqlDouble::Shared shared = sql.shared();
    QMutexLocker lock(&d->mutex);
    d->rules = shared.rules;
    d->tables = shared.tables;
    d->calls = shared.calls;
}

void TdsPeer::requireLogin(const QString &user, const QString &password)
{
    QMutexLocker lock(&d->mutex);
    d->checkLogin = true;
    d->user = user;
    d->password = password;
}

void TdsPeer::setDatabases(const QStringList &names)
{
    QMutexLocker lock(&d->mutex);
    d->databases = names;
}

void TdsPeer::setSilent(bool silent)
{
    d->silent = silent;
}

void TdsPeer::resetOn(const QString &regex)
{
    // Matched against the full text of a batch or call, not against single statements.
    QMutexLocker lock(&d->mutex);
    d->resets << QRegularExpression(regex, QRegularExpression::CaseInsensitiveOption);
}

void TdsPeer::setAway(bool away)
{
    // New connections are still accepted while away and are reset when they send their first
    // bytes.
    d->away = away;
}

QList<TdsPeer::Login> TdsPeer::logins() const
{
    QMutexLocker lock(&d->mutex);
    return d->logins;
}

QStringList TdsPeer::texts() const
{
    QMutexLocker lock(&d->mutex);
    QStringList out;
    for (const SqlDouble::Call &c : *d->calls)
        out << c.sql;
    return out;
}

QStringList TdsPeer::plainTexts() const
{
    QStringList out;
    // Reads through texts(), which takes the lock; holding it here as well would deadlock.
    for (const QString &t : texts())
        out << (t.startsWith(kTdsNoCount) ? t.mid(kTdsNoCount.size()) : t);
    return out;
}

QList<SqlDouble::Call> TdsPeer::calls() const
{
    QMutexLocker lock(&d->mutex);
    return *d->calls;
}

QStringList TdsPeer::transactions() const
{
    QMutexLocker lock(&d->mutex);
    return d->transactions;
}

int TdsPeer::attentions() const
{
    QMutexLocker lock(&d->mutex);
    return d->attentions;
}

QStringList TdsPeer::protocolErrors() const
{
    QMutexLocker lock(&d->mutex);
    return d->protocolErrors;
}

void TdsPeer::clearTexts()
{
    QMutexLocker lock(&d->mutex);
    // Empties the log in use, which is the SQL double's after answerFrom(). Logins, attentions,
    // protocol errors and written rows stay.
    d->calls->clear();
    d->transactions.clear();
    d->statements.clear();
}

QList<TdsPeer::Statement> TdsPeer::statements() const
{
    QMutexLocker lock(&d->mutex);
    return d->statements;
}

int TdsPeer::transactionCount(int session) const
{
    QMutexLocker lock(&d->mutex);
    // Zero for a session number that was never given out as well as for a closed one.
    return d->transactionCounts.value(session);
}

int TdsPeer::sessions() const
{
    QMutexLocker lock(&d->mutex);
    // Counts connections since the start, including closed ones, and so equals the highest session
    // number.
    return d->nextSession;
}

QStringList TdsPeer::rowsOf(const QString &table) const
{
    QMutexLocker lock(&d->mutex);
    QStringList keys;
    for (const Private::Written &row : d->written.value(table.toUpper())) {
        // Rows of open transactions are left out, so the result is what a new connection would be
        // able to read.
        if (row.session == 0)
            keys << row.key;
    }
    return keys;
}
