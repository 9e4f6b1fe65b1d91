/*
 * Holds the select of a list window past a two-second command time-out and checks which message
 * boxes appear and what rows are left. A table of windows drives the parameterised test: each case
 * opens its window over a relayed connection, arms a hold, runs the select by a press or by the
 * opening itself, then compares the recorded boxes and the row count. The hold has to be armed
 * after whatever must still load normally and before the select under test. Reloads that run on
 * the boards' clock, and the charts read at start-up, must show no time-out box. SQLConn,
 * ServerProxy, Params and AppInfo are shared globals, so every pass and the fixture's TearDown put
 * them back.
 */
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/BEFindList.h"
#include "dictionary/BaseTree.h"
#include "dictionary/DDPackage.h"
#include "dictionary/F_BaseReportSum.h"
#include "dictionary/F_BillList.h"
#include "dictionary/F_CancelRecord.h"
#include "dictionary/F_ReportSet.h"
#include "dictionary/F_SuperFind.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "foundation/DBPackage.h"
#include "platform/FormRegistry.h"
#include "sales/F_Cost.h"
#include "sales/F_JSCost.h"
#include "sales/F_RoomCost.h"
#include "sales/F_SelGoods_New.h"
#include "sales/F_Sum.h"
#include "sales/F_T_L_RESERVE.h"
#include "shell/F_Log.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramForms.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TestText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

// The 2 has to match CommandTimeout=2 in the Config.ini texts below, because the notice is built
// from the number of seconds and compared as a whole string.
const QString NoticeText = QueryTimeoutNotice::text(2);
const QString CancelAsked = QStringLiteral("确定要执行单据撤销操作？");
const QString CancelDone = QStringLiteral("单据撤销成功！");
// Serves twice: as the error the double raises for a select that fails at once, and as the box
// expected from GoodsPickerFind, which shows the server's own text where other windows show
// ReadFailed or nothing.
const QString FailedAtOnce = QStringLiteral("对象名 'VIW_X' 无效。");
const QString ReadFailed = QStringLiteral("数据读取失败，请联系管理员！");

// How the select is kept from answering past the 2-s command time-out.
enum class Hold {
    UntilCancel, // the TDS peer runs it until the driver's cancel (a busy server)
    QuietHost, // the direct host goes quiet once the select reached it
    ServerQuiet, // the application server's host goes quiet once the select reached it
};

template <class Form> Form *as(QWidget *w)
{
    // Gives null when the widget is of another class. The callers below dereference the result at
    // once, so a case's className has to name that class or one derived from it.
    return qobject_cast<Form *>(w);
}

int gridRows(QWidget *w, const char *grid = "grdData")
{
    // A missing grid gives -1 rather than 0, so a misspelt grid name fails the "0 rows" checks
    // instead of passing as an empty grid.
    auto *view = w->findChild<controls::GridView *>(QLatin1String(grid));
    return view ? view->model()->rowCount() : -1;
}

void click(QWidget *w, const char *button = "btnFind")
{
    // The click runs the connected slots before it returns, so the select has ended and its boxes
    // are recorded by the time the caller checks them.
    w->findChild<QPushButton *>(QLatin1String(button))->click();
}

// A window whose select the user waits for: what opens it, the select (a pattern for the
// SQL double, an ASCII part of its text for the relay), the press that runs it (none when
// the opening does), what it shows of the rows afterwards, and its boxes: those around
// the select's and its own about a failed read.
struct WindowCase
{
    // Becomes the last part of the test's name for the entries of kWindows, so there it must be
    // unique and hold only letters, digits or underscores.
    const char *name;
    const char *className;
    const char *modName;
    // Matched as a pattern, so the star is escaped and ^ ties it to the start of the statement. It
    // must pick out the same statement as marker, since one hold uses the pattern and the others
    // use the marker.
    const char *select;
    const char *marker;
    // Null also changes the order of the test: the window is then opened after the hold is armed,
    // not before.
    void (*press)(QWidget *);
    int (*rows)(QWidget *);
    // Expected only when the select fails at once; on a time-out the notice takes its place. Empty
    // means that the window says nothing about the failure.
    QString ownBox = {};
    QStringList before = {};
    QStringList after = {};
    void (*fill)(SqlDouble::Rule &) = nullptr; // the rows the select answers, when not the plain ones
    void (*prepare)() = nullptr; // Params the window's caller leaves
};

// googletest finds this overload by the argument's type and prints the case's name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

void plainRows(SqlDouble::Rule &rule)
{
    // Two rows, a number the boards' test relies on when it checks that the first load worked.
    rule.rows({{"ID", FieldType::String}, {"PID", FieldType::String}, {"CODE", FieldType::String},
                  {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}},
        {{"X1", "-1", "01", QStringLiteral("甲"), "S1"}, {"X2", "-1", "02", QStringLiteral("乙"), "S1"}});
}

const WindowCase kWindows[] = {
    {"SummaryReport", "TfrmF_BaseReportSum", "RPT_GOODSSALE", "^select \\* from VIW_RPT_GOODSSALE ",
        "from VIW_RPT_GOODSSALE ", [](QWidget *w) { click(w); }, [](QWidget *w) { return gridRows(w); }},
    {"BillListAfterCancel", "TfrmF_BillList", "T_B_S_BILL", "^select \\* from T_B_S_BILL ", "select * from T_B_S_BILL ",
        [](QWidget *w) { as<TfrmF_BillList>(w)->btnDeleteClick(); }, [](QWidget *w) { return gridRows(w); }, {},
        {CancelAsked}, {CancelDone},
        [](SqlDouble::Rule &rule) {
            // This select is the reload after a bill is cancelled, so the notice is expected
            // between the question and the success box: CancelAsked, NoticeText, CancelDone.
            rule.rows(
                {{"BILLID", FieldType::String}, {"BILLCODE", FieldType::String}, {"T_L_SHOP_ID", FieldType::String}},
                {{"B1", "CK001", "S1"}});
        }},
    {"Tree", "TfrmBaseTree", "T_L_GOODSTYPE", "^select \\* from T_L_GOODSTYPE order", "select * from T_L_GOODSTYPE",
        nullptr, [](QWidget *w) { return as<TfrmBaseTree>(w)->pData->qry->recordCount(); }},
    {"Lookup", "TfrmBEFindList", "T_L_AREA", "^select \\* from T_L_AREA ", "select * from T_L_AREA", nullptr,
        [](QWidget *w) { return gridRows(w); }},
    {"CancelledBills", "TfrmF_CancelRecord", "", "^select \\* from VIW_T_DD_CANCEL$", "from VIW_T_DD_CANCEL", nullptr,
        [](QWidget *w) { return w->findChild<QTabWidget *>()->count(); }, {}, {}, {},
        [](SqlDouble::Rule &rule) {
            // The window is measured by its tabs, not by grid rows. This row's own MSQL has a
            // condition that is never true, so it brings no rows of its own.
            rule.rows({{"LBL", FieldType::WideString}, {"MMOD", FieldType::String}, {"MSQL", FieldType::String}},
                {{QStringLiteral("销售单"), "T_L_AREA", "select * from T_L_AREA where 1=2"}});
        }},
    {"LogViewer", "TfrmF_Log", "", "^select \\* from VIW_T_L_LOG ", "from VIW_T_L_LOG", nullptr,
        [](QWidget *w) { return gridRows(w); }},
    {"SavedSearches", "TfrmF_SuperFind", "", "^select \\* from T_L_SUPERFIND ", "from T_L_SUPERFIND", nullptr,
        [](QWidget *w) { return as<TfrmF_SuperFind>(w)->pData->qry->recordCount(); }},
    {"ReportSet", "TfrmF_ReportSet", "", "^select \\* from T_DD_LISTFIND where mod=", "T_DD_LISTFIND where mod=",
        [](QWidget *w) {
            // The name has to be in the edit before the click, because the awaited select filters
            // on mod.
            as<TfrmF_ReportSet>(w)->edtMOD->setText(QStringLiteral("RPT_GOODSSALE"));
            click(w);
        },
        [](QWidget *w) { return as<TfrmF_ReportSet>(w)->pFind->qry->recordCount(); }},
    {"TimedBoardFind", "TfrmF_JSCost", "", "^select \\* from VIW_T_L_COST_JS_NOW ", "from VIW_T_L_COST_JS_NOW",
        [](QWidget *w) { click(w); }, [](QWidget *w) { return as<TfrmF_JSCost>(w)->pData->qry->recordCount(); }},
    {"GoodsDepositFind", "TfrmF_T_L_GOODS_IN", "", "^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE ",
        "exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE", [](QWidget *w) { click(w); },
        [](QWidget *w) { return as<TfrmF_SelGoods_New>(w)->pGoods->qry->recordCount(); }},
    {"Reservations", "TfrmF_T_L_RESERVE", "", "^exec PRO_GET_T_L_RESERVER_LIST ", "exec PRO_GET_T_L_RESERVER_LIST",
        nullptr, [](QWidget *w) { return as<TfrmF_T_L_RESERVE>(w)->pData->qry->recordCount(); }, ReadFailed},
    {"GoodsConsumptionFind", "TfrmF_Cost", "", "^select ID from T_L_GOODS where ", "select ID from T_L_GOODS where",
        [](QWidget *w) {
            auto *cost = as<TfrmF_Cost>(w);
            cost->edtGoods->setText(QStringLiteral("abc"));
            cost->btnFind->click();
        },
        [](QWidget *w) { return as<TfrmF_Cost>(w)->pDataD->qry->recordCount(); }, {}, {}, {}, nullptr,
        [] { Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("-1")); }},
    {"ShiftSummaryFind", "TfrmF_Sum", "", "^exec PRO_GETCALCSUM_BYALL ", "exec PRO_GETCALCSUM_BYALL",
        [](QWidget *w) { click(w); },
        [](QWidget *w) {
            // Counts the labels that carry a tooltip as the sign of a shown sum; a cut-off select
            // must leave none, which gives the 0 the test expects.
            int shown = 0;
            for (const QLabel *label : w->findChildren<QLabel *>())
                shown += label->toolTip().isEmpty() ? 0 : 1;
            return shown;
        },
        ReadFailed, {}, {},
        [](SqlDouble::Rule &rule) {
            rule.rows({{"CASHAMT", FieldType::Float}}, {{12.5}});
        }},
    {"GoodsPickerFind", "TfrmF_SelGoods_New", "", "^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE ",
        "exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE", [](QWidget *w) { click(w); },
        [](QWidget *w) { return as<TfrmF_SelGoods_New>(w)->pGoods->qry->recordCount(); }, FailedAtOnce},
};

// Every window's dictionary, the sale's and room board's catalogue and rows, on the SQL double
// that both routes answer from; the built-in administrator at shop S1; a 2-s command time-out.
class QueryTimeoutWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        SaleFixture::Load(sql);
        RoomFixture::Load(sql);
        // A fatal failure here makes googletest skip the test body, but TearDown still runs.
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        SaleFixture::Prepare();
        LoadDDMod();
        RegisterProgramForms();
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // Written before a test opens its link, so the two-second limit is already in place for
        // the connection under test.
        ASSERT_TRUE(home.writeFile(QStringLiteral("Config.ini"), "[DBLogin]\r\nCommandTimeout=2\r\n"));
    }
    void TearDown() override
    {
        // The clock is a local of the test body and is gone by now, so the boards' global pointers
        // to it must not outlive the test.
        SetJSCostClock(nullptr);
        SetRoomCostClock(nullptr);
        SQLConn->close();
        delete ServerProxy;
        // Cleared after the delete so that a later delete of the same global does nothing; the
        // tests' loops do the same between routes.
        ServerProxy = nullptr;
        AppInfo->Clear();
        Params->Clear();
        SysSQLArgs->Clear();
    }

    SqlDouble::Rule &answer(const WindowCase &c)
    {
        // The rule is returned by reference so that a caller can go on to add a hold to it.
        SqlDouble::Rule &rule = sql.onPattern(QLatin1String(c.select));
        (c.fill ? c.fill : plainRows)(rule);
        return rule;
    }
    static std::unique_ptr<QWidget> open(const WindowCase &c)
    {
        // Params is filled, and prepare run, before the form is made, so the values are there for
        // a select that runs while the window is being built or shown.
        Params->Insert(QStringLiteral("ModName"), QLatin1String(c.modName));
        Params->Insert(QStringLiteral("SelModName"), QLatin1String(c.modName));
        if (c.prepare)
            c.prepare();
        std::unique_ptr<QWidget> window(platform::CreateFormByName(QLatin1String(c.className), nullptr));
        // EXPECT is used because ASSERT cannot stand in a function that returns a value; the
        // callers assert on the returned pointer themselves.
        EXPECT_TRUE(window) << c.className;
        if (window)
            window->show();
        return window;
    }
    // Arms the hold on the link for the select marked.
    void hold(Hold how, RelayedConnection &link, const std::function<SqlDouble::Rule &()> &rule, const char *marker)
    {
        // The rule comes as a function so that a second one is registered only for this kind of
        // hold. times(1) confines the hold to a single run; the quiet hosts leave the double's
        // answers alone and stop them in the relay.
        if (how == Hold::UntilCancel)
            rule().heldUntilCancel().times(1);
        else
            link.relay().holdAnswersAfter(marker);
    }
    QStringList shown() const
    {
        // Keeps the order in which the boxes appeared, which the exact list comparisons depend on.
        QStringList texts;
        for (const platform::MessageRequest &m : boxes.messages())
            texts << m.text;
        return texts;
    }

    // These members are built before SetUp and destroyed after TearDown, so the connection is
    // closed while the double behind it still exists.
    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};

// The parameter is added in a derived class so that the plain fixture stays usable for the boards'
// TEST_F.
class QueryTimeoutWindow : public QueryTimeoutWindows, public ::testing::WithParamInterface<WindowCase>
{
};

// The select held past the time-out on either route: the time-out's box once, in place of
// the lost-link box and of the window's own, and the grid as a failed select leaves it. A
// select that fails at once shows no such box: the window says what it always said.
TEST_P(QueryTimeoutWindow, ASelectCutOffAtItsTimeOutSaysSoOnce)
{
    const WindowCase &c = GetParam();
    const struct
    {
        const char *why;
        Hold hold;
        Route route;
    } holds[] = {
        {"direct, held until the cancel", Hold::UntilCancel, Route::Tds},
        {"direct, quiet host", Hold::QuietHost, Route::Tds},
        {"application server, quiet host", Hold::ServerQuiet, Route::AppServer},
    };
    for (const auto &h : holds) {
        // A route that cannot run on this machine is passed over, and the remaining ones are still
        // checked.
        if (RelayedConnection::unavailable(h.route))
            continue;
        SCOPED_TRACE(h.why);
        RelayedConnection link;
        QString error;
        ASSERT_TRUE(link.open(h.route, sql, &error)) << s(error);
        answer(c);
        boxes.clear();
        // The Yes answers the bill list's question; without it the cancelling, and so the awaited
        // reload, would not go ahead.
        boxes.script({MessageButton::Yes});
        std::unique_ptr<QWidget> window;
        // A window with a press is opened before the hold, so its opening reads are answered
        // normally. It must show no box yet, or that box would be mixed up with those of the
        // select.
        if (c.press) {
            window = open(c);
            ASSERT_TRUE(window);
            ASSERT_TRUE(shown().isEmpty()) << s(shown().join(u'\n'));
        }
        hold(
            h.hold, link, [&]() -> SqlDouble::Rule & { return answer(c); }, c.marker);
        if (c.press)
            c.press(window.get());
        else
            window = open(c);
        ASSERT_TRUE(window);
        // For the quiet hosts this proves that the marked select really reached the relay. Under
        // UntilCancel the relay was never armed, so it must not be holding.
        EXPECT_EQ(link.relay().holding(), h.hold != Hold::UntilCancel);
        // Compares the whole list, so a second notice, a lost-link box or the window's own box
        // fails it. Tree expects just the notice; BillListAfterCancel expects three texts.
        EXPECT_EQ(shown(), c.before + QStringList {NoticeText} + c.after);
        EXPECT_EQ(c.rows(window.get()), 0);
        // The relay is released before the window and connection go, so that closing them does not
        // have to wait on a silent host.
        link.relay().answerAgain();
        window.reset();
        SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
    }

    SCOPED_TRACE("direct, failing at once");
    if (RelayedConnection::unavailable(Route::Tds))
        return;
    RelayedConnection link;
    QString error;
    ASSERT_TRUE(link.open(Route::Tds, sql, &error)) << s(error);
    answer(c);
    boxes.clear();
    boxes.script({MessageButton::Yes});
    std::unique_ptr<QWidget> window;
    if (c.press)
        window = open(c);
    // Registered after a pressed window has opened, but before an unpressed one does, so that the
    // error falls on the awaited select in both cases.
    sql.onPattern(QLatin1String(c.select)).error(FailedAtOnce).times(1);
    if (c.press)
        c.press(window.get());
    else
        window = open(c);
    // An empty ownBox must add no entry, since an empty string in the list would count as a box.
    // Reservations thus expects ReadFailed alone, and Tree an empty list.
    QStringList own;
    if (!c.ownBox.isEmpty())
        own << c.ownBox;
    EXPECT_EQ(shown(), c.before + own + c.after);
    EXPECT_EQ(c.rows(window.get()), 0);
}

// The generator yields names such as
// ListWindows/QueryTimeoutWindow.ASelectCutOffAtItsTimeOutSaysSoOnce/Tree, so a single window can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(ListWindows, QueryTimeoutWindow, ::testing::ValuesIn(kWindows),
    [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

// The timed board's and the room board's minute reloads run unasked: held past the time-out,
// neither says so (the board empties, as after any failed reload).
TEST_F(QueryTimeoutWindows, TheBoardsMinuteReloadsHeldPastTheTimeOutShowNoNotice)
{
    // Declared before the windows so that it outlives them, because the boards hold on to it
    // through the global setters.
    ManualClock clock {QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
    SetJSCostClock(&clock);
    SetRoomCostClock(&clock);
    // No press is given: the advance of the clock starts the reload. These names go only into the
    // trace, so they may hold spaces.
    const WindowCase boards[] = {
        {"timed board", "TfrmF_JSCost", "", "^select \\* from VIW_T_L_COST_JS_NOW ", "from VIW_T_L_COST_JS_NOW",
            nullptr, [](QWidget *w) { return as<TfrmF_JSCost>(w)->pData->qry->recordCount(); }},
        {"room board", "TfrmF_RoomCost", "", "^exec PRO_USR_GET_T_L_ROOM_ONLINE", "exec PRO_USR_GET_T_L_ROOM_ONLINE",
            nullptr, [](QWidget *w) { return as<TfrmF_RoomCost>(w)->pData->qry->recordCount(); }},
    };
    for (const WindowCase &c : boards) {
        for (const auto &[how, route] :
            {std::pair {Hold::UntilCancel, Route::Tds}, {Hold::ServerQuiet, Route::AppServer}}) {
            if (RelayedConnection::unavailable(route))
                continue;
            SCOPED_TRACE(std::string(c.name) + (route == Route::Tds ? ", direct" : ", application server"));
            RelayedConnection link;
            QString error;
            ASSERT_TRUE(link.open(route, sql, &error)) << s(error);
            answer(c);
            std::unique_ptr<QWidget> window = open(c);
            ASSERT_TRUE(window);
            // The board must first show the two plain rows; otherwise the later 0 could mean that
            // it never loaded.
            ASSERT_EQ(c.rows(window.get()), 2);
            boxes.clear();
            // Armed after the opening, so the first load is answered and the hold catches the
            // reload.
            hold(
                how, link, [&]() -> SqlDouble::Rule & { return answer(c); }, c.marker);
            // 60000 ms is the boards' one-minute interval. The checks follow directly, so the
            // reload has to run to its time-out inside this call.
            clock.advance(60000);
            EXPECT_EQ(link.relay().holding(), how != Hold::UntilCancel);
            // Rules out the time-out notice alone; other boxes would not fail this check.
            EXPECT_FALSE(shown().contains(NoticeText)) << s(shown().join(u'\n'));
            EXPECT_EQ(c.rows(window.get()), 0) << "the reload was cut off";
            link.relay().answerAgain();
            window.reset();
            SQLConn->close();
            delete ServerProxy;
            ServerProxy = nullptr;
        }
    }
}

// The main window signed in on the direct route with a 2-s command time-out.
class QueryTimeoutStartUp : public SignedInMain
{
};

// The welcome page's charts are read at start-up: held past the time-out, the start goes on
// without a word of it.
TEST_F(QueryTimeoutStartUp, TheWelcomeChartsHeldPastTheTimeOutShowNoNotice)
{
    if (RelayedConnection::unavailable(Route::Tds))
        GTEST_SKIP() << "tdsodbc is not installed";
    RelayedConnection link;
    // Registered before start, and run while the sign-in form is open: it joins the link and sets
    // the user and shop, so the reads after the sign-in go through the relayed connection.
    forms.whileOpen(QStringLiteral("TfrmF_LoginS"), [&link, this] {
        QString error;
        EXPECT_TRUE(link.open(Route::Tds, sql, &error)) << s(error);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
    });
    // The chart has one row to give, so the count of 0 at the end shows that the read was cut off
    // and not merely empty.
    sql.on(QStringLiteral("EXEC PRO_GETMAINCHART"))
        .rows({{"日期", FieldType::String}, {"登记会员", FieldType::Integer}}, {{"03-01", 5}})
        .heldUntilCancel()
        .times(1);
    // bSingle=1 selects the single-machine sign-in, TfrmF_LoginS, the form the callback above
    // waits for.
    start("[Version]\r\nbSingle=1\r\n[DBLogin]\r\nCommandTimeout=2\r\n");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->bShow) << "the start went on";
    QStringList texts;
    for (const platform::MessageRequest &m : boxes.messages())
        texts << m.text;
    EXPECT_FALSE(texts.contains(NoticeText)) << s(texts.join(u'\n'));
    EXPECT_EQ(main->pData->GetDS()->recordCount(), 0) << "the chart's read was cut off";
    main->close();
    // Deleted here, while the local link still exists, so the window does not outlive the
    // connection it was reading from.
    delete main.data();
}

} // namespace
