// The grid over a data set of 100,000 rows x 20 columns, beside a minimal table model
// over a std::vector of the same values: first paint, one page of scrolling anywhere,
// sorting by a text column (beside std::stable_sort of the same keys), footer sums of
// every row, grouping by one column, and the memory the view adds to the data set.
// Targets: first paint within 2x of the minimal model and <= 50 ms; a page <= 16 ms;
// sorting within 3x; sums <= 10 ms; grouping <= 200 ms; the view <= 10 % of the set.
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

#include <algorithm>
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
};

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped (large) ones
}

Fixture &fixture()
{
    static Fixture f = [] {
        Fixture out;
        const std::size_t before = heapInUse();
        QList<platform::FieldDef> fields;
        for (int c = 0; c < kColumns; ++c)
            fields.append({QStringLiteral("F%1").arg(c), typeOf(c)});
        out.set->setFields(fields);
        out.set->reserve(kRows);
        std::vector<Value> row(kColumns);
        std::mt19937 random(7);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                row[c] = (r + c) % 17 == 0 ? Value::null() : valueOf(r, c, quint32(random()));
            out.set->appendLoaded(row);
        }
        out.set->open();
        out.setBytes = heapInUse() - before;
        out.values.reserve(std::size_t(kRows) * kColumns);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                out.values.push_back(out.set->valueAt(r, c).toVariant());
        }
        return out;
    }();
    return f;
}

class VectorModel : public QAbstractTableModel
{
public:
    explicit VectorModel(const std::vector<QVariant> &values)
        : m_values(values)
    { }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        return m_values[std::size_t(index.row()) * kColumns + index.column()].toString();
    }

private:
    const std::vector<QVariant> &m_values;
};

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
    Fixture &f = fixture();
    controls::GridModel model;
    model.setDataSet(f.set.get());
    GridColumn column;
    column.fieldName = QStringLiteral("F2");
    column.summary = SummaryKind::Sum;
    model.addColumn(column);
    for (auto _ : state) {
        model.setColumn(0, column); // drops the cached sum
        benchmark::DoNotOptimize(model.summaryValue(0));
    }
}
BENCHMARK(BM_FooterSumOfAllRows)->Unit(benchmark::kMillisecond);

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
