// The sale's scan and change of member on both ways to the database, through the relays in
// front of the test peers (the TDS peer on the real FreeTDS driver, and the application-server
// peer, both answering from one SQL double), with the parameter list of the goods procedure
// kept per link (the program's path) and read before every call (the path before it, by the
// switch of dictionary/SysSQL.h), in one process.
//
// Per configuration (route, lines in the sale, path, delay of the relay on every piece of an
// answer) the sale is opened on a fresh link and filled by scanning one goods after another
// up to the lines; each scan is timed (wall and the calling thread's CPU) and counted where
// the server sees it (the TDS peer's statements, the application server's calls). Then the
// member is changed by the typed card, which re-prices every line, timed and counted, and
// changed back to the walk-in customer untimed, a few times over.
//
// At the end: the counts, the times before and after, and at 5 ms of delay the ratio of the
// program's wall to (statements that must be sent x delayed exchanges per statement x 5 ms):
// near 1 when the wait is the link's and nothing else. The exchanges per statement are 1
// direct; through the application server 2 for a call that waits for the server's go-ahead
// before its body (an exec) and 1 for a plain select; a real link adds the connection's
// handshake to every call of the application server, which the relay does not delay.
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using platform::FieldType;

double seconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString goodsCode(int n)
{
    return QStringLiteral("B%1").arg(n, 3, 10, QLatin1Char('0'));
}

// One measured kind of step: its wall and CPU, the statements the server got and the
// exchanges the relay delayed, summed over the steps.
struct Steps
{
    int steps = 0;
    double wall = 0;
    double cpu = 0;
    int statements = 0;
    int exchanges = 0;
    double wallMs() const { return steps ? wall * 1e3 / steps : 0; }
    double cpuMs() const { return steps ? cpu * 1e3 / steps : 0; }
    double statementsEach() const { return steps ? double(statements) / steps : 0; }
    double exchangesEach() const { return steps ? double(exchanges) / steps : 0; }
};

struct Result
{
    int firstScanStatements = 0;
    Steps scans; // after the first
    Steps changes;
};

// route, lines, old path, delay ms
using Key = std::tuple<int, int, bool, int>;
std::map<Key, Result> &results()
{
    static std::map<Key, Result> r;
    return r;
}

// The counter's database with goods B001..B200 at 10 yuan, 10 % off for member C1.
void loadGoods(SqlDouble &sql)
{
    CounterFixture::Load(sql);
    sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
    for (int n = 1; n <= 200; ++n) {
        const QString code = goodsCode(n);
        const QByteArray id = code.toLatin1();
        for (const auto &[client, rate] : {std::pair {"-1", 1.0}, std::pair {"C1", 0.9}}) {
            const QString c = QString::fromLatin1(client);
            const QList<platform::Value> row = SaleFixture::GoodsRow(id.constData(), "商品", 10, rate);
            sql.on(SaleFixture::GoodsCall(c, QString(), code)).rows(SaleFixture::GoodsFields(), {row});
            if (c == QLatin1String("-1"))
                sql.on(SaleFixture::GoodsCall(c, code, QString())).rows(SaleFixture::GoodsFields(), {row});
        }
    }
}

class Counter
{
public:
    explicit Counter(RelayedConnection &link)
        : m_link(link)
    { }
    void clear()
    {
        m_link.tds().clearTexts();
        m_link.app().clearCalls();
    }
    int statements()
    {
        return m_link.route() == Route::Tds ? int(m_link.tds().plainTexts().size()) : m_link.app().callCount();
    }
    // Every answer is one piece on the direct route; on the application server's a call that
    // waited for the go-ahead had two answers delayed.
    int exchanges()
    {
        if (m_link.route() == Route::Tds)
            return statements();
        int n = 0;
        for (const AppServerCall &call : m_link.app().calls())
            n += call.sentExpectContinue ? 2 : 1;
        return n;
    }

private:
    RelayedConnection &m_link;
};

template <class Step> void measure(Steps &into, Counter &counter, Step step)
{
    counter.clear();
    const double wall = seconds(CLOCK_MONOTONIC);
    const double cpu = seconds(CLOCK_THREAD_CPUTIME_ID);
    step();
    into.wall += seconds(CLOCK_MONOTONIC) - wall;
    into.cpu += seconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
    into.statements += counter.statements();
    into.exchanges += counter.exchanges();
    ++into.steps;
}

void BM_SaleOnTheLink(benchmark::State &state)
{
    const Route route = state.range(0) == 0 ? Route::Tds : Route::AppServer;
    const int lines = int(state.range(1));
    const bool oldPath = state.range(2) != 0;
    const int delayMs = int(state.range(3));
    if (RelayedConnection::unavailable(route)) {
        state.SkipWithError("tdsodbc is not installed");
        return;
    }
    Result result;
    for (auto _ : state) {
        TempProgramDir dir;
        MessageRecorder boxes;
        SqlDouble sql;
        loadGoods(sql);
        RelayedConnection link;
        InitGlobalObjects();
        QString error;
        if (!link.open(route, sql, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        std::optional<SysSQLParamsReadEveryCall> everyCall;
        if (oldPath)
            everyCall.emplace();
        auto *sale
            = qobject_cast<TfrmF_Sale *>(platform::CreateFormByName(QStringLiteral("TfrmF_Sale"), nullptr, &error));
        if (!sale) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        sale->setReleasedByCaller(true);
        sale->show();
        QApplication::setActiveWindow(sale);
        QTest::qWait(0);
        // The opening's own reads made, the link is as a sign-in leaves it.
        SQLConn->close();
        SQLConn->open();
        link.relay().delayAnswers(delayMs);
        Counter counter(link);
        for (int n = 1; n <= lines; ++n) {
            Steps first;
            measure(n == 1 ? first : result.scans, counter, [&] {
                sale->edtBarcode->setFocus();
                sale->edtBarcode->setText(goodsCode(n));
                QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
            });
            if (n == 1)
                result.firstScanStatements = first.statements;
        }
        if (sale->pDataD->qry->recordCount() != lines) {
            state.SkipWithError("the sale does not hold every line");
            delete sale;
            return;
        }
        const int changes = lines > 20 || delayMs > 0 ? 3 : 10;
        for (int i = 0; i < changes; ++i) {
            measure(result.changes, counter, [&] {
                sale->edtClient->setFocus();
                sale->edtClient->setText(QStringLiteral("8001"));
                QTest::keyClick(sale->edtClient, Qt::Key_Return);
            });
            sale->btnSanKe->click();
        }
        if (sale->ClientID() != QLatin1String("-1") || boxes.count() > 0) {
            state.SkipWithError("a step of the sale failed");
            delete sale;
            return;
        }
        delete sale;
        link.relay().delayAnswers(0);
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
        AppInfo->Clear();
        Params->Clear();
        AccOpt->Clear();
    }
    state.counters["scan_ms"] = result.scans.wallMs();
    state.counters["scan_cpu_ms"] = result.scans.cpuMs();
    state.counters["scan_stmts"] = result.scans.statementsEach();
    state.counters["first_scan_stmts"] = result.firstScanStatements;
    state.counters["change_ms"] = result.changes.wallMs();
    state.counters["change_cpu_ms"] = result.changes.cpuMs();
    state.counters["change_stmts"] = result.changes.statementsEach();
    results()[{int(state.range(0)), lines, oldPath, delayMs}] = result;
}

void configurations(benchmark::internal::Benchmark *b)
{
    for (const int delay : {0, 5})
        for (const int route : {0, 1})
            for (const int lines : {20, 200})
                for (const int oldPath : {1, 0})
                    b->Args({route, lines, oldPath, delay});
}
BENCHMARK(BM_SaleOnTheLink)
    ->Apply(configurations)
    ->ArgNames({"route", "lines", "old", "delay"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void printSummary()
{
    const char *routes[] = {"direct (TDS)", "application server"};
    for (const int route : {0, 1}) {
        std::printf("\n%s: exchanges per statement %s\n", routes[route],
            route == 0 ? "1" : "2 per exec call, 1 per plain select, + the handshake of every call on a real link");
        for (const int lines : {20, 200}) {
            const auto at = [&](bool old, int delay) -> const Result * {
                const auto found = results().find({route, lines, old, delay});
                return found == results().end() ? nullptr : &found->second;
            };
            const Result *before = at(true, 0), *after = at(false, 0);
            const Result *beforeD = at(true, 5), *afterD = at(false, 5);
            if (!before || !after)
                continue;
            std::printf("  %d lines, statements: scan %.1f -> %.1f (first on a link %d -> %d), member change %.1f -> "
                        "%.1f\n",
                lines, before->scans.statementsEach(), after->scans.statementsEach(), before->firstScanStatements,
                after->firstScanStatements, before->changes.statementsEach(), after->changes.statementsEach());
            std::printf("  %d lines, no delay, ms wall / CPU: scan %.2f / %.2f -> %.2f / %.2f, member change %.1f / "
                        "%.1f -> %.1f / %.1f\n",
                lines, before->scans.wallMs(), before->scans.cpuMs(), after->scans.wallMs(), after->scans.cpuMs(),
                before->changes.wallMs(), before->changes.cpuMs(), after->changes.wallMs(), after->changes.cpuMs());
            if (!beforeD || !afterD)
                continue;
            std::printf("  %d lines, 5 ms delay, ms wall: scan %.1f -> %.1f, member change %.1f -> %.1f\n", lines,
                beforeD->scans.wallMs(), afterD->scans.wallMs(), beforeD->changes.wallMs(), afterD->changes.wallMs());
            const auto ratio
                = [](const Steps &s) { return s.exchanges > 0 ? s.wall / (double(s.exchanges) * 0.005) : 0.0; };
            std::printf("  %d lines, 5 ms delay, delayed exchanges per step: scan %.1f, member change %.1f; wall / "
                        "(statements x exchanges x 5 ms): scan %.2f, member change %.2f\n",
                lines, afterD->scans.exchangesEach(), afterD->changes.exchangesEach(), ratio(afterD->scans),
                ratio(afterD->changes));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterMembersForms();
    RegisterSalesForms();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
