// A link lost under the signed-in program is told once: the report's 刷新 whose select met a host
// gone quiet shows the time-out box in its place, and the next call that fails for the lost link
// shows the route's lost-link box. The program signs in through the fault relay on the TDS peer
// (the real FreeTDS driver) and on the application-server peer, with the 2-s command time-out of
// its Config.ini; the reconnect spacing runs on the test's clock.
#include "dictionary/BaseReport.h"
#include "dictionary/F_PrintSetEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "platform/FormRegistry.h"
#include "sales/F_JSCost.h"
#include "tests/support/ProgramForms.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

using platform::FieldType;

namespace loss_told_once {
namespace {

constexpr int TimeoutSeconds = 2;
const QString NoticeText = QueryTimeoutNotice::text(TimeoutSeconds);
const char *const ReportMarker = "from VIW_RPT_GOODSSALE ";

class LossToldOnce : public SignedInMain, public ::testing::WithParamInterface<Route>
{
protected:
    void SetUp() override
    {
        RegisterProgramForms();
        SignedInMain::SetUp();
        if (RelayedConnection::unavailable(GetParam()))
            GTEST_SKIP() << "tdsodbc is not installed";
        SaleFixture::Load(sql);
        sql.onPattern(QStringLiteral("^select \\* from VIW_RPT_GOODSSALE "))
            .rows({{"T_L_GOODS_ID", FieldType::String}, {"NAME", FieldType::WideString}, {"QTY", FieldType::Float},
                      {"AMT", FieldType::Float}, {"T_L_SHOP_ID", FieldType::String}},
                {{"G1", "可乐", 2.0, 7.0, "S1"}, {"G2", "雪碧", 1.0, 3.5, "S1"}});
        sql.on(QStringLiteral("select getdate()"))
            .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(9, 0))}});
        for (const char *signIn : {"TfrmF_LoginS", "TfrmF_LoginM"}) {
            forms.whileOpen(QString::fromLatin1(signIn), [this] {
                QString error;
                linkOpened = link.open(GetParam(), sql, &error);
                EXPECT_TRUE(linkOpened) << s(error);
                AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
                AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
            });
        }
        start("[Version]\r\nbSingle=1\r\n[DBLogin]\r\nCommandTimeout=2\r\n");
        ASSERT_TRUE(main);
        ASSERT_EQ(SQLConn->commandTimeout(), TimeoutSeconds);
        SQLConn->setMsClock([this] { return nowMs; });
        boxes.clear();
    }
    void TearDown() override
    {
        SetJSCostClock(nullptr);
        if (linkOpened)
            link.relay().answerAgain();
        report.reset();
        board.reset();
        SQLConn->setMsClock({});
        SignedInMain::TearDown();
        delete ServerProxy;
        ServerProxy = nullptr;
    }

    QString lossText() const
    {
        return GetParam() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                        : QStringLiteral("与服务器连接失败，请检查网络！");
    }
    QStringList shown() const
    {
        QStringList texts;
        for (const platform::MessageRequest &m : boxes.messages())
            texts << m.text;
        return texts;
    }
    template <class Form> std::unique_ptr<Form> open(const char *className, const char *modName = "")
    {
        Params->Insert(QStringLiteral("ModName"), QLatin1String(modName));
        std::unique_ptr<Form> form(qobject_cast<Form *>(platform::CreateFormByName(QLatin1String(className), nullptr)));
        EXPECT_TRUE(form) << className;
        if (form)
            form->show();
        return form;
    }
    // The goods sales report, its rows read by a first 刷新.
    void openReport()
    {
        report = open<TfrmBaseReport>("TfrmBaseReport", "RPT_GOODSSALE");
        ASSERT_TRUE(report);
        ASSERT_TRUE(refresh().isEmpty()) << s(shown().join(u'|'));
        ASSERT_EQ(reportRows(), 2);
    }
    // 刷新, as the operator presses it: the boxes it shows; then the event loop takes up the next
    // event.
    QStringList refresh()
    {
        boxes.clear();
        report->btnRefresh->click();
        QTest::qWait(0);
        return shown();
    }
    int reportRows() const { return report->pData->qry->recordCount(); }
    // The host gone quiet under the report's 刷新: the time-out box alone.
    void refreshMeetsTheQuietHost()
    {
        link.relay().holdAnswersAfter(ReportMarker);
        EXPECT_EQ(refresh(), QStringList {NoticeText});
        EXPECT_TRUE(link.relay().holding());
        EXPECT_EQ(reportRows(), 0);
    }

    RelayedConnection link;
    bool linkOpened = false;
    std::unique_ptr<TfrmBaseReport> report;
    std::unique_ptr<TfrmF_JSCost> board;
    qint64 nowMs = 1000000;
};

// After the time-out box the loss is told by the next 刷新 that fails for it, refused at once
// within the reconnect's spacing or by a reconnect that fails after it, and by that one only; a
// link back before the next 刷新 is not told at all, and the rows show.
TEST_P(LossToldOnce, TheNextRefreshAfterTheTimeOutBoxTellsTheLossOnce)
{
    const struct
    {
        const char *why;
        qint64 laterMs; // the next 刷新, after the first
        bool linkBack;
    } rows[] = {
        {"within the reconnect's spacing", 3000, false},
        {"after the spacing, the reconnect failing", 11000, false},
        {"the link back before it", 11000, true},
    };
    openReport();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        ASSERT_TRUE(refresh().isEmpty()) << s(shown().join(u'|'));
        ASSERT_EQ(reportRows(), 2);
        refreshMeetsTheQuietHost();

        nowMs += row.laterMs;
        if (row.linkBack)
            link.relay().answerAgain();
        EXPECT_EQ(refresh(), row.linkBack ? QStringList() : QStringList {lossText()});
        EXPECT_EQ(reportRows(), row.linkBack ? 2 : 0);
        for (const qint64 laterMs : {3000, 11000}) {
            nowMs += laterMs;
            EXPECT_TRUE(refresh().isEmpty()) << "told already: " << s(shown().join(u'|'));
        }
        link.relay().answerAgain();
        nowMs += 11000;
    }
}

// A main-window timer meets the loss first: it tells it, and the next 刷新 says nothing more.
TEST_P(LossToldOnce, AMainWindowTimerMeetingTheLossFirstTellsItOnce)
{
    openReport();
    boxes.clear();
    link.relay().holdAnswersAfter("select getdate()");
    clock.tickNow(int(MainTimer::Link));
    EXPECT_TRUE(link.relay().holding());
    EXPECT_EQ(shown(), QStringList {lossText()});
    nowMs += 3000;
    EXPECT_TRUE(refresh().isEmpty()) << s(shown().join(u'|'));
    nowMs += 11000;
    EXPECT_TRUE(refresh().isEmpty()) << s(shown().join(u'|'));
}

// After the time-out box the next call is a counter window's press (the timed board's 进场,
// which reads the member's card before its insert): one box, the lost link's, and no insert.
TEST_P(LossToldOnce, ACounterPressAfterTheTimeOutBoxShowsOneBox)
{
    ManualClock boardClock {QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
    SetJSCostClock(&boardClock);
    for (const char *dialog : {"TfrmF_SelGoods_JS", "TfrmF_CardInput"})
        forms.add(QString::fromLatin1(dialog));
    forms.whileOpen(QStringLiteral("TfrmF_SelGoods_JS"), [] {
        Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), QStringLiteral("J1"));
        Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
    });
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
        [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1")); });
    sql.on(QStringLiteral("select CODE from T_L_CLIENT where ID='C1'")).rows({{"CODE", FieldType::String}}, {{"8001"}});
    board = open<TfrmF_JSCost>("TfrmF_JSCost");
    ASSERT_TRUE(board);
    openReport();
    refreshMeetsTheQuietHost();

    nowMs += 3000;
    boxes.clear();
    sql.clearTexts();
    board->btnIn->trigger();
    EXPECT_EQ(forms.count(QStringLiteral("TfrmF_CardInput")), 1);
    EXPECT_EQ(shown(), QStringList {lossText()});
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("insert into T_L_COST_JS")).isEmpty());
}

// 预约管理's probe of the board's procedure: cut off at its time-out by a server that still
// answers, the box names the time-out, not a lost link; with the server gone each press shows one
// box, the lost link's, the first (which meets the loss) as the second (refused at once).
TEST_P(LossToldOnce, ReservationsProbeShowsOneBoxInTheWordsThatFit)
{
    auto *pages = main->findChild<QTabWidget *>(QStringLiteral("pgcMain"));
    ASSERT_TRUE(pages);
    auto *yuYue = main->findChild<QAction *>(QStringLiteral("btnYuYue"));
    ASSERT_TRUE(yuYue);
    const QString probe = QStringLiteral("select 1 from [sysobjects] where name='PRO_GET_T_L_RESERVER_LIST'");
    const int pagesBefore = pages->count();
    const auto press = [&] {
        ForgetProbes();
        boxes.clear();
        yuYue->trigger();
        EXPECT_EQ(pages->count(), pagesBefore) << "no page opens";
        return shown();
    };

    if (GetParam() == Route::AppServer)
        link.app().answerSlowlyAfter(probe, 2500);
    else
        sql.on(probe).rows({{"X", FieldType::Integer}}, {{1}}).heldUntilCancel().times(1);
    EXPECT_EQ(press(), QStringList {TimedOutSelectText(TimeoutSeconds)});
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));

    link.setServerAway(true);
    EXPECT_EQ(press(), QStringList {lossText()}) << "the press that meets the loss";
    nowMs += 3000;
    EXPECT_EQ(press(), QStringList {lossText()}) << "refused at once";
    link.setServerAway(false);
}

INSTANTIATE_TEST_SUITE_P(Routes, LossToldOnce, ::testing::Values(Route::Tds, Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &info) { return info.param == Route::Tds ? "Tds" : "AppServer"; });

class ServerLossToldOnce : public LossToldOnce
{
};

// The print template's save meets the application server gone quiet: the save fails with its
// box, and the next call opens the link again first (it is not sent into the quiet connection to
// wait out a second time-out) and tells the loss once.
TEST_P(ServerLossToldOnce, ThePrintTemplatesSaveWithoutAnAnswerHasTheNextCallReconnectFirst)
{
    openReport();
    sql.on(QStringLiteral("select * from T_F_PRINTMOD"))
        .rows({{"NAME", FieldType::WideString}, {"MOD", FieldType::WideString}}, {{"出库单", "T_B_S_BILL"}});
    Params->Insert(QStringLiteral("PrintSetID"), QString());
    auto edit = open<TfrmF_PrintSetEdit>("TfrmF_PrintSetEdit");
    ASSERT_TRUE(edit);
    edit->edtName->setText(QStringLiteral("小票"));
    edit->cbxMod->setCurrentIndex(0);
    boxes.clear();
    link.relay().holdAnswersAfter("into T_F_PRINT");
    edit->btnOKClick();
    EXPECT_TRUE(link.relay().holding());
    EXPECT_EQ(shown(), QStringList {QStringLiteral("数据保存失败，请联系管理员！")});
    edit.reset();

    QElapsedTimer took;
    took.start();
    const QStringList next = refresh();
    // The reconnect's probe waits at most the time-out; a select sent first would wait it too.
    EXPECT_LT(took.elapsed(), 2 * TimeoutSeconds * 1000 - 500);
    EXPECT_EQ(next, QStringList {lossText()});
    nowMs += 3000;
    EXPECT_TRUE(refresh().isEmpty()) << s(shown().join(u'|'));
}

INSTANTIATE_TEST_SUITE_P(AppServer, ServerLossToldOnce, ::testing::Values(Route::AppServer),
    [](const ::testing::TestParamInfo<Route> &) { return std::string("AppServer"); });

} // namespace
} // namespace loss_told_once
