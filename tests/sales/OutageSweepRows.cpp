#include "tests/sales/OutageSweepRows.h"

#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "platform/FormRegistry.h"
#include "shell/F_Main.h"
#include "shell/MainTimers.h"
#include "tests/support/ManualClock.h"
#include "tests/sales/CounterWindows.h"
#include "tests/support/SqlDouble.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using outage_sweep::Press;
using outage_sweep::Row;
using outage_sweep::Step;

namespace {

// The counter windows of the walk, by the walk's name, and the class each stands for.
struct WalkRow
{
    const char *window;
    const char *className;
    const char *ids = nullptr; // the pattern of the window's own bill IDs that each run changes
};
const WalkRow kWalkRows[] {{"sale", "TfrmF_Sale"}, {"goods consumption", "TfrmF_Cost"},
    {"quick consumption", "TfrmF_FastCost"}, {"charge", "TfrmF_Charge"}, {"count charge", "TfrmF_ChargeJC"},
    {"count consumption", "TfrmF_CostJC"}, {"sale room", "TfrmF_Sale"}, {"goods room", "TfrmF_Cost"},
    {"count room", "TfrmF_CostJC"}, {"points redemption", "TfrmF_JFDH"}, {"package charge", "TfrmF_ChargeJC_TC"},
    {"points adjustment", "TfrmF_JFChange"}, {"card return", "TfrmF_T_L_BACK"},
    {"stored-value adjustment", "TfrmF_AmtChange"}, {"count adjustment", "TfrmF_JCChange"},
    {"stored-value transfer", "TfrmF_MoveAmt"}, {"points transfer", "TfrmF_MoveJF"},
    {"card change", "TfrmF_ChangeCard"}, {"timed check-in", "TfrmF_JSCost"},
    {"timed check-out", "TfrmF_JSCost", "'V\\d+'"}, {"timed room opening", "TfrmF_RoomCost"},
    {"timed room check-out", "TfrmF_JSCost_Room", "'L4\\d+'"}, {"goods deposit", "TfrmF_T_L_GOODS_IN"},
    {"goods take-out", "TfrmF_T_L_GOODS_OUT"}, {"handover", "TfrmF_CalcSum"}};

// The boxes the walk's rows type into (the amounts, the counts, the new card, the target card).
const QStringList kTyped {QStringLiteral("edtCHANGEJF"), QStringLiteral("edtCHANGEAMT"),
    QStringLiteral("edtCHANGETIMES"), QStringLiteral("edtIN"), QStringLiteral("edtINAMT"), QStringLiteral("edtINJF"),
    QStringLiteral("edtN"), QStringLiteral("edtO"), QStringLiteral("edtCOSTAMT"), QStringLiteral("edtActualAmt"),
    QStringLiteral("edtQTY"), QStringLiteral("edtGoods"), QStringLiteral("edtBarcode"), QStringLiteral("edtClient")};

// A walk window as a row: its opening, each of its actions once (a member taken is C2, card
// 8002), its buttons.
// The member a window's panel names by its card, else the one the walk reads off the window:
// the panel stays on screen when the link is down and the member's row is out of reach.
QString shownMember(QWidget *f, const std::function<QString(QWidget *)> &walk)
{
    QString card;
    if (auto *code = f->findChild<QLineEdit *>(QStringLiteral("edtCODE"))) {
        card = code->text();
    } else if (auto *code = f->findChild<QLineEdit *>(QStringLiteral("lblCODE"))) {
        // The sale's panel without a card is the walk-in customer's.
        card = code->text().trimmed();
        if (card.isEmpty())
            return QStringLiteral("-1");
    } else {
        return walk(f);
    }
    for (const kept_walk::Member &m : kept_walk::Members())
        if (!m.card.isEmpty() && m.card == card)
            return m.id;
    return card.isEmpty() ? walk(f) : card;
}

Row fromWalk(const WalkRow &r, const kept_walk::Window &w)
{
    const char *className = r.className;
    Row row;
    row.className = QString::fromLatin1(className);
    row.name = QString::fromLatin1(w.name);
    row.open = [open = w.open] {
        kept_bill_walk::cardDialogMember() = QStringLiteral("C1");
        return open();
    };
    const kept_walk::Member other = kept_walk::Members()[1];
    for (const kept_walk::Action &a : w.actions)
        row.steps << Step {a.takesMember ? a.name + QStringLiteral(" C2") : a.name,
            [run = a.run, other](QWidget *f) { run(f, other); }};
    for (const kept_walk::Button &b : w.buttons)
        row.presses << Press {b.name, b.press, b.saving};
    row.member = [walk = w.member](QWidget *f) { return shownMember(f, walk); };
    if (r.ids)
        row.ids << QString::fromLatin1(r.ids);
    row.typed = kTyped;
    row.prepare = w.prepare;
    return row;
}

using platform::FieldType;

// A window opened by its class name as the program opens it, its Params set first, shown.
std::function<QWidget *()> opened(const char *className, QList<std::pair<const char *, QVariant>> params)
{
    return [=]() -> QWidget * {
        for (const auto &[key, value] : params)
            Params->Insert(QLatin1String(key), value);
        QString error;
        QWidget *w = platform::CreateFormByName(QLatin1String(className), nullptr, &error);
        if (!w)
            return nullptr;
        if (auto *form = qobject_cast<TfrmBaseFormStyle *>(w))
            form->setReleasedByCaller(true);
        w->show();
        QApplication::setActiveWindow(w);
        QTest::qWait(0);
        return w;
    };
}

std::function<void(QWidget *)> clicking(const char *button)
{
    return [=](QWidget *f) {
        if (auto *b = f->findChild<QAbstractButton *>(QLatin1String(button)))
            b->click();
    };
}

// A window that reads a member, goods, a price or a look-up and saves, driven simply: opened
// as its menu or its caller opens it (Params), its opening's reads faulted, then its saving
// button pressed (none for a page whose saving is done by the dialogs it opens).
struct Simple
{
    const char *className;
    const char *name;
    QList<std::pair<const char *, QVariant>> params;
    const char *button; // null: no saving button of its own
};

const QList<Simple> &simpleRows()
{
    static const QList<Simple> all {
        {"TfrmBaseEdit", "goods file", {{"ModName", "T_L_GOODS"}, {"SelID", "G1"}}, "btnOK"},
        {"TfrmBaseList", "member list (module list)", {{"ModName", "T_L_CLIENT"}}, nullptr},
        {"TfrmBaseTree", "goods types", {{"ModName", "T_L_GOODSTYPE"}}, "btnSave"},
        {"TfrmBaseReport", "consumption report", {{"ModName", "VIW_RPT_COST"}}, nullptr},
        {"TfrmF_AddJCDate", "count expiry extension", {{"SelID", "C1"}}, "btnOK"},
        {"TfrmF_BatchCharge", "batch charge", {{"ModName", "T_L_CLIENT"}}, "btnOK"},
        {"TfrmF_BillList", "bill list", {{"ModName", "T_B_S_BILL"}}, nullptr},
        {"TfrmF_CallRecord", "call records", {}, nullptr},
        {"TfrmF_ChangeClientPass", "member password", {{"SelID", "C1"}}, "btn2"},
        {"TfrmF_ChangeEndDate", "member expiry", {{"SelID", "C1"}}, "btnOK"},
        {"TfrmF_ChangeRoom", "room change", {{"RoomID", "R2"}, {"RoomName", "A1"}, {"AreaName", "大厅"}}, "btnOK"},
        {"TfrmF_ChangeShop", "member shop", {{"SelID", "C1"}}, "btnOK"},
        {"TfrmF_ChangeYeWuYuan", "salesman change", {}, "btnOK"},
        {"TfrmF_ClearJF", "points clearing", {}, "btnOK"},
        {"TfrmF_ClientList", "member list", {{"ModName", "T_L_CLIENT"}}, nullptr},
        {"TfrmF_CloseSave", "exit backup", {}, "btnOK"},
        {"TfrmF_ComingCall", "incoming call", {{"SelID", "13800000001"}}, "btnSave"},
        {"TfrmF_CouponClient", "coupon members", {}, "btnOK"},
        {"TfrmF_CouponList", "coupon list", {}, nullptr},
        {"TfrmF_SendCoupon", "coupon sending", {}, "btnOK"},
        {"TfrmF_T_L_COUPON_TYPE", "coupon type", {{"SelID", "Q1"}}, "btnOK"},
        {"TfrmF_ExcelImport", "workbook import", {{"ModName", "T_L_CLIENT"}}, "btnOk"},
        {"TfrmF_BillDetailImport", "bill lines import", {}, "btnOK"},
        {"TfrmF_StartImport", "opening stored value import", {}, "btnOK"},
        {"TfrmF_StartImport_JC", "opening count import", {}, "btnOK"},
        {"TfrmF_StartImport_JF", "opening points import", {}, "btnOK"},
        {"TfrmF_HangupList", "suspended bills", {}, nullptr},
        {"TfrmF_Hint", "today's hints", {}, nullptr},
        {"TfrmF_NewStart", "opening stored value", {}, "btnOK"},
        {"TfrmF_NewStart1", "opening count", {}, "btnOK"},
        {"TfrmF_NewStart2", "opening points", {}, "btnOK"},
        {"TfrmF_SaveService", "service record", {{"SelID", "C1"}}, "btnOK"},
        {"TfrmF_SmsSend", "SMS sending", {}, "btnOK"},
        {"TfrmF_SmsLog", "SMS log", {}, nullptr},
        {"TfrmF_Start", "opening balances", {}, nullptr},
        {"TfrmF_SuperFind", "member search", {}, "btnOK"},
        {"TfrmF_T_L_CLENTLEVEL", "member level", {{"ModName", "T_L_CLIENTLEVEL"}, {"SelID", "L1"}}, "btnOK"},
        {"TfrmF_T_L_CLIENT", "member file", {{"ModName", "T_L_CLIENT"}, {"SelID", "C1"}}, "btnOK"},
        {"TfrmF_T_L_FLOW", "income and expense", {{"ModName", "T_L_FLOW"}}, nullptr},
        {"TfrmF_T_L_GOODS", "goods file (stock)", {{"ModName", "T_L_GOODS"}, {"SelID", "G1"}}, "btnOK"},
        {"TfrmF_T_L_GOODS_JC_TC", "count package", {{"ModName", "T_L_GOODS_JC_TC"}, {"SelID", "P1"}}, "btnOK"},
        {"TfrmF_T_L_GOODS_JS", "timed item", {{"ModName", "T_L_GOODS_JS"}, {"SelID", "S1"}}, "btnOK"},
        {"TfrmF_T_L_RESERVE", "reservations", {{"ModName", "T_L_RESERVE"}}, nullptr},
        {"TfrmT_B_I_CHANGE", "stock adjustment bill", {{"ModName", "T_B_I_CHANGE"}}, "btnSave"},
        {"TfrmT_B_I_MOVE", "stock transfer bill", {{"ModName", "T_B_I_MOVE"}}, "btnSave"},
        {"TfrmT_B_P_BILL", "purchase bill", {{"ModName", "T_B_P_BILL"}}, "btnSave"},
        {"TfrmT_B_S_BILL", "stock sale bill", {{"ModName", "T_B_S_BILL"}}, "btnSave"},
    };
    return all;
}

// The main window signed in as the built-in administrator, on the sweep's link; 预约管理 opens
// the reservations page where the database has their procedure.
QWidget *signedInMain()
{
    static ManualClock clock {QDateTime(QDate(2026, 3, 1), QTime(9, 0))};
    auto *main = qobject_cast<TfrmF_Main *>(platform::CreateFormByName(QStringLiteral("TfrmF_Main"), nullptr));
    if (!main)
        return nullptr;
    main->timers()->setClock(&clock);
    platform::SetMainWindow(main);
    main->show();
    // Signed in once the start-up after the sign-in has run.
    if (!QTest::qWaitFor([main] { return main->bShow; }, 5000))
        qWarning("the main window did not finish its start-up");
    return main;
}

// The windows beyond the counter's that read a member, goods, a price or a look-up, or probe
// the catalogue for what they store.
QList<Row> ownRows()
{
    QList<Row> rows;
    for (const Simple &r : simpleRows()) {
        Row row {QString::fromLatin1(r.className), QString::fromLatin1(r.name), opened(r.className, r.params)};
        if (r.button) {
            row.presses << Press {QString::fromLatin1(r.button), clicking(r.button)};
            row.faultPresses = false;
        }
        rows << row;
    }
    Row main {QStringLiteral("TfrmF_Main"), QStringLiteral("main window"), signedInMain,
        {{QStringLiteral("预约管理"), [](QWidget *f) {
              if (auto *entry = f->findChild<QAction *>(QStringLiteral("btnYuYue")))
                  entry->trigger();
          }}}};
    // Its start-up reads the menus, the options and the operator's rights, none of a member.
    main.faultOpening = false;
    main.screen = [](QWidget *f, QMap<QString, QString> &shown) {
        QStringList open;
        if (QTabWidget *pages = static_cast<TfrmF_Main *>(f)->pages())
            for (int i = 0; i < pages->count(); ++i)
                for (QWidget *w : pages->widget(i)->findChildren<QWidget *>())
                    if (QByteArray(w->metaObject()->className()).startsWith("Tfrm")) {
                        open << QString::fromLatin1(w->metaObject()->className());
                        break;
                    }
        shown.insert(QStringLiteral("*pages"), open.join(QLatin1Char(' ')));
    };
    rows << main;
    // Template T1 with both charge commissions set: OK rewrites its settings row as read.
    rows << Row {QStringLiteral("TfrmF_SetTiCheng"), QStringLiteral("commission template"),
        opened("TfrmF_SetTiCheng", {{"SelID", QStringLiteral("T1")}}), {},
        {{QStringLiteral("确定"), clicking("btnOK")}}};
    // Count good G1 with its rule and one shop's row, saved as read.
    rows << Row {QStringLiteral("TfrmF_T_L_GOODS_JC"), QStringLiteral("count goods editor"),
        opened("TfrmF_T_L_GOODS_JC", {{"ModName", QStringLiteral("T_L_GOODS_JC")}, {"SelID", QStringLiteral("G1")}}),
        {}, {{QStringLiteral("保存"), clicking("btnOK")}}};
    return rows;
}

// The commission template T1 (rules of none of its tables, its settings row with the charge
// commissions 1 / 0.01 and both charge columns present) and the count good G1.
void scriptOwnRows(SqlDouble &sql)
{
    const QList<platform::FieldDef> head
        = {{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString}};
    sql.on(QStringLiteral("select * from T_L_TICHENG where ID='T1'")).rows(head, {{"T1", "01", "店员提成"}});
    QList<platform::FieldDef> bill = {{"ID", FieldType::WideString}, {"T_L_TICHENG_ID", FieldType::WideString}};
    for (const char *c : {"BILLTICHENG", "FASTBILLTICHENG", "JCBILLTICHENG", "JSBILLTICHENG", "CHARGEBILLTICHENG",
             "CHARGEJCBILLTICHENG"})
        bill.append({QLatin1String(c), FieldType::Integer});
    for (const char *c : {"BILLRATE", "FASTBILLRATE", "JCBILLRATE", "JSBILLRATE", "CHARGEBILLRATE", "CHARGEJCBILLRATE"})
        bill.append({QLatin1String(c), FieldType::Float});
    sql.on(QStringLiteral("select * from T_L_TICHENG_BILL where T_L_TICHENG_ID='T1'"))
        .rows(bill, {{"B1", "T1", 1, 0, 1, 0, 1, 0, 0.02, 0.0, 1.5, 0.0, 0.01, 0.0}});
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='PRO_GET_T_L_RESERVER_LIST'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
    for (const char *c : {"CHARGEBILLTICHENG", "CHARGEJCBILLTICHENG"})
        sql.on(QStringLiteral("select 1 from [syscolumns] where id=object_id('T_L_TICHENG_BILL') and name='%1'")
                   .arg(QLatin1String(c)))
            .rows({{"X", FieldType::Integer}}, {{1}});

    const QList<platform::FieldDef> goods = {{"ID", FieldType::String, 36}, {"CODE", FieldType::WideString, 20},
        {"NAME", FieldType::WideString, 50}, {"REMARK", FieldType::WideString, 200}, {"SHOPPRI", FieldType::Integer},
        {"CREATEDATE", FieldType::TimeStamp}, {"CREATEUSER", FieldType::String, 20}};
    sql.on(QStringLiteral("select * from T_L_GOODS_JC where ID='G1'"))
        .rows(goods, {{"G1", "01", "洗车", "", 1, platform::Value::null(), "0007"}});
    sql.columns(
        QStringLiteral("T_L_GOODS_JC"), {"ID", "CODE", "NAME", "REMARK", "SHOPPRI", "CREATEDATE", "CREATEUSER"});
    const QList<platform::FieldDef> rules = {{"ID", FieldType::String, 36}, {"MID", FieldType::String, 36},
        {"NAME", FieldType::WideString, 50}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID='G1'"))
        .rows(rules, {{"R1", "G1", "十次", 100.0, 10}});
    sql.columns(QStringLiteral("T_L_GOODS_JC_DETAIL"), {"ID", "MID", "NAME", "AMT", "NUMBER"});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID='G1'"))
        .rows({{"T_L_SHOP_ID", FieldType::String}, {"SHOW", FieldType::Integer}, {"JF", FieldType::Integer}},
            {{"S1", 1, 5}});
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='T_L_GOODS_JC_SHOP'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
}

// The rate of the shop's discount function for every member: the goods and quick consumption
// charge it, never the full price in its place.
void scriptDiscountFunction(SqlDouble &sql)
{
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='FUN_GETDISCRATE'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
    for (const kept_walk::Member &m : kept_walk::Members())
        sql.on(QStringLiteral("SELECT DBO.FUN_GETDISCRATE('%1','S1')").arg(m.id))
            .rows({{"RATE", FieldType::Float}}, {{0.8}});
}

} // namespace

const QList<Row> &SweepRows()
{
    static const QList<Row> all = [] {
        QList<Row> rows;
        for (const WalkRow &r : kWalkRows) {
            for (const kept_walk::Window &w : kept_bill_walk::windows())
                if (QLatin1String(w.name) == QLatin1String(r.window))
                    rows << fromWalk(r, w);
        }
        // The walk scans G1 as it opens these; the sweep scans it as the first step, so that a
        // scan whose read failed is set against the run that never scanned.
        const QList<std::pair<const char *, std::function<QWidget *()>>> scanned {{"sale", opened("TfrmF_Sale", {})},
            {"goods consumption", opened("TfrmF_Cost", {{"CostClientID", "C1"}})},
            {"goods room",
                opened("TfrmF_Cost",
                    {{"CostClientID", "C1"}, {"RoomID", "R1"}, {"LINKID", ""}, {"AreaName", "大厅"},
                        {"RoomName", "A1"}})}};
        for (Row &row : rows) {
            for (const auto &[name, bare] : scanned) {
                if (row.name != QLatin1String(name))
                    continue;
                row.open = bare;
                const auto scan = std::find_if(row.steps.cbegin(), row.steps.cend(),
                    [](const Step &step) { return step.name == QStringLiteral("扫描 G1"); });
                if (scan != row.steps.cend())
                    row.steps.prepend(Step(*scan));
            }
        }
        return rows + ownRows();
    }();
    return all;
}

const QMap<QString, QString> &ExemptClasses()
{
    const QString nothingSaved = QStringLiteral("saves nothing: hands its choice back to the window that opened it");
    const QString dialogOfCounter
        = QStringLiteral("saves nothing: the tenders go back to the counter window, whose row saves them");
    const QString noMember = QStringLiteral("reads no member, goods, price or look-up");
    static const QMap<QString, QString> all {
        {QStringLiteral("TfrmBEFindList"), nothingSaved},
        {QStringLiteral("TfrmBEFindList_Muti"), nothingSaved},
        {QStringLiteral("TfrmBEFindTree"), nothingSaved},
        {QStringLiteral("TfrmBaseReport_JCLAST"), QStringLiteral("saves nothing: a report of the count balances")},
        {QStringLiteral("TfrmF_About"), QStringLiteral("saves nothing: the version and the licence")},
        {QStringLiteral("TfrmF_Alipay"), noMember + QStringLiteral(": the amount and order come from its caller")},
        {QStringLiteral("TfrmF_Backup"), noMember + QStringLiteral(": backs the database up to a file")},
        {QStringLiteral("TfrmF_BackupDBToMail"), noMember + QStringLiteral(": mails a backup file")},
        {QStringLiteral("TfrmF_BaseReportSum"), QStringLiteral("saves nothing: a summing report")},
        {QStringLiteral("TfrmF_BaseReportSum_TC"), QStringLiteral("saves nothing: a commission report")},
        {QStringLiteral("TfrmF_CallBackupToMail"), noMember + QStringLiteral(": starts the mailed backup")},
        {QStringLiteral("TfrmF_CallHint"), QStringLiteral("saves nothing: shows who is calling")},
        {QStringLiteral("TfrmF_CancelBillRemark"), nothingSaved},
        {QStringLiteral("TfrmF_CancelRecord"), QStringLiteral("saves nothing: the list of cancelled bills")},
        {QStringLiteral("TfrmF_CardInput"),
            QStringLiteral("saves nothing: hands the member back; every row that "
                           "reads a card faults its read")},
        {QStringLiteral("TfrmF_CardInputPass"), nothingSaved},
        {QStringLiteral("TfrmF_ChangeCardNo"), nothingSaved},
        {QStringLiteral("TfrmF_CheckClientPass"), QStringLiteral("saves nothing: checks the member's password")},
        {QStringLiteral("TfrmF_ChooseCostType"), nothingSaved},
        {QStringLiteral("TfrmF_ClearData"), noMember + QStringLiteral(": deletes the business data ticked")},
        {QStringLiteral("TfrmF_Corp"), noMember + QStringLiteral(": the company's data for the print templates")},
        {QStringLiteral("TfrmF_CostCash"), dialogOfCounter},
        {QStringLiteral("TfrmF_CostCash1"), dialogOfCounter},
        {QStringLiteral("TfrmF_CostCash_Sale"), dialogOfCounter},
        {QStringLiteral("TfrmF_DBPass"), noMember + QStringLiteral(": the database password in Config.ini")},
        {QStringLiteral("TfrmF_DataBackup"), noMember + QStringLiteral(": backs the database up to a file")},
        {QStringLiteral("TfrmF_DataRestore"), noMember + QStringLiteral(": restores the database from a file")},
        {QStringLiteral("TfrmF_EditPrice"), nothingSaved},
        {QStringLiteral("TfrmF_FastDail"), QStringLiteral("saves nothing: dials a member's number")},
        {QStringLiteral("TfrmF_ForgetPass"), noMember + QStringLiteral(": the operator's password by SMS")},
        {QStringLiteral("TfrmF_FormHint"), QStringLiteral("saves nothing: a hint text")},
        {QStringLiteral("TfrmF_Input"), nothingSaved},
        {QStringLiteral("TfrmF_InputClientPass"), nothingSaved},
        {QStringLiteral("TfrmF_InputPass"), noMember + QStringLiteral(": the operator's password")},
        {QStringLiteral("TfrmF_JCDetail"), QStringLiteral("saves nothing: a member's count details")},
        {QStringLiteral("TfrmF_Log"), noMember + QStringLiteral(": the operation log")},
        {QStringLiteral("TfrmF_Login"), noMember + QStringLiteral(": the operator's sign-in")},
        {QStringLiteral("TfrmF_LoginM"), noMember + QStringLiteral(": the operator's sign-in")},
        {QStringLiteral("TfrmF_LoginS"), noMember + QStringLiteral(": the operator's sign-in")},
        {QStringLiteral("TfrmF_MenuSet"), noMember + QStringLiteral(": the menu rows")},
        {QStringLiteral("TfrmF_NewAccunt"), noMember + QStringLiteral(": a new account database")},
        {QStringLiteral("TfrmF_OPT"), noMember + QStringLiteral(": the shop's options")},
        {QStringLiteral("TfrmF_OskelPay"), noMember + QStringLiteral(": the amount and order come from its caller")},
        {QStringLiteral("TfrmF_PassCheck"), noMember + QStringLiteral(": the operator's password")},
        {QStringLiteral("TfrmF_PrintSet"), noMember + QStringLiteral(": the print templates")},
        {QStringLiteral("TfrmF_PrintSetEdit"), noMember + QStringLiteral(": a print template")},
        {QStringLiteral("TfrmF_QueryGoods"), QStringLiteral("saves nothing: looks goods up for the operator")},
        {QStringLiteral("TfrmF_RPT_Alipay"), QStringLiteral("saves nothing: a payment report")},
        {QStringLiteral("TfrmF_RPT_OskelPay"), QStringLiteral("saves nothing: a payment report")},
        {QStringLiteral("TfrmF_RPT_WXpay"), QStringLiteral("saves nothing: a payment report")},
        {QStringLiteral("TfrmF_ReLogin"), noMember + QStringLiteral(": the operator's sign-in")},
        {QStringLiteral("TfrmF_Reg"), noMember + QStringLiteral(": the registration code")},
        {QStringLiteral("TfrmF_ReportSet"), noMember + QStringLiteral(": the report settings")},
        {QStringLiteral("TfrmF_SHOPPRI"), noMember + QStringLiteral(": the operators' shop rights")},
        {QStringLiteral("TfrmF_SaveFilter"), nothingSaved},
        {QStringLiteral("TfrmF_SelClient"), nothingSaved},
        {QStringLiteral("TfrmF_SelGoods"), nothingSaved},
        {QStringLiteral("TfrmF_SelGoods_JC"), nothingSaved},
        {QStringLiteral("TfrmF_SelGoods_JS"), nothingSaved},
        {QStringLiteral("TfrmF_SelGoods_New"), nothingSaved},
        {QStringLiteral("TfrmF_SelJCGoods"), nothingSaved},
        {QStringLiteral("TfrmF_SelJSGoods"), nothingSaved},
        {QStringLiteral("TfrmF_SelSkin"), noMember + QStringLiteral(": the skin")},
        {QStringLiteral("TfrmF_SetBillCode"), noMember + QStringLiteral(": the bill number rules")},
        {QStringLiteral("TfrmF_SetStyle"), noMember + QStringLiteral(": a grid's column style")},
        {QStringLiteral("TfrmF_SmsLogin"), noMember + QStringLiteral(": the SMS account")},
        {QStringLiteral("TfrmF_Spash"), QStringLiteral("saves nothing: the start-up picture")},
        {QStringLiteral("TfrmF_Sum"), QStringLiteral("saves nothing: the day's sums")},
        {QStringLiteral("TfrmF_SysSet"), noMember + QStringLiteral(": the system settings")},
        {QStringLiteral("TfrmF_WXPay"), noMember + QStringLiteral(": the amount and order come from its caller")},
        {QStringLiteral("TfrmF_WaitClose"), QStringLiteral("saves nothing: waits for a payment to settle")},
        {QStringLiteral("TfrmF_WeiXin"), noMember + QStringLiteral(": the cloud account's WeChat settings")},
        {QStringLiteral("TfrmF_WriteCard"), noMember + QStringLiteral(": writes the typed number onto an IC card")},
        {QStringLiteral("TfrmSetPass"), noMember + QStringLiteral(": the operator's password")},
        {QStringLiteral("TfrmSetStyle"), noMember + QStringLiteral(": the grids' column styles")},
        {QStringLiteral("TfrmUserPri"), noMember + QStringLiteral(": the operators' rights")},
    };
    return all;
}

void ScriptSweepRows(SqlDouble &sql)
{
    scriptOwnRows(sql);
    scriptDiscountFunction(sql);
}
