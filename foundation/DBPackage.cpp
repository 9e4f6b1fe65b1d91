#include "foundation/DBPackage.h"

#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Pkg.h"
#include "foundation/SqlText.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QString kNoCount = QStringLiteral("set nocount on ");

QString linkLostText()
{
    return QStringLiteral("与数据库的连接已断开，请检查网络后重试！");
}

// The loss of the direct link, told once per loss: in a box while a window is up, else (the
// start-up checks) in ErrorLog.txt.
void tellLinkLost()
{
    const QString text = linkLostText();
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) { return w->isVisible(); }))
        ShowError(text, TipCaption);
    else
        AddLogLine(ErrorLogFile, text);
}

// One of the form's children, made after the package's data set and source: the form
// deletes it after them, and it deletes the package. A package deleted before its form
// (a member, a smart pointer, a delete in the form's destructor) takes its owner with it,
// so the form has nothing left to free. A package made with a form never outlives it.
class DBPkgOwner : public QObject
{
public:
    DBPkgOwner(DBPkg *pkg, QObject *form)
        : QObject(form)
        , m_pkg(pkg)
    { }
    ~DBPkgOwner() override { delete std::exchange(m_pkg, nullptr); }
    bool owns(const DBPkg *pkg) const { return m_pkg == pkg; }
    void release() { m_pkg = nullptr; }

private:
    DBPkg *m_pkg;
};

// The notices alive now, and whether the outermost has told its time-out.
int g_timeoutNotices = 0;
bool g_timeoutTold = false;
// A time-out box was shown by the action under way.
bool g_actionTold = false;
// A lost link's box was shown by the action under way.
bool g_actionToldLoss = false;

} // namespace

QueryTimeoutNotice::QueryTimeoutNotice()
{
    if (g_timeoutNotices++ == 0)
        g_timeoutTold = false;
}

QueryTimeoutNotice::~QueryTimeoutNotice()
{
    --g_timeoutNotices;
}

bool QueryTimeoutNotice::takesLossBox(platform::CallFailure failure)
{
    return g_timeoutNotices > 0 && failure == platform::CallFailure::TimedOut;
}

void QueryTimeoutNotice::selectFailed(platform::CallFailure failure, int seconds)
{
    if (!takesLossBox(failure) || g_timeoutTold)
        return;
    g_timeoutTold = true;
    g_actionTold = true;
    ShowInfo(text(seconds), TipCaption);
    // The action ends once the event loop takes up the next event.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { g_actionTold = false; });
}

bool QueryTimeoutNotice::hasSpoken()
{
    return g_actionTold;
}

void DBPkg::NoteLossTold()
{
    if (g_actionToldLoss)
        return;
    g_actionToldLoss = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { g_actionToldLoss = false; });
}

bool DBPkg::LossToldInThisAction()
{
    return g_actionToldLoss;
}

QString QueryTimeoutNotice::text(int seconds)
{
    return QStringLiteral("查询超时（超过%1秒），请缩小查询条件后重试，或在 Config.ini 的 [DBLogin] CommandTimeout "
                          "中调整等待时间。")
        .arg(seconds);
}

QString TimedOutSelectText(int seconds)
{
    return QStringLiteral("数据库在%1秒内没有应答，请稍后重试。").arg(seconds);
}

QString TimedOutStatementText(int seconds)
{
    return QStringLiteral("数据库在%1秒内没有应答。").arg(seconds);
}

DBPkg::DBPkg(QObject *pForm)
    : Form(pForm)
{
    qry = new platform::MemDataSet(pForm);
    ds = new platform::DataSource(qry, pForm);
    m_noConnDS = new platform::MemDataSet(pForm);
    if (pForm)
        new DBPkgOwner(this, pForm);
}

DBPkg::~DBPkg()
{
    if (Form) {
        // Freed before the form: its owner goes too. Freed by its owner: that one has let go.
        DBPkgOwner *owner = nullptr;
        for (QObject *child : Form->children()) {
            auto *candidate = dynamic_cast<DBPkgOwner *>(child);
            if (candidate && candidate->owns(this)) {
                owner = candidate;
                break;
            }
        }
        if (owner) {
            owner->release();
            delete owner;
        }
        // The form releases the data sets and the source; it may already have done so.
        return;
    }
    delete ds;
    delete qry;
    delete m_noConnDS;
}

void DBPkg::SetConn(platform::SqlConnection *pConn)
{
    Conn = pConn;
}

void DBPkg::SetDD(DBPkg *pDDField)
{
    pDD = pDDField;
}

DBPkg::BackEnd DBPkg::backEnd() const
{
    if (!Conn)
        return BackEnd::None;
    // A link that broke stays the back end: its calls open it again when a reconnect is due.
    if (!Conn->connected() && Conn->link() != platform::SqlConnection::Link::Lost)
        return BackEnd::None;
    return Conn->tag() != 0 ? BackEnd::Direct : BackEnd::Server;
}

// After a failed call the link may be gone. The next call first asks the held driver whether it
// still answers; when it does not, the connection is closed and opened again with the same
// parameters (spaced out while the server stays away, SqlConnection::reopen). The failed call
// itself is never repeated: the server may already have run it.
bool DBPkg::directLinkReady(QString &ErrMsg)
{
    using Link = platform::SqlConnection::Link;
    const Link link = Conn->link();
    if (link == Link::Sound)
        return true;
    QString error;
    if (link == Link::Suspect && Conn->driver() && Conn->driver()->alive(&error)) {
        Conn->setLink(Link::Sound);
        return true;
    }
    if (link == Link::Lost && Conn->reconnectWaiting()) {
        // The last attempt failed moments ago: this call fails at once instead of waiting for
        // another login that the server is not there to answer. A loss not told yet (a query's
        // time-out box stood in for the call that met it) is told by this call.
        ErrMsg = Conn->errorString();
        m_lastFailure = platform::CallFailure::LinkBroken;
        tellDirectLoss();
        return false;
    }
    Conn->close();
    if (Conn->reopen(&error))
        return true;
    m_lastFailure = platform::CallFailure::LinkBroken;
    Conn->setLink(Link::Lost);
    // Once per loss; later calls keep trying quietly until one gets through.
    tellDirectLoss();
    ErrMsg = error;
    AddLogLine(ErrorLogFile, error);
    return false;
}

// A failed direct call: the database's text to the caller, one line to ErrorLog.txt, and the
// link to be checked before the next call.
bool DBPkg::directFailure(
    const QString &text, QString &ErrMsg, bool select, std::optional<platform::CallFailure> failure)
{
    const platform::SqlDriver *driver = Conn->driver();
    m_lastFailure = failure ? *failure : driver ? driver->lastFailure() : platform::CallFailure::LinkBroken;
    ErrMsg = text;
    if (linkGone(ErrMsg) || timedOut(ErrMsg, select))
        AddLogLine(ErrorLogFile, ErrMsg + QLatin1Char(' ') + loggedMessage(text));
    else
        AddLogLine(ErrorLogFile, loggedMessage(text));
    markLinkSuspect(ErrMsg);
    return false;
}

// The driver's words for a broken link ("Unknown error", "Communication link failure") tell a
// shop nothing: the caller's box says the link is gone, in the words of the loss box.
bool DBPkg::linkGone(QString &ErrMsg) const
{
    const platform::SqlDriver *driver = Conn->driver();
    if (m_lastFailure != platform::CallFailure::LinkBroken && !(driver && driver->lastCallTimedOut()))
        return false;
    ErrMsg = linkLostText();
    return true;
}

// The driver's words for a call it cancelled at its time-out ("Timeout expired") are English and
// say nothing of the wait; a host gone quiet is a lost link (linkGone) instead.
bool DBPkg::timedOut(QString &ErrMsg, bool select) const
{
    if (m_lastFailure != platform::CallFailure::TimedOut)
        return false;
    const int seconds = Conn->commandTimeout();
    ErrMsg = select ? TimedOutSelectText(seconds) : TimedOutStatementText(seconds);
    return true;
}

// After a failed call the link is checked before the next one. A call that waited out its
// time-out without an answer found a host gone quiet: the link is lost at once, the next
// reconnect spaced from now (the quiet connection is not asked again), and the loss is told
// unless a time-out box speaks for the call.
void DBPkg::markLinkSuspect(const QString &text)
{
    using Link = platform::SqlConnection::Link;
    const platform::SqlDriver *driver = Conn->driver();
    if (driver && driver->lastCallTimedOut()) {
        Conn->markLost(text);
        // While a query's time-out box speaks for this call the loss stays untold: the next call
        // that fails for it tells it.
        if (!QueryTimeoutNotice::takesLossBox(m_lastFailure))
            tellDirectLoss();
        return;
    }
    if (Conn->link() == Link::Sound)
        Conn->setLink(Link::Suspect);
}

void DBPkg::tellDirectLoss()
{
    if (QueryTimeoutNotice::hasSpoken() || !Conn->tellLossOnce())
        return;
    tellLinkLost();
    m_toldLoss = true;
    NoteLossTold();
}

bool DBPkg::ended(bool ok)
{
    if (ok)
        m_lastFailure = platform::CallFailure::None;
    else if (m_lastFailure == platform::CallFailure::None)
        m_lastFailure = platform::CallFailure::ServerError;
    return ok;
}

void DBPkg::dropRows()
{
    qry->clear();
    qry->close();
}

bool DBPkg::DBSQL(const QString &sql, QString &ErrMsg)
{
    callStarts();
    bool ok = false;
    switch (backEnd()) {
    case BackEnd::Direct:
        ok = ended(DBSQL_S(sql, ErrMsg));
        break;
    case BackEnd::Server:
        ok = ended(DBSQL_M(sql, ErrMsg));
        break;
    case BackEnd::None:
        // No back end takes it, and no rows of an earlier read stay to be acted on once the
        // connection opens again.
        dropRows();
        m_lastFailure = platform::CallFailure::LinkBroken;
        break;
    }
    if (!ok)
        QueryTimeoutNotice::selectFailed(m_lastFailure, Conn ? Conn->commandTimeout() : 0);
    return ok;
}

bool DBPkg::doSQL(const QString &sql, QString &ErrMsg)
{
    callStarts();
    switch (backEnd()) {
    case BackEnd::Direct:
        return ended(doSQL_S(sql, ErrMsg));
    case BackEnd::Server:
        return ended(doSQL_M(sql, ErrMsg));
    case BackEnd::None:
        break;
    }
    m_lastFailure = platform::CallFailure::LinkBroken;
    return false;
}

bool DBPkg::doSecretSQL(const QString &sql, QString &ErrMsg)
{
    m_secretStatement = true;
    const bool done = doSQL(sql, ErrMsg);
    m_secretStatement = false;
    if (!done)
        ErrMsg = MaskQuotedTexts(ErrMsg);
    return done;
}

QString DBPkg::loggedMessage(const QString &message) const
{
    return m_secretStatement ? MaskQuotedTexts(message) : message;
}

bool DBPkg::doTranSQL(const QString &sql, QString &ErrMsg)
{
    callStarts();
    switch (backEnd()) {
    case BackEnd::Direct:
        return ended(doTranSQL_S(sql, ErrMsg));
    case BackEnd::Server:
        return ended(doTranSQL_M(sql, ErrMsg));
    case BackEnd::None:
        break;
    }
    m_lastFailure = platform::CallFailure::LinkBroken;
    return false;
}

bool DBPkg::SaveData(const QString &TableName, const QString &KeyFieldName, QString &ErrMsg)
{
    callStarts();
    switch (backEnd()) {
    case BackEnd::Direct:
        return ended(SaveData_S(TableName, KeyFieldName, ErrMsg));
    case BackEnd::Server:
        return ended(SaveData_M(TableName, KeyFieldName, ErrMsg));
    case BackEnd::None:
        break;
    }
    m_lastFailure = platform::CallFailure::LinkBroken;
    return false;
}

void DBPkg::Refresh()
{
    DBSQL(SelfSQL, SelfErrMsg);
}

bool DBPkg::DBSQL_S(const QString &sql, QString &ErrMsg)
{
    // A failed select leaves no rows of an earlier read to act on; SelfSQL keeps the last good
    // select for Refresh.
    const auto failed = [this, &ErrMsg](const QString &text) {
        dropRows();
        return directFailure(text, ErrMsg, true);
    };
    callStarts();
    if (!directLinkReady(ErrMsg)) {
        dropRows();
        return false;
    }
    try {
        platform::MemDataSet fresh;
        QString error;
        if (!Conn->driver()->select(kNoCount + sql, &fresh, &error))
            return failed(error);
        qry->takeContent(fresh);
        SelfSQL = sql;
        return true;
    } catch (const std::exception &e) {
        dropRows();
        return directFailure(QString::fromLocal8Bit(e.what()), ErrMsg, true, platform::CallFailure::ServerError);
    }
}

bool DBPkg::doSQL_S(const QString &sql, QString &ErrMsg)
{
    callStarts();
    if (!directLinkReady(ErrMsg))
        return false;
    try {
        QString error;
        if (!Conn->driver()->execute(sql, {}, &error))
            return directFailure(error, ErrMsg, false);
        // The statement answered (a batch committed), but the driver closed the session after
        // it: the next call checks the link and logs in again at once, never sending its
        // statement to a closed connection.
        if (Conn->driver()->gaveUpConnection())
            Conn->setLink(platform::SqlConnection::Link::Suspect);
        return true;
    } catch (const std::exception &e) {
        return directFailure(QString::fromLocal8Bit(e.what()), ErrMsg, false, platform::CallFailure::ServerError);
    }
}

bool DBPkg::doTranSQL_S(const QString &sql, QString &ErrMsg)
{
    return doSQL_S(sql, ErrMsg);
}

platform::MemDataSet *DBPkg::GetDS()
{
    // A link lost by a fault is still the connection's, opened again by the next call once the
    // server is back: qry holds the rows of its last read that answered (a failed select drops
    // them), as it does while a quiet host keeps the connection open. Closed on purpose (the
    // sign-in to another account database, a backup or restore, the exit), no read stands.
    if (Conn && (Conn->connected() || Conn->link() == platform::SqlConnection::Link::Lost))
        return qry;
    return m_noConnDS;
}

bool DBPkg::IsNotNull()
{
    platform::MemDataSet *d = GetDS();
    return d->isActive() && !d->isEmpty();
}

QString DBPkg::GetStr(const QString &FieldName)
{
    if (!IsNotNull())
        return QString();
    const platform::Value v = qry->value(FieldName);
    switch (v.kind()) {
    case platform::Value::Kind::Text:
    case platform::Value::Kind::Bytes:
        return v.toString();
    default:
        // Numbers, Booleans and dates read as the bags read them (the user's formats).
        return Pkg::VariantToText(v.hasValue() ? v.toVariant() : QVariant());
    }
}

int DBPkg::GetInt(const QString &FieldName)
{
    if (!IsNotNull())
        return 0;
    return int(qry->value(FieldName).toInt());
}

double DBPkg::GetFloat(const QString &FieldName)
{
    if (!IsNotNull())
        return 0;
    return qry->value(FieldName).toDouble();
}
