/*
 * Stores records by column: each column has a state per record, and either fixed-width bytes or a
 * start and length into a heap of text and blob bytes. A record is an index that is valid in every
 * column, so an append has to lengthen each column by one entry before the record counts. Writing
 * a heap value adds bytes at the end and points the record to them; the old bytes stay until
 * compact rebuilds the store. Reads look at the state first, since the bytes of an empty field
 * mean nothing.
 */
#include "platform/ColumnStore.h"
#include "platform/ColumnSpare.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Values are packed as plain chars, so they are copied out with memcpy instead of being read
// through a cast pointer, which would break the aliasing rules.
template <typename T> T readAt(const PodVector<char> &v, int rec)
{
    T t;
    std::memcpy(&t, v.data() + size_t(rec) * sizeof(T), sizeof(T));
    return t;
}

bool failColumn(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString notValid(const Value &value, FieldType type)
{
    return QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), fieldTypeName(type));
}

// One fixed-width value onto the end of its column, copied at its width as a constant:
// a copy of a width only known at run time would be a library call per value.
void appendFixed(PodVector<char> &fixed, int width, const char *bytes)
{
    // extend gives room at the end and commit makes the written bytes count; until then the
    // column's size is unchanged.
    char *out = fixed.extend(size_t(width));
    switch (width) {
    case 8:
        std::memcpy(out, bytes, 8);
        break;
    case 4:
        std::memcpy(out, bytes, 4);
        break;
    case 2:
        std::memcpy(out, bytes, 2);
        break;
    // Width 1, the Boolean; callers come here only for columns whose width is not 0.
    default:
        std::memcpy(out, bytes, 1);
    }
    fixed.commit(size_t(width));
}

template <typename V> void reserveAtLeast(V &v, size_t n)
{
    if (v.capacity() < n)
        v.reserve(n);
}

} // namespace

// 0 marks a type kept in the heap, and the rest of the class tests width for that. The widths must
// agree with what fixedBytes writes and get reads: a Date is a 32-bit Julian day, a Time 32-bit
// milliseconds of the day, a DateTime 64-bit milliseconds.
int ColumnStore::fixedWidth(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return 1;
    case FieldType::SmallInt:
    case FieldType::Word:
        return 2;
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return 8;
    default:
        return 0;
    }
}

void ColumnStore::reset(const QList<FieldDef> &fields)
{
    m_fields = fields;
    m_columns.assign(fields.size(), Column());
    for (int i = 0; i < fields.size(); ++i) {
        // Type and width are copied into the column, so that value access need not look up the
        // field definition.
        m_columns[i].type = fields[i].type;
        m_columns[i].width = fixedWidth(fields[i].type);
    }
    m_records = 0;
}

void ColumnStore::clearRecords()
{
    // The copy keeps the argument apart from m_fields, which reset assigns.
    reset(QList<FieldDef>(m_fields));
}

void ColumnStore::reserve(int records)
{
    // 1000 records ask for 1000 + 250 + 64 = 1314 entries, which is 10512 bytes in an 8-byte
    // column. The heap is left out, as a record count says nothing about the length of texts.
    const size_t n = WithSpareRecords(size_t(records));
    for (Column &c : m_columns) {
        reserveAtLeast(c.state, n);
        if (c.width) {
            reserveAtLeast(c.fixed, n * c.width);
        } else {
            reserveAtLeast(c.start, n);
            reserveAtLeast(c.length, n);
        }
    }
}

void ColumnStore::reserveSpare()
{
    reserve(m_records);
    for (Column &c : m_columns) {
        // Here the texts are loaded and their size is known: a heap of 8000 bytes gets room for
        // 8000 + 2000 + 4096 = 14096.
        if (!c.width)
            reserveAtLeast(c.heap, WithSpareBytes(c.heap.size()));
    }
}

int ColumnStore::findField(const QString &name) const
{
    // Blanks are trimmed from the name sought, not from the field names. Of fields that differ
    // only in case, the first is found.
    const QString n = name.trimmed();
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ColumnStore::appendRecord(ValueState initial)
{
    for (Column &c : m_columns) {
        c.state.push_back(std::uint8_t(initial));
        // Fixed bytes are added even for an empty field, because a value is found by record times
        // width; one missing entry would shift all later records.
        if (c.width)
            c.fixed.resize(c.fixed.size() + c.width);
        else {
            c.start.push_back(0);
            c.length.push_back(0);
        }
    }
    // Answers the new record's index, which is the count before the increment.
    return m_records++;
}

// Only the entries are taken back. Bytes the record had in the heap stay there, unreferenced,
// until compact.
void ColumnStore::removeLastRecord()
{
    if (m_records == 0)
        return;
    for (Column &c : m_columns) {
        c.state.pop_back();
        if (c.width) {
            c.fixed.resize(c.fixed.size() - c.width);
        } else {
            c.start.pop_back();
            c.length.pop_back();
        }
    }
    --m_records;
}

int ColumnStore::copyRecord(int source)
{
    // Appending may move the columns' memory, but source is an index and stays good.
    const int rec = appendRecord();
    for (int col = 0; col < fieldCount(); ++col)
        copyValue(source, rec, col);
    return rec;
}

void ColumnStore::copyValue(int fromRecord, int toRecord, int col)
{
    Column &c = m_columns[col];
    c.state[toRecord] = c.state[fromRecord];
    if (c.width) {
        std::memcpy(
            c.fixed.data() + size_t(toRecord) * c.width, c.fixed.data() + size_t(fromRecord) * c.width, c.width);
    } else {
        // Heap ranges are never rewritten in place, so two records may share one.
        c.start[toRecord] = c.start[fromRecord];
        c.length[toRecord] = c.length[fromRecord];
    }
}

// Both stores must have the same field types in the same order, as columns are paired by position
// and nothing is checked here. Heap bytes are copied, unlike in copyValue, because a start
// position means something only in its own heap.
int ColumnStore::appendFrom(const ColumnStore &source, int rec)
{
    const int out = appendRecord();
    for (int col = 0; col < fieldCount(); ++col) {
        const Column &src = source.m_columns[col];
        Column &dst = m_columns[col];
        dst.state[out] = src.state[rec];
        if (dst.width)
            std::memcpy(
                dst.fixed.data() + size_t(out) * dst.width, src.fixed.data() + size_t(rec) * src.width, dst.width);
        else
            putBytes(dst, out, src.heap.data() + src.start[rec], src.length[rec]);
    }
    return out;
}

namespace {

// A stored text as it was put: QString::fromUtf8 takes a leading U+FEFF for a byte-order
// mark and drops it, but here it is the text's own first character.
QString storedText(const char *data, qsizetype size)
{
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        // ConvertInitialBom makes the decoder return the mark as a character instead of dropping
        // it; the three bytes compared above are U+FEFF in UTF-8.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

// Out of get(): the decoding needs a stack frame that the fixed-width reads do without.
Q_NEVER_INLINE Value heapValue(const ColumnStore::Column &c, int rec)
{
    // Blobs come back as raw bytes; decoding them as UTF-8 would damage bytes that are no text.
    if (c.type == FieldType::Blob)
        return Value(QByteArray(c.heap.data() + c.start[rec], c.length[rec]));
    return Value(storedText(c.heap.data() + c.start[rec], c.length[rec]));
}

} // namespace

Value ColumnStore::get(int rec, int col) const
{
    const Column &c = m_columns[col];
    // Tested before the bytes are touched: set and setState can empty a field without clearing its
    // old bytes, which would otherwise be returned as a value.
    switch (ValueState(c.state[rec])) {
    case ValueState::Null:
        return Value::null();
    case ValueState::Unassigned:
        return Value::unassigned();
    case ValueState::Present:
        break;
    }
    // Each case must read the same C++ type that fixedBytes wrote. Word is read unsigned, so 40000
    // does not come back as -25536.
    switch (c.type) {
    case FieldType::Boolean:
        return Value(c.fixed[rec] != 0);
    case FieldType::SmallInt:
        return Value(qint64(readAt<qint16>(c.fixed, rec)));
    case FieldType::Word:
        return Value(qint64(readAt<quint16>(c.fixed, rec)));
    case FieldType::Integer:
        return Value(qint64(readAt<qint32>(c.fixed, rec)));
    case FieldType::LargeInt:
        return Value(readAt<qint64>(c.fixed, rec));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return Value(readAt<double>(c.fixed, rec));
    case FieldType::Date:
        return Value(QDate::fromJulianDay(readAt<qint32>(c.fixed, rec)));
    case FieldType::Time:
        return Value(QTime::fromMSecsSinceStartOfDay(readAt<qint32>(c.fixed, rec)));
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        return Value::fromDateTimeMs(readAt<qint64>(c.fixed, rec));
    }
    default:
        return heapValue(c, rec);
    }
}

void ColumnStore::putBytes(Column &c, int rec, const char *data, qsizetype size)
{
    // The start is taken before the append. With 100 bytes in the heap, a value of 5 gets start
    // 100 and length 5, and the heap grows to 105.
    c.start[rec] = c.heap.size();
    c.length[rec] = quint32(size);
    c.heap.append(data, size_t(size));
}

// Replaces one field of an existing record. It answers false only for a fixed-width value that
// cannot be converted or does not fit; then neither the bytes nor the state have changed.
bool ColumnStore::set(int rec, int col, const Value &value, QString *error)
{
    Column &c = m_columns[col];
    if (!value.hasValue()) {
        // Only the state changes; the old bytes or heap range stay behind it.
        c.state[rec] = std::uint8_t(value.isNull() ? ValueState::Null : ValueState::Unassigned);
        return true;
    }
    if (c.width) {
        if (!setFixed(c, rec, value, error))
            return false;
    } else if (c.type == FieldType::Blob || value.kind() == Value::Kind::Bytes) {
        const QByteArray b = value.toBytes();
        putBytes(c, rec, b.constData(), b.size());
    } else {
        const QByteArray b = value.toString().toUtf8();
        putBytes(c, rec, b.constData(), b.size());
    }
    // Set last, once the value is stored, so a refused value does not turn an empty field into a
    // present one.
    c.state[rec] = std::uint8_t(ValueState::Present);
    return true;
}

bool ColumnStore::setFixed(Column &c, int rec, const Value &value, QString *error)
{
    // Converted and checked first, stored only when it fits: a refused value leaves the
    // field as it was.
    char bytes[8] = {};
    if (!fixedBytes(c.type, value, bytes))
        return failColumn(error, notValid(value, c.type));
    std::memcpy(c.fixed.data() + size_t(rec) * c.width, bytes, c.width);
    return true;
}

// Converts a value into the column's byte form without touching the store; bytes must have room
// for 8. A value out of range may still be written to the buffer in cut form, so the buffer counts
// only when the answer is true: 40000 is refused for a SmallInt but accepted for a Word.
bool ColumnStore::fixedBytes(FieldType type, const Value &value, char *bytes)
{
    bool ok = true;
    auto put = [bytes](auto v) { std::memcpy(bytes, &v, sizeof v); };
    switch (type) {
    case FieldType::Boolean:
        put(std::int8_t(value.toBool(&ok) ? 1 : 0));
        break;
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 v = value.toInt(&ok);
        // A failed conversion leaves before the range checks, which set ok anew and could turn the
        // failure into a success.
        if (!ok)
            break;
        if (type == FieldType::SmallInt) {
            ok = v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
            put(qint16(v));
        } else if (type == FieldType::Word) {
            ok = v >= 0 && v <= std::numeric_limits<quint16>::max();
            put(quint16(v));
        } else if (type == FieldType::Integer) {
            ok = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
            put(qint32(v));
        } else {
            put(v);
        }
        break;
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        put(value.toDouble(&ok));
        break;
    case FieldType::Date: {
        const QDate d = value.toDate(&ok);
        // A conversion may succeed and still give an invalid date, which has no Julian day worth
        // storing.
        ok = ok && d.isValid();
        put(qint32(d.toJulianDay()));
        break;
    }
    case FieldType::Time: {
        const QTime t = value.toTime(&ok);
        ok = ok && t.isValid();
        put(qint32(t.msecsSinceStartOfDay()));
        break;
    }
    // DateTime and TimeStamp; heap types do not come here, as callers convert only when the column
    // has a width.
    default:
        put(value.toDateTimeMs(&ok));
        break;
    }
    return ok;
}

// Adds the start, the bytes and the length but not the state, which appendValue pushes afterwards;
// called alone it would leave the column's arrays uneven.
void ColumnStore::appendText(Column &c, const Value &value)
{
    c.start.push_back(c.heap.size());
    if (const QString *text = value.textIf(); text && c.type != FieldType::Blob) {
        // Encoded straight onto the heap: no UTF-8 copy of the text is made first.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        // requiredSpace is an upper bound, so only the bytes really written are committed below.
        char *out = c.heap.extend(size_t(utf8.requiredSpace(text->size())));
        const qsizetype size = utf8.appendToBuffer(out, *text) - out;
        c.heap.commit(size_t(size));
        c.length.push_back(quint32(size));
        return;
    }
    const QByteArray b
        = c.type == FieldType::Blob || value.kind() == Value::Kind::Bytes ? value.toBytes() : value.toString().toUtf8();
    c.heap.append(b.constData(), size_t(b.size()));
    c.length.push_back(quint32(b.size()));
}

// Extends one column by one entry and leaves the record count to the caller. A refused value adds
// nothing to any of the column's arrays, and appendValues relies on this when it fills the same
// column with Null.
bool ColumnStore::appendValue(Column &c, const Value &v, QString *error)
{
    if (!v.hasValue()) {
        c.state.push_back(std::uint8_t(v.isNull() ? ValueState::Null : ValueState::Unassigned));
        if (c.width) {
            // Zero bytes hold the place of the empty value, so the next record's value lands at
            // its own offset.
            static constexpr char zeros[8] = {};
            appendFixed(c.fixed, c.width, zeros);
        } else {
            c.start.push_back(0);
            c.length.push_back(0);
        }
        return true;
    }
    if (!c.width) {
        appendText(c, v);
    } else {
        char bytes[8] = {};
        if (!fixedBytes(c.type, v, bytes)) {
            if (error)
                *error = notValid(v, c.type);
            return false;
        }
        appendFixed(c.fixed, c.width, bytes);
    }
    c.state.push_back(std::uint8_t(ValueState::Present));
    return true;
}

// A leading U+FEFF is a character of the text and is kept.
void ColumnStore::appendUtf16(Column &c, const char16_t *text, std::size_t units)
{
    // Remembered before anything is written. As nothing is committed until the end, it also holds
    // for the fallback below, which begins again at the same place.
    const quint64 start = c.heap.size();
    // One UTF-16 unit takes at most three UTF-8 bytes, so this one request covers the whole text
    // and the loop needs no room checks.
    char *const begin = c.heap.extend(units * 3);
    char *out = begin;
    for (std::size_t i = 0; i < units; ++i) {
        // Four letters of ASCII at a time, the most of a shop's codes and numbers.
        while (i + 4 <= units) {
            quint64 four;
            std::memcpy(&four, text + i, sizeof four);
            // The mask keeps all bits above the lowest seven in each of the four units, so zero
            // means all four are ASCII: "A" (0x0041) passes, while "é" (0x00E9) leaves 0x0080 and
            // sends the group to the unit-by-unit path.
            if (four & 0xFF80FF80FF80FF80u)
                break;
            // The first unit is taken from the lowest 16 bits, which is how a little-endian
            // machine loads the text.
            out[0] = char(four);
            out[1] = char(four >> 16);
            out[2] = char(four >> 32);
            out[3] = char(four >> 48);
            out += 4;
            i += 4;
        }
        // The ASCII steps may have used up the text, and reading text[i] would then go past its
        // end.
        if (i == units)
            break;
        const char16_t u = text[i];
        // The ranges give one to four bytes: 0x4E2D becomes E4 B8 AD, and the pair D83D DE00 joins
        // to U+1F600 and becomes F0 9F 98 80. The pair's second unit is consumed by the ++i inside
        // the expression.
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Four bytes from a pair take no more room than the pair's six.
            const char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[++i]) - 0xDC00);
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            // A lone surrogate: the text goes through Qt's encoder, as a text value does, all but
            // a leading U+FEFF, which the encoder would take for a byte-order mark and drop.
            QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            QStringView view(text, qsizetype(units));
            // Starts over from the first unit; what the loop wrote was not committed and is
            // abandoned. Asking for more room may move the heap, so the earlier begin and out must
            // not be used after this. The extra 3 bytes are for the U+FEFF written by hand.
            char *again = c.heap.extend(size_t(utf8.requiredSpace(view.size())) + 3);
            out = again;
            if (view.startsWith(QChar(0xFEFF))) {
                out = std::copy_n("\xEF\xBB\xBF", 3, out);
                view = view.mid(1);
            }
            out = utf8.appendToBuffer(out, view);
            c.heap.commit(size_t(out - again));
            c.state.push_back(std::uint8_t(ValueState::Present));
            c.start.push_back(start);
            c.length.push_back(quint32(out - again));
            return;
        }
    }
    // Only the bytes written are counted; the rest of the three-per-unit room stays free for the
    // next text.
    c.heap.commit(size_t(out - begin));
    c.state.push_back(std::uint8_t(ValueState::Present));
    c.start.push_back(start);
    c.length.push_back(quint32(out - begin));
}

// Appends a whole record from the first n values. Columns beyond n become Null, and values beyond
// the last column are ignored. The record is added even when a value is refused: with five columns
// and a failure in column 2, columns 0 and 1 keep their values, 2 to 4 are Null and failedCol is
// 2.
bool ColumnStore::appendValues(const Value *values, int n, int *failedCol, QString *error)
{
    const int cols = fieldCount();
    int col = 0;
    bool ok = true;
    for (; col < std::min(n, cols); ++col) {
        if (!appendValue(m_columns[col], values[col], error)) {
            ok = false;
            *failedCol = col;
            break;
        }
    }
    // Continues from where the first loop stopped, so a refused column is filled here too and all
    // columns end up equally long.
    for (; col < cols; ++col) {
        Column &c = m_columns[col];
        c.state.push_back(std::uint8_t(ValueState::Null));
        if (c.width) {
            c.fixed.resize(c.fixed.size() + c.width);
        } else {
            c.start.push_back(0);
            c.length.push_back(0);
        }
    }
    ++m_records;
    return ok;
}

// Changes the state alone. Marking a field Present makes whatever bytes its entry points to
// readable again, so they must be valid.
void ColumnStore::setState(int rec, int col, ValueState st)
{
    m_columns[col].state[rec] = std::uint8_t(st);
}

// Compares stored bytes, not meanings: texts differing in case are different, and so are 0.0 and
// -0.0. Two Null fields are the same, but Null and Unassigned are not.
bool ColumnStore::sameValue(int recA, int recB, int col) const
{
    const Column &c = m_columns[col];
    if (c.state[recA] != c.state[recB])
        return false;
    if (ValueState(c.state[recA]) != ValueState::Present)
        return true;
    if (c.width)
        return std::memcmp(c.fixed.data() + size_t(recA) * c.width, c.fixed.data() + size_t(recB) * c.width, c.width)
            == 0;
    // The lengths are compared first, which also keeps memcmp within both ranges. The start
    // positions may differ, since equal texts can lie in different places.
    return c.length[recA] == c.length[recB]
        && std::memcmp(c.heap.data() + c.start[recA], c.heap.data() + c.start[recB], c.length[recA]) == 0;
}

// Rebuilds the store with just the listed records, in the order listed, and so drops heap bytes no
// kept record refers to. Records are renumbered: with keep {4, 1}, old record 4 becomes 0 and old
// 1 becomes 1, so indexes held elsewhere go stale. The old store stays whole until the final move.
void ColumnStore::compact(const std::vector<int> &keep)
{
    ColumnStore out;
    out.reset(m_fields);
    out.reserve(int(keep.size()));
    for (int col = 0; col < fieldCount(); ++col) {
        const Column &src = m_columns[col];
        Column &dst = out.m_columns[col];
        for (int rec : keep) {
            dst.state.push_back(src.state[rec]);
            if (src.width) {
                const char *p = src.fixed.data() + size_t(rec) * src.width;
                dst.fixed.append(p, size_t(src.width));
            } else {
                // Each record gets its own copy of its bytes, so a range shared through copyValue
                // is stored twice afterwards.
                dst.start.push_back(dst.heap.size());
                dst.length.push_back(src.length[rec]);
                const char *p = src.heap.data() + src.start[rec];
                dst.heap.append(p, src.length[rec]);
            }
        }
    }
    // Set by hand, because the loops push straight into the columns and do not count records.
    out.m_records = int(keep.size());
    *this = std::move(out);
}

// Sets the counter and touches no column. It serves filling column by column, as appendValue and
// appendUtf16 do not count records; every column must already hold this many entries.
void ColumnStore::setRecordCount(int records)
{
    m_records = records;
}

} // namespace platform
