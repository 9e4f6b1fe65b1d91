// Loading and saving a report template of 2,000 cells (200 rows of 10, texts, a merge every
// ten rows), beside a plain read of the file's bytes and the format's reader and writer alone:
// the surface's load adds the layout (every cell measured), the reader should stay within a
// small multiple of reading the bytes (the ratio benchmark measures all three in one run).
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportTemplateFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <time.h>

namespace {

// No printer: the paper stays the surface's own and nothing is set up.
class NoReportPrinter final : public ReportPrinter
{
public:
    bool isInstalled() const override { return false; }
    bool paper(ReportPaper *) const override { return false; }
    void setPaper(const ReportPaper &) override { }
    QSize pagePixels() const override { return {}; }
    QSize resolution() const override { return {}; }
    bool choosePages(QWidget *) override { return false; }
    bool print(const QString &, const PaintPage &, QString *) override { return false; }
};

NoReportPrinter &noPrinter()
{
    static NoReportPrinter printer;
    return printer;
}

struct TemplateFile
{
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

TemplateFile &templateFile()
{
    static TemplateFile file = [] {
        TemplateFile f;
        f.path = f.dir.filePath(QStringLiteral("bench.rpt"));
        TParvelReport report(nullptr, &noPrinter());
        for (int i = 0; i < 200; ++i) {
            auto *line = new TReportLine;
            line->setParvelReport(&report);
            line->CreateLine(report.LeftMargin(), 10, 700);
            line->setBandProPerty(QStringLiteral("内容"));
            for (int j = 0; j < 10; ++j)
                line->Cells()[j]->setCellText(QStringLiteral("单元格%1-%2").arg(i).arg(j));
            report.LineList().append(line);
        }
        for (int i = 0; i + 1 < 200; i += 10)
            report.LineList()[i]->Cells()[0]->AddOwnedCell(report.LineList()[i + 1]->Cells()[0]);
        report.UpdateLines(true);
        report.SaveToFile(f.path);
        f.size = QFileInfo(f.path).size();
        return f;
    }();
    return file;
}

QByteArray fileBytes()
{
    QFile file(templateFile().path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_ReadFileBytes(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fileBytes());
    state.SetBytesProcessed(state.iterations() * templateFile().size);
}
BENCHMARK(BM_ReadFileBytes);

void BM_ReadTemplateFormat(benchmark::State &state)
{
    for (auto _ : state) {
        ReportTemplate t;
        benchmark::DoNotOptimize(ReadReportTemplate(fileBytes(), &t));
    }
    state.SetBytesProcessed(state.iterations() * templateFile().size);
}
BENCHMARK(BM_ReadTemplateFormat);

void BM_WriteTemplateFormat(benchmark::State &state)
{
    ReportTemplate t;
    ReadReportTemplate(fileBytes(), &t);
    for (auto _ : state) {
        QByteArray out;
        benchmark::DoNotOptimize(WriteReportTemplate(t, &out));
    }
    state.SetBytesProcessed(state.iterations() * templateFile().size);
}
BENCHMARK(BM_WriteTemplateFormat);

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The format's reader and writer against the byte read, taken turn about in one run so that a
// busy machine slows all three alike: read_ratio and write_ratio are their CPU times over the
// byte read's.
void BM_TemplateAgainstByteRead(benchmark::State &state)
{
    ReportTemplate loaded;
    ReadReportTemplate(fileBytes(), &loaded);
    double bytesSeconds = 0;
    double readSeconds = 0;
    double writeSeconds = 0;
    for (auto _ : state) {
        double start = threadCpuSeconds();
        benchmark::DoNotOptimize(fileBytes());
        bytesSeconds += threadCpuSeconds() - start;

        start = threadCpuSeconds();
        {
            ReportTemplate t;
            benchmark::DoNotOptimize(ReadReportTemplate(fileBytes(), &t));
        }
        readSeconds += threadCpuSeconds() - start;

        start = threadCpuSeconds();
        {
            QByteArray out;
            benchmark::DoNotOptimize(WriteReportTemplate(loaded, &out));
        }
        writeSeconds += threadCpuSeconds() - start;
    }
    state.counters["read_ratio"] = readSeconds / bytesSeconds;
    state.counters["write_ratio"] = writeSeconds / bytesSeconds;
}
BENCHMARK(BM_TemplateAgainstByteRead)->Unit(benchmark::kMillisecond);

void BM_SurfaceLoadFromFile(benchmark::State &state)
{
    TParvelReport report(nullptr, &noPrinter());
    for (auto _ : state)
        benchmark::DoNotOptimize(report.LoadFromFile(templateFile().path));
    state.SetBytesProcessed(state.iterations() * templateFile().size);
}
BENCHMARK(BM_SurfaceLoadFromFile)->Unit(benchmark::kMillisecond);

void BM_SurfaceSaveToFile(benchmark::State &state)
{
    TParvelReport report(nullptr, &noPrinter());
    report.LoadFromFile(templateFile().path);
    const QString path = templateFile().dir.filePath(QStringLiteral("saved.rpt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(report.SaveToFile(path));
    state.SetBytesProcessed(state.iterations() * templateFile().size);
}
BENCHMARK(BM_SurfaceSaveToFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
