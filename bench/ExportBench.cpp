// A grid of 100,000 rows x 20 columns (texts, numbers, dates) written to xlsx in
// constant-memory mode: the sheet-by-sheet and the grid's own ways over a data set,
// beside the floor of libxlsxwriter writing the same cells from ready arrays in a
// plain loop. Target: within 2x of the floor; the heap flat in the row count
// (counter heap_MiB: the most the heap grew while the rows were written). The same
// grid as tab-separated text and as HTML, which write the texts as they are stored.
#include "foundation/ExportWriters.h"
#include "platform/MemDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <malloc.h>

#include <string>
#include <vector>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// A multiple of the five types in typeOf, so each type fills exactly four columns.
constexpr int kColumns = 20;

// Cycles through the five types by column: column 7 gives 7 % 5 = 2, an Integer. Filling, the
// ready arrays and the text flags all ask here, so the order can change in one place.
FieldType typeOf(int c)
{
    static const FieldType types[]
        = {FieldType::String, FieldType::WideString, FieldType::Integer, FieldType::Float, FieldType::DateTime};
    return types[c % 5];
}

void fill(MemDataSet &ds, int rows)
{
    QList<platform::FieldDef> fields;
    for (int c = 0; c < kColumns; ++c)
        fields.append({QStringLiteral("F%1").arg(c), typeOf(c)});
    ds.setFields(fields);
    ds.reserve(rows);
    // One buffer serves all rows; each pass assigns every cell, so nothing is left over from the
    // row before.
    std::vector<Value> row(kColumns);
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        for (int c = 0; c < kColumns; ++c) {
            switch (typeOf(c)) {
            case FieldType::String:
                // Differs in every cell: row 42 of column 5 gives CODE0000042-5.
                row[size_t(c)] = QStringLiteral("CODE%1-%2").arg(i, 7, 10, QLatin1Char('0')).arg(c);
                break;
            case FieldType::WideString:
                // The names repeat after 9973 rows, and the wide columns of one row hold the same
                // text.
                row[size_t(c)] = QStringLiteral("会员姓名%1").arg(i % 9973);
                break;
            case FieldType::Integer:
                row[size_t(c)] = Value(i * 7 + c);
                break;
            case FieldType::Float:
                // Steps of a quarter, which a double holds exactly: row 1003 of column 3 gives 3 *
                // 1.25 + 3 = 6.75.
                row[size_t(c)] = Value((i % 1000) * 1.25 + c);
                break;
            default:
                // 61 seconds a row moves both minute and second: row 60 is 3660 seconds on,
                // 09:01:00.
                row[size_t(c)] = Value(base.addSecs(qint64(i) * 61));
                break;
            }
        }
        ds.appendLoaded(row);
    }
    ds.open();
}

QList<ExportColumn> columnsOf(const MemDataSet &ds)
{
    QList<ExportColumn> columns;
    for (const platform::FieldDef &f : ds.fields())
        columns.append(ExportColumn(f.name, f.name, ExportKindOf(f.type)));
    return columns;
}

// Adds the blocks malloc maps separately (hblkhd) to those in its arenas (uordblks); without them
// large buffers would be missed. The figure covers the whole process, the loaded data set
// included, so only differences between two readings mean anything.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Follows the heap while the rows are read.
class HeapWatch : public ExportSource
{
public:
    // The baseline is read here, so the watch must be made after the data set is filled and right
    // before the writer runs.
    explicit HeapWatch(const ExportSource &inner)
        : m_inner(inner)
        , m_start(heapInUse())
    { }
    QList<ExportColumn> columns() const override { return m_inner.columns(); }
    qint64 rowCount() const override { return m_inner.rowCount(); }
    void readRow(qint64 row, ExportRow &out) const override
    {
        // Sampled rather than read on every row to keep the cost of mallinfo2 out of the timing:
        // 100,000 rows give 100 readings.
        if (row % 1000 == 0)
            m_peak = std::max(m_peak, heapInUse());
        m_inner.readRow(row, out);
    }
    // The test keeps the unsigned subtraction from wrapping when the heap shrank or no row was
    // read (the peak is then still 0). Growth of 3,145,728 bytes gives 3.
    double grownMiB() const { return m_peak > m_start ? double(m_peak - m_start) / (1 << 20) : 0; }

private:
    // Held by reference: the wrapped source must outlive the watch.
    const ExportSource &m_inner;
    size_t m_start;
    // Mutable because readRow is const in the interface.
    mutable size_t m_peak = 0;
};

void BM_PlainLibxlsxwriter(benchmark::State &state)
{
    const int rows = int(state.range(0));
    MemDataSet ds;
    fill(ds, rows);
    // The cells ready to write: UTF-8 texts and numbers, no conversion in the loop.
    std::vector<std::string> texts(size_t(rows) * kColumns);
    // Parallel to texts under the same index; each cell uses one of the two arrays and leaves its
    // slot in the other at the default.
    std::vector<double> numbers(size_t(rows) * kColumns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const Value v = ds.valueAt(r, c);
            // Row-major index, widened before multiplying: row 2, column 3 gives 43. The timed
            // loop must compute it the same way.
            const size_t k = size_t(r) * kColumns + size_t(c);
            if (typeOf(c) == FieldType::String || typeOf(c) == FieldType::WideString)
                texts[k] = v.toString().toStdString();
            else
                numbers[k] = typeOf(c) == FieldType::DateTime ? SpreadsheetSerial(v) : v.toDouble();
        }
    }
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("plain.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook_options options {};
        // In this mode libxlsxwriter keeps only the current row in memory, so the cells below must
        // be written row by row, top to bottom.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
        // The captions take row 0, hence r + 1 for the data.
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), "caption", nullptr);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const size_t k = size_t(r) * kColumns + size_t(c);
                const FieldType t = typeOf(c);
                if (t == FieldType::String || t == FieldType::WideString)
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), texts[k].c_str(), nullptr);
                else
                    worksheet_write_number(
                        sheet, lxw_row_t(r + 1), lxw_col_t(c), numbers[k], t == FieldType::DateTime ? date : nullptr);
            }
        }
        // Packs the file and frees the workbook with its sheet and format, so it belongs to the
        // timed work and none of the three pointers may be used afterwards.
        workbook_close(book);
    }
    state.counters["rows"] = rows;
}

void BM_SheetsXlsx(benchmark::State &state)
{
    const int rows = int(state.range(0));
    MemDataSet ds;
    fill(ds, rows);
    const DataSetExportSource source(&ds, columnsOf(ds));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sheets.xlsx"));
    SheetExportOptions options;
    options.sheetName = QStringLiteral("明细");
    options.textColumns = QList<bool>(kColumns, false);
    // Flags the String and DateTime columns, 8 of the 20; the WideString ones stay unflagged.
    for (int c = 0; c < kColumns; ++c)
        options.textColumns[c] = typeOf(c) == FieldType::String || typeOf(c) == FieldType::DateTime;
    double grown = 0;
    for (auto _ : state) {
        // A fresh watch for each iteration restarts the baseline; the largest growth of the
        // iterations is reported.
        const HeapWatch watch(source);
        if (!WriteSheetsXlsx(watch, path, options).ok)
            state.SkipWithError("export failed");
        grown = std::max(grown, watch.grownMiB());
    }
    state.counters["rows"] = rows;
    state.counters["heap_MiB"] = grown;
}

// The same measurement as BM_SheetsXlsx through the grid's writer, which is given no sheet options
// here.
void BM_GridXlsx(benchmark::State &state)
{
    const int rows = int(state.range(0));
    MemDataSet ds;
    fill(ds, rows);
    const DataSetExportSource source(&ds, columnsOf(ds));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("grid.xlsx"));
    double grown = 0;
    for (auto _ : state) {
        const HeapWatch watch(source);
        if (!WriteGridXlsx(watch, path).ok)
            state.SkipWithError("export failed");
        grown = std::max(grown, watch.grownMiB());
    }
    state.counters["rows"] = rows;
    state.counters["heap_MiB"] = grown;
}

// Shared body for the formats without a heap counter: the writer reads the source directly, with
// no watch between. Write is called with the source and the path and must return a result with an
// ok member.
template <typename Write> void writeGrid(benchmark::State &state, const QString &name, Write write)
{
    const int rows = int(state.range(0));
    MemDataSet ds;
    fill(ds, rows);
    const DataSetExportSource source(&ds, columnsOf(ds));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    for (auto _ : state) {
        if (!write(source, path).ok)
            state.SkipWithError("export failed");
    }
    state.counters["rows"] = rows;
}

void BM_GridText(benchmark::State &state)
{
    writeGrid(state, QStringLiteral("grid.txt"), WriteGridText);
}

void BM_GridHtml(benchmark::State &state)
{
    // The lambda supplies the title, fitting the three-argument writer to the two-argument call in
    // writeGrid.
    writeGrid(state, QStringLiteral("grid.html"), [](const ExportSource &source, const QString &path) {
        return WriteGridHtml(source, path, QStringLiteral("明细"));
    });
}

} // namespace

// Arg is the row count. The floor runs only at 100,000, so compare it with the lines of that size.
BENCHMARK(BM_PlainLibxlsxwriter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// Several row counts, so that heap_MiB can be compared between them.
BENCHMARK(BM_SheetsXlsx)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridXlsx)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridText)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridHtml)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must precede the run: it takes the benchmark flags, such as the filter, out of argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
