// Opening a list's select of 100,000 and 1,000,000 rows x 30 columns (text, integer, float,
// date-time in turn) through the real "MSSQL" driver (Qt's ODBC plug-in over FreeTDS)
// against the TDS peer in this process. The peer answers on its own threads; the time is
// the calling thread's CPU, which holds the driver's fetch and fill.
//
// The program names the system zone in TZ before anything starts. Run this once as it is
// started (TZ as the caller left it) and once with --pin-zone (the program's start-up
// setting) to see what the per-value zone look-ups cost when TZ is unset.
#include "platform/MemDataSet.h"
#include "platform/MssqlDriver.h"
#include "platform/TimeZonePin.h"
#include "tests/support/TdsPeer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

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

// One peer per size, its rows made once.
TdsPeer &peerFor(int rows)
{
    static std::map<int, std::unique_ptr<TdsPeer>> peers;
    std::unique_ptr<TdsPeer> &peer = peers[rows];
    if (peer)
        return *peer;
    peer = std::make_unique<TdsPeer>();
    QList<platform::FieldDef> fields;
    QStringList types;
    static const char *sqlTypes[] = {"nvarchar(40)", "int", "float", "datetime"};
    for (int c = 0; c < kColumns; ++c) {
        fields.append({QStringLiteral("C%1").arg(c + 1, 2, 10, QLatin1Char('0')), typeOf(c),
            typeOf(c) == FieldType::WideString ? 40 : 0});
        types << QString::fromLatin1(sqlTypes[c % 4]);
    }
    QList<QList<Value>> data;
    data.reserve(rows);
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    for (int r = 0; r < rows; ++r) {
        QList<Value> row;
        row.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            switch (typeOf(c)) {
            case FieldType::Integer:
                row.append(r * 7 + c);
                break;
            case FieldType::Float:
                row.append((r % 100000) / 100.0);
                break;
            case FieldType::DateTime:
                row.append(base.addDays(r % 2000).addSecs(c));
                break;
            default:
                row.append(QStringLiteral("会员%1-%2").arg(r).arg(c));
            }
        }
        data.append(row);
    }
    peer->on(kSelect).rows(fields, data).types(types);
    return *peer;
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
    conn.params().setValue(QStringLiteral("HostName"), peer.hostName());
    conn.params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    conn.params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    conn.params().setValue(QStringLiteral("Password"), QStringLiteral("pw"));
    conn.setTag(1);
    QString error;
    if (!conn.open(&error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        platform::MemDataSet ds;
        if (!conn.driver()->select(kSelect, &ds, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kColumns);
    state.SetLabel(qEnvironmentVariableIsSet("TZ") ? "TZ=" + qEnvironmentVariable("TZ").toStdString() : "TZ unset");
}

BENCHMARK(BM_OpenThroughTds)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenThroughTds)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    benchmark::Shutdown();
    return 0;
}
