// The grid over a data set of 100,000 rows x 20 columns, beside a minimal table model
// over a std::vector of the same values: first paint, one page of scrolling anywhere,
// sorting by a text column (beside std::stable_sort of the same keys), footer sums of
// every row, grouping by one column, and the memory the view adds to the data set.
// Targets: first paint within 2x of the minimal model and <= 50 ms; a page <= 16 ms;
// sorting within 3x; sums <= 10 ms; grouping <= 200 ms; the view <= 10 % of the set.
// At 1,000,000 rows (the sized benchmarks, the minimal model measured in the same run):
// first paint within 1.2x the minimal model, grouping under 500 ms of CPU, and an edited
// value reaching the footer without a walk over every row. A grid over a freshly opened
// set takes its footer sums from the set, which counts them as it opens.
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "platform/MemDataSet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

using controls::EditorKind;
using controls::GridColumn;
using controls::GridView;
using controls::SummaryKind;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

constexpr int kRows = 100000;
// The minimal model keeps the values of at most this many rows and repeats them below:
// a first paint reads only the rows on the screen.
constexpr int kValueRows = 100000;
constexpr int kColumns = 20;
const QSize kViewSize(1200, 700);

FieldType typeOf(int column)
{
    static const FieldType types[]
        = {FieldType::Integer, FieldType::String, FieldType::Currency, FieldType::WideString, FieldType::Date};
    return types[column % 5];
}

Value valueOf(int row, int column, quint32 seed)
{
    switch (typeOf(column)) {
    case FieldType::Integer:
        return int(seed % 100000);
    case FieldType::Currency:
        return (seed % 1000000) / 100.0;
    case FieldType::Date:
        return QDate(2000, 1, 1).addDays(seed % 9000);
    case FieldType::WideString:
        return QStringLiteral("会员%1").arg(seed % 5000);
    default:
        return QStringLiteral("M%1-%2").arg(seed % 100000, 6, 10, QLatin1Char('0')).arg(row % 7);
    }
}

// The data set and, for the baseline, the same values as QVariants in a vector.
struct Fixture
{
    std::unique_ptr<MemDataSet> set = std::make_unique<MemDataSet>();
    std::vector<QVariant> values;
    std::size_t setBytes = 0;
    int rows = 0;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped (large) ones
}

Fixture &fixture(int rows = kRows)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture> &f = fixtures[rows];
    if (!f) {
        f = std::make_unique<Fixture>();
        Fixture &out = *f;
        out.rows = rows;
        const std::size_t before = heapInUse();
        QList<platform::FieldDef> fields;
        for (int c = 0; c < kColumns; ++c)
            fields.append({QStringLiteral("F%1").arg(c), typeOf(c)});
        out.set->setFields(fields);
        out.set->reserve(rows);
        std::vector<Value> row(kColumns);
        std::mt19937 random(7);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                row[c] = (r + c) % 17 == 0 ? Value::null() : valueOf(r, c, quint32(random()));
            out.set->appendLoaded(row);
        }
        out.set->open();
        out.setBytes = heapInUse() - before;
        const int valueRows = std::min(rows, kValueRows);
        out.values.reserve(std::size_t(valueRows) * kColumns);
        for (int r = 0; r < valueRows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                out.values.push_back(out.set->valueAt(r, c).toVariant());
        }
    }
    return *f;
}

class VectorModel : public QAbstractTableModel
{
public:
    explicit VectorModel(const std::vector<QVariant> &values, int rows = kRows)
        : m_values(values)
        , m_rows(rows)
    { }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        const std::size_t row = std::size_t(index.row() % kValueRows);
        return m_values[row * kColumns + index.column()].toString();
    }

private:
    const std::vector<QVariant> &m_values;
    int m_rows;
};

// Opened again, the set counts its number totals anew (the other benchmarks read the
// rows as loaded, with the totals of a freshly opened set).
void reopen(MemDataSet &set)
{
    set.close();
    set.open();
}

std::unique_ptr<GridView> makeGrid(MemDataSet *set)
{
    auto grid = std::make_unique<GridView>();
    grid->setDataSet(set);
    for (int c = 0; c < kColumns; ++c) {
        GridColumn column;
        column.fieldName = QStringLiteral("F%1").arg(c);
        column.editor = typeOf(c) == FieldType::Currency ? EditorKind::Number : EditorKind::Text;
        if (c == 2)
            column.summary = SummaryKind::Sum;
        grid->addColumn(column);
    }
    grid->resize(kViewSize);
    return grid;
}

void BM_FirstPaint_MinimalModel(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        VectorModel model(f.values);
        QTableView view;
        view.setModel(&model);
        view.resize(kViewSize);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_FirstPaint_MinimalModel)->Unit(benchmark::kMillisecond);

void BM_FirstPaint_Grid(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        auto grid = makeGrid(f.set.get());
        benchmark::DoNotOptimize(grid->grab());
    }
}
BENCHMARK(BM_FirstPaint_Grid)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePageAnywhere_Grid(benchmark::State &state)
{
    Fixture &f = fixture();
    auto grid = makeGrid(f.set.get());
    grid->grab();
    QScrollBar *bar = grid->table()->verticalScrollBar();
    std::mt19937 random(11);
    for (auto _ : state) {
        bar->setValue(int(random() % std::uint32_t(bar->maximum() + 1)));
        benchmark::DoNotOptimize(grid->table()->viewport()->grab());
    }
}
BENCHMARK(BM_ScrollOnePageAnywhere_Grid)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn_StableSortOfKeys(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<QString> keys;
    for (int r = 0; r < kRows; ++r)
        keys.push_back(f.set->valueAt(r, 1).toString());
    for (auto _ : state) {
        std::vector<QString> copy = keys;
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortTextColumn_StableSortOfKeys)->Unit(benchmark::kMillisecond);

void BM_SortTextColumn_Grid(benchmark::State &state)
{
    Fixture &f = fixture();
    controls::GridModel model;
    model.setDataSet(f.set.get());
    GridColumn column;
    column.fieldName = QStringLiteral("F1");
    model.addColumn(column);
    bool descending = false;
    for (auto _ : state) {
        model.sortBy(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}
BENCHMARK(BM_SortTextColumn_Grid)->Unit(benchmark::kMillisecond);

void BM_FooterSumOfAllRows(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    controls::GridModel model;
    model.setDataSet(f.set.get());
    GridColumn column;
    column.fieldName = QStringLiteral("F2");
    column.summary = SummaryKind::Sum;
    model.addColumn(column);
    // A posted edit drops the totals the set counted as it opened: the grid counts the rows.
    f.set->first();
    f.set->edit();
    f.set->post();
    for (auto _ : state) {
        model.setColumn(0, column); // drops the cached sum
        benchmark::DoNotOptimize(model.summaryValue(0));
    }
    reopen(*f.set);
}
BENCHMARK(BM_FooterSumOfAllRows)->Arg(kRows)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The footer sum of one column counted afresh each time.
void timeFooterSum(benchmark::State &state, MemDataSet *set, const QString &field)
{
    controls::GridModel model;
    model.setDataSet(set);
    GridColumn column;
    column.fieldName = field;
    column.summary = SummaryKind::Sum;
    model.addColumn(column);
    for (auto _ : state) {
        model.setColumn(0, column); // drops the cached sum
        benchmark::DoNotOptimize(model.footerText(0));
    }
}

// A sum over a text column reads every text to see whether it holds a number.
void BM_FooterSumOfTextColumn(benchmark::State &state)
{
    timeFooterSum(state, fixture().set.get(), QStringLiteral("F1"));
}
BENCHMARK(BM_FooterSumOfTextColumn)->Unit(benchmark::kMillisecond);

// The same over a text column whose texts are amounts ("1234.56"), each read as a number.
void BM_FooterSumOfAmountTexts(benchmark::State &state)
{
    MemDataSet set;
    set.setFields({{QStringLiteral("AMOUNT"), FieldType::String, 20}});
    set.reserve(kRows);
    std::mt19937 random(7);
    for (int r = 0; r < kRows; ++r)
        set.appendLoaded({r % 17 == 0 ? Value::null() : Value(QString::number((random() % 10000000) / 100.0, 'f', 2))});
    set.open();
    timeFooterSum(state, &set, QStringLiteral("AMOUNT"));
}
BENCHMARK(BM_FooterSumOfAmountTexts)->Unit(benchmark::kMillisecond);

void BM_GroupByOneColumn(benchmark::State &state)
{
    Fixture &f = fixture();
    controls::GridModel model;
    model.setDataSet(f.set.get());
    for (int c = 0; c < 4; ++c) {
        GridColumn column;
        column.fieldName = QStringLiteral("F%1").arg(c == 0 ? 3 : c);
        column.summary = c == 2 ? SummaryKind::Sum : SummaryKind::None;
        model.addColumn(column);
    }
    for (auto _ : state) {
        model.setGroupColumns({0}); // 5,000 member names
        state.PauseTiming();
        model.setGroupColumns({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GroupByOneColumn)->Unit(benchmark::kMillisecond);

// The minimal model and the grid in turn, each built and painted once per iteration.
void BM_FirstPaintBesideMinimalModel(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    double minimal = 0;
    double grid = 0;
    for (auto _ : state) {
        double start = threadCpuSeconds();
        {
            VectorModel model(f.values, f.rows);
            QTableView view;
            view.setModel(&model);
            view.resize(kViewSize);
            benchmark::DoNotOptimize(view.grab());
        }
        minimal += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        {
            auto g = makeGrid(f.set.get());
            benchmark::DoNotOptimize(g->grab());
        }
        grid += threadCpuSeconds() - start;
    }
    const double n = double(state.iterations());
    state.counters["minimal_ms"] = minimal * 1e3 / n;
    state.counters["grid_ms"] = grid * 1e3 / n;
    state.counters["ratio"] = grid / minimal;
}
BENCHMARK(BM_FirstPaintBesideMinimalModel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One value of the summed column edited through the grid, then the footer painted:
// CPU time per edit, beside the same edits with the footer off.
void BM_EditThenPaintFooter(benchmark::State &state)
{
    constexpr int kEdits = 200;
    Fixture &f = fixture(int(state.range(0)));
    double withFooter = 0;
    double without = 0;
    for (auto _ : state) {
        for (const bool footer : {true, false}) {
            auto grid = makeGrid(f.set.get());
            grid->grab();
            controls::GridModel *model = grid->model();
            std::mt19937 random(3);
            const double start = threadCpuSeconds();
            for (int i = 0; i < kEdits; ++i) {
                const int row = int(random() % std::uint32_t(f.rows));
                model->setData(model->index(row, 2), QVariant(double(random() % 100000) / 100.0), Qt::EditRole);
                if (footer)
                    benchmark::DoNotOptimize(model->footerText(2));
            }
            (footer ? withFooter : without) += threadCpuSeconds() - start;
        }
    }
    f.set->cancelUpdates();
    reopen(*f.set);
    const double edits = double(kEdits) * double(state.iterations());
    state.counters["per_edit_us"] = withFooter * 1e6 / edits;
    state.counters["no_footer_us"] = without * 1e6 / edits;
}
BENCHMARK(BM_EditThenPaintFooter)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Opening the set and the footer's first ask of the totals of its four number columns,
// which the set counts then over every row.
void BM_OpenCountingTotals(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    controls::GridModel model;
    model.setDataSet(f.set.get());
    std::vector<int> summed;
    for (int c = 0; c < kColumns; ++c) {
        GridColumn column;
        column.fieldName = QStringLiteral("F%1").arg(c);
        if (typeOf(c) == FieldType::Currency) {
            column.summary = SummaryKind::Sum;
            summed.push_back(c);
        }
        model.addColumn(column);
    }
    for (auto _ : state) {
        reopen(*f.set);
        for (int c : summed)
            benchmark::DoNotOptimize(model.footerText(c));
    }
}
BENCHMARK(BM_OpenCountingTotals)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GroupByOneColumnSized(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    controls::GridModel model;
    model.setDataSet(f.set.get());
    for (int c = 0; c < 4; ++c) {
        GridColumn column;
        column.fieldName = QStringLiteral("F%1").arg(c == 0 ? 3 : c);
        column.summary = c == 2 ? SummaryKind::Sum : SummaryKind::None;
        model.addColumn(column);
    }
    double cpu = 0;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        model.setGroupColumns({0}); // 5,000 member names
        cpu += threadCpuSeconds() - start;
        state.PauseTiming();
        model.setGroupColumns({});
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = cpu * 1e3 / double(state.iterations());
}
BENCHMARK(BM_GroupByOneColumnSized)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ViewMemoryOverDataSet(benchmark::State &state)
{
    Fixture &f = fixture();
    double added = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        auto grid = makeGrid(f.set.get());
        state.counters["built_MiB"] = double(heapInUse() - before) / (1 << 20);
        grid->grab();
        state.counters["painted_MiB"] = double(heapInUse() - before) / (1 << 20);
        grid->sortBy(1);
        grid->grab();
        added = double(heapInUse() - before);
    }
    {
        const std::size_t before = heapInUse();
        VectorModel model(f.values);
        QTableView view;
        view.setModel(&model);
        view.resize(kViewSize);
        view.grab();
        state.counters["plainView_MiB"] = double(heapInUse() - before) / (1 << 20);
    }
    state.counters["set_MiB"] = double(f.setBytes) / (1 << 20);
    state.counters["view_MiB"] = added / (1 << 20);
    state.counters["view_pct"] = 100.0 * added / double(f.setBytes);
}
BENCHMARK(BM_ViewMemoryOverDataSet)->Unit(benchmark::kMillisecond)->Iterations(1);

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
