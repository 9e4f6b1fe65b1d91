// The room board of 200 rooms beside a plain table of the same rows: opening (the view
// made over the data set and painted once) and a refresh (the rows loaded again, then
// painted). Target: the board within 3x of the plain table for both.
#include "controls/PanelBoard.h"
#include "platform/DataSource.h"
#include "platform/MemDataSet.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Fills one in-memory data set with made-up rooms and times two views painting from it, with
// grab() rendering each to a pixmap without showing a window. The open benchmarks load the rows
// once and build a new view in each iteration. The refresh benchmarks keep one view and time
// reloading plus repainting. Both views share the data set and page size, so their times compare
// directly.
constexpr int kRooms = 200;
const QSize kPage(1000, 650);
const char *const kFields[] = {"ID", "NAME", "T_L_AREA_NAME", "STATUS", "REMARK", "T_L_CLIENT_NAME", "COSTTYPE"};

// The fields are defined only when the set has none; the rows are replaced on each call. Values
// are appended by position, so they must follow the order of kFields.
void load(MemDataSet *set)
{
    if (set->fields().isEmpty()) {
        QList<platform::FieldDef> fields;
        for (const char *name : kFields)
            fields.append({QLatin1String(name), FieldType::WideString});
        set->setFields(fields);
    }
    set->clear();
    for (int r = 0; r < kRooms; ++r) {
        // Every third room is free: R0 and R3 get empty client and cost fields, R1 and R2 filled
        // ones.
        const bool free = r % 3 == 0;
        set->appendLoaded({QStringLiteral("R%1").arg(r), QStringLiteral("A%1").arg(r), QStringLiteral("大厅"),
            free ? QStringLiteral("开单") : QStringLiteral("使用中"), QStringLiteral("靠窗四人桌，需要儿童椅"),
            free ? QString() : QStringLiteral("张三"), free ? QString() : QStringLiteral("商品消费")});
    }
    set->open();
}

std::unique_ptr<controls::PanelBoard> makeBoard(MemDataSet *set)
{
    auto board = std::make_unique<controls::PanelBoard>();
    QList<controls::PanelLabel> labels;
    int y = 0;
    for (const char *name : kFields) {
        labels.append({QStringLiteral("lbl") + QLatin1String(name), QLatin1String(name), QRect(3, y, 194, 28)});
        // Seven labels 28 pixels high stack from y = 0 to y = 168, ending at 196.
        y += 28;
    }
    labels.last().flags |= Qt::TextWordWrap;
    board->setLabels(labels);
    board->setDataSet(set);
    board->resize(kPage);
    board->setGrid(4, 3);
    return board;
}

std::unique_ptr<QTableView> makeTable(platform::DataSource *source)
{
    auto table = std::make_unique<QTableView>();
    table->setModel(source);
    table->resize(kPage);
    return table;
}

void BM_BoardOpen(benchmark::State &state)
{
    MemDataSet set;
    load(&set);
    // The temporary board dies within the iteration, so its destruction is timed too.
    for (auto _ : state)
        benchmark::DoNotOptimize(makeBoard(&set)->grab());
}
BENCHMARK(BM_BoardOpen)->Unit(benchmark::kMillisecond);

void BM_PlainTableOpen(benchmark::State &state)
{
    MemDataSet set;
    load(&set);
    for (auto _ : state) {
        // setModel takes no ownership, so the source must outlive the table.
        platform::DataSource source(&set);
        benchmark::DoNotOptimize(makeTable(&source)->grab());
    }
}
BENCHMARK(BM_PlainTableOpen)->Unit(benchmark::kMillisecond);

void BM_BoardRefresh(benchmark::State &state)
{
    MemDataSet set;
    load(&set);
    auto board = makeBoard(&set);
    // A first paint outside the loop keeps one-time setup out of the refresh times.
    board->grab();
    for (auto _ : state) {
        load(&set);
        benchmark::DoNotOptimize(board->grab());
    }
}
BENCHMARK(BM_BoardRefresh)->Unit(benchmark::kMillisecond);

void BM_PlainTableRefresh(benchmark::State &state)
{
    MemDataSet set;
    load(&set);
    platform::DataSource source(&set);
    auto table = makeTable(&source);
    table->grab();
    for (auto _ : state) {
        load(&set);
        benchmark::DoNotOptimize(table->grab());
    }
}
BENCHMARK(BM_PlainTableRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; a value already
    // set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
