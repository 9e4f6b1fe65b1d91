#pragma once

#include "platform/FieldValue.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace platform {
class MemDataSet;
}

// What the grid exports write: the columns of a grid and its rows as the grid shows
// them (data rows, group rows, footer). Writers pull one row at a time, so a large
// grid is never copied into the export.

enum class ExportKind { Text, Integer, Float, Boolean, Date, Time, DateTime, Blob };

ExportKind ExportKindOf(platform::FieldType type);

struct ExportColumn
{
    ExportColumn() = default;
    ExportColumn(const QString &caption, const QString &field, ExportKind kind = ExportKind::Text,
        const QString &displayFormat = QString(), int width = 64)
        : caption(caption)
        , field(field)
        , kind(kind)
        , displayFormat(displayFormat)
        , width(width)
    { }

    QString caption;
    QString field;
    ExportKind kind = ExportKind::Text;
    // The grid's display format in its own syntax ("#,##0.00", "yyyy-mm-dd hh:nn"); empty = none.
    QString displayFormat;
    int width = 64; // pixels, as the grid shows the column
    bool visible = true;
    // A lookup column shows the text found by its key; the sources apply it.
    std::function<platform::Value(const platform::Value &key)> lookup;
};

enum class ExportRowKind { Data, Group, Footer };

struct ExportRow
{
    ExportRowKind kind = ExportRowKind::Data;
    int level = 0; // a group row's depth, 0 = outermost
    QString text; // a group row's text
    std::vector<platform::Value> values; // data and footer rows: one per column
    // Set by a writer that takes texts as UTF-8. A source that stores a text cell as valid
    // UTF-8 may then give it in texts[column] as the bytes it holds (valid until the source
    // changes; never a null view) and leave the value null: the text is the one the value
    // would hold. A null view, or no entry, means the cell is in values.
    bool utf8Texts = false;
    std::vector<QByteArrayView> texts;
};

// The stored UTF-8 of a text cell where the source gave one (see ExportRow::texts).
inline const QByteArrayView *ExportUtf8Text(const ExportRow &row, size_t column)
{
    return column < row.texts.size() && !row.texts[column].isNull() ? &row.texts[column] : nullptr;
}
// The text of a cell given as UTF-8, as its value would hold it (a leading U+FEFF kept).
QString ExportUtf8String(QByteArrayView utf8);

class ExportSource
{
public:
    virtual ~ExportSource() = default;
    // Every column in view order, hidden ones included.
    virtual QList<ExportColumn> columns() const = 0;
    virtual qint64 rowCount() const = 0;
    // Fills out (reusing its storage) with row `row`, 0 <= row < rowCount().
    virtual void readRow(qint64 row, ExportRow &out) const = 0;
};

// A small source held in memory.
class ExportTable : public ExportSource
{
public:
    QList<ExportColumn> columns() const override { return m_columns; }
    qint64 rowCount() const override { return qint64(m_rows.size()); }
    void readRow(qint64 row, ExportRow &out) const override { out = m_rows[size_t(row)]; }

    void setColumns(const QList<ExportColumn> &columns) { m_columns = columns; }
    void addRow(std::vector<platform::Value> values);
    void addGroup(int level, const QString &text);
    void addFooter(std::vector<platform::Value> values);

private:
    QList<ExportColumn> m_columns;
    std::vector<ExportRow> m_rows;
};

// The rows of a data set in its own order (its own filter and index apply, a grid's
// sorting does not), one cell per column taken from the field the column names; a
// column whose field the set lacks exports nulls. The cursor is not moved.
class DataSetExportSource : public ExportSource
{
public:
    DataSetExportSource(const platform::MemDataSet *dataSet, const QList<ExportColumn> &columns);

    QList<ExportColumn> columns() const override { return m_columns; }
    qint64 rowCount() const override;
    void readRow(qint64 row, ExportRow &out) const override;

private:
    const platform::MemDataSet *m_ds;
    QList<ExportColumn> m_columns;
    std::vector<int> m_fieldIndex;
};

// Reads a row and makes sure it has a value for every column, so that a source that
// gives fewer cannot make a writer read past them. The row's utf8Texts stays as the
// writer set it.
void ReadExportRow(const ExportSource &source, qint64 row, ExportRow &out);

// The visible columns of a source with their indexes into a row's values.
struct VisibleColumns
{
    QList<ExportColumn> columns;
    std::vector<int> index;
};
VisibleColumns VisibleExportColumns(const ExportSource &source);

// The text a grid shows for a value: numbers and dates through the display format,
// blobs as "二进制数据", nulls empty.
QString ExportDisplayText(const ExportColumn &column, const platform::Value &value);

// A display format of date and time in the grid's syntax (nn = minutes) as a
// QDateTime::toString format.
QString QtDateTimeFormat(const QString &displayFormat);
// The spreadsheet number format for a column: its display format with "n" minutes
// written as "m", or a default for dates and times; empty = general.
QString SpreadsheetNumberFormat(const ExportColumn &column);

// The spreadsheet serial (1900 date system) of a date, time or date-time value: days since
// 1899-12-30 from 1900-03-01 on, 1900-01-01 being day 1; a time alone is a fraction of a day.
double SpreadsheetSerial(const platform::Value &value);
// A text with the characters that XML cannot carry removed (controls other than tab,
// line feed and carriage return; lone surrogates).
QString XmlSafeText(const QString &text);
