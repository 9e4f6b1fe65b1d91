#pragma once

#include "platform/FieldValue.h"
#include "platform/PodVector.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cmath>
#include <vector>

namespace platform {

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // declared length of a text field; 0 when unknown
};

// Per value: a present value, null, or unassigned. Stored as one byte per value; the
// numbers are part of the data packet format.
enum class ValueState : std::uint8_t { Present = 0, Null = 1, Unassigned = 2 };

// The records of a data set, kept column by column: fixed-width values side by side,
// texts and blobs as (start, length) into one byte heap per column (texts as UTF-8).
// A record is addressed by its physical index; the data set on top decides which
// records are visible and in which order. Edits of texts append to the heap, so an
// edited store holds some garbage until compact() rebuilds it.
class ColumnStore
{
public:
    struct Column
    {
        FieldType type = FieldType::String;
        int width = 0; // bytes per fixed-width value; 0 for texts and blobs
        PodVector<std::uint8_t> state;
        PodVector<char> fixed;
        PodVector<quint64> start;
        PodVector<quint32> length;
        PodVector<char> heap;
    };

    static int fixedWidth(FieldType type);

    void reset(const QList<FieldDef> &fields);
    void clearRecords();
    // Room for that many records and the spare ones below.
    void reserve(int records);
    // Room for a quarter more records (and text bytes) than the store holds, so that the
    // edits and inserts after a load of any size append without moving the columns.
    void reserveSpare();

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int recordCount() const { return m_records; }
    int findField(const QString &name) const; // letter case ignored; -1 when absent

    int appendRecord(ValueState initial = ValueState::Null);
    // Appends a record of these values, each converted to its column's type in one pass
    // (fields past n are null). A value that does not convert leaves its field and the
    // ones after it null and answers false, its column in *failedCol and the text in *error.
    bool appendValues(const Value *values, int n, int *failedCol, QString *error);
    // The same conversion for one value onto the end of one column, for a fill that writes
    // column by column (setRecordCount then counts the records every column got).
    static bool appendValue(Column &c, const Value &value, QString *error);
    // A present text value onto the end of a text column, encoded to UTF-8 from its UTF-16
    // units straight onto the heap, as appendValues stores a text.
    static void appendUtf16(Column &c, const char16_t *text, std::size_t units);
    // Drops the last record (an edit or insert given up); its text bytes stay until compact().
    void removeLastRecord();
    int copyRecord(int source);
    void copyValue(int fromRecord, int toRecord, int col);
    // Appends a copy of another store's record; both stores have the same fields.
    int appendFrom(const ColumnStore &source, int rec);

    ValueState state(int rec, int col) const { return ValueState(m_columns[col].state[rec]); }
    Value get(int rec, int col) const;
    // The UTF-8 of a text field as stored (the bytes get() decodes into its text), without a
    // QString; false where get() gives no text: a null, unassigned, or not a text field. The
    // view is valid until the store changes. Inline: a caller reading every value calls it
    // for every field of every record.
    bool textView(int rec, int col, QByteArrayView *utf8) const
    {
        const Column &c = m_columns[col];
        if (!isTextColumn(c) || ValueState(c.state[rec]) != ValueState::Present)
            return false;
        *utf8 = QByteArrayView(c.heap.data() + c.start[rec], c.length[rec]);
        return true;
    }
    // Whether get() reads the field's present values as texts.
    bool holdsText(int col) const { return isTextColumn(m_columns[col]); }
    // Converts the value to the column's type; false with an error text when it does not convert.
    bool set(int rec, int col, const Value &value, QString *error = nullptr);
    void setState(int rec, int col, ValueState st);
    bool sameValue(int recA, int recB, int col) const;

    // Keeps only the given records, in that order, and drops the heap garbage.
    void compact(const std::vector<int> &keep);

    Column &column(int col) { return m_columns[col]; }
    const Column &column(int col) const { return m_columns[col]; }
    void setRecordCount(int records); // for packet loading: the columns already hold that many values

private:
    // Texts and blobs alone have no fixed width.
    static bool isTextColumn(const Column &c) { return c.width == 0 && c.type != FieldType::Blob; }
    void putBytes(Column &c, int rec, const char *data, qsizetype size);
    static void appendText(Column &c, const Value &value);
    // The value in the column's fixed-width form; false when it does not convert or fit.
    static bool fixedBytes(FieldType type, const Value &value, char *bytes);
    bool setFixed(Column &c, int rec, const Value &value, QString *error);

    QList<FieldDef> m_fields;
    std::vector<Column> m_columns;
    int m_records = 0;
};

} // namespace platform
