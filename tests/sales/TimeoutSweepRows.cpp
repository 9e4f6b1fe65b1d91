/*
 * Builds the table of windows that the time-out sweep runs through, with the SQL answers those
 * windows need. TimeoutSweepRows joins rows taken over from the outage sweep, rows made from a
 * compact static table and a few put together by hand. A row carries a function that opens the
 * window, a pattern for the select that fills its list on opening, and named actions to run on the
 * open window. TimeoutExemptClasses is the other half: the test requires a registered class to be
 * in one of the two and not in both. ScriptTimeoutRows adds its answers to the SqlDouble after the
 * counter's and the dictionary's, and before the link opens.
 */
#include "tests/sales/TimeoutSweepRows.h"

#include "foundation/AppVar.h"
#include "tests/sales/OutageSweepRows.h"
#include "tests/support/SqlDouble.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using platform::FieldType;
using timeout_sweep::Action;
using timeout_sweep::Clicking;
using timeout_sweep::Opened;
using timeout_sweep::Row;

namespace {

using ParamList = QList<QPair<const char *, QVariant>>;

// A press of a button by its object name; list: the select that fills its list, when it fills one.
struct Press
{
    // The object name is used twice: it finds the button to press and it names the action in the
    // row.
    const char *button;
    // A pattern, not a literal text, hence the escaped star. Null still gives an action that
    // presses the button; its list pattern is then an empty QString.
    const char *list = nullptr;
};

// A window opened by its class name with the Params its caller leaves, the select that fills
// its list on the opening (null: none), and the presses that select.
struct Plain
{
    // keptFromOutageSweep compares this with the outage sweep's rows, so adding a class here drops
    // the rows that sweep has for the same class.
    const char *className;
    // It becomes part of the test's name, where caseName turns whatever is not an ASCII letter or
    // digit into an underscore: "checkout (charges)" runs as Tds_checkout__charges_. Names must
    // still differ after that change, because GoogleTest refuses duplicate names among the cases
    // of one suite.
    const char *name;
    ParamList params;
    // A regular expression. The space that ends many of them is part of the match: "^select \\*
    // from T_L_CLIENT " takes the member list's select but not one from T_L_CLIENTLEVEL, which has
    // a letter where the space is expected.
    const char *openingList;
    // Their order here is the order of the row's actions. Left out, the row has its opening and no
    // action.
    QList<Press> presses = {};
};

// The pages of the window's first tab widget from the second on, each an action.
QList<Action> pages(const char *tabs, const QList<QPair<int, const char *>> &list)
{
    QList<Action> actions;
    for (const auto &[index, select] : list)
        actions << Action {QStringLiteral("page %1").arg(index),
            [=](QWidget *f) {
                // The action runs long after this function has returned, so it captures by copy:
                // the index is copied out of the caller's temporary list, and tabs is a copied
                // pointer that must point to a string literal or something else that lives as
                // long.
                auto *pages = f->findChild<QTabWidget *>(QLatin1String(tabs));
                // Indexes count from 0, so 1 is the second page. QTabWidget signals a change only
                // when the index differs from the current one, which is why the first page, shown
                // from the start, is not listed as an action. A missing tab widget or too high an
                // index leaves the window as it is.
                if (pages && index < pages->count())
                    pages->setCurrentIndex(index);
                // Runs the event loop once even with a wait of 0, so that work queued by the page
                // change is done before the action returns.
                QTest::qWait(0);
            },
            QLatin1String(select)};
    return actions;
}

// The windows beyond the counter's that fill a list, a grid, a tree or a board, and those that
// read a member, a look-up or a check on a press.
const QList<Plain> &plainRows()
{
    // Built on the first call and kept, since keptFromOutageSweep walks it again for each row of
    // the outage sweep. The position of an entry counts: it decides the row's index in
    // TimeoutSweepRows and with it what a sampled run holds.
    static const QList<Plain> all {
        {"TfrmBaseEdit", "goods file", {{"ModName", "T_L_GOODS"}, {"SelID", "G1"}}, nullptr},
        {"TfrmBaseList", "member list (module list)", {{"ModName", "T_L_CLIENT"}}, "^select \\* from T_L_CLIENT ",
            {{"btnRefresh", "^select \\* from T_L_CLIENT "}, {"btnNew"}, {"btnEdit"}, {"btnDelete"}}},
        {"TfrmBaseTree", "goods types", {{"ModName", "T_L_GOODSTYPE"}}, "^select \\* from T_L_GOODSTYPE",
            {{"btnNew"}, {"btnCancel", "^select \\* from T_L_GOODSTYPE"}}},
        {"TfrmBaseReport", "consumption report", {{"ModName", "VIW_RPT_COST"}}, "from VIW_RPT_COST",
            {{"btnExport"}, {"btnPrint"}}},
        {"TfrmBaseReport_JCLAST", "count balances report", {{"ModName", "VIW_T_L_JC_LAST"}}, "from VIW_T_L_JC_LAST"},
        {"TfrmBEFindList", "look-up", {{"SelModName", "T_L_AREA"}}, "^select \\* from T_L_AREA"},
        {"TfrmBEFindList_Muti", "look-up of many", {{"SelModName", "T_L_AREA"}}, "^select .* from T_L_AREA"},
        {"TfrmBEFindTree", "tree look-up", {{"SelModName", "T_L_GOODSTYPE"}}, "^select \\* from T_L_GOODSTYPE"},
        {"TfrmF_AddJCDate", "count expiry extension", {{"SelID", "C1"}}, nullptr},
        {"TfrmF_Backup", "database backup", {}, nullptr, {{"btnOK"}}},
        {"TfrmF_BaseReportSum_TC", "commission report", {}, nullptr},
        {"TfrmF_ChangeEndDate", "member expiry", {{"SelID", "C1"}}, nullptr},
        {"TfrmF_PrintSetEdit", "print template", {}, nullptr},
        {"TfrmUserPri", "operators' rights", {}, "from T_L_PRI A"},
        {"TfrmF_BaseReportSum", "summary report", {{"ModName", "RPT_GOODSSALE"}}, nullptr,
            {{"btnFind", "from VIW_RPT_GOODSSALE"}}},
        {"TfrmF_BatchCharge", "batch charge", {{"ModName", "T_L_CLIENT"}}, nullptr,
            {{"btnFind", "^SELECT \\* FROM VIW_T_L_CLIENT_BATCH_CHARGE"}}},
        {"TfrmF_BillList", "bill list", {{"ModName", "T_B_S_BILL"}}, "^select \\* from T_B_S_BILL ",
            {{"btnRefresh", "^select \\* from T_B_S_BILL "}, {"btnFind", "^select \\* from T_B_S_BILL "}, {"btnNew"}}},
        {"TfrmF_CallRecord", "call records", {}, "from VIW_T_L_CALLRECORD", {{"btnFind", "from VIW_T_L_CALLRECORD"}}},
        {"TfrmF_CancelRecord", "cancelled bills", {}, "from VIW_T_DD_CANCEL"},
        {"TfrmF_ChangeShop", "member shop", {{"SelID", "C1"}}, nullptr},
        {"TfrmF_ChangeYeWuYuan", "salesman change", {}, nullptr, {{"ellipsis", "from T_L_YEWUYUAN"}}},
        {"TfrmF_CheckClientPass", "member password check", {{"ClientID", "C1"}}, nullptr, {{"btnOK"}}},
        {"TfrmF_ClearJF", "points clearing", {}, nullptr, {{"btnFind", "from VIW_T_L_CLIENT_JFCLEAR"}}},
        {"TfrmF_ClientList", "member list", {{"ModName", "T_L_CLIENT"}}, "^select \\* from T_L_CLIENT ",
            {{"btnRefresh", "^select \\* from T_L_CLIENT "}, {"btnSuperFind", "from T_L_SUPERFIND"}, {"btnNew"}}},
        {"TfrmF_CloseSave", "exit backup", {}, nullptr, {{"btnOK"}}},
        {"TfrmF_CostCash", "checkout", {}, nullptr},
        {"TfrmF_CostCash1", "checkout (charges)", {}, nullptr},
        {"TfrmF_CouponClient", "coupon members", {}, "from VIW_T_L_COUPON_CLIENT"},
        // The coupon windows' own box names the time-out of a live server's select (their
        // tests ask for it); they open no notice.
        {"TfrmF_CouponList", "coupon list", {}, nullptr, {{"btnRefresh"}}},
        {"TfrmF_ExcelImport", "workbook import", {{"ModName", "T_L_CLIENT"}}, nullptr},
        {"TfrmF_FastDail", "quick dial", {}, "from VIW_T_L_CLIENT_CALL"},
        {"TfrmF_HangupList", "suspended bills", {}, "T_L_HANGUP"},
        {"TfrmF_Hint", "today's hints", {}, nullptr},
        {"TfrmF_JCDetail", "count details", {{"ModName", "VIW_T_L_JC_DETAIL"}, {"MID", "J1"}}, "where MID="},
        {"TfrmF_Log", "operation log", {}, "from VIW_T_L_LOG"},
        {"TfrmF_MenuSet", "menu designer", {}, "^select \\* from T_L_MENU",
            {{"btnRefresh", "from T_DD_MOD_TABLE"}, {"btnRefreshAll", "from T_L_"}}},
        {"TfrmF_PassCheck", "operator password check", {}, nullptr, {{"btnOK"}}},
        {"TfrmF_PrintSet", "print templates", {}, "from T_F_PRINT ", {{"btnNew", "from T_F_PRINTMOD"}}},
        {"TfrmF_QueryGoods", "goods query", {}, "from VIW_SELGOODS"},
        {"TfrmF_RPT_Alipay", "Alipay report", {}, nullptr, {{"btnExport"}}},
        {"TfrmF_RPT_OskelPay", "Oskel report", {}, nullptr},
        {"TfrmF_RPT_WXpay", "WeChat Pay report", {}, nullptr, {{"btnExport"}}},
        {"TfrmF_ReportSet", "report settings", {}, nullptr},
        {"TfrmF_SHOPPRI", "operator's shops", {}, "from T_L_SHOP "},
        {"TfrmF_SaveService", "service record", {{"SelID", "C1"}}, nullptr},
        {"TfrmF_SelClient", "member picker", {}, "^exec PRO_GET_CARDINPUT"},
        {"TfrmF_SelGoods", "goods picker", {}, "from T_L_GOODS ", {{"btnFind", "from T_L_GOODS "}}},
        {"TfrmF_SelGoods_JC", "count-balance picker", {}, "^exec PRO_GETGOODSJCTIMES",
            {{"btnFind", "^exec PRO_GETGOODSJCTIMES"}}},
        {"TfrmF_SelGoods_JS", "timed item picker", {}, "from "},
        {"TfrmF_SelGoods_New", "goods picker (sale)", {}, nullptr,
            {{"btnFind", "^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"}}},
        {"TfrmF_SelJCGoods", "count goods picker", {}, "from T_L_GOODS_JC ", {{"btn1", "from T_L_GOODS_JC "}}},
        {"TfrmF_SelJSGoods", "timed goods picker", {}, "from T_L_GOODS_JS ", {{"btn1", "from T_L_GOODS_JS "}}},
        {"TfrmF_SendCoupon", "coupon sending", {}, nullptr, {{"btnFind"}}},
        {"TfrmF_SetBillCode", "bill number rules", {}, nullptr},
        {"TfrmF_SetStyle", "column style designer", {{"ModName", "T_L_CLIENT"}}, "from T_L_STYLE "},
        {"TfrmF_SmsLog", "SMS log", {}, "from T_L_SMSLOG ", {{"btnFind", "from T_L_SMSLOG "}}},
        {"TfrmF_SmsSend", "SMS sending", {}, nullptr},
        {"TfrmF_Start", "opening balances", {}, "from T_L_STARTAMT ", {{"btnFindAMT", "from T_L_STARTAMT "}}},
        {"TfrmF_Sum", "shift summary", {}, nullptr, {{"btnFind", "^exec PRO_GETCALCSUM_BYALL"}}},
        {"TfrmF_SuperFind", "member search", {}, "from T_L_SUPERFIND "},
        {"TfrmF_SysSet", "system settings", {}, nullptr},
        {"TfrmF_T_L_CLENTLEVEL", "member level", {{"ModName", "T_L_CLIENTLEVEL"}, {"SelID", "L1"}}, nullptr},
        {"TfrmF_T_L_COUPON_TYPE", "coupon type", {{"SelID", "Q1"}}, nullptr},
        {"TfrmF_T_L_FLOW", "income and expense", {{"ModName", "T_L_FLOW"}}, "^select \\* from T_L_FLOW ",
            {{"btnNew"}, {"btnEdit"}}},
        {"TfrmF_T_L_GOODS", "goods file (stock)", {{"ModName", "T_L_GOODS"}, {"SelID", "G1"}}, nullptr},
        {"TfrmF_T_L_GOODS_JC_TC", "count package", {{"ModName", "T_L_GOODS_JC_TC"}, {"SelID", "P1"}}, nullptr},
        {"TfrmF_T_L_GOODS_JS", "timed item", {{"ModName", "T_L_GOODS_JS"}, {"SelID", "S1"}}, nullptr},
        {"TfrmF_T_L_RESERVE", "reservations", {{"ModName", "T_L_RESERVE"}}, "^exec PRO_GET_T_L_RESERVER_LIST"},
        {"TfrmF_WeiXin", "WeChat settings", {}, nullptr},
        {"TfrmT_B_I_CHANGE", "stock adjustment bill", {{"ModName", "T_B_I_CHANGE"}}, nullptr,
            {{"btnFind", "^exec PRO_GET_T_B_P_BILL_GOODS"}}},
        {"TfrmT_B_I_MOVE", "stock transfer bill", {{"ModName", "T_B_I_MOVE"}}, nullptr,
            {{"btnFind", "^exec PRO_GET_T_B_P_BILL_GOODS"}}},
        {"TfrmT_B_P_BILL", "purchase bill", {{"ModName", "T_B_P_BILL"}}, nullptr,
            {{"btnFind", "^exec PRO_GET_T_B_P_BILL_GOODS"}}},
        {"TfrmT_B_S_BILL", "stock sale bill", {{"ModName", "T_B_S_BILL"}}, nullptr,
            {{"btnFind", "^exec PRO_GET_T_B_P_BILL_GOODS"}}},
    };
    return all;
}

// The outage sweep's rows kept as they are: the counter windows as the kept-bill walk drives
// them (their opening, each action, each saving button), the commission template, the count
// goods editor and the main window.
bool keptFromOutageSweep(const outage_sweep::Row &row)
{
    // The match is on the class alone, not on the row's name: one entry in the table replaces the
    // outage sweep's rows of that class, however many it has.
    for (const Plain &p : plainRows())
        if (row.className == QLatin1String(p.className))
            return false;
    // The windows whose pages are rows of their own below.
    static const QStringList paged {QStringLiteral("TfrmF_ComingCall"), QStringLiteral("TfrmF_T_L_CLIENT")};
    // Leaving out the exempt classes keeps a class from being both a row and exempt, which the
    // test reports as an error. TfrmF_CalcSum and TfrmF_CallHint are not filtered here, so an
    // outage row of either class stays beside the row built by hand below.
    return !paged.contains(row.className) && !TimeoutExemptClasses().contains(row.className);
}

// Turns a row of the outage sweep into one of this sweep by copying its functions; nothing is
// opened here. The opening list and the list of each action stay unset, because the outage sweep's
// steps and presses are taken over by name and function alone.
Row fromOutageSweep(const outage_sweep::Row &o)
{
    Row row {o.className, o.name, o.open};
    // Steps come before presses, so the actions that drive the window stand ahead of the buttons.
    for (const outage_sweep::Step &s : o.steps)
        row.actions << Action {s.name, s.run};
    for (const outage_sweep::Press &p : o.presses)
        row.actions << Action {p.name, p.press};
    row.prepare = o.prepare;
    // The counter's presses that save send a select only on their way (a check, a probe):
    // those that send none are not held.
    row.everyActionSelects = false;
    // The change is for the main window alone; the other rows taken over keep the default of
    // holdOpening.
    if (o.className == QLatin1String("TfrmF_Main")) {
        // The start-up reads the menus, the options and the rights: it opens no notice.
        row.holdOpening = false;
    }
    return row;
}

} // namespace

// Gives the rows in a fixed order, which matters because a test case knows its row by index. The
// test suite takes the size of this list when its cases are generated, before a fixture is set up,
// so building a row must not open a window or send SQL: Opened and Clicking supply functions to be
// called later.
const QList<Row> &TimeoutSweepRows()
{
    // The lambda runs once, on the first call, and the list is constant from then on, so indexes
    // and references to rows stay good for the whole run.
    static const QList<Row> all = [] {
        QList<Row> rows;
        // These rows come first, then the table's, then those built by hand. Adding or removing
        // one shifts the indexes behind it and so changes the sample: with the seed 103003, index
        // 1 gives 103004 % 4 = 0 and is held on the TDS route, index 3 gives 103006 % 4 = 2 and is
        // held on the application server's route, and even indexes are held on neither.
        for (const outage_sweep::Row &o : SweepRows())
            if (keptFromOutageSweep(o))
                rows << fromOutageSweep(o);
        for (const Plain &p : plainRows()) {
            // A null openingList becomes an empty QString: "goods file" names no list for its
            // opening, while "member list" carries its pattern for T_L_CLIENT.
            Row row {QLatin1String(p.className), QLatin1String(p.name), Opened(p.className, p.params),
                p.openingList ? QLatin1String(p.openingList) : QString()};
            // The member list, for example, gets four actions: btnRefresh with a pattern, then
            // btnNew, btnEdit and btnDelete with an empty one.
            for (const Press &press : p.presses)
                row.actions << Action {QLatin1String(press.button), Clicking(press.button),
                    press.list ? QLatin1String(press.list) : QString()};
            rows << row;
        }
        // The pages of the member record: each page's history is read as it is first shown.
        Row member {QStringLiteral("TfrmF_T_L_CLIENT"), QStringLiteral("member record"),
            Opened("TfrmF_T_L_CLIENT", {{"ModName", "T_L_CLIENT"}, {"ClientSelID", "C1"}})};
        // Gives the actions "page 1" to "page 4", run on the tab widget with the object name pgc1.
        // The select named beside an index must be the one that page sends, as it marks which
        // select fills the list.
        member.actions = pages("pgc1",
            {{1, "^select \\* from RPT_T_L_COST "}, {2, "^select \\* from RPT_T_L_CHARGE "},
                {3, "^select \\* from RPT_T_L_JF "}, {4, "^select \\* from RPT_T_L_JFDH "}});
        rows << member;
        // The call window of a member's number: each history page is read as it is first shown.
        Row call {QStringLiteral("TfrmF_ComingCall"), QStringLiteral("incoming call"),
            Opened("TfrmF_ComingCall", {{"CallNumber", "13800000001"}})};
        // The CallNumber above must be the number in the client select that ScriptTimeoutRows
        // answers with member C1. If one is changed alone, the scripted text no longer matches
        // what is asked for this number.
        call.actions = pages("pgc1", {{1, "^select \\* from RPT_T_L_COST "}, {2, "^select \\* from RPT_T_L_CHARGE "}});
        rows << call;
        // The handover reads its details and history as it opens.
        Row handover {QStringLiteral("TfrmF_CalcSum"), QStringLiteral("handover (grids)"), Opened("TfrmF_CalcSum"),
            QStringLiteral(" ORDER BY CREATEDATE$|^select \\* from VIW_T_L_JBSUM ")};
        // The opening pattern has two branches, each with its own anchor: a statement that ends in
        // ORDER BY CREATEDATE, or one that begins with the select from VIW_T_L_JBSUM. Either one
        // counts as filling a list. The name says "(grids)" to tell this row from another of the
        // same class.
        rows << handover;
        // The phone box opens the call hint: its opening is the phone box's; its details page is a press.
        Row hint {QStringLiteral("TfrmF_CallHint"), QStringLiteral("call hint"),
            Opened("TfrmF_CallHint", {{"CallNumber", "13800000001"}})};
        hint.holdOpening = false;
        // No list is named for this press, so the action stands with an empty pattern.
        hint.actions << Action {QStringLiteral("btnSeeDetail"), Clicking("btnSeeDetail")};
        rows << hint;
        return rows;
    }();
    return all;
}

// Maps a class name to the reason it is no row. The test acts on the kind of reason: for NoSelect
// and Unasked it opens the window, presses its buttons and fails if a select is sent, while SignIn
// entries are passed over. A key must be a registered class and its text must not be blank. Keys
// have to be unique, since a QMap keeps one value per key.
const QMap<QString, ExemptClass> &TimeoutExemptClasses()
{
    // Without an open function the test opens the window by its class name and no Params.
    // TfrmF_ChangeClientPass and TfrmF_ChangeRoom pass one, because they are to be opened with the
    // Params their caller leaves.
    const auto none = [](const char *what, std::function<QWidget *()> open = {}) {
        return ExemptClass {Exempt::NoSelect, QLatin1String(what), std::move(open)};
    };
    // These entries are checked for their reason and their class name, but their windows are not
    // opened by the exemption test. The fixture itself puts recorded forms in place of
    // TfrmF_LoginS and TfrmF_LoginM to sign in.
    const auto signIn = [](const char *what) { return ExemptClass {Exempt::SignIn, QLatin1String(what)}; };
    // The exemption covers what the window sends on its own timer. Its opening and its buttons are
    // still tried, and a select from either fails the test.
    const auto unasked = [](const char *what) { return ExemptClass {Exempt::Unasked, QLatin1String(what)}; };
    static const QMap<QString, ExemptClass> all {
        {QStringLiteral("TfrmF_About"), none("the version and the licence")},
        {QStringLiteral("TfrmF_Alipay"), none("the amount and order come from its caller")},
        {QStringLiteral("TfrmF_BackupDBToMail"), none("mails a backup file")},
        {QStringLiteral("TfrmF_BillDetailImport"), none("reads a workbook")},
        {QStringLiteral("TfrmF_CallBackupToMail"), none("starts the mailed backup")},
        {QStringLiteral("TfrmF_CancelBillRemark"), none("asks for a reason")},
        {QStringLiteral("TfrmF_CardInput"), none("hands the typed card back; the windows that read it are rows")},
        {QStringLiteral("TfrmF_CardInputPass"), none("asks for a password")},
        {QStringLiteral("TfrmF_ChangeCardNo"), none("asks for a card number")},
        {QStringLiteral("TfrmF_ChangeClientPass"),
            none("saves a member's password", Opened("TfrmF_ChangeClientPass", {{"SelID", "C1"}}))},
        {QStringLiteral("TfrmF_ChangeRoom"),
            none("moves a room's bill",
                Opened("TfrmF_ChangeRoom", {{"RoomID", "R2"}, {"RoomName", "A1"}, {"AreaName", "大厅"}}))},
        {QStringLiteral("TfrmF_ChooseCostType"), none("a choice handed back")},
        {QStringLiteral("TfrmF_ClearData"), none("deletes the business data ticked")},
        {QStringLiteral("TfrmF_Corp"), none("the company's data for the print templates")},
        {QStringLiteral("TfrmF_CostCash_Sale"), none("the tenders go back to the sale")},
        {QStringLiteral("TfrmF_DBPass"), none("the database password in Config.ini")},
        {QStringLiteral("TfrmF_DataBackup"), none("backs the database up to a file")},
        {QStringLiteral("TfrmF_DataRestore"), none("restores the database from a file")},
        {QStringLiteral("TfrmF_EditPrice"), none("a price handed back")},
        {QStringLiteral("TfrmF_ForgetPass"), none("the operator's password by SMS")},
        {QStringLiteral("TfrmF_FormHint"), none("a hint text")},
        {QStringLiteral("TfrmF_Input"), none("a text handed back")},
        {QStringLiteral("TfrmF_InputClientPass"), none("a password handed back")},
        {QStringLiteral("TfrmF_InputPass"), none("the operator's password")},
        {QStringLiteral("TfrmF_NewAccunt"), none("a new account database")},
        {QStringLiteral("TfrmF_NewStart"), none("an opening stored value typed")},
        {QStringLiteral("TfrmF_NewStart1"), none("an opening count typed")},
        {QStringLiteral("TfrmF_NewStart2"), none("opening points typed")},
        {QStringLiteral("TfrmF_OPT"), none("the shop's options")},
        {QStringLiteral("TfrmF_OskelPay"), none("the amount and order come from its caller")},
        {QStringLiteral("TfrmF_Reg"), none("the registration code")},
        {QStringLiteral("TfrmF_SaveFilter"), none("names a filter")},
        {QStringLiteral("TfrmF_SelSkin"), none("the skin")},
        {QStringLiteral("TfrmF_SmsLogin"), none("the SMS account")},
        {QStringLiteral("TfrmF_StartImport"), none("reads a workbook")},
        {QStringLiteral("TfrmF_StartImport_JC"), none("reads a workbook")},
        {QStringLiteral("TfrmF_StartImport_JF"), none("reads a workbook")},
        {QStringLiteral("TfrmF_WXPay"), none("the amount and order come from its caller")},
        {QStringLiteral("TfrmF_WriteCard"), none("writes the typed number onto an IC card")},
        {QStringLiteral("TfrmSetPass"), none("the operator's password")},
        {QStringLiteral("TfrmSetStyle"), none("the grids' column styles")},
        {QStringLiteral("TfrmF_WaitClose"), unasked("waits for a payment to settle: it asks on its timer")},
        {QStringLiteral("TfrmF_Login"), signIn("the operator's sign-in")},
        {QStringLiteral("TfrmF_LoginM"), signIn("the operator's sign-in on the application server")},
        {QStringLiteral("TfrmF_LoginS"), signIn("the operator's sign-in on the database")},
        {QStringLiteral("TfrmF_ReLogin"), signIn("the operator's sign-in again")},
        {QStringLiteral("TfrmF_Spash"), signIn("the start-up picture")},
    };
    return all;
}

// Adds answers to rules that are partly there already: the fixture calls it after ScriptCounter
// and DictionaryFixture::load, and the step on the catalogue needs the catalogue's rule to exist
// by then.
void ScriptTimeoutRows(SqlDouble &sql)
{
    // The rows taken over from the outage sweep need the same answers here as there.
    ScriptSweepRows(sql);
    // The reservations' list is a procedure of the catalogue.
    SqlDouble::Shared shared = sql.shared();
    // Appends to the rows of the rule already scripted, so the catalogue keeps its other entries.
    // When no rule matches, nothing is added and the procedure stays unknown to the catalogue.
    if (SqlDouble::Rule *catalogue
        = SqlDouble::match(*shared.rules, QStringLiteral("select * from VIW_TBL_SYS_SQL"), false))
        catalogue->data.push_back(QList<platform::Value> {QStringLiteral("PRO_GET_T_L_RESERVER_LIST"), "P", ""});
    // One row per parameter of the procedure, as name and type: the first is @BEGINDATE with
    // nvarchar. The dates are given as nvarchar too.
    QList<QList<platform::Value>> reserveParams;
    for (const char *param : {"@BEGINDATE", "@ENDDATE", "@STATE", "@MOBILE"})
        reserveParams.push_back(QList<platform::Value> {QString::fromLatin1(param), QStringLiteral("nvarchar")});
    // The two columns are headed "parameter name" and "parameter type" in Chinese, and the values
    // of each row above follow that order.
    sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_GET_T_L_RESERVER_LIST'"))
        .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}}, reserveParams);
    // The values below are matched to these fields by position: X1 is the ID, -1 the PID, 01 the
    // CODE, then the NAME and the shop S1, the shop the fixture signs in at.
    const QList<platform::FieldDef> plain {{"ID", FieldType::String}, {"PID", FieldType::String},
        {"CODE", FieldType::String}, {"NAME", FieldType::WideString}, {"T_L_SHOP_ID", FieldType::String}};
    // The IDs and codes differ while both rows have the PID -1, so neither names the other there,
    // and the same two rows can serve a flat look-up and a tree.
    const QList<QList<platform::Value>> two {
        {"X1", "-1", "01", QStringLiteral("甲"), "S1"}, {"X2", "-1", "02", QStringLiteral("乙"), "S1"}};
    // The pattern is open at its end, so a where or order clause behind the table name still
    // matches, as does a longer table name with the same beginning. The look-ups use T_L_AREA; the
    // tree look-up and the goods types use T_L_GOODSTYPE.
    for (const char *table : {"T_L_AREA", "T_L_GOODSTYPE"})
        sql.onPattern(QStringLiteral("^select \\* from %1").arg(QLatin1String(table))).rows(plain, two);
    // The member whose number calls.
    sql.on(QStringLiteral("select * from VIW_T_L_CLIENT where (MOBILE='13800000001') or (Phone='13800000001')"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"MOBILE", FieldType::String}},
            {{"C1", "8001", QStringLiteral("会员C1"), "13800000001"}});
    // One kind of bill is enough for the window to have something to read. The statement in MSQL
    // begins like the T_L_AREA pattern above, so it has a scripted answer as well.
    sql.on(QStringLiteral("select * from VIW_T_DD_CANCEL"))
        .rows({{"LBL", FieldType::WideString}, {"MMOD", FieldType::String}, {"MSQL", FieldType::String}},
            {{QStringLiteral("销售单"), "T_L_AREA", "select * from T_L_AREA where 1=2"}});
}

bool OfTheCounterWalk(const Row &row)
{
    // Searches the outage sweep's full list, not the part kept in TimeoutSweepRows, so a row from
    // the table with the same class and name as an outage row counts as well.
    for (const outage_sweep::Row &o : SweepRows())
        if (o.name == row.name && o.className == row.className)
            return true;
    return false;
}
