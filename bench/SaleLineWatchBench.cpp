// The front-desk sale's line watch on long sales: a scan adds a line (the watch detached,
// as the sale does), then the quantity of one line and the price of another are edited
// in place and posted, so that the watch finds the edited field and the line rule fills
// in the others. Per-action CPU time at 20, 200 and 2,000 lines, and the ratio of 2,000
// to 20 lines measured side by side in one run. Target: the ratio within 1.5x.
// After every change the sale's total is read as its label shows it: kept per change
// (SaleTotal), beside the walk over every line after every signal (LinesTotal4) in the
// same run.
#include "platform/MemDataSet.h"
#include "sales/LineEditWatch.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleTotal.h"
#include "sales/SaleLines.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <time.h>

#include <memory>
#include <random>

using platform::FieldType;
using platform::MemDataSet;

namespace {

constexpr int kBatch = 20; // scans per batch (each with two edits); the lines scanned are dropped after it

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Sale
{
public:
    explicit Sale(int lines, bool keptTotal = true)
        : m_watch(&m_lines, [this](int, const QString &field) { edited(field); })
        , m_total(&m_lines)
    {
        // The sale's total after every signal of its lines, as the window's label follows them.
        auto sum = [this, keptTotal] { m_shown = keptTotal ? m_total.total4() : LinesTotal4(&m_lines); };
        for (auto signal : {&MemDataSet::contentReset, &MemDataSet::stateChanged})
            QObject::connect(&m_lines, signal, sum);
        QObject::connect(&m_lines, &MemDataSet::rowInserted, sum);
        QObject::connect(&m_lines, &MemDataSet::rowRemoved, sum);
        QObject::connect(&m_lines, &MemDataSet::rowChanged, sum);
        m_lines.setFields({{QStringLiteral("ID"), FieldType::String, 38},
            {QStringLiteral("T_L_GOODS_ID"), FieldType::String, 38}, {QStringLiteral("SCRPRICE"), FieldType::Float},
            {QStringLiteral("DISCRATE"), FieldType::Float}, {QStringLiteral("PRICE"), FieldType::Float},
            {QStringLiteral("QTY"), FieldType::Float}, {QStringLiteral("AMT"), FieldType::Float}});
        m_lines.open();
        m_watch.setAttached(true);
        for (int i = 0; i < lines; ++i)
            scan();
        m_base = lines;
    }

    // One batch: kBatch scans, each followed by a quantity edit and a price edit.
    double batchSeconds()
    {
        const double start = threadCpuSeconds();
        for (int i = 0; i < kBatch; ++i) {
            scan();
            editLine(QStringLiteral("QTY"), double(1 + m_random() % 9));
            editLine(QStringLiteral("PRICE"), double(5 + m_random() % 50));
        }
        const double spent = threadCpuSeconds() - start;
        // Back to the same length for the next batch (not measured).
        m_watch.setAttached(false);
        while (m_lines.recordCount() > m_base) {
            m_lines.setRecNo(m_lines.recordCount() - 1);
            m_lines.remove();
        }
        m_lines.mergeChangeLog();
        m_watch.setAttached(true);
        return spent;
    }

    static constexpr int actionsPerBatch() { return 3 * kBatch; }

private:
    void scan()
    {
        m_watch.setAttached(false);
        SaleLineValues v;
        v.QTY = 1;
        v.SCRPRICE = double(10 + m_next % 90);
        v.DISCRATE = 1;
        v.PRICE = v.SCRPRICE;
        v.AMT = v.PRICE;
        m_lines.append();
        m_lines.setValue(QStringLiteral("ID"), QStringLiteral("L%1").arg(m_next, 8, 10, QLatin1Char('0')));
        m_lines.setValue(QStringLiteral("T_L_GOODS_ID"), QStringLiteral("G%1").arg(m_next % 500));
        WriteLineValues(&m_lines, v);
        ++m_next;
        m_watch.setAttached(true);
    }

    // An edit typed into the grid: the row, one field, posted.
    void editLine(const QString &field, double value)
    {
        m_lines.setRecNo(int(m_random() % std::uint32_t(m_lines.recordCount())));
        m_lines.edit();
        m_lines.setValue(field, value);
        m_lines.post();
    }

    void edited(const QString &field)
    {
        SaleLineValues v = ReadLineValues(&m_lines);
        if (ApplyLineEdit(v, field, false))
            WriteLineValues(&m_lines, v);
        ++m_edits;
    }

    MemDataSet m_lines;
    LineEditWatch m_watch;
    SaleTotal m_total;
    qint64 m_shown = 0;
    std::mt19937 m_random {5};
    int m_next = 0;
    int m_base = 0;

public:
    int m_edits = 0;
};

void BM_SaleLineActions(benchmark::State &state)
{
    Sale sale(int(state.range(0)));
    double seconds = 0;
    int batches = 0;
    for (auto _ : state) {
        seconds += sale.batchSeconds();
        ++batches;
    }
    state.counters["per_action_us"] = seconds * 1e6 / (double(batches) * Sale::actionsPerBatch());
    state.counters["edits_seen"] = double(sale.m_edits) / (double(batches) * 2 * kBatch);
}
BENCHMARK(BM_SaleLineActions)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// 20 and 2,000 lines in turn, batch by batch, so that both see the same machine load.
void flatness(benchmark::State &state, bool keptTotal)
{
    Sale small(20, keptTotal);
    Sale large(2000, keptTotal);
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += small.batchSeconds();
        largeSeconds += large.batchSeconds();
    }
    const double actions = double(state.iterations()) * Sale::actionsPerBatch();
    state.counters["us_20_lines"] = smallSeconds * 1e6 / actions;
    state.counters["us_2000_lines"] = largeSeconds * 1e6 / actions;
    state.counters["ratio_2000_to_20"] = largeSeconds / smallSeconds;
}

void BM_SaleLineActionsFlatness(benchmark::State &state)
{
    flatness(state, true);
}
BENCHMARK(BM_SaleLineActionsFlatness)->Unit(benchmark::kMicrosecond);

// The same with the total added up from every line after every signal: the peer.
void BM_SaleLineActionsFlatnessWalkingTotal(benchmark::State &state)
{
    flatness(state, false);
}
BENCHMARK(BM_SaleLineActionsFlatnessWalkingTotal)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
