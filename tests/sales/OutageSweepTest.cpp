// The outage sweep over every window the program opens by class name: each class is a row of
// the sweep or stands in the exempt list with its reason. A row's window is opened as the
// program opens it, on both back ends; the link is closed (the server gone, so nothing waits
// out a time-out) or one read's answer is lost across each of its steps, or the link goes down
// after a step until the connection reads closed; then the link is back and every button is
// pressed. After each faulted step the figures and member boxes are those of a read that
// answered, no box says a card or member is missing, and every press saves nothing, says so in
// a box, or saves what the same steps without the fault save (tests/support/OutageSweep.h).
// Every press a row names saves without a fault; every exemption is checked against what its
// window sends with every enabled button pressed.
//
// CI runs a seeded sample of the faults of each row: the link closed across every step and down
// after it, every catalogue probe's answer lost and a few other reads drawn from the seed. By
// hand: OUTAGE_SWEEP_SEED=<n> draws another sample, OUTAGE_SWEEP_ALL=1 runs every fault of every
// row (about a minute and a half), OUTAGE_SWEEP_PRINT=1 prints what each row's fault-free run
// read and saved.
#include "app/ProgramForms.h"
#include "dictionary/DDPackage.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "platform/FormRegistry.h"
#include "tests/sales/CounterWindows.h"
#include "tests/sales/OutageSweepRows.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/OutageSweep.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using outage_sweep::Fault;
using outage_sweep::Outage;
using outage_sweep::Row;

namespace outage_sweep_test {

constexpr quint32 kSeed = 98001;
// The reads beside the probes whose answer a row loses in the sample.
constexpr int kSampledReads = 3;

// Every class a row stands for, read from the rows themselves.
QStringList rowClasses()
{
    QStringList classes;
    for (const Row &row : SweepRows())
        if (!classes.contains(row.className))
            classes << row.className;
    return classes;
}

// Every class of the program is a row or exempt (never both), and every exempt class exists.
TEST(OutageSweep, EveryWindowOfTheProgramIsARowOrExemptWithItsReason)
{
    RegisterProgramForms();
    const QStringList registered = platform::RegisteredFormClasses();
    ASSERT_GT(registered.size(), 100);
    const QStringList rows = rowClasses();
    const QMap<QString, QString> &exempt = ExemptClasses();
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
    QStringList unreasoned;
    for (auto it = exempt.cbegin(); it != exempt.cend(); ++it)
        if (it.value().trimmed().isEmpty())
            unreasoned << it.key();
    EXPECT_TRUE(neither.isEmpty()) << "neither a row of the sweep nor exempt: " << qPrintable(neither.join(' '));
    EXPECT_TRUE(both.isEmpty()) << "a row and exempt: " << qPrintable(both.join(' '));
    EXPECT_TRUE(unknown.isEmpty()) << "not a class of the program: " << qPrintable(unknown.join(' '));
    EXPECT_TRUE(unreasoned.isEmpty()) << "exempt without a reason: " << qPrintable(unreasoned.join(' '));
}

// The card dialog as the operator answers it: the card of the member the step shows, then
// Esc when its read failed and it stays open. A stand-in closes by itself; any other modal
// window is left with Esc, unconfirmed.
void answerCardDialog(QWidget *modal)
{
    if (modal->windowTitle().startsWith(QLatin1String("Tfrm")))
        return;
    // 取单's list hands back the suspended sale it lists.
    if (modal->objectName() == QLatin1String("frmF_HangupList") && !modal->property("outageSweepTyped").toBool()) {
        modal->setProperty("outageSweepTyped", true);
        if (auto *take = modal->findChild<QPushButton *>(QStringLiteral("btnCall")))
            take->click();
        return;
    }
    if (modal->objectName() != QLatin1String("frmF_CardInput")) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!modal->property("outageSweepTyped").toBool()) {
        modal->setProperty("outageSweepTyped", true);
        QString card = QStringLiteral("8001");
        for (const kept_walk::Member &m : kept_walk::Members())
            if (m.id == kept_bill_walk::cardDialogMember() && !m.card.isEmpty())
                card = m.card;
        if (auto *code = modal->findChild<QLineEdit *>(QStringLiteral("edtCODE"))) {
            code->setText(card);
            QTest::keyClick(code, Qt::Key_Return);
        }
        return;
    }
    QTest::keyClick(modal, Qt::Key_Escape);
    if (modal->isVisible())
        modal->close();
}

// The faults a run of CI meets: the link closed across every step and down after it, every
// probe's answer lost, and a few other reads drawn from the seed.
QList<Fault> sample(const QList<Fault> &all, quint32 seed)
{
    if (outage_sweep::WholeSweep())
        return all;
    static const QRegularExpression probe(QStringLiteral("\\[sys(objects|columns)\\]"));
    QList<Fault> chosen;
    QList<Fault> reads;
    for (const Fault &f : all) {
        if (f.outage != Outage::AnswerLost || probe.match(f.read).hasMatch())
            chosen << f;
        else
            reads << f;
    }
    std::mt19937 random(seed);
    for (int i = 0; i < kSampledReads && !reads.isEmpty(); ++i)
        chosen << reads.takeAt(int(random() % reads.size()));
    return chosen;
}

template <class Param> class OutageSweepFixture : public ::testing::TestWithParam<Param>
{
protected:
    virtual Route route() const = 0;
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"),
            QByteArray("[DBLogin]\r\nCommandTimeout=2\r\n"
                       "[MsgConfig]\r\nSendMsgURL=http://127.0.0.1:9/\r\n")));
        RegisterProgramForms();
        kept_bill_walk::StandIns(forms, false);
        // The sale's own message window tells what a box would: recorded as one.
        forms.onCreate(QStringLiteral("TfrmF_WaitClose"), [this] {
            platform::MessageRequest said;
            said.text = Params->GetString(QStringLiteral("WaitMsg"));
            boxes.present(said);
        });
        // The main window's sign-in: the administrator on the link already open.
        for (const char *signIn : {"TfrmF_LoginS", "TfrmF_LoginM"}) {
            forms.add(QString::fromLatin1(signIn));
            forms.whileOpen(QString::fromLatin1(signIn), [] {
                AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
                AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
            });
        }
        kept_bill_walk::ScriptCounter(sql);
        ScriptSweepRows(sql);
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
        kept_bill_walk::SignInCounter();
        // The quick consumption charges the member's rate.
        AccOpt->Insert(QStringLiteral("FastZK"), 1);
        sql.clearTexts();
    }
    void TearDown() override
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
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
};

class OutageSweepRow : public OutageSweepFixture<std::tuple<Route, int>>
{
protected:
    Route route() const override { return std::get<0>(GetParam()); }
};

TEST_P(OutageSweepRow, EveryFigureComesFromAReadThatAnswered)
{
    const auto [route, index] = GetParam();
    const Row &row = SweepRows()[index];
    outage_sweep::Sweep sweep(row, sql, link, boxes);
    sweep.onModal(answerCardDialog);
    const QList<Fault> all = sweep.faults();
    // A row names only presses that save: else its comparisons compare nothing.
    const QStringList idle = sweep.pressesSavingNothing();
    EXPECT_TRUE(idle.isEmpty()) << qPrintable(row.name) << ": without a fault nothing that saves is sent by "
                                << qPrintable(idle.join(QStringLiteral(", ")));
    const QList<Fault> faults = sample(all, outage_sweep::SeedOr(kSeed) + quint32(index) * 2 + quint32(route));
    int broken = 0;
    for (const Fault &f : faults) {
        QString report;
        if (!sweep.check(f, &report)) {
            ++broken;
            ADD_FAILURE() << qPrintable(report);
        }
    }
    if (qEnvironmentVariableIsSet("OUTAGE_SWEEP_PRINT"))
        qInfo().noquote() << row.name << ":" << faults.size() << "of" << all.size() << "faults," << broken << "broken";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    QString name = SweepRows()[std::get<1>(info.param)].name;
    for (QChar &c : name)
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f)
            c = QLatin1Char('_');
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

// An exempt class opened as the program opens it, fault-free and with its opening's reads
// failed: every enabled button pressed, each question answered yes.
class OutageSweepExempt : public OutageSweepFixture<int>
{
protected:
    Route route() const override { return Route::AppServer; }
    void SetUp() override
    {
        OutageSweepFixture<int>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The modules as the sign-in reads them.
        ScriptExemptOpenings(sql);
        LoadDDMod();
        sql.clearTexts();
    }
    QString check(const QString &className, const QString &reason) { return check(ExemptRow(className), reason); }
    QString check(const Row &row, const QString &reason)
    {
        const QString &className = row.className;
        boxes.answerWith(outage_sweep::AnswerYes);
        outage_sweep::Sweep sweep(row, sql, link, boxes);
        sweep.onModal(answerCardDialog);
        const QList<Fault> all = sweep.faults();
        const QStringList savedClean = sweep.savedWithoutFault();
        if (reason.startsWith(QStringLiteral("saves nothing")) || savedClean.isEmpty())
            return ExemptionBreak(className, reason, savedClean, {});
        // What it saves after each read failed: nothing, or what it saves without the fault.
        QString refused;
        for (const Fault &f : all) {
            const QStringList savedFaulted = sweep.savedWithFault(f);
            const QString broken = ExemptionBreak(className, reason, savedClean, savedFaulted);
            if (broken.isEmpty())
                continue;
            if (!savedFaulted.isEmpty())
                return broken + QStringLiteral("\n  (") + f.describe({}) + QLatin1Char(')');
            // With the link closed across the presses their saves had no server to go to.
            if (f.step == 0 || f.outage != Outage::LinkClosed)
                refused = broken + QStringLiteral("\n  (") + f.describe({}) + QLatin1Char(')');
        }
        return refused;
    }
};

TEST_P(OutageSweepExempt, ItsReasonHoldsForWhatItSends)
{
    const auto it = std::next(ExemptClasses().cbegin(), GetParam());
    const QString broken = check(it.key(), it.value());
    EXPECT_TRUE(broken.isEmpty()) << qPrintable(broken);
}

INSTANTIATE_TEST_SUITE_P(Classes, OutageSweepExempt, ::testing::Range(0, int(ExemptClasses().size())),
    [](const ::testing::TestParamInfo<int> &info) {
        return std::next(ExemptClasses().cbegin(), info.param).key().toStdString();
    });

Row sweepRow(const char *className)
{
    for (const Row &row : SweepRows())
        if (row.className == QLatin1String(className))
            return row;
    return {};
}

// The coverage checks bite: rows and exemptions deliberately wrong, each beside one that is right.
struct CoverageCase
{
    const char *name;
    bool wrong;
    // A row whose presses are checked for a save, or a class checked against its exemption.
    std::function<Row()> row;
    QString reason = {}; // empty: a row of the sweep, else the exemption's reason
};

const QList<CoverageCase> &coverageCases()
{
    const QString nothing = QStringLiteral("saves nothing: a deliberately wrong exemption");
    const QString noMember = QStringLiteral("reads no member, goods, price or look-up: a deliberately wrong exemption");
    static const QList<CoverageCase> all {
        // The coupon sender opened without a type, nobody found: 确定 says "请选择优惠券类别！".
        {"RowWhosePressSavesNothing", true, [] { return ClickingRow("TfrmF_SendCoupon", {}, {}, {"btnOK"}); }},
        // The coupon type opened by a parameter it does not read.
        {"RowOpenedByAParameterItDoesNotRead", true,
            [] {
                return ClickingRow("TfrmF_T_L_COUPON_TYPE", {{"ID", "Q2"}}, {}, {"btnOK"});
            }},
        {"RowThatSaves", false,
            [] {
                return ClickingRow("TfrmF_T_L_COUPON_TYPE", {{"SelID", "Q2"}}, {}, {"btnOK"});
            }},
        // The coupon type edited and saved: exempt as saving nothing.
        {"ExemptAsSavingNothingButSaves", true,
            [] {
                return ExemptRow("TfrmF_T_L_COUPON_TYPE", {{"SelID", "Q2"}});
            },
            nothing},
        // Exempt as reading nothing, yet after its read failed it saves what it did not read.
        {"ExemptAsReadingNothingButSavesAfterAFailedRead", true,
            [] {
                return ExemptRow("TfrmF_T_L_COUPON_TYPE", {{"SelID", "Q2"}});
            },
            noMember},
        {"ExemptAsSavingNothingAndSavesNothing", false, [] { return ExemptRow("TfrmF_About", {}); }, nothing},
        // The exemptions these two windows had: 撤销明细 cancels a bill; 保存SQL writes back the
        // report's SQL, empty when its read failed.
        {"SummingReportExemptAsSavingNothing", true, [] { return ExemptRow("TfrmF_BaseReportSum"); },
            QStringLiteral("saves nothing: a summing report")},
        {"ReportSettingsExemptAsReadingNothing", true, [] { return sweepRow("TfrmF_ReportSet"); },
            QStringLiteral("reads no member, goods, price or look-up: the report settings")},
    };
    return all;
}

class OutageSweepCoverage : public OutageSweepExempt
{
};

TEST_P(OutageSweepCoverage, ACheckerFailsWhatIsWrongAndPassesWhatIsRight)
{
    const CoverageCase &c = coverageCases()[GetParam()];
    const Row row = c.row();
    QString broken;
    if (c.reason.isEmpty()) {
        outage_sweep::Sweep sweep(row, sql, link, boxes);
        sweep.onModal(answerCardDialog);
        sweep.faults();
        broken = sweep.pressesSavingNothing().join(QStringLiteral(", "));
    } else {
        broken = check(row, c.reason);
    }
    EXPECT_EQ(!broken.isEmpty(), c.wrong) << c.name << ": " << qPrintable(broken);
    if (qEnvironmentVariableIsSet("OUTAGE_SWEEP_PRINT"))
        qInfo().noquote() << c.name << ":" << broken;
}

INSTANTIATE_TEST_SUITE_P(Cases, OutageSweepCoverage, ::testing::Range(0, int(coverageCases().size())),
    [](const ::testing::TestParamInfo<int> &info) { return std::string(coverageCases()[info.param].name); });

INSTANTIATE_TEST_SUITE_P(Rows, OutageSweepRow,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, int(SweepRows().size()))),
    caseName);

} // namespace outage_sweep_test
