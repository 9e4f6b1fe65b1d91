// The application-server back end of DBPkg (connection Tag 0): selects, statements and saves sent to the
// server's methods through ServerProxy, with the rule by which a call that failed on a broken connection
// reconnects and is tried once more.
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/PayloadPack.h"
#include "foundation/SqlText.h"

#include <QApplication>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

using platform::DataSnapFailure;

namespace {

// The words of a failure message that call for a reconnect, and those among them that make a failed retry
// show the network box.
struct RetryWords
{
    QStringList triggers;
    QStringList boxWords;
};

const RetryWords &selectWords()
{
    static const RetryWords words {{QStringLiteral("CONNECTION"), QStringLiteral("SOCKET"), QStringLiteral("通讯"),
                                       QStringLiteral("READ ERROR"), QStringLiteral("COMMUNICATION")},
        {QStringLiteral("CONNECTION"), QStringLiteral("SOCKET"), QStringLiteral("通讯")}};
    return words;
}

const RetryWords &executeWords()
{
    static const RetryWords words {{QStringLiteral("CONNECTION"), QStringLiteral("SOCKET"),
                                       QStringLiteral("READ ERROR"), QStringLiteral("COMMUNICATION")},
        {QStringLiteral("CONNECTION"), QStringLiteral("SOCKET")}};
    return words;
}

// Only ASCII letters are upper-cased: the Chinese trigger word stays as it is.
bool holdsAny(const QString &message, const QStringList &words)
{
    QString upper = message;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    for (const QString &word : words) {
        if (upper.contains(word))
            return true;
    }
    return false;
}

// A text that only reads rows, so that running it twice changes nothing. Anything else (an "exec ..." of the
// catalogue, a batch, select ... into) may change data. Words inside string literals are left out of the test;
// an unusual select judged not plain only loses its repeat after a read error.
bool isPlainSelect(const QString &sql)
{
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression startsWithSelect(
        QStringLiteral("^[\\s(]*select\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression changesData(
        QStringLiteral("\\b(insert|update|delete|merge|exec|execute|into|create|alter|drop|truncate|grant|revoke|"
                       "deny|declare|set|begin|commit|rollback|waitfor|backup|restore|dbcc|kill)\\b|;"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = sql;
    text.replace(literal, QStringLiteral("''"));
    return startsWithSelect.match(text).hasMatch() && !changesData.match(text).hasMatch();
}

void dropProxy()
{
    delete ServerProxy;
    ServerProxy = nullptr;
}

// The proxy is made on first use; one made on another connection cannot serve this one.
TDsSerModuleClient *proxy(platform::SqlConnection *conn)
{
    if (ServerProxy && ServerProxy->connection() != conn)
        dropProxy();
    if (!ServerProxy)
        ServerProxy = new TDsSerModuleClient(conn);
    return ServerProxy;
}

QString accountDatabase(const platform::SqlConnection *conn)
{
    return conn->params().value(QStringLiteral("Database"));
}

QString activeCaption()
{
    const QWidget *window = QApplication::activeWindow();
    return window ? window->windowTitle() : QString();
}

enum class Reconnect { NotDue, Failed, Done };

using Link = platform::SqlConnection::Link;

// A lost link's box, once per loss: a loss counts as told only once its box was shown, never
// while the time-out box of the same action stands in for it. *told: the call that showed it.
void tellLoss(platform::SqlConnection *conn, const QString &text, const QString &caption, bool *told)
{
    if (QueryTimeoutNotice::hasSpoken() || !conn->tellLossOnce())
        return;
    ShowError(text, caption);
    *told = true;
    DBPkg::NoteLossTold();
}

void tellLinkLost(platform::SqlConnection *conn, bool *told)
{
    tellLoss(conn, QStringLiteral("与服务器连接失败，请检查网络！"), QStringLiteral("提示"), told);
}

// The connection opened again after its link broke, through the connection's spaced reopen: after
// a failed attempt the next one is no sooner than ten seconds later. The network box once per loss,
// unless a query's time-out notice speaks for the call that broke it (showBox false): then the loss
// stays untold, and the next call that fails for it tells it.
Reconnect reopenLink(platform::SqlConnection *conn, bool *told, bool showBox = true)
{
    conn->close();
    QString error;
    if (!conn->reopen(&error)) {
        conn->setLink(Link::Lost);
        if (showBox)
            tellLinkLost(conn, told);
        return Reconnect::Failed;
    }
    // The prepared commands of the proxy belong to the dropped connection.
    dropProxy();
    return Reconnect::Done;
}

// Before a call: a lost link is opened again when its next attempt is due; until then the call
// fails at once with the last failure's text and sends nothing, telling a loss not told yet (a
// query's time-out box stood in for the call that met it).
bool serverLinkReady(platform::SqlConnection *conn, QString &ErrMsg, bool *told)
{
    if (conn->link() != Link::Lost)
        return true;
    if (conn->reconnectWaiting()) {
        ErrMsg = conn->errorString();
        tellLinkLost(conn, told);
        return false;
    }
    if (reopenLink(conn, told) == Reconnect::Done)
        return true;
    ErrMsg = conn->errorString();
    return false;
}

// A call that failed without an answer from the server (no connection, or no answer in time) leaves
// the link lost until a reconnect gets through; an error the server answered leaves it as it was.
void noteRaised(const ServerCallError &raised, platform::SqlConnection *conn)
{
    if (raised.failure != DataSnapFailure::Remote)
        conn->setLink(Link::Lost);
}

// Reconnects when the first failure's message holds a trigger word.
Reconnect reconnectAfter(
    const ServerCallError &first, const RetryWords &words, platform::SqlConnection *conn, bool *told)
{
    noteRaised(first, conn);
    if (!holdsAny(first.message, words.triggers))
        return Reconnect::NotDue;
    return reopenLink(conn, told, !QueryTimeoutNotice::takesLossBox(first.kind()));
}

// The retry after a reconnect raised too. When it got no answer either, the next reconnect waits
// its ten seconds: the server answers its probe but not the calls.
void retryRaised(const ServerCallError &first, const ServerCallError &again, const RetryWords &words,
    platform::SqlConnection *conn, bool *told)
{
    if (again.failure != DataSnapFailure::Remote)
        conn->markLost(again.message);
    if (holdsAny(first.message, words.boxWords) && !QueryTimeoutNotice::takesLossBox(again.kind()))
        tellLoss(conn, QStringLiteral("网络连接异常，请检查网络！"), QStringLiteral("错误"), told);
}

// The text a call that raised hands its caller. The program's own time-out is said in Chinese with
// the seconds that ended the call (a statement may have run, so its text invites no retry); the
// transport's words stay in ErrorLog.txt.
QString raisedText(const ServerCallError &raised, bool select)
{
    if (!raised.timedOut)
        return raised.message;
    const int seconds = qMax(1, (raised.timeoutMs + 500) / 1000);
    const QString text = select ? TimedOutSelectText(seconds) : TimedOutStatementText(seconds);
    AddLogLine(ErrorLogFile, text + QLatin1Char(' ') + raised.message);
    return text;
}

// One select on the server. False when the call raised (*raised filled); otherwise true with the answer.
bool selectOnce(
    DBPkg &pkg, const QString &database, const QString &sql, QString &ErrMsg, ServerCallError *raised, bool *answer)
{
    QVariant packet;
    QString rcmdstr, result;
    if (!proxy(pkg.Conn)->GetData_D(database, sql, packet, rcmdstr, result, raised, !isPlainSelect(sql)))
        return false;
    if (!result.isEmpty()) {
        ErrMsg = result;
        AddLogLine(ErrorLogFile, result);
        *answer = false;
        return true;
    }
    pkg.qry->close();
    if (!pkg.qry->loadPacket(UnZipVariant(packet).toByteArray())) {
        // A packet that does not load fails like a raised call; the server did run the select.
        raised->message = QStringLiteral("The server's data packet could not be read: ") + pkg.qry->errorString();
        raised->failure = DataSnapFailure::Remote;
        return false;
    }
    pkg.SelfSQL = sql;
    *answer = true;
    return true;
}

using StatementMethod
    = bool (TDsSerModuleClient::*)(const QString &, const QString &, QString &, QString &, ServerCallError *);

// The variants with an explicit database name and the transaction call: a raised call is logged, and a lost
// connection ends the program after the box.
bool explicitCallRaised(const ServerCallError &raised, QString &ErrMsg, bool select)
{
    ErrMsg = raisedText(raised, select);
    if (!raised.timedOut)
        AddLogLine(ErrorLogFile, raised.message);
    if (raised.message.contains(QLatin1String("Connection Closed"))
        || raised.message.contains(QLatin1String("Socket"))) {
        ShowError(QStringLiteral("与服务器连接失败，程序即将退出，请检查网络！"), QStringLiteral("提示"));
        // Outside a running loop exit() would only leave every later loop ending at once.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(0);
    }
    return false;
}

bool explicitStatement(DBPkg &pkg, StatementMethod method, const QString &database, const QString &sql, QString &ErrMsg,
    platform::CallFailure *failure, bool *told)
{
    ErrMsg.clear();
    *failure = platform::CallFailure::None;
    if (!serverLinkReady(pkg.Conn, ErrMsg, told)) {
        *failure = platform::CallFailure::LinkBroken;
        return false;
    }
    QString rcmdstr, result;
    ServerCallError raised;
    if (!(proxy(pkg.Conn)->*method)(database, sql, rcmdstr, result, &raised)) {
        *failure = raised.kind();
        // Without an answer the next call opens the link again first: the statement is not repeated.
        noteRaised(raised, pkg.Conn);
        return explicitCallRaised(raised, ErrMsg, false);
    }
    ErrMsg = result;
    if (result.trimmed().isEmpty())
        return true;
    AddLogLine(ErrorLogFile, result);
    return false;
}

} // namespace

bool DBPkg::LinkReady(QString &ErrMsg)
{
    callStarts();
    bool ready = false;
    switch (backEnd()) {
    case BackEnd::Direct:
        ready = directLinkReady(ErrMsg);
        break;
    case BackEnd::Server:
        ready = serverLinkReady(Conn, ErrMsg, &m_toldLoss);
        break;
    case BackEnd::None:
        break;
    }
    if (!ready)
        m_lastFailure = platform::CallFailure::LinkBroken;
    return ready;
}

bool DBPkg::DBSQL_M(const QString &sql, QString &ErrMsg)
{
    ErrMsg.clear();
    dropRows();
    callStarts();
    if (!serverLinkReady(Conn, ErrMsg, &m_toldLoss)) {
        m_lastFailure = platform::CallFailure::LinkBroken;
        return false;
    }
    const QString database = accountDatabase(Conn);
    ServerCallError first;
    bool answer = false;
    if (selectOnce(*this, database, sql, ErrMsg, &first, &answer))
        return ended(answer);
    ErrMsg = raisedText(first, true);
    m_lastFailure = first.kind();
    // A select that may change data is repeated only when the server cannot have had it. One its
    // time-out ended had reached a server that may still be at it: sent again it would only make
    // the user wait out the time-out twice. The reconnect still finds out whether the host answers.
    const bool repeatable = !first.timedOut && (isPlainSelect(sql) || first.failure == DataSnapFailure::NotSent);
    if (reconnectAfter(first, selectWords(), Conn, &m_toldLoss) != Reconnect::Done || !repeatable)
        return false;
    ServerCallError again;
    if (selectOnce(*this, database, sql, ErrMsg, &again, &answer))
        return ended(answer);
    retryRaised(first, again, selectWords(), Conn, &m_toldLoss);
    ErrMsg = raisedText(again, true);
    m_lastFailure = again.kind();
    return false;
}

bool DBPkg::doSQL_M(const QString &sql, QString &ErrMsg)
{
    ErrMsg.clear();
    callStarts();
    if (!serverLinkReady(Conn, ErrMsg, &m_toldLoss)) {
        m_lastFailure = platform::CallFailure::LinkBroken;
        return false;
    }
    const QString database = accountDatabase(Conn);
    QString rcmdstr, result;
    ServerCallError first;
    if (proxy(Conn)->Execsql_D(database, sql, rcmdstr, result, &first)) {
        ErrMsg = result;
        if (ErrMsg.trimmed().isEmpty())
            return ended(true);
        // Statements carry passwords and keys as literals: the log keeps the statement's shape only.
        AddLogLine(ErrorLogFile,
            QStringLiteral("[%1][sql:%2][%3]").arg(activeCaption(), MaskSqlLiterals(sql), loggedMessage(ErrMsg)));
        return ended(false);
    }
    ErrMsg = raisedText(first, false);
    m_lastFailure = first.kind();
    // The server may already have run the statement: repeating it could book the sale twice.
    const bool repeatable = first.failure == DataSnapFailure::NotSent;
    if (reconnectAfter(first, executeWords(), Conn, &m_toldLoss) != Reconnect::Done || !repeatable)
        return false;
    ServerCallError again;
    if (proxy(Conn)->Execsql_D(database, sql, rcmdstr, result, &again)) {
        ErrMsg = result;
        if (ErrMsg.isEmpty())
            return ended(true);
        AddLogLine(ErrorLogFile, loggedMessage(ErrMsg));
        return ended(false);
    }
    retryRaised(first, again, executeWords(), Conn, &m_toldLoss);
    ErrMsg = raisedText(again, false);
    m_lastFailure = again.kind();
    return false;
}

bool DBPkg::doTranSQL_M(const QString &sql, QString &ErrMsg)
{
    callStarts();
    return ended(explicitStatement(
        *this, &TDsSerModuleClient::ExecTransql_D, accountDatabase(Conn), sql, ErrMsg, &m_lastFailure, &m_toldLoss));
}

bool DBPkg::doSQL_D(const QString &Database, const QString &sql, QString &ErrMsg)
{
    callStarts();
    return ended(
        explicitStatement(*this, &TDsSerModuleClient::Execsql_D, Database, sql, ErrMsg, &m_lastFailure, &m_toldLoss));
}

bool DBPkg::doSQL_D1(const QString &Database, const QString &sql, QString &ErrMsg)
{
    callStarts();
    return ended(
        explicitStatement(*this, &TDsSerModuleClient::Execsql_D1, Database, sql, ErrMsg, &m_lastFailure, &m_toldLoss));
}

bool DBPkg::DBSQL_D(const QString &Database, const QString &sql, QString &ErrMsg)
{
    ErrMsg.clear();
    dropRows();
    callStarts();
    if (!serverLinkReady(Conn, ErrMsg, &m_toldLoss)) {
        m_lastFailure = platform::CallFailure::LinkBroken;
        return false;
    }
    ServerCallError raised;
    bool answer = false;
    if (selectOnce(*this, Database, sql, ErrMsg, &raised, &answer))
        return ended(answer);
    m_lastFailure = raised.kind();
    noteRaised(raised, Conn);
    return explicitCallRaised(raised, ErrMsg, true);
}

bool DBPkg::SaveData_M(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg)
{
    callStarts();
    if (qry->state() == platform::DataSetState::Edit || qry->state() == platform::DataSetState::Insert) {
        if (!qry->post()) {
            ErrMsg = qry->errorString();
            return false;
        }
    }
    if (qry->changeCount() == 0)
        return true;
    if (!serverLinkReady(Conn, ErrMsg, &m_toldLoss)) {
        m_lastFailure = platform::CallFailure::LinkBroken;
        return false;
    }
    const QVariant delta = ZipVariant(QVariant(qry->deltaPacket()));
    QString rcmdstr, result;
    ServerCallError raised;
    if (!proxy(Conn)->SaveData_D(accountDatabase(Conn), delta, TableName, KeyFieldName, rcmdstr, result, &raised)) {
        m_lastFailure = raised.kind();
        ErrMsg = raisedText(raised, false);
        // A save is never sent twice nor reconnected for; the next call opens the link again.
        noteRaised(raised, Conn);
        return false;
    }
    ErrMsg = result;
    if (!result.isEmpty())
        return false;
    qry->mergeChangeLog();
    return true;
}
