// Opening a list's select of 100,000 and 1,000,000 rows x 30 columns (text, integer, float,
// date-time in turn) through the real "MSSQL" driver (ODBC over FreeTDS) against the TDS
// peer in this process. The peer answers on its own threads; the time is the calling
// thread's CPU, which holds the driver's fetch and fill.
//
// Beside it, in the same run: two plain ODBC clients reading the same select into local
// buffers (one SQLGetData per value; bound columns in a block of 256 rows), and the data
// set's fill path alone with the same rows. At the end the open is set against the bound
// client plus the fill path (CPU and wall), and against the bound client alone, each the
// median of the repetitions (five at 100,000 rows, three at 1,000,000).
//
// The program names the system zone in TZ before anything starts; --pin-zone does the same
// here (the program's start-up setting). The driver's read looks no zone up, but the peer's
// date-time values cost a zone look-up each while TZ is unset, which shows in the wall time.
#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"
#include "platform/TimeZonePin.h"
#include "tests/support/TdsPeer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

using platform::FieldType;
using platform::Value;

namespace {

constexpr int kColumns = 30;
const QString kSelect = QStringLiteral("select * from T_L_BIG");

FieldType typeOf(int column)
{
    static const FieldType types[] = {FieldType::WideString, FieldType::Integer, FieldType::Float, FieldType::DateTime};
    return types[column % 4];
}

Value cellOf(int r, int c)
{
    static const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    switch (typeOf(c)) {
    case FieldType::Integer:
        return r * 7 + c;
    case FieldType::Float:
        return (r % 100000) / 100.0;
    case FieldType::DateTime:
        return base.addDays(r % 2000).addSecs(c);
    default:
        return QStringLiteral("会员%1-%2").arg(r).arg(c);
    }
}

QList<platform::FieldDef> benchFields()
{
    QList<platform::FieldDef> fields;
    for (int c = 0; c < kColumns; ++c)
        fields.append({QStringLiteral("C%1").arg(c + 1, 2, 10, QLatin1Char('0')), typeOf(c),
            typeOf(c) == FieldType::WideString ? 40 : 0});
    return fields;
}

// One peer per size, its rows made once.
TdsPeer &peerFor(int rows)
{
    static std::map<int, std::unique_ptr<TdsPeer>> peers;
    std::unique_ptr<TdsPeer> &peer = peers[rows];
    if (peer)
        return *peer;
    peer = std::make_unique<TdsPeer>();
    QStringList types;
    static const char *sqlTypes[] = {"nvarchar(40)", "int", "float", "datetime"};
    for (int c = 0; c < kColumns; ++c)
        types << QString::fromLatin1(sqlTypes[c % 4]);
    QList<QList<Value>> data;
    data.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<Value> row;
        row.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c)
            row.append(cellOf(r, c));
        data.append(row);
    }
    peer->on(kSelect).rows(benchFields(), data).types(types);
    return *peer;
}

// The calling thread's CPU and the wall time per iteration of each benchmark, for the ratios
// printed at the end.
struct Times
{
    double cpu = 0;
    double wall = 0;
};
std::map<std::string, std::vector<Times>> &measured()
{
    static std::map<std::string, std::vector<Times>> times;
    return times;
}

// The median CPU and the median wall time of the repetitions of one measure; zero when none.
Times median(const std::vector<Times> &runs)
{
    if (runs.empty())
        return {};
    std::vector<double> cpu, wall;
    for (const Times &t : runs) {
        cpu.push_back(t.cpu);
        wall.push_back(t.wall);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

double seconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Measure
{
public:
    Measure(benchmark::State &state, const char *name)
        : m_state(state)
        , m_key(std::string(name) + "/" + std::to_string(state.range(0)))
        , m_cpu(seconds(CLOCK_THREAD_CPUTIME_ID))
        , m_wall(seconds(CLOCK_MONOTONIC))
    { }
    ~Measure()
    {
        if (m_state.iterations() == 0 || m_state.error_occurred())
            return;
        const double n = double(m_state.iterations());
        measured()[m_key].push_back(
            {(seconds(CLOCK_THREAD_CPUTIME_ID) - m_cpu) / n, (seconds(CLOCK_MONOTONIC) - m_wall) / n});
        m_state.SetItemsProcessed(m_state.iterations() * m_state.range(0) * kColumns);
    }

private:
    benchmark::State &m_state;
    std::string m_key;
    double m_cpu;
    double m_wall;
};

platform::ConnParams peerParams(const TdsPeer &peer)
{
    platform::ConnParams params;
    params.setValue(QStringLiteral("HostName"), peer.hostName());
    params.setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    params.setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    params.setValue(QStringLiteral("Password"), QStringLiteral("pw"));
    return params;
}

// Each measured iteration is a function of its own, so that an instruction count can be
// taken of it alone (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*openOnce*',
// and readBoundOnce, readPerValueOnce, fillOnce), apart from the peer's rows made at the start.
[[gnu::noinline]] int openOnce(platform::SqlConnection &conn, QString *error)
{
    platform::MemDataSet ds;
    return conn.driver()->select(kSelect, &ds, error) ? ds.recordCount() : -1;
}

void BM_OpenThroughTds(benchmark::State &state)
{
    if (platform::MssqlDriver::findFreeTdsDriver().isEmpty()) {
        state.SkipWithError("tdsodbc is not installed");
        return;
    }
    TdsPeer &peer = peerFor(int(state.range(0)));
    platform::SqlConnection conn;
    conn.setDriverName(QStringLiteral("MSSQL"));
    conn.params() = peerParams(peer);
    conn.setTag(1);
    QString error;
    if (!conn.open(&error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    const Measure measure(state, "open");
    for (auto _ : state) {
        if (openOnce(conn, &error) != state.range(0)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.SetLabel(qEnvironmentVariableIsSet("TZ") ? "TZ=" + qEnvironmentVariable("TZ").toStdString() : "TZ unset");
}

// A plain ODBC client of its own, connected to the peer as the driver connects.
class OdbcClient
{
public:
    explicit OdbcClient(const TdsPeer &peer)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, SQLPOINTER(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, SQLPOINTER(5), 0);
        const std::u16string text
            = platform::MssqlDriver::connectionString(peerParams(peer), platform::MssqlDriver::findFreeTdsDriver())
                  .toStdU16String();
        m_open = SQL_SUCCEEDED(
            SQLDriverConnectW(m_dbc, nullptr, reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(text.data())),
                SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~OdbcClient()
    {
        if (m_open)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    OdbcClient(const OdbcClient &) = delete;
    OdbcClient &operator=(const OdbcClient &) = delete;

    bool isOpen() const { return m_open; }
    // The select run on a new statement; null when it failed.
    SQLHSTMT run() const
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        const std::u16string text = kSelect.toStdU16String();
        if (SQL_SUCCEEDED(SQLExecDirectW(
                stmt, reinterpret_cast<SQLWCHAR *>(const_cast<char16_t *>(text.data())), SQLINTEGER(text.size()))))
            return stmt;
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return SQL_NULL_HSTMT;
    }
    static void finish(SQLHSTMT stmt)
    {
        while (SQL_SUCCEEDED(SQLMoreResults(stmt))) { }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_open = false;
};

// The C form each column is read in, and the bytes of one value.
SQLSMALLINT cTypeOf(int column)
{
    static const SQLSMALLINT types[] = {SQL_C_WCHAR, SQL_C_SLONG, SQL_C_DOUBLE, SQL_C_TYPE_TIMESTAMP};
    return types[column % 4];
}
SQLLEN widthOf(int column)
{
    static const SQLLEN widths[]
        = {41 * sizeof(SQLWCHAR), sizeof(SQLINTEGER), sizeof(SQLDOUBLE), sizeof(SQL_TIMESTAMP_STRUCT)};
    return widths[column % 4];
}

// The values read, -1 when the select failed.
[[gnu::noinline]] qint64 readPerValueOnce(const OdbcClient &client)
{
    SQLHSTMT stmt = client.run();
    if (!stmt)
        return -1;
    alignas(8) char value[128];
    SQLLEN length = 0;
    qint64 values = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        for (int c = 0; c < kColumns; ++c) {
            SQLGetData(stmt, SQLUSMALLINT(c + 1), cTypeOf(c), value, widthOf(c), &length);
            benchmark::DoNotOptimize(value);
            values += length != SQL_NULL_DATA;
        }
    }
    OdbcClient::finish(stmt);
    return values;
}

// Floor: one SQLGetData per value into a local buffer.
void BM_FloorGetDataPerValue(benchmark::State &state)
{
    const OdbcClient client(peerFor(int(state.range(0))));
    if (!client.isOpen()) {
        state.SkipWithError("the ODBC client did not connect");
        return;
    }
    const Measure measure(state, "getdata");
    for (auto _ : state) {
        if (readPerValueOnce(client) != state.range(0) * kColumns) {
            state.SkipWithError("the select failed");
            return;
        }
    }
}

// Local arrays for bound columns in a block of 256 rows.
struct BoundBlock
{
    static constexpr SQLULEN kRows = 256;
    BoundBlock()
        : values(kColumns)
        , lengths(kColumns, std::vector<SQLLEN>(kRows))
        , status(kRows)
    {
        for (int c = 0; c < kColumns; ++c)
            values[c].resize(std::size_t(widthOf(c)) * kRows);
    }
    std::vector<std::vector<char>> values;
    std::vector<std::vector<SQLLEN>> lengths;
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;
};

// The rows read, -1 when the select failed.
[[gnu::noinline]] qint64 readBoundOnce(const OdbcClient &client, BoundBlock &b)
{
    SQLHSTMT stmt = client.run();
    if (!stmt)
        return -1;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(BoundBlock::kRows), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &b.fetched, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, b.status.data(), 0);
    for (int c = 0; c < kColumns; ++c)
        SQLBindCol(stmt, SQLUSMALLINT(c + 1), cTypeOf(c), b.values[c].data(), widthOf(c), b.lengths[c].data());
    qint64 rows = 0;
    while (SQL_SUCCEEDED(SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0))) {
        rows += qint64(b.fetched);
        benchmark::DoNotOptimize(b.values.data());
    }
    OdbcClient::finish(stmt);
    return rows;
}

// Floor: bound columns in a block of 256 rows, into local arrays.
void BM_FloorBoundBlock(benchmark::State &state)
{
    const OdbcClient client(peerFor(int(state.range(0))));
    if (!client.isOpen()) {
        state.SkipWithError("the ODBC client did not connect");
        return;
    }
    BoundBlock block;
    const Measure measure(state, "bound");
    for (auto _ : state) {
        if (readBoundOnce(client, block) != state.range(0)) {
            state.SkipWithError("the bound client lost rows");
            return;
        }
    }
}

[[gnu::noinline]] int fillOnce(
    const QList<platform::FieldDef> &fields, const std::vector<std::vector<Value>> &distinct, int rows)
{
    platform::MemDataSet ds;
    ds.setFields(fields);
    for (int r = 0; r < rows; ++r)
        ds.appendLoaded(distinct[std::size_t(r) % distinct.size()]);
    ds.open();
    return ds.recordCount();
}

// The data set's fill path alone: the same fields and values (rows as a driver hands them,
// ten thousand distinct ones repeated) appended and the set opened.
void BM_FillPathAlone(benchmark::State &state)
{
    constexpr int kDistinct = 10000;
    static const std::vector<std::vector<Value>> distinct = [] {
        std::vector<std::vector<Value>> rows(kDistinct);
        for (int r = 0; r < kDistinct; ++r) {
            for (int c = 0; c < kColumns; ++c)
                rows[r].push_back(cellOf(r, c));
        }
        return rows;
    }();
    const QList<platform::FieldDef> fields = benchFields();
    const Measure measure(state, "fill");
    for (auto _ : state)
        benchmark::DoNotOptimize(fillOnce(fields, distinct, int(state.range(0))));
}

// Repetitions of whole runs, for the medians printed at the end.
BENCHMARK(BM_OpenThroughTds)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorGetDataPerValue)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorBoundBlock)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPathAlone)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThroughTds)->Arg(1000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorGetDataPerValue)->Arg(1000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorBoundBlock)->Arg(1000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPathAlone)->Arg(1000000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The open set against the bound client plus the fill path and against the bound client
// alone, per size measured: medians of the repetitions.
void printRatios()
{
    for (const int rows : {100000, 1000000}) {
        const auto at = [rows](const char *name) {
            const auto found = measured().find(std::string(name) + "/" + std::to_string(rows));
            return found == measured().end() ? Times {} : median(found->second);
        };
        const Times open = at("open"), bound = at("bound"), fill = at("fill"), getData = at("getdata");
        if (open.cpu <= 0 || bound.cpu <= 0 || fill.cpu <= 0)
            continue;
        std::printf("%d rows, median ms (CPU / wall): open %.0f / %.0f; floors: SQLGetData %.0f / %.0f, bound %.0f / "
                    "%.0f; fill alone %.0f / %.0f\n",
            rows, open.cpu * 1e3, open.wall * 1e3, getData.cpu * 1e3, getData.wall * 1e3, bound.cpu * 1e3,
            bound.wall * 1e3, fill.cpu * 1e3, fill.wall * 1e3);
        std::printf("%d rows: open / bound floor = %.2f CPU, %.2f wall; open / (bound + fill) = %.2f CPU; "
                    "open / SQLGetData floor = %.2f CPU\n",
            rows, open.cpu / bound.cpu, open.wall / bound.wall, open.cpu / (bound.cpu + fill.cpu),
            getData.cpu > 0 ? open.cpu / getData.cpu : 0.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--pin-zone") == 0)
            platform::PinSystemTimeZone();
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    return 0;
}
