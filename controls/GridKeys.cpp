/*
 * Reads one field for a list of data rows into a flat array and then orders or matches any two
 * entries of it. The constructor picks the form from the column's storage (doubles, integers, byte
 * views or, on request, ranks of texts), and a second constructor takes finished texts. The
 * arguments of the comparisons are positions in the row list given at construction, not data rows.
 * Byte views point into the data set's own text storage, so such keys must be used up before the
 * data set changes. addNumber shares the readers to add one record's figure to a sum.
 */
#include "controls/GridKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace controls {

using platform::ColumnStore;
using platform::FieldType;
using platform::ValueState;

namespace {

// The buffer is plain bytes, so the value is copied out rather than read through a cast pointer. T
// must have the column's stored width: record 3 of a qint32 column starts at byte 12.
template <typename T> T readFixed(const ColumnStore::Column &c, int rec)
{
    T v;
    std::memcpy(&v, c.fixed.data() + std::size_t(rec) * sizeof(T), sizeof(T));
    return v;
}

// Widens the whole-number types, and dates and times as stored, to 64 bits. For other types it
// returns false and leaves *out alone.
bool integerOf(const ColumnStore::Column &c, int rec, qint64 *out)
{
    switch (c.type) {
    case FieldType::Boolean:
        *out = c.fixed[rec] != 0;
        return true;
    case FieldType::SmallInt:
        *out = readFixed<qint16>(c, rec);
        return true;
    case FieldType::Word:
        *out = readFixed<quint16>(c, rec);
        return true;
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        *out = readFixed<qint32>(c, rec);
        return true;
    case FieldType::LargeInt:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        *out = readFixed<qint64>(c, rec);
        return true;
    default:
        return false;
    }
}

} // namespace

GridKeys::GridKeys(const platform::MemDataSet &dataSet, int field, const std::vector<int> &dataRows, bool ranked)
{
    const ColumnStore &store = dataSet.store();
    const ColumnStore::Column &c = store.column(field);
    const std::size_t n = dataRows.size();
    // The zeros from resize mean "present", so only absent rows are written later. This needs the
    // state codes of absent values to be nonzero.
    m_null.resize(n);
    // Floats are picked out before the width test, since they lie in the fixed-size buffer too and
    // would otherwise be read as integers.
    if (platform::isFloatType(c.type)) {
        m_kind = Kind::Float;
        m_floats.resize(n);
    } else if (c.width > 0) {
        m_kind = Kind::Integer;
        m_ints.resize(n);
    } else if (ranked) {
        // rankTexts sets the kind, the states and the keys itself, so the loop below is not run.
        rankTexts(c, dataSet, dataRows);
        return;
    } else {
        m_kind = Kind::Bytes;
        m_bytes.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // A data row is translated to its record in the store; a row without a record counts as
        // NULL.
        const int rec = dataSet.recordAt(dataRows[i]);
        if (rec < 0 || ValueState(c.state[rec]) != ValueState::Present) {
            m_null[i] = rec < 0 ? quint8(ValueState::Null) : c.state[rec];
            continue;
        }
        switch (m_kind) {
        case Kind::Float:
            m_floats[i] = readFixed<double>(c, rec);
            break;
        case Kind::Integer:
            integerOf(c, rec, &m_ints[i]);
            break;
        default:
            // Only a view is kept, with no copy of the text.
            m_bytes[i] = std::string_view(c.heap.data() + c.start[rec], c.length[rec]);
            break;
        }
    }
}

// Sorts the distinct texts once and gives each row its text's rank. For "b", "a", "b" the first
// numbers are 0, 1, 0; sorted, "a" has rank 0 and "b" rank 1, so the keys end as 1, 0, 1.
void GridKeys::rankTexts(
    const ColumnStore::Column &c, const platform::MemDataSet &dataSet, const std::vector<int> &rows)
{
    m_kind = Kind::Integer;
    const std::size_t n = rows.size();
    m_ints.resize(n);
    // Each row first gets the number of its text in order of appearance, then that text's rank.
    std::unordered_map<std::string_view, qint64> ids;
    std::vector<std::string_view> distinct;
    for (std::size_t i = 0; i < n; ++i) {
        const int rec = dataSet.recordAt(rows[i]);
        if (rec < 0 || ValueState(c.state[rec]) != ValueState::Present) {
            m_null[i] = rec < 0 ? quint8(ValueState::Null) : c.state[rec];
            continue;
        }
        const std::string_view text(c.heap.data() + c.start[rec], c.length[rec]);
        // The number offered is the next free index of distinct; it is used only when the text is
        // new, so one hash lookup both finds and adds.
        const auto [it, added] = ids.try_emplace(text, qint64(distinct.size()));
        if (added)
            distinct.push_back(text);
        m_ints[i] = it->second;
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    // UTF-8 bytes compare in code point order, as compare() takes them.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return distinct[a] < distinct[b]; });
    // order lists text numbers by rank; rankOf is its inverse and gives the rank for a text
    // number.
    std::vector<qint64> rankOf(distinct.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        rankOf[order[r]] = qint64(r);
    // Absent rows never got a text number, so they keep their zero; the comparisons look at m_null
    // first.
    for (std::size_t i = 0; i < n; ++i) {
        if (!m_null[i])
            m_ints[i] = rankOf[std::size_t(m_ints[i])];
    }
}

GridKeys::GridKeys(std::vector<QString> texts)
    : m_kind(Kind::Text)
    , m_null(texts.size(), 0)
    , m_texts(std::move(texts))
{ }

// Expects both entries to be present, as compare() has dealt with the absent ones before it calls
// this.
int GridKeys::compareOther(int a, int b) const
{
    switch (m_kind) {
    case Kind::Integer:
        return m_ints[a] < m_ints[b] ? -1 : (m_ints[b] < m_ints[a] ? 1 : 0);
    case Kind::Float:
        return m_floats[a] < m_floats[b] ? -1 : (m_floats[b] < m_floats[a] ? 1 : 0);
    case Kind::Bytes: {
        // UTF-8 bytes compare in code point order.
        const int r = m_bytes[a].compare(m_bytes[b]);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case Kind::Text:
        return m_texts[a].compare(m_texts[b]);
    }
    return 0;
}

// Whole numbers go in as integers without passing through a double, and texts are counted only
// when they convert. Dates and times are refused although they are stored as integers.
bool addNumber(const ColumnStore &store, int record, int field, platform::ScaledSum *sum)
{
    const ColumnStore::Column &c = store.column(field);
    if (record < 0 || ValueState(c.state[record]) != ValueState::Present)
        return false;
    if (platform::isFloatType(c.type)) {
        sum->addFigure(readFixed<double>(c, record));
        return true;
    }
    if (platform::isIntegerType(c.type) || c.type == FieldType::Boolean) {
        qint64 v = 0;
        integerOf(c, record, &v);
        sum->addInteger(v);
        return true;
    }
    if (platform::isTextType(c.type)) {
        bool ok = false;
        const double v = store.get(record, field).toDouble(&ok);
        if (ok)
            sum->addFigure(v);
        return ok;
    }
    return false;
}

// If either is absent, the states themselves must match, so NULL and unassigned are kept apart
// here although compare() ranks them alike.
bool GridKeys::same(int a, int b) const
{
    if (m_null[a] || m_null[b])
        return m_null[a] == m_null[b];
    switch (m_kind) {
    case Kind::Integer:
        return m_ints[a] == m_ints[b];
    case Kind::Float:
        return m_floats[a] == m_floats[b];
    case Kind::Bytes:
        return m_bytes[a] == m_bytes[b];
    case Kind::Text:
        return m_texts[a] == m_texts[b];
    }
    return false;
}

} // namespace controls
