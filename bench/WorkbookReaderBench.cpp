// Reading a 100,000-row x 10-column .xlsx (shared-string texts, numbers, dates, as a
// spreadsheet program saves it) into a sheet, beside the floor of inflating its parts, one
// QXmlStreamReader pass over each (what the general way costs at the least), and
// python3-openpyxl in read-only mode on the same file. The same rows are also written by
// python3-xlsxwriter and by openpyxl itself (inline strings, every cell typed), when
// /usr/bin/python3 has those modules; a workbook whose writer is missing skips its rows with
// a note naming the module.
// Targets: our CPU time at most half of openpyxl's on each workbook (openpyxl_over_ours >= 2);
// a read within 4x the inflate of its parts (BM_XlsxReader over BM_InflateParts). Instructions
// are counted on the read and on the floor apart (readOnce and BM_InflateParts, one iteration):
//   QT_HASH_SEED=0 setarch -R valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*readOnce*' bench_workbook --benchmark_filter='^BM_XlsxReader/openpyxl$'
//     --benchmark_min_time=0.000001
// and the same with --toggle-collect='*BM_InflateParts*' and
// --benchmark_filter='^BM_(XlsxReader|InflateParts)/openpyxl$' (the first row writes the file).
#include "platform/XlsxReader.h"
#include "platform/ZipReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <ctime>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;
const QString kPython = QStringLiteral("/usr/bin/python3");

QTemporaryDir &runDir()
{
    static QTemporaryDir dir;
    return dir;
}

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs a Python script; false with *note set when it fails (its error output kept).
bool runPython(const QString &script, const QStringList &args, QByteArray *out, QString *note)
{
    QProcess python;
    python.start(kPython, QStringList {QStringLiteral("-c"), script} + args);
    if (!python.waitForFinished(900000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *note = QStringLiteral("python3 failed: %1").arg(QString::fromUtf8(python.readAllStandardError().trimmed()));
        return false;
    }
    *out = python.readAllStandardOutput();
    return true;
}

bool hasModule(const QString &module)
{
    QByteArray out;
    QString note;
    return runPython(QStringLiteral("import ") + module, {}, &out, &note);
}

// A header row and kRows rows of member-like data, written with libxlsxwriter.
QString writeOwnWorkbook(QString *)
{
    const QString path = runDir().filePath(QStringLiteral("libxlsxwriter.xlsx"));
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "会员");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    const char *headers[kColumns]
        = {"编号", "姓名", "手机", "性别", "余额", "积分", "级别", "生日", "建档日期", "备注"};
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], nullptr);
    for (int r = 1; r <= kRows; ++r) {
        const QByteArray code = QByteArray::number(100000 + r);
        const QByteArray name = "会员" + QByteArray::number(r % 5000);
        worksheet_write_string(sheet, lxw_row_t(r), 0, code.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 1, name.constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 2, 13800000000.0 + r, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 3, r % 2 ? "男" : "女", nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 4, (r % 1000) * 1.25, nullptr);
        worksheet_write_number(sheet, lxw_row_t(r), 5, r % 300, nullptr);
        worksheet_write_string(sheet, lxw_row_t(r), 6, r % 3 ? "普通会员" : "金卡会员", nullptr);
        lxw_datetime birthday = {1970 + r % 40, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(sheet, lxw_row_t(r), 7, &birthday, date);
        lxw_datetime created = {2020 + r % 5, 1 + r % 12, 1 + r % 28, 0, 0, 0};
        worksheet_write_datetime(sheet, lxw_row_t(r), 8, &created, date);
        worksheet_write_string(sheet, lxw_row_t(r), 9, r % 10 ? "" : "老会员", nullptr);
    }
    workbook_close(book);
    return path;
}

// The same rows written by a Python module, each as it writes them by default
// (python3-xlsxwriter: shared strings, empty texts kept; openpyxl: inline strings).
const char *const kPythonRows = R"(
import sys, datetime
kind, path, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
headers = ["编号", "姓名", "手机", "性别", "余额", "积分", "级别", "生日", "建档日期", "备注"]
def row(r):
    return [str(100000 + r), "会员%d" % (r % 5000), 13800000000.0 + r, "男" if r % 2 else "女",
            (r % 1000) * 1.25, r % 300, "普通会员" if r % 3 else "金卡会员",
            datetime.date(1970 + r % 40, 1 + r % 12, 1 + r % 28),
            datetime.date(2020 + r % 5, 1 + r % 12, 1 + r % 28), "" if r % 10 else "老会员"]
if kind == "xlsxwriter":
    import xlsxwriter
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("会员")
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    for c, h in enumerate(headers):
        ws.write_string(0, c, h)
    for r in range(1, rows + 1):
        for c, v in enumerate(row(r)):
            if isinstance(v, str):
                ws.write_string(r, c, v)
            elif isinstance(v, datetime.date):
                ws.write_datetime(r, c, v, date)
            else:
                ws.write_number(r, c, v)
    wb.close()
else:
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "会员"
    ws.append(headers)
    for r in range(1, rows + 1):
        ws.append(row(r))
    wb.save(path)
)";

QString writePythonWorkbook(const QString &module, QString *note)
{
    if (!hasModule(module)) {
        *note = QStringLiteral("skipped: /usr/bin/python3 has no module %1").arg(module);
        return {};
    }
    const QString path = runDir().filePath(module + QStringLiteral(".xlsx"));
    QByteArray out;
    if (!runPython(QString::fromUtf8(kPythonRows), {module, path, QString::number(kRows)}, &out, note))
        return {};
    return path;
}

struct Workbook
{
    const char *writer;
    QString (*write)(QString *note);
    QString path;
    QString note; // why there is no workbook
    bool written = false;
};

Workbook g_books[] = {
    {"libxlsxwriter", writeOwnWorkbook, {}, {}},
    {"python-xlsxwriter", [](QString *note) { return writePythonWorkbook(QStringLiteral("xlsxwriter"), note); }, {},
        {}},
    {"openpyxl", [](QString *note) { return writePythonWorkbook(QStringLiteral("openpyxl"), note); }, {}, {}},
};

// The workbook of a row, written on its first use; null (the row skipped) without it.
const Workbook *bookFor(benchmark::State &state, int index)
{
    Workbook &book = g_books[index];
    if (!book.written) {
        book.path = book.write(&book.note);
        book.written = true;
    }
    if (book.path.isEmpty()) {
        state.SkipWithError(book.note.toUtf8().constData());
        return nullptr;
    }
    return &book;
}

bool readOnce(benchmark::State &state, const QString &path)
{
    platform::XlsxReader reader;
    platform::WorkbookSheet sheet;
    if (!reader.read(path, &sheet)) {
        state.SkipWithError(reader.errorString().toUtf8().constData());
        return false;
    }
    state.counters["cells"] = double(qint64(sheet.rowCount()) * sheet.columnCount());
    benchmark::DoNotOptimize(sheet.cell(kRows, kColumns));
    return true;
}

void BM_XlsxReader(benchmark::State &state, int index)
{
    const Workbook *book = bookFor(state, index);
    if (!book)
        return;
    for (auto _ : state) {
        if (!readOnce(state, book->path))
            return;
    }
}

// The file read and every part inflated, each handed to the step.
template <typename Step> void forEachPart(const QString &path, Step step)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    platform::ZipReader zip(file.readAll());
    for (const QString &name : zip.names()) {
        QByteArray part;
        zip.read(name, &part);
        step(part);
    }
}

// The floor: the file read and every part inflated.
void BM_InflateParts(benchmark::State &state, int index)
{
    const Workbook *book = bookFor(state, index);
    if (!book)
        return;
    for (auto _ : state) {
        qint64 bytes = 0;
        forEachPart(book->path, [&](const QByteArray &part) { bytes += part.size(); });
        benchmark::DoNotOptimize(bytes);
    }
}

// The file read, every part inflated, one pass of QXmlStreamReader over each.
void BM_InflateAndOneXmlPass(benchmark::State &state, int index)
{
    const Workbook *book = bookFor(state, index);
    if (!book)
        return;
    for (auto _ : state) {
        qint64 tokens = 0;
        forEachPart(book->path, [&](const QByteArray &part) {
            QXmlStreamReader xml(part);
            while (!xml.atEnd()) {
                xml.readNext();
                ++tokens;
            }
        });
        benchmark::DoNotOptimize(tokens);
    }
}

// openpyxl's read-only mode, every value of every row touched; its CPU time is the one
// the script measures around load and iteration (the interpreter's start and the import
// are left out).
const char *const kOpenpyxlRead = R"(
import sys, time, openpyxl
t = time.process_time()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for row in wb.active.iter_rows(values_only=True):
    for v in row:
        n += v is not None
print(time.process_time() - t, n)
)";

// Our reader and openpyxl in turns on the same workbook: the iteration time is our CPU
// time; openpyxl_ms is openpyxl's, and openpyxl_over_ours the ratio of the two sums.
void BM_XlsxReaderVsOpenpyxl(benchmark::State &state, int index)
{
    const Workbook *book = bookFor(state, index);
    if (!book)
        return;
    static const bool haveOpenpyxl = hasModule(QStringLiteral("openpyxl"));
    if (!haveOpenpyxl) {
        state.SkipWithError("skipped: /usr/bin/python3 has no module openpyxl");
        return;
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        if (!readOnce(state, book->path))
            return;
        const double spent = cpuSeconds() - start;
        state.SetIterationTime(spent);
        ours += spent;
        QByteArray out;
        QString note;
        if (!runPython(QString::fromUtf8(kOpenpyxlRead), {book->path}, &out, &note)) {
            state.SkipWithError(note.toUtf8().constData());
            return;
        }
        theirs += out.trimmed().split(' ').value(0).toDouble();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["openpyxl_ms"] = theirs / n * 1e3;
    state.counters["openpyxl_over_ours"] = ours > 0 ? theirs / ours : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // One row per workbook, named after its writer.
    for (int i = 0; i < int(std::size(g_books)); ++i) {
        const std::string writer = g_books[i].writer;
        benchmark::RegisterBenchmark(("BM_XlsxReader/" + writer).c_str(), BM_XlsxReader, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_InflateParts/" + writer).c_str(), BM_InflateParts, i)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_InflateAndOneXmlPass/" + writer).c_str(), BM_InflateAndOneXmlPass, i)
            ->Unit(benchmark::kMillisecond);
    }
    for (int i = 0; i < int(std::size(g_books)); ++i) {
        const std::string writer = g_books[i].writer;
        benchmark::RegisterBenchmark(("BM_XlsxReaderVsOpenpyxl/" + writer).c_str(), BM_XlsxReaderVsOpenpyxl, i)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
