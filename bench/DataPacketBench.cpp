// A select of 100,000 rows x 20 mixed columns as the application server sends it (a
// zlib-compressed data packet): inflating it and loading it into the data set, then
// reading every value, beside the floor of inflating the same bytes and one pass over
// them. Target: within 1.5x of the floor by instructions, texts read as their stored UTF-8
// (the row that reads every value by valueAt, as other callers do, keeps its figure);
// peak memory at most 1.3x the unpacked packet at 100,000 and 1,000,000 rows
// (docs/data-packet.md says where the 0.3 goes). Instructions of one iteration of a row:
//   valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='*BM_LoadCompressedAndReadEveryValue(*' bench_datapacket
//     --benchmark_filter='^BM_LoadCompressedAndReadEveryValue$' --benchmark_min_time=0.000001
// less the inclusive count of packets(int) (the packet is made on the row's first call);
// the floor likewise with BM_InflateAndOnePass.
// Also a grid over the data set scrolled from top to bottom, counting the cells it reads,
// and the cost of the first edit, insert and cancel and of 10,000 edits at 10k, 100k and
// 1M rows. Target: the same cost at every size (the first edit, insert and cancel within
// 1 ms of CPU at 1M rows).
// And opening 100,000 and 1,000,000 rows x 30 columns from a packet and through the
// driver's fill, each beside its floor (below); and sorting, Locate and the filter over a
// text column of the 100,000 rows.
#include "platform/DataSource.h"
#include "platform/MemDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cstring>
#include <map>
#include <memory>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

constexpr int kRows = 100000;

void fill(MemDataSet &ds, int rows)
{
    const QList<platform::FieldDef> fields = {
        {"ID", FieldType::String, 36},
        {"CODE", FieldType::String, 20},
        {"NAME", FieldType::WideString, 50},
        {"MOBILE", FieldType::String, 20},
        {"ADDRESS", FieldType::WideString, 100},
        {"REMARK", FieldType::Memo},
        {"T_L_SHOP_ID", FieldType::String, 36},
        {"QTY", FieldType::Integer},
        {"TIMES", FieldType::Integer},
        {"LEVEL", FieldType::SmallInt},
        {"SEQ", FieldType::LargeInt},
        {"AMT", FieldType::Currency},
        {"JF", FieldType::Float},
        {"DISCRATE", FieldType::Bcd},
        {"STOP", FieldType::Boolean},
        {"SEL", FieldType::Boolean},
        {"CREATEDATE", FieldType::DateTime},
        {"LASTDATE", FieldType::DateTime},
        {"BIRTHDAY", FieldType::Date},
        {"STATE", FieldType::Integer},
    };
    ds.setFields(fields);
    ds.reserve(rows);
    quint32 seed = 7;
    std::vector<Value> row(fields.size());
    const QDateTime base(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        row[0] = QStringLiteral("%1-6500-4A1B-1A2B-3C4D5E6F9C8D").arg(seed, 8, 16, QLatin1Char('0'));
        row[1] = QStringLiteral("M%1").arg(i, 8, 10, QLatin1Char('0'));
        row[2] = QStringLiteral("会员%1").arg(seed % 1000);
        row[3] = QStringLiteral("138%1").arg(seed % 100000000, 8, 10, QLatin1Char('0'));
        row[4] = (seed % 7 == 0) ? Value::null() : Value(QStringLiteral("上海市浦东新区%1号").arg(seed % 5000));
        row[5] = (seed % 3 == 0) ? Value::null() : Value(QStringLiteral("remark %1").arg(seed));
        row[6] = QStringLiteral("%1").arg(seed % 10);
        row[7] = int(seed % 1000);
        row[8] = int(seed % 50);
        row[9] = int(seed % 9);
        row[10] = qint64(seed) * 1000;
        row[11] = (seed % 100000) / 100.0;
        row[12] = (seed % 5000) / 10.0;
        row[13] = 0.95;
        row[14] = seed % 11 == 0;
        row[15] = false;
        row[16] = base.addSecs(seed % 100000000);
        row[17] = (seed % 5 == 0) ? Value::null() : Value(base.addSecs(seed % 1000000));
        row[18] = QDate(1970, 1, 1).addDays(seed % 15000);
        row[19] = int(seed % 3);
        ds.appendLoaded(row);
    }
    ds.open();
}

struct Packets
{
    QByteArray plain;
    QByteArray packed;
};

const Packets &packets(int rows = kRows)
{
    static std::map<int, Packets> made;
    auto found = made.find(rows);
    if (found != made.end())
        return found->second;
    const Packets p = [rows] {
        MemDataSet ds;
        fill(ds, rows);
        Packets out;
        out.plain = ds.dataPacket();
        uLongf size = compressBound(out.plain.size());
        out.packed.resize(qsizetype(size));
        compress2(reinterpret_cast<Bytef *>(out.packed.data()), &size,
            reinterpret_cast<const Bytef *>(out.plain.constData()), out.plain.size(), Z_DEFAULT_COMPRESSION);
        out.packed.resize(qsizetype(size));
        return out;
    }();
    return made.emplace(rows, p).first->second;
}

QByteArray inflate(const Packets &p)
{
    QByteArray out(p.plain.size(), Qt::Uninitialized);
    uLongf size = out.size();
    uncompress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(p.packed.constData()),
        p.packed.size());
    return out;
}

// Every value of the set, as a caller reads it.
// Every value read, texts as the UTF-8 they are stored in (textAt), the rest by valueAt;
// with byValueAt, every value by valueAt, as any other caller reads them.
qint64 readEveryValue(const MemDataSet &ds, bool byValueAt = false)
{
    qint64 sum = 0;
    const int cols = ds.fieldCount();
    for (int row = 0; row < ds.recordCount(); ++row) {
        for (int col = 0; col < cols; ++col) {
            QByteArrayView text;
            if (!byValueAt && ds.textAt(row, col, &text)) {
                sum += text.size();
                continue;
            }
            const Value v = ds.valueAt(row, col);
            switch (v.kind()) {
            case Value::Kind::Text:
                sum += v.toString().size();
                break;
            case Value::Kind::Int:
            case Value::Kind::Bool:
                sum += v.toInt();
                break;
            case Value::Kind::Double:
                sum += qint64(v.toDouble());
                break;
            case Value::Kind::DateTime:
            case Value::Kind::Date:
                sum += v.toDate().day();
                break;
            default:
                ++sum;
            }
        }
    }
    return sum;
}

qint64 kiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void setSizes(benchmark::State &state, const Packets &p)
{
    state.counters["packet_MiB"] = double(p.plain.size()) / (1 << 20);
    state.counters["packed_MiB"] = double(p.packed.size()) / (1 << 20);
}

void BM_InflateAndOnePass(benchmark::State &state)
{
    const Packets &p = packets();
    for (auto _ : state) {
        const QByteArray bytes = inflate(p);
        quint64 sum = 0;
        for (const char c : bytes)
            sum += std::uint8_t(c);
        benchmark::DoNotOptimize(sum);
    }
    setSizes(state, p);
}
BENCHMARK(BM_InflateAndOnePass)->Unit(benchmark::kMillisecond);

// The program's path: the packed bytes inflated straight into the columns, then every value read.
void BM_LoadCompressedAndReadEveryValue(benchmark::State &state)
{
    const Packets &p = packets();
    for (auto _ : state) {
        MemDataSet ds;
        ds.loadCompressedPacket(p.packed);
        benchmark::DoNotOptimize(readEveryValue(ds));
    }
    setSizes(state, p);
}
BENCHMARK(BM_LoadCompressedAndReadEveryValue)->Unit(benchmark::kMillisecond);

// The same with every value read by valueAt (a QString for each text).
void BM_LoadCompressedAndReadEveryValueAt(benchmark::State &state)
{
    const Packets &p = packets();
    for (auto _ : state) {
        MemDataSet ds;
        ds.loadCompressedPacket(p.packed);
        benchmark::DoNotOptimize(readEveryValue(ds, true));
    }
    setSizes(state, p);
}
BENCHMARK(BM_LoadCompressedAndReadEveryValueAt)->Unit(benchmark::kMillisecond);

// Inflating to a buffer first, then loading: holds the unpacked packet beside the columns.
void BM_InflateLoadAndReadEveryValue(benchmark::State &state)
{
    const Packets &p = packets();
    for (auto _ : state) {
        MemDataSet ds;
        ds.loadPacket(inflate(p));
        benchmark::DoNotOptimize(readEveryValue(ds));
    }
    setSizes(state, p);
}
BENCHMARK(BM_InflateLoadAndReadEveryValue)->Unit(benchmark::kMillisecond);

void BM_ReadEveryValueOnly(benchmark::State &state)
{
    MemDataSet ds;
    ds.loadPacket(packets().plain);
    for (auto _ : state)
        benchmark::DoNotOptimize(readEveryValue(ds));
}
BENCHMARK(BM_ReadEveryValueOnly)->Unit(benchmark::kMillisecond);

void BM_LoadAndReadEveryValue(benchmark::State &state)
{
    const Packets &p = packets();
    for (auto _ : state) {
        MemDataSet ds;
        ds.loadPacket(p.plain);
        benchmark::DoNotOptimize(readEveryValue(ds));
    }
}
BENCHMARK(BM_LoadAndReadEveryValue)->Unit(benchmark::kMillisecond);

void BM_Phases(benchmark::State &state)
{
    const Packets &p = packets();
    double a = 0, b = 0, c = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QByteArray bytes = inflate(p);
        a += t.nsecsElapsed() / 1e6;
        t.restart();
        MemDataSet ds;
        ds.loadPacket(bytes);
        b += t.nsecsElapsed() / 1e6;
        t.restart();
        benchmark::DoNotOptimize(readEveryValue(ds));
        c += t.nsecsElapsed() / 1e6;
    }
    state.counters["inflate"] = a / state.iterations();
    state.counters["load"] = b / state.iterations();
    state.counters["read"] = c / state.iterations();
}
BENCHMARK(BM_Phases)->Unit(benchmark::kMillisecond);

void BM_LoadPacketOnly(benchmark::State &state)
{
    const Packets &p = packets();
    for (auto _ : state) {
        MemDataSet ds;
        ds.loadPacket(p.plain);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    setSizes(state, p);
}
BENCHMARK(BM_LoadPacketOnly)->Unit(benchmark::kMillisecond);

// Sorting the 100,000 loaded rows by one text column: ID (ASCII codes) or NAME (Chinese,
// a thousand names over the rows), each time from the loaded order.
void BM_SortByTextColumn(benchmark::State &state)
{
    const QString name = state.range(0) == 0 ? QStringLiteral("ID") : QStringLiteral("NAME");
    for (auto _ : state) {
        state.PauseTiming();
        auto ds = std::make_unique<MemDataSet>();
        ds->loadPacket(packets().plain);
        state.ResumeTiming();
        ds->setIndexFieldNames(name);
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByTextColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Locate over every row of a text column for a name no row has: as typed, letter case
// ignored, and as the start of a name.
void BM_LocateTextNotFound(benchmark::State &state)
{
    MemDataSet ds;
    ds.loadPacket(packets().plain);
    const Value wanted(QStringLiteral("会员x"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ds.locate(QStringLiteral("NAME"), wanted, int(state.range(0))));
}
BENCHMARK(BM_LocateTextNotFound)
    ->Arg(MemDataSet::NoLocateOptions)
    ->Arg(MemDataSet::CaseInsensitive)
    ->Arg(MemDataSet::PartialKey)
    ->Unit(benchmark::kMillisecond);

// The filter over every row by two text values, switched on and off.
void BM_FilterTextColumn(benchmark::State &state)
{
    MemDataSet ds;
    ds.loadPacket(packets().plain);
    ds.setFilter(QStringLiteral("NAME in('会员1','会员2')"));
    for (auto _ : state) {
        ds.setFiltered(true);
        benchmark::DoNotOptimize(ds.recordCount());
        ds.setFiltered(false);
    }
}
BENCHMARK(BM_FilterTextColumn)->Unit(benchmark::kMillisecond);

// Peak resident memory of inflating, loading and reading, over the unpacked packet size.
void BM_PeakMemory(benchmark::State &state)
{
    const Packets &p = packets(int(state.range(0)));
    for (auto _ : state) {
        // Memory freed by the benchmarks before stays in the process (the C heap, the
        // columns' kept mappings) and would be reused unseen: give it back first, so the peak counts every page this
        // load touches.
        malloc_trim(0);
        platform::mappings::trim();
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // resets the peak (VmHWM) to the current size
        clear.close();
        const qint64 before = kiB("VmRSS:");
        {
            MemDataSet ds;
            ds.loadCompressedPacket(p.packed);
            benchmark::DoNotOptimize(readEveryValue(ds));
        }
        const qint64 peak = kiB("VmHWM:");
        const double ratio = double(peak - before) * 1024 / p.plain.size();
        state.counters["peak_over_packet"] = ratio;
        if (peak <= 0 || ratio <= 0)
            state.SkipWithError("the peak could not be measured");
        else if (ratio > 1.3)
            state.SkipWithError("peak memory above 1.3x the unpacked packet");
    }
    setSizes(state, p);
}
BENCHMARK(BM_PeakMemory)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A grid over 100,000 rows scrolled page by page from top to bottom.
void BM_GridScrollTopToBottom(benchmark::State &state)
{
    MemDataSet ds;
    fill(ds, kRows);
    platform::DataSource model(&ds);
    QTableView view;
    view.resize(1000, 700);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.show();
    QApplication::processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    qint64 pages = 0;
    for (auto _ : state) {
        model.resetCellReads();
        pages = 0;
        for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
            bar->setValue(v);
            view.viewport()->repaint();
            ++pages;
        }
    }
    const double visibleCells
        = double(view.viewport()->height()) / view.verticalHeader()->defaultSectionSize() * ds.fieldCount();
    state.counters["pages"] = double(pages);
    state.counters["reads_per_visible_cell"] = double(model.cellReads()) / (pages * visibleCells);
    state.counters["reads_per_row"] = double(model.cellReads()) / kRows;
}
BENCHMARK(BM_GridScrollTopToBottom)->Iterations(1)->Unit(benchmark::kMillisecond);

// A loaded data set of the given size, fresh for every iteration: the first change after a
// load is the one that must not cost in proportion to the rows.
const QByteArray &packetOfRows(int rows)
{
    static std::map<int, QByteArray> packets;
    QByteArray &packet = packets[rows];
    if (packet.isEmpty()) {
        MemDataSet ds;
        fill(ds, rows);
        packet = ds.dataPacket();
    }
    return packet;
}

enum class Change { Edit, Insert, Cancel };

void change(MemDataSet &ds, Change kind, int i)
{
    switch (kind) {
    case Change::Edit:
        ds.edit();
        ds.setValue(2, Value(QStringLiteral("改名")));
        ds.setValue(7, Value(i));
        ds.post();
        break;
    case Change::Insert:
        ds.insert();
        ds.setValue(1, Value(QStringLiteral("NEW")));
        ds.post();
        break;
    case Change::Cancel:
        ds.edit();
        ds.setValue(2, Value(QStringLiteral("改名")));
        ds.cancel();
        break;
    }
}

void firstChange(benchmark::State &state, Change kind)
{
    const QByteArray &packet = packetOfRows(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        {
            MemDataSet ds;
            ds.loadPacket(packet);
            ds.setRecNo(int(state.range(0)) / 2);
            state.ResumeTiming();
            change(ds, kind, 1);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_FirstEdit(benchmark::State &state)
{
    firstChange(state, Change::Edit);
}
void BM_FirstInsert(benchmark::State &state)
{
    firstChange(state, Change::Insert);
}
void BM_FirstCancel(benchmark::State &state)
{
    firstChange(state, Change::Cancel);
}
BENCHMARK(BM_FirstEdit)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstInsert)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstCancel)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(10)->Unit(benchmark::kMicrosecond);

// The CPU time of this thread, as the benchmark's own CPU column counts it.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// 10,000 edits of successive rows after a load.
void BM_TenThousandEdits(benchmark::State &state)
{
    const QByteArray &packet = packetOfRows(int(state.range(0)));
    double editSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            MemDataSet ds;
            ds.loadPacket(packet);
            state.ResumeTiming();
            const double start = threadCpuSeconds();
            for (int i = 0; i < 10000; ++i) {
                change(ds, Change::Edit, i);
                ds.next();
            }
            editSeconds += threadCpuSeconds() - start;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // Microseconds of CPU per edit, as a plain number (an inverted rate would be seconds).
    state.counters["per_edit_us"] = editSeconds * 1e6 / (10000.0 * double(state.iterations()));
}
BENCHMARK(BM_TenThousandEdits)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Opening a data set of 30 columns (text, integer, float, date-time in turn) as a list's
// select delivers it: from a data packet, and row by row through the fill the database
// driver uses (setFields, appendLoaded per row, open), each beside its floor in the same
// run: the same values decoded into column vectors reserved ahead. Target: within 1.5x
// of the floor at 100,000 and 1,000,000 rows, linear in the rows.
constexpr int kWideColumns = 30;
constexpr int kDistinctRows = 10000; // rows as a driver hands them, repeated to the size asked

FieldType wideType(int col)
{
    static const FieldType types[] = {FieldType::WideString, FieldType::Integer, FieldType::Float, FieldType::DateTime};
    return types[col % 4];
}

QList<platform::FieldDef> wideFields()
{
    QList<platform::FieldDef> fields;
    for (int c = 0; c < kWideColumns; ++c)
        fields.append({QStringLiteral("C%1").arg(c + 1, 2, 10, QLatin1Char('0')), wideType(c),
            wideType(c) == FieldType::WideString ? 40 : 0});
    return fields;
}

const std::vector<std::vector<Value>> &wideRows()
{
    static const std::vector<std::vector<Value>> rows = [] {
        std::vector<std::vector<Value>> out(kDistinctRows);
        const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
        for (int r = 0; r < kDistinctRows; ++r) {
            for (int c = 0; c < kWideColumns; ++c) {
                if ((r + c) % 17 == 0) {
                    out[r].push_back(Value::null());
                    continue;
                }
                switch (wideType(c)) {
                case FieldType::Integer:
                    out[r].push_back(r * 7 + c);
                    break;
                case FieldType::Float:
                    out[r].push_back((r % 100000) / 100.0);
                    break;
                case FieldType::DateTime:
                    out[r].push_back(base.addDays(r % 2000).addSecs(c));
                    break;
                default:
                    out[r].push_back(QStringLiteral("会员%1-%2").arg(r).arg(c));
                }
            }
        }
        return out;
    }();
    return rows;
}

void fillWide(MemDataSet &ds, int rows)
{
    ds.setFields(wideFields());
    const auto &source = wideRows();
    for (int r = 0; r < rows; ++r)
        ds.appendLoaded(source[r % kDistinctRows]);
    ds.open();
}

const QByteArray &widePacket(int rows)
{
    static std::map<int, QByteArray> made;
    QByteArray &packet = made[rows];
    if (packet.isEmpty()) {
        MemDataSet ds;
        fillWide(ds, rows);
        packet = ds.dataPacket();
    }
    return packet;
}

// Pages the kernel has handed this thread so far (fresh, zeroed), whether on a fault or
// asked for ahead.
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Values per second, and the fresh pages per open: an open that reuses memory it held
// before takes few; one that maps fresh memory takes one per page it writes.
class OpenRate
{
public:
    explicit OpenRate(benchmark::State &state)
        : m_state(state)
        , m_faults(minorFaults())
    { }
    ~OpenRate()
    {
        m_state.SetItemsProcessed(m_state.iterations() * m_state.range(0) * kWideColumns);
        m_state.counters["pages_per_open"] = double(minorFaults() - m_faults) / double(m_state.iterations());
    }

private:
    benchmark::State &m_state;
    long m_faults;
};

void BM_OpenFromPacket(benchmark::State &state)
{
    const QByteArray &packet = widePacket(int(state.range(0)));
    const OpenRate rate(state);
    for (auto _ : state) {
        MemDataSet ds;
        ds.loadPacket(packet);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// The packet's column blocks copied into vectors reserved ahead, with the start of each text.
void BM_OpenFromPacketFloor(benchmark::State &state)
{
    const QByteArray &packet = widePacket(int(state.range(0)));
    const std::size_t rows = std::size_t(state.range(0));
    const OpenRate rate(state);
    for (auto _ : state) {
        const char *p = packet.constData() + 12;
        for (int c = 0; c < kWideColumns; ++c) {
            quint16 nameLen = 0;
            std::memcpy(&nameLen, p + 5, 2);
            p += 7 + nameLen;
        }
        p += 4;
        std::vector<std::vector<char>> blocks;
        std::vector<std::vector<quint64>> starts;
        for (int c = 0; c < kWideColumns; ++c) {
            const int width = platform::ColumnStore::fixedWidth(wideType(c));
            auto copy = [&](std::size_t bytes) {
                std::vector<char> &v = blocks.emplace_back();
                v.reserve(bytes);
                v.insert(v.end(), p, p + bytes);
                p += bytes;
            };
            copy(rows);
            if (width) {
                copy(rows * width);
                continue;
            }
            copy(rows * 4);
            quint64 total = 0;
            std::memcpy(&total, p, 8);
            p += 8;
            std::vector<quint64> &start = starts.emplace_back();
            start.reserve(rows);
            const char *lengths = blocks.back().data();
            quint64 at = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                quint32 len;
                std::memcpy(&len, lengths + i * 4, 4);
                start.push_back(at);
                at += len;
            }
            copy(total);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
}

void BM_OpenThroughDriverFill(benchmark::State &state)
{
    wideRows();
    const OpenRate rate(state);
    for (auto _ : state) {
        MemDataSet ds;
        fillWide(ds, int(state.range(0)));
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// The same values converted as the fill converts them, into vectors reserved for every row.
void BM_OpenThroughDriverFillFloor(benchmark::State &state)
{
    const auto &source = wideRows();
    const int rows = int(state.range(0));
    const OpenRate rate(state);
    for (auto _ : state) {
        std::vector<std::vector<qint64>> wide(kWideColumns);
        std::vector<std::vector<double>> floats(kWideColumns);
        std::vector<std::vector<qint32>> ints(kWideColumns);
        std::vector<std::vector<quint32>> lengths(kWideColumns);
        std::vector<std::vector<char>> heaps(kWideColumns);
        for (int c = 0; c < kWideColumns; ++c) {
            switch (wideType(c)) {
            case FieldType::Integer:
                ints[c].reserve(rows);
                break;
            case FieldType::Float:
                floats[c].reserve(rows);
                break;
            case FieldType::DateTime:
                wide[c].reserve(rows);
                break;
            default:
                lengths[c].reserve(rows);
                heaps[c].reserve(std::size_t(rows) * 24);
            }
        }
        for (int r = 0; r < rows; ++r) {
            const std::vector<Value> &row = source[r % kDistinctRows];
            for (int c = 0; c < kWideColumns; ++c) {
                const Value &v = row[c];
                switch (wideType(c)) {
                case FieldType::Integer:
                    ints[c].push_back(qint32(v.toInt()));
                    break;
                case FieldType::Float:
                    floats[c].push_back(v.toDouble());
                    break;
                case FieldType::DateTime:
                    wide[c].push_back(v.toDateTimeMs());
                    break;
                default: {
                    const QByteArray b = v.toString().toUtf8();
                    heaps[c].insert(heaps[c].end(), b.constData(), b.constData() + b.size());
                    lengths[c].push_back(quint32(b.size()));
                }
                }
            }
        }
        benchmark::DoNotOptimize(heaps.data());
    }
}

BENCHMARK(BM_OpenFromPacket)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFromPacketFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThroughDriverFill)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThroughDriverFillFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --warm-allocator: keep freed pages in the process (no trimming, no mmap for big
    // blocks), as a long-running program's heap is once warm. Without it every
    // iteration that peaks above glibc's trim threshold pays fresh page faults, which
    // cost far more in a virtual machine than the work being measured.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--warm-allocator") == 0) {
            mallopt(M_MMAP_THRESHOLD, 256 << 20);
            mallopt(M_TRIM_THRESHOLD, 512 << 20);
        }
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
