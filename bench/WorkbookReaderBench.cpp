// Reading a 100,000-row x 10-column .xlsx (shared-string texts, numbers, dates, as a
// spreadsheet program saves it) into a sheet, beside the floor of inflating its parts and
// one QXmlStreamReader pass over each, and beside python3-openpyxl in read-only mode on the
// same file. Targets: within 2x of the floor; faster than openpyxl.
#include "platform/XlsxReader.h"
#include "platform/ZipReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

// Written once per run: a header row and kRows rows of member-like data.
QString workbookPath()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath(QStringLiteral("members.xlsx"));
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

void BM_XlsxReader(benchmark::State &state)
{
    const QString path = workbookPath();
    qint64 cells = 0;
    for (auto _ : state) {
        platform::XlsxReader reader;
        platform::WorkbookSheet sheet;
        if (!reader.read(path, &sheet)) {
            state.SkipWithError(reader.errorString().toUtf8().constData());
            return;
        }
        cells = qint64(sheet.rowCount()) * sheet.columnCount();
        benchmark::DoNotOptimize(sheet.cell(kRows, kColumns));
    }
    state.counters["cells"] = double(cells);
}

// The floor: the file read, every part inflated, one pass of the XML reader over each.
void BM_InflateAndOneXmlPass(benchmark::State &state)
{
    const QString path = workbookPath();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        platform::ZipReader zip(file.readAll());
        qint64 tokens = 0;
        for (const QString &name : zip.names()) {
            QByteArray bytes;
            zip.read(name, &bytes);
            QXmlStreamReader xml(bytes);
            while (!xml.atEnd()) {
                xml.readNext();
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
}

// openpyxl's read-only mode, every value of every row touched; the time is the one the
// script measures around load and iteration (the interpreter's start is left out).
void BM_OpenpyxlReadOnly(benchmark::State &state)
{
    const QString path = workbookPath();
    const QString script = QStringLiteral("import sys, time, openpyxl\n"
                                          "t = time.perf_counter()\n"
                                          "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                          "n = 0\n"
                                          "for row in wb.active.iter_rows(values_only=True):\n"
                                          "    for v in row:\n"
                                          "        n += v is not None\n"
                                          "print(time.perf_counter() - t, n)\n");
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3-openpyxl did not run");
            return;
        }
        const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
        state.SetIterationTime(out.value(0).toDouble());
    }
}

} // namespace

BENCHMARK(BM_XlsxReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndOneXmlPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
