// The direct route's fill of a bound block: for any server type, size, length and bytes the
// block goes into the column store as the row-by-row read takes the same bound bytes (each
// value decoded, then appended as a value), or both refuse the select.
#include "platform/OdbcColumn.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace platform;
using namespace platform::odbc;

namespace {

// The server types the driver describes, the plain ODBC codes and time(n).
constexpr SQLSMALLINT kTypes[] = {SQL_BIT, SQL_TINYINT, SQL_SMALLINT, SQL_INTEGER, SQL_BIGINT, SQL_FLOAT, SQL_REAL,
    SQL_DOUBLE, SQL_NUMERIC, SQL_DECIMAL, SQL_DATE, SQL_TYPE_DATE, SQL_TIME, SQL_TYPE_TIME, -154, SQL_TIMESTAMP,
    SQL_TYPE_TIMESTAMP, SQL_CHAR, SQL_VARCHAR, SQL_WCHAR, SQL_WVARCHAR, SQL_GUID, SQL_BINARY, SQL_VARBINARY};

[[noreturn]] void fail(const char *what, int row, int col)
{
    std::fprintf(stderr, "%s (row %d, column %d)\n", what, row, col);
    std::abort();
}

// The input read front to back; zeros once it ends.
class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_p(data)
        , m_end(data + size)
    { }
    uint8_t byte() { return m_p < m_end ? *m_p++ : 0; }
    uint16_t word() { return uint16_t(byte() | (byte() << 8)); }
    void bytes(char *to, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            to[i] = char(byte());
    }

private:
    const uint8_t *m_p;
    const uint8_t *m_end;
};

// What a driver gives as a bound value's length: NULL, "not known", or a byte count around the
// buffer's size.
SQLLEN lengthOf(Input &in, SQLLEN width)
{
    const uint8_t code = in.byte();
    if (code == 0)
        return SQL_NULL_DATA;
    if (code == 1)
        return SQL_NO_TOTAL;
    if (code == 2)
        return width;
    return SQLLEN(in.word() % uint16_t(width + 4));
}

bool sameValue(const Value &a, const Value &b)
{
    if (a.kind() != b.kind() || a.isNull() != b.isNull() || a.isUnassigned() != b.isUnassigned())
        return false;
    if (a.kind() == Value::Kind::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    const int columnCount = 1 + in.byte() % 3;
    const std::size_t rows = 1 + in.byte() % 8;
    std::vector<Column> columns(static_cast<std::size_t>(columnCount));
    QList<FieldDef> fields;
    for (Column &c : columns) {
        const SQLSMALLINT type = kTypes[in.byte() % std::size(kTypes)];
        const SQLULEN columnSize = in.word() % 4100;
        const SQLSMALLINT scale = SQLSMALLINT(in.byte() % 12);
        const bool money = (type == SQL_DECIMAL || type == SQL_NUMERIC) && (in.byte() & 1);
        c.def.name = QStringLiteral("C%1").arg(fields.size());
        c.def.type = fieldTypeOf(type, columnSize, scale);
        c.def.size = int(columnSize);
        chooseRead(&c, type, columnSize, money);
        if (c.width == 0)
            return 0; // read in chunks, never in a block
        c.bound = true;
        c.values.resize(rows * std::size_t(c.width));
        c.lengths.resize(rows);
        fields.append(c.def);
    }
    for (Column &c : columns) {
        for (std::size_t k = 0; k < rows; ++k) {
            c.lengths[k] = lengthOf(in, c.width);
            in.bytes(c.values.data() + k * std::size_t(c.width), std::size_t(c.width));
        }
    }

    ColumnStore block;
    block.reset(fields);
    QString blockError;
    const bool blockOk = fillBlock(columns, rows, &block, &blockError);

    // The row-by-row read of the same bound bytes, as a result with a long column reads them.
    ColumnStore byRow;
    byRow.reset(fields);
    QString rowError;
    bool rowOk = true;
    std::vector<Value> row(columns.size());
    for (std::size_t k = 0; k < rows && rowOk; ++k) {
        for (std::size_t i = 0; i < columns.size() && rowOk; ++i) {
            const Column &c = columns[i];
            rowOk = fitsColumn(c, c.lengths[k], &rowError);
            if (rowOk)
                row[i] = decode(c, c.values.data() + k * std::size_t(c.width), c.lengths[k]);
        }
        int failed = 0;
        rowOk = rowOk && byRow.appendValues(row.data(), int(row.size()), &failed, &rowError);
    }

    if (blockOk != rowOk) {
        std::fprintf(stderr, "block: %s\nrow: %s\n", qPrintable(blockError), qPrintable(rowError));
        fail(blockOk ? "the block takes what the row refuses" : "the block refuses what the row takes", -1, -1);
    }
    if (!blockOk) {
        if (blockError.isEmpty() || rowError.isEmpty())
            fail("a refused select says nothing", -1, -1);
        return 0;
    }
    if (block.recordCount() != int(rows) || byRow.recordCount() != int(rows))
        fail("a block of rows is not as many records", -1, -1);
    for (int r = 0; r < int(rows); ++r) {
        for (int col = 0; col < columnCount; ++col) {
            if (block.state(r, col) != byRow.state(r, col) || !sameValue(block.get(r, col), byRow.get(r, col))) {
                std::fprintf(stderr, "%s: block %s, row %s\n", qPrintable(fieldTypeName(fields[col].type)),
                    qPrintable(block.get(r, col).toString()), qPrintable(byRow.get(r, col).toString()));
                fail("the block and the row read the same bytes as different values", r, col);
            }
        }
    }
    return 0;
}
