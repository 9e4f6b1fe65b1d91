// Laying out a master/detail report of 1,000 detail rows (title, page head with the page
// count, column heads, five fields per row, table sum, summary, page foot; 40 rows a table,
// 25 pages) and painting its pages into a PDF, beside plain QPainter drawing the same texts
// at the same places into a PDF in the same run. The report should make at least 100 pages
// a second and stay within 2.5 times the plain drawing. The sized ratio (1,000, 10,000 and
// 100,000 detail rows, both measured in CPU time in the same run) should stay within 1.2x
// at every size, and within 1.10x in instructions; the report's time per row should not
// grow with the rows. The fresh-breaks row (the first printing of new rows) has no target.
#include "reports/ParvelReportStyle.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/TextMeasurer.h"
#include "tests/reports/LayoutBenchReport.h"
#include "tests/support/FakeReportPrinter.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int DetailRows = 1000;

LayoutBenchReport::Data &data(int rows = DetailRows)
{
    static std::map<int, std::unique_ptr<LayoutBenchReport::Data>> made;
    std::unique_ptr<LayoutBenchReport::Data> &d = made[rows];
    if (!d)
        d = std::make_unique<LayoutBenchReport::Data>(rows);
    return *d;
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void loadReport(TParvelReportStyle &report, int rows = DetailRows)
{
    LayoutBenchReport::load(report, LayoutBenchReport::billTemplate(), data(rows));
}

std::unique_ptr<QPdfWriter> pdfWriter(QBuffer &out)
{
    auto writer = std::make_unique<QPdfWriter>(&out);
    writer->setPageSize(QPageSize(QPageSize::A4));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer->setResolution(96);
    return writer;
}

// Lays the report out and paints its pages into a PDF; the number of pages, 0 when the layout failed.
qint64 reportToPdf(TParvelReportStyle &report)
{
    report.setRowsPerPage(0);
    if (!report.PreparePrint(false))
        return 0;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    auto writer = pdfWriter(out);
    QPainter painter(writer.get());
    for (size_t i = 0; i < report.Pages().size(); ++i) {
        if (i > 0)
            writer->newPage();
        report.Pages().at(i)->paint(painter);
    }
    painter.end();
    benchmark::DoNotOptimize(out.size());
    return qint64(report.Pages().size());
}

void BM_ReportLayoutAndPdf(benchmark::State &state)
{
    FakeReportPrinter printer(false);
    TParvelReportStyle report(&printer);
    loadReport(report);
    qint64 pages = 0;
    for (auto _ : state) {
        const qint64 made = reportToPdf(report);
        if (made == 0) {
            state.SkipWithError("layout failed");
            return;
        }
        pages += made;
    }
    state.counters["pages"] = double(report.Pages().size());
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReportLayoutAndPdf)->Unit(benchmark::kMillisecond);

void BM_ReportLayoutOnly(benchmark::State &state)
{
    FakeReportPrinter printer(false);
    TParvelReportStyle report(&printer);
    loadReport(report);
    for (auto _ : state) {
        report.setRowsPerPage(0);
        benchmark::DoNotOptimize(report.PreparePrint(false));
    }
}
BENCHMARK(BM_ReportLayoutOnly)->Unit(benchmark::kMillisecond);

// The texts of the report's pages at their cell rectangles.
struct PlainText
{
    QRect rect;
    QString text;
};
using PlainPages = QList<QList<PlainText>>;

PlainPages plainPages(int rows = DetailRows)
{
    FakeReportPrinter printer(false);
    TParvelReportStyle report(&printer);
    loadReport(report, rows);
    report.PreparePrint(false);
    PlainPages pages;
    for (const auto &page : report.Pages()) {
        QList<PlainText> &texts = pages.emplace_back();
        for (const TReportLine *line : page->lines()) {
            for (const TReportCell *cell : line->Cells())
                texts.append({cell->TextRect().toQRect(), cell->CellText()});
        }
    }
    return pages;
}

// The same texts drawn with one call each.
void plainToPdf(const PlainPages &pages)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    auto writer = pdfWriter(out);
    QPainter painter(writer.get());
    painter.setFont(FontFromLogFont(DefaultCellFont()));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer->newPage();
        for (const PlainText &t : pages.at(i))
            painter.drawText(t.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, t.text);
    }
    painter.end();
    benchmark::DoNotOptimize(out.size());
}

void BM_PlainPainterPdf(benchmark::State &state)
{
    const PlainPages pages = plainPages();
    for (auto _ : state)
        plainToPdf(pages);
    state.counters["pages_per_s"]
        = benchmark::Counter(double(pages.size() * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainPainterPdf)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so that the ratio sees the same machine load.
void BM_ReportOverPlainRatio(benchmark::State &state)
{
    FakeReportPrinter printer(false);
    TParvelReportStyle report(&printer);
    loadReport(report);
    const PlainPages pages = plainPages();
    qint64 reportNs = 0;
    qint64 plainNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        reportToPdf(report);
        reportNs += timer.nsecsElapsed();
        timer.start();
        plainToPdf(pages);
        plainNs += timer.nsecsElapsed();
    }
    state.counters["ratio"] = plainNs > 0 ? double(reportNs) / double(plainNs) : 0;
}
BENCHMARK(BM_ReportOverPlainRatio)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same pair at a growing number of detail rows, in CPU time. The pages of the two go
// out in turn, page by page, so that both see the same load on a shared machine; one report
// before the first timed one lets every size find the text breaks of the last printing.
// The fresh-breaks row forgets those breaks before each report, as the first printing of new
// rows finds none: each text is then laid out to measure it and again to paint it.
struct PdfTarget
{
    QBuffer out;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    PdfTarget()
    {
        out.open(QIODevice::WriteOnly);
        writer = pdfWriter(out);
        painter = std::make_unique<QPainter>(writer.get());
    }
};

template <typename Work> void timed(double &sum, Work &&work)
{
    const double start = threadCpuSeconds();
    work();
    sum += threadCpuSeconds() - start;
}

// Each side's work goes through one of these two, never inlined, so that instructions can be
// counted on each side of one iteration:
//   QT_HASH_SEED=0 setarch -R valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*reportSide*' --toggle-collect='*plainSide*' bench_report_layout
//     --benchmark_filter='BM_ReportOverPlainBySize/1000/'
// then the inclusive counts of callgrind_annotate --inclusive=yes for the reportSide<...>
// instantiations, summed, over those of plainSide<...>. A fixed hash seed and no address
// randomisation keep both sides' counts within a few hundred thousand of each other from
// run to run (Qt's hashes and the heap otherwise move them by a million).
template <typename Work> [[gnu::noinline]] void reportSide(double &sum, Work &&work)
{
    timed(sum, work);
}

template <typename Work> [[gnu::noinline]] void plainSide(double &sum, Work &&work)
{
    timed(sum, work);
}

void reportOverPlainBySize(benchmark::State &state, bool freshBreaks)
{
    const int rows = int(state.range(0));
    FakeReportPrinter printer(false);
    TParvelReportStyle report(&printer);
    loadReport(report, rows);
    const PlainPages pages = plainPages(rows);
    reportToPdf(report);
    double reportCpu = 0;
    double plainCpu = 0;
    for (auto _ : state) {
        if (freshBreaks)
            ForgetReportTextBreaks();
        std::unique_ptr<PdfTarget> reportPdf;
        std::unique_ptr<PdfTarget> plainPdf;
        reportSide(reportCpu, [&] {
            report.setRowsPerPage(0);
            report.PreparePrint(false);
            reportPdf = std::make_unique<PdfTarget>();
        });
        plainSide(plainCpu, [&] {
            plainPdf = std::make_unique<PdfTarget>();
            plainPdf->painter->setFont(FontFromLogFont(DefaultCellFont()));
        });
        const qsizetype count = qMin(qsizetype(report.Pages().size()), pages.size());
        for (qsizetype i = 0; i < count; ++i) {
            reportSide(reportCpu, [&] {
                if (i > 0)
                    reportPdf->writer->newPage();
                report.Pages().at(size_t(i))->paint(*reportPdf->painter);
            });
            plainSide(plainCpu, [&] {
                if (i > 0)
                    plainPdf->writer->newPage();
                for (const PlainText &t : pages.at(i))
                    plainPdf->painter->drawText(t.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, t.text);
            });
        }
        reportSide(reportCpu, [&] {
            reportPdf->painter->end();
            benchmark::DoNotOptimize(reportPdf->out.size());
            reportPdf.reset();
        });
        plainSide(plainCpu, [&] {
            plainPdf->painter->end();
            benchmark::DoNotOptimize(plainPdf->out.size());
            plainPdf.reset();
        });
    }
    const double n = double(state.iterations());
    state.counters["pages"] = double(pages.size());
    state.counters["report_ms"] = reportCpu * 1e3 / n;
    state.counters["plain_ms"] = plainCpu * 1e3 / n;
    state.counters["report_us_per_row"] = reportCpu * 1e6 / n / rows;
    state.counters["plain_us_per_row"] = plainCpu * 1e6 / n / rows;
    state.counters["ratio"] = plainCpu > 0 ? reportCpu / plainCpu : 0;
}

void BM_ReportOverPlainBySize(benchmark::State &state)
{
    reportOverPlainBySize(state, false);
}
BENCHMARK(BM_ReportOverPlainBySize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReportOverPlainFreshBreaks(benchmark::State &state)
{
    reportOverPlainBySize(state, true);
}
BENCHMARK(BM_ReportOverPlainFreshBreaks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallFontTable();
    {
        // The first report of a run measures every text afresh (later ones find the breaks kept).
        FakeReportPrinter printer(false);
        TParvelReportStyle report(&printer);
        loadReport(report);
        QElapsedTimer timer;
        timer.start();
        const qint64 pages = reportToPdf(report);
        std::printf("first report of the run: %lld pages in %.1f ms\n", pages, timer.nsecsElapsed() / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
