/*
 * Scripts a SQL Server for tests by registering its own driver factory under "MSSQL". Tests add
 * rules to a shared State; each connection gets a DoubleDriver on the same State, which logs every
 * select and execute, looks up a rule with match() and answers or fails as the rule says.
 * Transactions and opens are logged in lists of their own. Several rule settings, such as delays
 * and notices, are only stored here and do not change what the driver answers.
 */
#include "tests/support/SqlDouble.h"

using platform::BlobParam;
using platform::ConnParams;
using platform::MemDataSet;
using platform::SqlDriver;

namespace {

const QString kNoCount = QStringLiteral("set nocount on ");

} // namespace

// Held by shared pointer in the double, the registered factory and every driver, so a connection
// that outlives the SqlDouble still has valid rules and logs.
struct SqlDouble::State
{
    std::list<Rule> rules; // stable addresses: on() hands out references
    QMap<QString, QStringList> tables;
    QList<Call> calls;
    QStringList transactions;
    bool strict = false;
    QString openError;
    bool checkPassword = false;
    QString password;
    QList<ConnParams> opens;

    // Counts the use: each lookup by a driver takes one off a rule limited by times().
    Rule *match(const QString &sql) { return SqlDouble::match(rules, sql); }
};

namespace {

class DoubleDriver : public SqlDriver
{
public:
    explicit DoubleDriver(std::shared_ptr<SqlDouble::State> state)
        : m_state(std::move(state))
    { }

    bool open(const ConnParams &params, QString *error) override
    {
        // Recorded before the checks, so refused attempts appear in opens() too.
        m_state->opens << params;
        // A text set by failOpen() comes before the password check and hides its message.
        if (!m_state->openError.isEmpty()) {
            *error = m_state->openError;
            return false;
        }
        if (m_state->checkPassword && params.value(QStringLiteral("Password")) != m_state->password) {
            *error = QStringLiteral("Unable to connect to data source Login failed for user '%1'.")
                         .arg(params.value(QStringLiteral("User_Name")));
            return false;
        }
        return true;
    }
    void close() override { }

    // The call is logged before a rule is sought, so failing and unmatched selects are in the log
    // as well. The failure kind is reset first because failWith() fills it in only when it is
    // still None.
    bool select(const QString &sql, MemDataSet *into, QString *error) override
    {
        m_last = platform::CallFailure::None;
        m_state->calls.append({sql, {}});
        const SqlDouble::Rule *r = m_state->match(sql);
        if (!r && m_state->strict)
            return failWith(error, QStringLiteral("SqlDouble: no rule for: ") + sql);
        if (r && r->fails())
            return failAs(*r, error);
        // Without a rule the data set gets an empty field list and opens with no rows, which still
        // counts as success.
        into->setFields(r ? r->fields : QList<platform::FieldDef>());
        if (r) {
            for (const auto &row : r->data) {
                // A row that the data set does not accept makes the select itself fail, so a
                // mistake in a test's rule shows up with its reason.
                if (!into->appendLoaded(std::vector<platform::Value>(row.begin(), row.end())))
                    return failWith(error, QStringLiteral("SqlDouble: bad row: ") + into->errorString());
            }
        }
        into->open();
        return true;
    }

    bool execute(const QString &sql, const QList<BlobParam> &blobs, QString *error) override
    {
        SqlDouble::Call call {sql, {}};
        // Blobs are keyed by parameter name; if a name occurs twice, the last one is kept.
        for (const BlobParam &b : blobs)
            call.blobs.insert(b.name, b.bytes);
        m_last = platform::CallFailure::None;
        m_state->calls.append(call);
        const SqlDouble::Rule *r = m_state->match(sql);
        if (!r && m_state->strict)
            return failWith(error, QStringLiteral("SqlDouble: no rule for: ") + sql);
        // True when no rule matches or the rule does not fail; otherwise failAs() sets the error
        // and returns false. Rows of the rule play no part here.
        return !(r && r->fails()) || failAs(*r, error);
    }

    // Table names are compared in upper case, as columns() stores them. An unknown table gives an
    // empty list, not an error.
    bool tableColumns(const QString &table, QStringList *columns, QString *) override
    {
        *columns = m_state->tables.value(table.toUpper());
        return true;
    }

    // The double's link breaks only where a rule says so, and its check is none of the texts a
    // test reads.
    bool alive(QString *error) override
    {
        // Once a rule has broken the link, this driver object stays broken, even after a later
        // statement succeeds.
        if (!m_broken)
            return true;
        *error = QStringLiteral("Communication link failure");
        return false;
    }
    platform::CallFailure lastFailure() const override { return m_last; }

    bool beginTransaction(QString *) override { return record("begin"); }
    bool commit(QString *) override { return record("commit"); }
    bool rollback(QString *) override { return record("rollback"); }

private:
    // Transaction steps always succeed and go to their own list, so they do not appear among the
    // SQL texts.
    bool record(const char *what)
    {
        m_last = platform::CallFailure::None;
        m_state->transactions << QString::fromLatin1(what);
        return true;
    }
    // Keeps the failure kind that failAs() has already chosen; failures without a rule's kind,
    // such as a strict mismatch, become ServerError.
    bool failWith(QString *error, const QString &text)
    {
        if (m_last == platform::CallFailure::None)
            m_last = platform::CallFailure::ServerError;
        *error = text;
        return false;
    }
    bool failAs(const SqlDouble::Rule &r, QString *error)
    {
        // A held rule without an error text counts as timed out; any other takes the kind set by
        // failure(). For example, failure(LinkBroken) without a text reports "Communication link
        // failure" and makes the next alive() return false.
        m_last = r.held && r.errorText.isEmpty() ? platform::CallFailure::TimedOut : r.failureKind;
        m_broken = m_broken || r.failureKind == platform::CallFailure::LinkBroken;
        QString text = r.errorText;
        if (text.isEmpty())
            text = m_last == platform::CallFailure::TimedOut ? QStringLiteral("Timeout expired")
                                                             : QStringLiteral("Communication link failure");
        return failWith(error, text);
    }

    std::shared_ptr<SqlDouble::State> m_state;
    platform::CallFailure m_last = platform::CallFailure::None;
    bool m_broken = false; // a new driver (the reopened connection) starts sound
};

} // namespace

// Also takes back an earlier error() or failure() on the same rule, so the later call decides:
// rows() then error() fails, error() then rows() answers. A hold or a times() limit stays.
SqlDouble::Rule &SqlDouble::Rule::rows(const QList<platform::FieldDef> &f, const QList<QList<platform::Value>> &r)
{
    fields = f;
    data = r;
    errorText.clear();
    failureKind = platform::CallFailure::ServerError;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::error(const QString &text)
{
    errorText = text;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::errorNumber(int number)
{
    errorNo = number;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::failure(platform::CallFailure kind)
{
    failureKind = kind;
    return *this;
}

// A held rule fails even without a text and with the default kind, since this driver has no way to
// wait for a cancel.
bool SqlDouble::Rule::fails() const
{
    return !errorText.isEmpty() || failureKind != platform::CallFailure::ServerError || held;
}

SqlDouble::Rule &SqlDouble::Rule::heldUntilCancel()
{
    held = true;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::answersAfter(int ms)
{
    delayMs = ms;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::beginsTransaction()
{
    ownTransaction = true;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::writes(const QString &table)
{
    writesTable = table.toUpper();
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::reads(const QString &table)
{
    readsTable = table.toUpper();
    return *this;
}

// An exact rule's key is the whole text as sent. For a pattern it is the first capture, or the
// whole match if nothing was captured: "^exec P_SAVE (\w+)" on "exec P_SAVE A1" gives "A1", and
// without the parentheses "exec P_SAVE A1".
QString SqlDouble::Rule::keyOf(const QString &sql) const
{
    if (!isPattern)
        return sql;
    const QString plain = sql.startsWith(kNoCount) ? sql.mid(kNoCount.size()) : sql;
    // The text as sent is tried first; a pattern anchored at "^select" matches only once the
    // prefix is removed.
    QRegularExpressionMatch m = pattern.match(sql);
    if (!m.hasMatch())
        m = pattern.match(plain);
    return m.lastCapturedIndex() >= 1 ? m.captured(1) : m.captured(0);
}

// Takes back an earlier error() or failure() of this rule; its other settings stay.
SqlDouble::Rule &SqlDouble::Rule::ok()
{
    errorText.clear();
    failureKind = platform::CallFailure::ServerError;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::types(const QStringList &types)
{
    sqlTypes = types;
    return *this;
}

SqlDouble::Rule &SqlDouble::Rule::notice(int number, const QString &text)
{
    noticeNumber = number;
    noticeText = text;
    return *this;
}

// Searches from the newest rule to the oldest, so a test can override a general rule with a later
// one. If a lasting ok() rule is followed by error() with times(1) for the same text, the first
// call fails and the second falls through to the older rule.
SqlDouble::Rule *SqlDouble::match(std::list<Rule> &rules, const QString &sql, bool counting)
{
    const QString plain = sql.startsWith(kNoCount) ? sql.mid(kNoCount.size()) : sql;
    for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
        Rule &r = *it;
        // A used-up rule stays in the list but is passed over, which keeps references handed out
        // by on() valid.
        if (r.remaining == 0)
            continue;
        const bool hit = r.isPattern ? (r.pattern.match(sql).hasMatch() || r.pattern.match(plain).hasMatch())
                                     : (r.exact == sql || r.exact == plain);
        if (hit) {
            // The default of -1 is never counted down and so means no limit.
            if (counting && r.remaining > 0)
                --r.remaining;
            return &r;
        }
    }
    return nullptr;
}

SqlDouble::Rule &SqlDouble::Rule::times(int n)
{
    remaining = n;
    return *this;
}

SqlDouble::SqlDouble()
    : m_state(std::make_shared<State>())
{
    // The factory captures the state and not this object, so drivers do not depend on the
    // SqlDouble's address or lifetime.
    std::shared_ptr<State> state = m_state;
    m_previous = platform::registerSqlDriver(
        QStringLiteral("MSSQL"), [state] { return std::unique_ptr<SqlDriver>(new DoubleDriver(state)); });
}

SqlDouble::~SqlDouble()
{
    // New connections get the earlier driver again; those already open keep theirs.
    platform::registerSqlDriver(QStringLiteral("MSSQL"), m_previous);
}

SqlDouble::Rule &SqlDouble::on(const QString &sql)
{
    m_state->rules.emplace_back();
    m_state->rules.back().exact = sql;
    return m_state->rules.back();
}

// The pattern ignores case and may match anywhere in the text unless anchored with "^", whereas
// on() compares the text exactly, case included.
SqlDouble::Rule &SqlDouble::onPattern(const QString &regex)
{
    m_state->rules.emplace_back();
    Rule &r = m_state->rules.back();
    r.isPattern = true;
    r.pattern = QRegularExpression(regex, QRegularExpression::CaseInsensitiveOption);
    return r;
}

// These are plain pointers into the state and do not keep it alive; there is no lock, so the
// threads using them must take turns.
SqlDouble::Shared SqlDouble::shared()
{
    return {&m_state->rules, &m_state->tables, &m_state->calls};
}

void SqlDouble::columns(const QString &table, const QStringList &cols)
{
    m_state->tables.insert(table.toUpper(), cols);
}

void SqlDouble::strict(bool on)
{
    m_state->strict = on;
}

void SqlDouble::failOpen(const QString &error)
{
    m_state->openError = error;
}

// The check stays on for the life of the double; a further call only changes the password
// expected.
void SqlDouble::requirePassword(const QString &password)
{
    m_state->checkPassword = true;
    m_state->password = password;
}

QList<platform::ConnParams> SqlDouble::opens() const
{
    return m_state->opens;
}

QStringList SqlDouble::texts() const
{
    QStringList out;
    for (const Call &c : m_state->calls)
        out << c.sql;
    return out;
}

QStringList SqlDouble::plainTexts() const
{
    QStringList out;
    for (const Call &c : m_state->calls)
        out << (c.sql.startsWith(kNoCount) ? c.sql.mid(kNoCount.size()) : c.sql);
    return out;
}

QString SqlDouble::lastText() const
{
    return m_state->calls.isEmpty() ? QString() : m_state->calls.last().sql;
}

const QList<SqlDouble::Call> &SqlDouble::calls() const
{
    return m_state->calls;
}

QStringList SqlDouble::transactions() const
{
    return m_state->transactions;
}

// Starts a fresh log for the next step of a test. The rules, their remaining uses and the list of
// opens are kept.
void SqlDouble::clearTexts()
{
    m_state->calls.clear();
    m_state->transactions.clear();
}

std::unique_ptr<platform::SqlConnection> SqlDouble::connect() const
{
    auto conn = std::make_unique<platform::SqlConnection>();
    // The result is not passed on: if the open fails, the caller still gets a connection object,
    // but one that is not open.
    connect(conn.get());
    return conn;
}

bool SqlDouble::connect(platform::SqlConnection *conn)
{
    // A connection passed in may still be open with other settings, so it is closed before they
    // change and open() then uses the new ones.
    conn->close();
    conn->setLoginPrompt(false);
    conn->setConnectionName(QStringLiteral("MSSQLConnection"));
    conn->setDriverName(QStringLiteral("MSSQL"));
    conn->params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    conn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    conn->setTag(1);
    return conn->open();
}
