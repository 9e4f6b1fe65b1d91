// Locate, the client-side filter and sorting of MemDataSet.
#include "platform/MemDataSet.h"
#include "platform/Utf8Order.h"

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// A small reader for the filter texts the program writes: FIELD in('a','b'),
// FIELD = 'a', FIELD <> 'a', joined by "and".
class FilterReader
{
public:
    // Keeps only a reference to the text, so the string has to outlive the reader; parseFilter's
    // parameter does.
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
    // Blanks before the token are skipped even when it does not match, but the token itself is
    // consumed only on a match, so a caller can try one alternative after another.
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
        // The position to return to when the letters match but the word goes on: looking for "in"
        // at "index" takes two characters, sees the d and steps back, so the longer word can still
        // be read whole.
        const int save = m_i;
        if (take(word) && (m_i >= m_t.size() || !isNameChar(m_t[m_i])))
            return true;
        m_i = save;
        return false;
    }
    QString name()
    {
        skipBlanks();
        // A name in square brackets is taken as it stands up to the closing bracket, so it may
        // hold blanks or signs that isNameChar refuses. With no closing bracket the name comes
        // back empty and nothing is consumed.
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
    // Reads one value, quoted or bare. False means that no value starts here or that a quote is
    // never closed; the quoted empty text '' is a valid value.
    bool literal(QString *out)
    {
        skipBlanks();
        if (m_i >= m_t.size())
            return false;
        // A bare value runs over letters, digits, point, minus and underscore, so 12.5 or -3 needs
        // no quotes. It ends at the first other character, such as a comma or a closing
        // parenthesis.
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
                // Two quotes in a row stand for one quote inside the value: 'O''Neil' is read as
                // O'Neil. Both are stepped over here, one by this increment and one by the loop's.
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

// Orders two values of the same column, as a negative, zero or positive number. A null comes
// before any present value (0 - 1 = -1) and two nulls are equal. Only the kind of a picks the
// comparison, so both sides are expected to be of one kind.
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

// One record's field as the key matches read it: a text as its stored bytes, checked once
// for all the wanted values, and the value itself only where a match needs it.
class StoredField
{
public:
    // Lives for one record and one field while they are being matched. It points into the store,
    // so the store must not change meanwhile.
    StoredField(const ColumnStore &store, int rec, int col)
        : m_store(store)
        , m_rec(rec)
        , m_col(col)
        , m_text(store.textView(rec, col, &m_utf8))
    { }

    bool isText() const { return m_text; }
    QByteArrayView utf8() const { return m_utf8; }
    // Whether the stored text compares as its bytes (comparesAsBytes), or is ASCII besides.
    bool isPlain() const
    {
        // -1 means not checked yet. The answer is kept, so a filter term with many values examines
        // the stored text only once.
        if (m_plain < 0)
            m_plain = isAscii() || comparesAsBytes(m_utf8);
        return m_plain;
    }
    bool isAscii() const
    {
        if (m_ascii < 0)
            m_ascii = isAsciiOnly(m_utf8);
        return m_ascii;
    }
    bool hasValue() const { return m_text || value().hasValue(); }
    // Fetched on the first call and kept. The reference is good only as long as this object lives.
    const Value &value() const
    {
        if (!m_value)
            m_value = m_store.get(m_rec, m_col);
        return *m_value;
    }

private:
    const ColumnStore &m_store;
    int m_rec;
    int m_col;
    // Has to stay declared before m_text: members are initialised in this order, and m_text's
    // initialiser fills this view through textView. The other way round, the view's own default
    // initialisation would empty it again.
    QByteArrayView m_utf8;
    bool m_text;
    mutable int m_plain = -1;
    mutable int m_ascii = -1;
    mutable std::optional<Value> m_value;
};

// A value Locate or the filter looks for in one field, readied once for all the records.
// Numbers compare as numbers, Booleans as Booleans, anything else as texts; a text field's
// texts are matched by their stored bytes where that answers as the decoded texts would.
class KeyMatch
{
public:
    // Converts the wanted value once, by the type of the field and not by the type of the value,
    // since filter values arrive as texts. Types that are neither numbers nor Boolean, dates
    // included, are matched by their text. The options affect text matches only.
    KeyMatch(FieldType type, const Value &wanted, int options)
        : m_wanted(wanted)
        , m_options(options)
        , m_kind(isFloatType(type) || isIntegerType(type) ? Number
                  : type == FieldType::Boolean            ? Boolean
                                                          : Text)
        , m_cs(options & MemDataSet::CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
    {
        // A null is left unconverted; matches() then only asks whether the field is null too.
        if (!wanted.hasValue())
            return;
        if (m_kind == Number) {
            // A value that is not a number leaves m_isNumber false, and matches() then finds no
            // record, instead of comparing with 0.
            m_number = wanted.toDouble(&m_isNumber);
            return;
        }
        if (m_kind == Boolean) {
            m_bool = wanted.toBool();
            return;
        }
        m_text = wanted.toString();
        m_utf8 = m_text.toUtf8();
        // A text with a lone surrogate has no UTF-8 of its own; one that is not ASCII
        // compares without case by Unicode's folding, so through its UTF-16.
        m_byBytes = QString::fromUtf8(m_utf8) == m_text;
        if (m_cs == Qt::CaseInsensitive && !isAsciiOnly(m_utf8))
            m_byBytes = false;
    }

    // Tries the cheapest way first: stored bytes, then the text decoded into the shared buffer,
    // then the value fetched from the store. All three have to give the same answer; the earlier
    // ones only save work.
    bool matches(const StoredField &field) const
    {
        if (!m_wanted.hasValue())
            return !field.hasValue();
        if (m_kind == Text && field.isText()) {
            // Without case both sides must be ASCII: the constructor checked the wanted text, and
            // the stored one is checked here. With case it is enough that the stored text compares
            // as its bytes.
            if (m_byBytes && (m_cs == Qt::CaseInsensitive ? field.isAscii() : field.isPlain()))
                return matchBytes(field.utf8());
            // Decoded into the same buffer for every record: the UTF-16 a QString would hold.
            if (field.isPlain())
                return matchText(decodeUtf8(field.utf8(), &m_units));
        }
        const Value &v = field.value();
        // A null field does not match a present value, not even an empty text with PartialKey.
        if (!v.hasValue())
            return false;
        switch (m_kind) {
        case Number:
            return m_isNumber && v.toDouble() == m_number;
        case Boolean:
            return v.toBool() == m_bool;
        case Text:
            break;
        }
        return matchText(v.toString());
    }

private:
    enum Kind { Number, Boolean, Text };

    bool matchBytes(QByteArrayView f) const
    {
        // Without case only ASCII gets here, on both sides: a text that is not ASCII may fold
        // to one that is (KELVIN SIGN to k).
        if (m_options & MemDataSet::PartialKey)
            return m_cs == Qt::CaseInsensitive ? startsWithAsciiCaseless(f, m_utf8) : f.startsWith(m_utf8);
        return m_cs == Qt::CaseInsensitive ? equalsAsciiCaseless(f, m_utf8) : f == QByteArrayView(m_utf8);
    }
    bool matchText(QStringView f) const
    {
        // With PartialKey the wanted text has to be the start of the field: "Ber" finds "Berlin"
        // but "Berlin" does not find "Ber". An empty wanted text matches every present text.
        if (m_options & MemDataSet::PartialKey)
            return f.startsWith(m_text, m_cs);
        return f.compare(m_text, m_cs) == 0;
    }

    Value m_wanted;
    int m_options;
    Kind m_kind;
    Qt::CaseSensitivity m_cs;
    double m_number = 0;
    bool m_isNumber = false;
    bool m_bool = false;
    QString m_text;
    QByteArray m_utf8;
    bool m_byBytes = false;
    // Being overwritten by each decoding, it makes matches() unfit for concurrent calls on one
    // KeyMatch, although the method is const.
    mutable std::vector<char16_t> m_units; // a stored text decoded, reused from record to record
};

// The sort key of one field for every record: a text as its stored bytes (decoded where
// they do not compare as the text), any other value as read.
class SortKey
{
public:
    // The arrays are as long as the store and indexed by physical record, so compare() takes the
    // numbers held in m_order directly. Only the listed records are filled; comparing others would
    // treat them as null.
    SortKey(const ColumnStore &store, int col, const std::vector<int> &records)
    {
        m_isText = store.holdsText(col);
        if (!m_isText) {
            m_values.resize(store.recordCount());
            for (int rec : records)
                m_values[rec] = store.get(rec, col);
            return;
        }
        m_texts.resize(store.recordCount());
        for (int rec : records) {
            QByteArrayView utf8;
            Text &t = m_texts[rec];
            // Without a stored text the entry stays None, which compare() places before all texts.
            if (!store.textView(rec, col, &utf8))
                continue;
            // Points into the store without a copy, so the store must stay unchanged while the key
            // is in use. Sorting m_order moves record numbers only.
            t.data = utf8.data();
            t.size = quint32(utf8.size());
            t.kind = Text::Bytes;
            if (!comparesAsBytes(utf8)) {
                // Allocated at the first text that needs decoding, so a column without such texts
                // pays nothing for it.
                if (m_decoded.empty())
                    m_decoded.resize(store.recordCount());
                m_decoded[rec] = store.get(rec, col).toString();
                t.kind = Text::Decoded;
            }
        }
    }

    int compare(int a, int b) const
    {
        if (!m_isText)
            return compareValues(m_values[a], m_values[b]);
        const Text &x = m_texts[a];
        const Text &y = m_texts[b];
        if (x.kind == Text::None || y.kind == Text::None)
            return int(x.kind != Text::None) - int(y.kind != Text::None);
        // Both text paths must order alike, or the sort would get contradictory answers. QString
        // compares UTF-16 units, where U+1F600 (first unit D83D) comes before U+FF5E, while plain
        // UTF-8 bytes would put it after (F0 against EF).
        if (x.kind == Text::Bytes && y.kind == Text::Bytes)
            return compareUtf8AsUtf16(QByteArrayView(x.data, x.size), QByteArrayView(y.data, y.size));
        // At least one side is kept decoded, so both are compared as QStrings; a side held as
        // bytes is converted for this comparison.
        return textOf(a).compare(textOf(b));
    }

private:
    struct Text
    {
        enum Kind : quint8 { None, Bytes, Decoded };
        const char *data = nullptr;
        quint32 size = 0;
        Kind kind = None;
    };

    QString textOf(int rec) const
    {
        const Text &t = m_texts[rec];
        return t.kind == Text::Decoded ? m_decoded[rec] : QString::fromUtf8(t.data, t.size);
    }

    bool m_isText = false;
    std::vector<Text> m_texts;
    std::vector<QString> m_decoded; // by record, for the texts kept Decoded
    std::vector<Value> m_values;
};

} // namespace

// Searches the visible rows from the first one, not from the cursor, and stops at the first row
// where every field matches. When none does, it answers false without setting an error text and
// without moving to another row.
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
    std::vector<KeyMatch> wanted;
    // Values pair with fields by position, so "A;B" needs two values in that order; the count was
    // checked above.
    for (size_t k = 0; k < cols.size(); ++k)
        wanted.emplace_back(fields()[cols[k]].type, values[int(k)], options);
    // This refers to m_view or m_order itself, so it is taken only after checkBrowseMode, which
    // may still have a pending edit to settle.
    const std::vector<int> &r = rows();
    for (int row = 0; row < int(r.size()); ++row) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k)
            all = wanted[k].matches(StoredField(m_store, r[row], cols[k]));
        if (all) {
            m_bof = m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

// Appends one term per condition to terms, which must come in empty because the first term is
// recognised by that. A blank text gives no terms and succeeds. After a failure the list may be
// partly filled, so callers should pass a scratch list. Reported positions count from 1.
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
            // At least one value is required: in() fails, because literal() finds nothing to read
            // at the closing parenthesis.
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

bool MemDataSet::setFilter(const QString &text)
{
    std::vector<FilterTerm> terms;
    // Parsing into a local list first leaves the filter in force untouched when the text is bad.
    // The terms keep column indexes, so they fit only the fields the set has now.
    if (!parseFilter(text, &terms))
        return false;
    if (!checkBrowseMode())
        return false;
    m_filterText = text;
    m_filterTerms = std::move(terms);
    // While filtering is off the terms are only stored; setFiltered(true) on an open set applies
    // them.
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
    // From here on rows() answers with the other list, so for an open set the view has to be
    // rebuilt before anything reads rows.
    m_filtered = on;
    if (isActive()) {
        rebuildView();
        resetContent();
    }
    return true;
}

void MemDataSet::rebuildView()
{
    // The totals describe the rows as they were at opening, so they are dropped even when no
    // filter is on and the view stays empty.
    dropTotals();
    m_view.clear();
    if (!m_filtered)
        return;
    std::vector<std::vector<KeyMatch>> terms(m_filterTerms.size());
    for (size_t k = 0; k < m_filterTerms.size(); ++k) {
        const FilterTerm &t = m_filterTerms[k];
        // The values of one term are alternatives, while the terms themselves must all hold. With
        // no terms every record passes.
        for (const QString &w : t.values)
            terms[k].emplace_back(fields()[t.col].type, Value(w), NoLocateOptions);
    }
    const auto matches = [&](int rec) {
        for (size_t k = 0; k < terms.size(); ++k) {
            const StoredField field(m_store, rec, m_filterTerms[k].col);
            // A null passes no term, not even a negated one: NAME <> 'a' hides the records without
            // a NAME.
            if (!field.hasValue())
                return false;
            const bool hit
                = std::any_of(terms[k].begin(), terms[k].end(), [&](const KeyMatch &w) { return w.matches(field); });
            // For = and in a miss rejects the record (false == false); for <> a hit does (true ==
            // true).
            if (hit == m_filterTerms[k].negate)
                return false;
        }
        return true;
    };
    // Walking m_order gives the view the current sort order without sorting it separately.
    for (int rec : m_order) {
        if (matches(rec))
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
    // Reached only once every name is resolved, so an unknown field leaves the order and the
    // stored names as they were.
    if (!checkBrowseMode())
        return false;
    m_indexNames = names;
    if (cols.empty())
        return true;
    // One key per record up front: sorting then compares keys, not fetches.
    std::vector<SortKey> keys;
    keys.reserve(cols.size());
    for (int col : cols)
        keys.emplace_back(m_store, col, m_order);
    // The first field that differs decides: with "A;B", B counts only among records with equal A.
    // Being stable, the sort leaves records equal in all keys in their previous relative order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        for (const SortKey &key : keys) {
            const int c = key.compare(a, b);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    if (isActive()) {
        // The view still lists its records in the former order, so it is built again from the
        // sorted m_order.
        rebuildView();
        resetContent();
    }
    return true;
}

} // namespace platform
