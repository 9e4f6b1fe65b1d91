// The time-out sweep over every window the program opens by class name: each class is a row
// of the sweep or exempt for a reason the test checks. A row's window is opened as the program
// opens it, on both back ends; its opening and each press are done without a fault, then with
// each of their selects held past the 2-s command time-out of Config.ini: on the direct route
// the TDS peer running it until the driver's cancel or the host going quiet, on the
// application server's route its host going quiet. The action tells the user once, in words
// that name the wait (tests/support/TimeoutSweep.h).
//
// CI runs a seeded sample: every second row that fills a list, on one route, one of its lists'
// selects held one way. By hand: TIMEOUT_SWEEP_SEED=<n> draws another sample, TIMEOUT_SWEEP_ALL=1 holds
// every select of every row on every hold of both routes, TIMEOUT_SWEEP_PRINT=1 prints what
// each row's fault-free run selected.
#include "app/ProgramForms.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "platform/FormRegistry.h"
#include "tests/sales/CounterWindows.h"
#include "tests/sales/TimeoutSweepRows.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TimeoutSweep.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using timeout_sweep::Held;
using timeout_sweep::Hold;
using timeout_sweep::Row;

namespace timeout_sweep_test {

constexpr quint32 kSeed = 103003;

QStringList rowClasses()
{
    QStringList classes;
    for (const Row &row : TimeoutSweepRows())
        if (!classes.contains(row.className))
            classes << row.className;
    return classes;
}

// The administrator signed in at shop S1 on the counter's data, the link on the route given.
class TimeoutSweepFixture
{
public:
    bool setUp(Route route, bool standIns, QString *error)
    {
        InitGlobalObjects();
        if (!dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")))
            return false;
        RegisterProgramForms();
        forms = std::make_unique<FormRecorder>();
        if (standIns)
            kept_bill_walk::StandIns(*forms, false);
        for (const char *signIn : {"TfrmF_LoginS", "TfrmF_LoginM"}) {
            forms->add(QString::fromLatin1(signIn));
            forms->whileOpen(QString::fromLatin1(signIn), [] {
                AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
                AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
            });
        }
        kept_bill_walk::ScriptCounter(sql);
        // The dictionary's modules beside the counter's (the reports, the tree, the bill list).
        DictionaryFixture::load(sql);
        ScriptTimeoutRows(sql);
        if (!link.open(route, sql, error))
            return false;
        kept_bill_walk::SignInCounter();
        DictionaryFixture::setDictionaryNames(AppInfo);
        LoadDDMod();
        AccOpt->Insert(QStringLiteral("FastZK"), 1);
        sql.clearTexts();
        return true;
    }
    void tearDown()
    {
        platform::SetMainWindow(nullptr);
        if (SQLConn)
            SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
        forms.reset();
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    std::unique_ptr<FormRecorder> forms;
};

// Every class of the program is a row or exempt (never both), every exempt class exists, and
// each exemption holds: a window that sends no select sends none when opened as the program
// opens it and every button of it is pressed.
TEST(TimeoutSweep, EveryWindowOfTheProgramIsARowOrExemptForAReasonThatHolds)
{
    if (RelayedConnection::unavailable(Route::Tds))
        GTEST_SKIP() << "tdsodbc is not installed";
    TimeoutSweepFixture f;
    QString error;
    ASSERT_TRUE(f.setUp(Route::Tds, false, &error)) << qPrintable(error);
    const QStringList registered = platform::RegisteredFormClasses();
    ASSERT_GT(registered.size(), 100);
    const QStringList rows = rowClasses();
    const QMap<QString, ExemptClass> &exempt = TimeoutExemptClasses();
    QStringList neither;
    QStringList both;
    for (const QString &name : registered) {
        if (!rows.contains(name) && !exempt.contains(name))
            neither << name;
        if (rows.contains(name) && exempt.contains(name))
            both << name;
    }
    QStringList unknown;
    for (const QString &name : rows + exempt.keys())
        if (!registered.contains(name))
            unknown << name;
    EXPECT_TRUE(neither.isEmpty()) << "neither a row of the sweep nor exempt: " << qPrintable(neither.join(' '));
    EXPECT_TRUE(both.isEmpty()) << "a row and exempt: " << qPrintable(both.join(' '));
    EXPECT_TRUE(unknown.isEmpty()) << "not a class of the program: " << qPrintable(unknown.join(' '));
    int checked = 0;
    for (auto it = exempt.cbegin(); it != exempt.cend(); ++it) {
        EXPECT_FALSE(it.value().reason.trimmed().isEmpty()) << qPrintable(it.key()) << " is exempt without a reason";
        if (it.value().why == Exempt::SignIn)
            continue;
        const QByteArray name = it.key().toLatin1();
        const auto open = it.value().open ? it.value().open : timeout_sweep::Opened(name.constData());
        for (const auto &[button, selects] : timeout_sweep::PressEveryButton(open, f.sql))
            EXPECT_TRUE(selects.isEmpty())
                << name.constData() << " is exempt (" << qPrintable(it.value().reason) << ") but "
                << qPrintable(button.isEmpty() ? QStringLiteral("its opening") : button) << " sent "
                << qPrintable(selects.join(QStringLiteral(" | ")).left(300));
        ++checked;
    }
    EXPECT_GT(checked, 0);
    if (qEnvironmentVariableIsSet("TIMEOUT_SWEEP_PRINT"))
        qInfo() << TimeoutSweepRows().size() << "rows of" << rows.size() << "classes," << exempt.size() << "exempt";
    f.tearDown();
}

// A modal window an action opens is left unchosen; a stand-in closes by itself.
void leaveModal(QWidget *modal)
{
    if (modal->windowTitle().startsWith(QLatin1String("Tfrm")))
        return;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

// The holds a run of CI meets: every second row that fills a list held, on one route of the
// two by turns; there one of the selects that fill its lists, held one way drawn from the seed.
// The other selects are held in the whole sweep.
QList<Held> sample(const QList<Held> &all, quint32 seed, int index, Route route)
{
    if (timeout_sweep::WholeSweep())
        return all;
    if ((quint32(index) + seed) % 4 != (route == Route::Tds ? 0u : 2u))
        return {};
    QList<Held> lists;
    for (const Held &h : all)
        if (h.list)
            lists << h;
    if (lists.isEmpty())
        return {};
    std::mt19937 random(seed + quint32(index) * 7);
    return {lists[int(random() % lists.size())]};
}

class TimeoutSweepRow : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(std::get<0>(GetParam())))
            GTEST_SKIP() << "tdsodbc is not installed";
        QString error;
        ASSERT_TRUE(f.setUp(std::get<0>(GetParam()), OfTheCounterWalk(row()), &error)) << qPrintable(error);
    }
    void TearDown() override { f.tearDown(); }
    const Row &row() const { return TimeoutSweepRows()[std::get<1>(GetParam())]; }

    TimeoutSweepFixture f;
};

TEST_P(TimeoutSweepRow, EverySelectCutOffAtItsTimeOutSaysSoOnce)
{
    const auto [route, index] = GetParam();
    timeout_sweep::Sweep sweep(row(), f.sql, f.link, f.boxes);
    sweep.onModal(leaveModal);
    const QString silent = sweep.clean();
    ASSERT_TRUE(silent.isEmpty()) << qPrintable(silent);
    const QList<Held> all = sweep.holds();
    ASSERT_FALSE(all.isEmpty()) << qPrintable(row().name) << " sends no select that is held";
    const QList<Held> held = sample(all, timeout_sweep::SeedOr(kSeed), index, route);
    for (const Held &h : held) {
        QString report;
        if (!sweep.check(h, &report))
            ADD_FAILURE() << qPrintable(report);
    }
    if (qEnvironmentVariableIsSet("TIMEOUT_SWEEP_PRINT"))
        qInfo().noquote() << row().name << ":" << held.size() << "of" << all.size() << "held selects";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    QString name = TimeoutSweepRows()[std::get<1>(info.param)].name;
    for (QChar &c : name)
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f)
            c = QLatin1Char('_');
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, TimeoutSweepRow,
    ::testing::Combine(
        ::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, int(TimeoutSweepRows().size()))),
    caseName);

} // namespace timeout_sweep_test
