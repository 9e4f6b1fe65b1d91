// Locate, the client-side filter and sorting of MemDataSet.
#include "platform/MemDataSet.h"

#include <algorithm>

namespace platform {

namespace {

// A small reader for the filter texts the program writes: FIELD in('a','b'),
// FIELD = 'a', FIELD <> 'a', joined by "and".
class FilterReader
{
public:
    explicit FilterReader(const QString &text)
        : m_t(text)
    { }

    void skipBlanks()
    {
        while (m_i < m_t.size() && m_t[m_i].isSpace())
            ++m_i;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_i >= m_t.size();
    }
    bool take(QLatin1String s)
    {
        skipBlanks();
        if (m_t.mid(m_i, s.size()).compare(s, Qt::CaseInsensitive) != 0)
            return false;
        m_i += s.size();
        return true;
    }
    bool takeWord(QLatin1String word) // a keyword not followed by a name character
    {
        skipBlanks();
        const int save = m_i;
        if (take(word) && (m_i >= m_t.size() || !isNameChar(m_t[m_i])))
            return true;
        m_i = save;
        return false;
    }
    QString name()
    {
        skipBlanks();
        if (m_i < m_t.size() && m_t[m_i] == QLatin1Char('[')) {
            const int close = m_t.indexOf(QLatin1Char(']'), m_i);
            if (close < 0)
                return QString();
            const QString n = m_t.mid(m_i + 1, close - m_i - 1);
            m_i = close + 1;
            return n;
        }
        const int from = m_i;
        while (m_i < m_t.size() && isNameChar(m_t[m_i]))
            ++m_i;
        return m_t.mid(from, m_i - from);
    }
    bool literal(QString *out)
    {
        skipBlanks();
        if (m_i >= m_t.size())
            return false;
        if (m_t[m_i] != QLatin1Char('\'')) {
            const int from = m_i;
            while (m_i < m_t.size()
                && (m_t[m_i].isLetterOrNumber() || m_t[m_i] == QLatin1Char('.') || m_t[m_i] == QLatin1Char('-')
                    || m_t[m_i] == QLatin1Char('_')))
                ++m_i;
            *out = m_t.mid(from, m_i - from);
            return !out->isEmpty();
        }
        out->clear();
        for (++m_i; m_i < m_t.size(); ++m_i) {
            if (m_t[m_i] == QLatin1Char('\'')) {
                if (m_i + 1 < m_t.size() && m_t[m_i + 1] == QLatin1Char('\'')) {
                    out->append(QLatin1Char('\''));
                    ++m_i;
                    continue;
                }
                ++m_i;
                return true;
            }
            out->append(m_t[m_i]);
        }
        return false;
    }
    int pos() const { return m_i; }

private:
    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@'); }

    const QString &m_t;
    int m_i = 0;
};

int compareValues(const Value &a, const Value &b)
{
    if (!a.hasValue() || !b.hasValue())
        return int(a.hasValue()) - int(b.hasValue());
    switch (a.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Double:
    case Value::Kind::Bool: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Value::Kind::Date:
    case Value::Kind::Time:
    case Value::Kind::DateTime: {
        const qint64 x = a.toDateTimeMs(), y = b.toDateTimeMs();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Value::Kind::Bytes: {
        const QByteArray x = a.toBytes(), y = b.toBytes();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return a.toString().compare(b.toString());
    }
}

bool sameKey(const Value &field, FieldType type, const Value &wanted, int options)
{
    if (!wanted.hasValue())
        return !field.hasValue();
    if (!field.hasValue())
        return false;
    if (isFloatType(type) || isIntegerType(type)) {
        bool ok = false;
        const double w = wanted.toDouble(&ok);
        return ok && field.toDouble() == w;
    }
    if (type == FieldType::Boolean)
        return field.toBool() == wanted.toBool();
    const Qt::CaseSensitivity cs = (options & MemDataSet::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString f = field.toString();
    const QString w = wanted.toString();
    if (options & MemDataSet::PartialKey)
        return f.startsWith(w, cs);
    return f.compare(w, cs) == 0;
}

} // namespace

bool MemDataSet::locate(const QString &fieldNames, const QList<Value> &values, int options)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    std::vector<int> cols;
    for (const QString &name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int col = findField(name);
        if (col < 0)
            return fail(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
        cols.push_back(col);
    }
    if (cols.empty() || int(cols.size()) != values.size())
        return fail(QStringLiteral("Locate needs one value per field"));
    const std::vector<int> &r = rows();
    for (int row = 0; row < int(r.size()); ++row) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = sameKey(m_store.get(r[row], cols[k]), fields()[cols[k]].type, values[int(k)], options);
        if (all) {
            m_bof = m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

bool MemDataSet::parseFilter(const QString &text, std::vector<FilterTerm> *terms)
{
    FilterReader in(text);
    while (!in.atEnd()) {
        if (!terms->empty() && !in.takeWord(QLatin1String("and")))
            return fail(QStringLiteral("Filter expression: 'and' expected at position %1").arg(in.pos() + 1));
        FilterTerm term;
        const QString name = in.name();
        term.col = findField(name);
        if (term.col < 0)
            return fail(QStringLiteral("Filter expression: field '%1' not found").arg(name));
        if (in.takeWord(QLatin1String("in"))) {
            if (!in.take(QLatin1String("(")))
                return fail(QStringLiteral("Filter expression: '(' expected after in"));
            do {
                QString v;
                if (!in.literal(&v))
                    return fail(QStringLiteral("Filter expression: value expected at position %1").arg(in.pos() + 1));
                term.values.append(v);
            } while (in.take(QLatin1String(",")));
            if (!in.take(QLatin1String(")")))
                return fail(QStringLiteral("Filter expression: ')' expected at position %1").arg(in.pos() + 1));
        } else {
            if (in.take(QLatin1String("<>")))
                term.negate = true;
            else if (!in.take(QLatin1String("=")))
                return fail(QStringLiteral("Filter expression: operator expected after '%1'").arg(name));
            QString v;
            if (!in.literal(&v))
                return fail(QStringLiteral("Filter expression: value expected at position %1").arg(in.pos() + 1));
            term.values.append(v);
        }
        terms->push_back(term);
    }
    return true;
}

bool MemDataSet::matchesFilter(int rec) const
{
    for (const FilterTerm &t : m_filterTerms) {
        const Value v = m_store.get(rec, t.col);
        if (!v.hasValue())
            return false;
        const FieldType type = fields()[t.col].type;
        bool hit = false;
        for (const QString &w : t.values) {
            hit = sameKey(v, type, Value(w), NoLocateOptions);
            if (hit)
                break;
        }
        if (hit == t.negate)
            return false;
    }
    return true;
}

bool MemDataSet::setFilter(const QString &text)
{
    std::vector<FilterTerm> terms;
    if (!parseFilter(text, &terms))
        return false;
    if (!checkBrowseMode())
        return false;
    m_filterText = text;
    m_filterTerms = std::move(terms);
    if (m_filtered && isActive()) {
        rebuildView();
        resetContent();
    }
    return true;
}

bool MemDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return true;
    if (!checkBrowseMode())
        return false;
    m_filtered = on;
    if (isActive()) {
        rebuildView();
        resetContent();
    }
    return true;
}

void MemDataSet::rebuildView()
{
    dropTotals();
    m_view.clear();
    if (!m_filtered)
        return;
    for (int rec : m_order) {
        if (matchesFilter(rec))
            m_view.push_back(rec);
    }
}

bool MemDataSet::setIndexFieldNames(const QString &names)
{
    std::vector<int> cols;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int col = findField(name);
        if (col < 0)
            return fail(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
        cols.push_back(col);
    }
    if (!checkBrowseMode())
        return false;
    m_indexNames = names;
    if (cols.empty())
        return true;
    // One key per record up front: sorting then compares values, not fetches.
    std::vector<std::vector<Value>> keys(cols.size());
    for (size_t k = 0; k < cols.size(); ++k) {
        keys[k].resize(m_store.recordCount());
        for (int rec : m_order)
            keys[k][rec] = m_store.get(rec, cols[k]);
    }
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const auto &key : keys) {
            const int c = compareValues(key[a], key[b]);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    if (isActive()) {
        rebuildView();
        resetContent();
    }
    return true;
}

} // namespace platform
