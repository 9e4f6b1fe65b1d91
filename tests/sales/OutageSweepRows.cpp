#include "tests/sales/OutageSweepRows.h"

#include "foundation/AppVar.h"
#include "dictionary/SysSQL.h"
#include "foundation/BaseFormStyle.h"
#include "members/BalanceChangeText.h"
#include "members/F_ChargeRules.h"
#include "members/CallListQuery.h"
#include "platform/FormRegistry.h"
#include "shell/F_Main.h"
#include "shell/MainTimers.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RoomFixture.h"
#include "tests/sales/CounterWindows.h"
#include "tests/support/SqlDouble.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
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
    // What the operator types or picks (a list's entry by its text) before the press (box, text).
    QList<std::pair<const char *, const char *>> typed = {};
    // What the database holds for the window beyond the sweep's fixture.
    void (*prepare)(SqlDouble &) = nullptr;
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
        {"TfrmF_ChangeClientPass", "member password", {{"ChangePasswordClientID", "C1"}}, "btn2",
            {{"edt1", "1234"}, {"edt2", "1234"}}},
        {"TfrmF_ChangeEndDate", "member expiry", {{"SelID", "C1"}}, "btnOK"},
        // The goods bill on A2 moved to A1, the one free room of the hall, as the room board opens it.
        {"TfrmF_ChangeRoom", "room change", {{"RoomID", "R2"}, {"RoomName", "A2"}, {"AreaName", "大厅"}}, "btnOK",
            {{"cbxNewRoom", "A1"}},
            [](SqlDouble &sql) {
                RoomFixture::Load(sql);
                QString error;
                LoadSysSQLCatalog(error);
            }},
        // C1 moved to the second shop of the list, as the member file's 更换门店 opens it.
        {"TfrmF_ChangeShop", "member shop", {{"ChangeShopClientID", "C1"}}, "btnOK", {{"cbxNEW", "二店"}}},
        // Its 确定 hands the salesman back to the bill that opened it, which saves him.
        {"TfrmF_ChangeYeWuYuan", "salesman change", {}, nullptr},
        {"TfrmF_ClientList", "member list", {{"ModName", "T_L_CLIENT"}}, nullptr},
        {"TfrmF_CloseSave", "exit backup", {}, "btnOK"},
        {"TfrmF_CouponClient", "coupon members", {}, "btnOK"},
        {"TfrmF_CouponList", "coupon list", {}, nullptr},
        // Type Q2 (十元券), the second of the list, opened for editing as the coupon list opens it.
        {"TfrmF_T_L_COUPON_TYPE", "coupon type", {{"SelID", "Q2"}}, "btnOK"},
        {"TfrmF_ExcelImport", "workbook import", {{"ModName", "T_L_CLIENT"}}, "btnOk"},
        {"TfrmF_BillDetailImport", "bill lines import", {}, "btnOK"},
        {"TfrmF_StartImport", "opening stored value import", {}, "btnOK"},
        {"TfrmF_StartImport_JC", "opening count import", {}, "btnOK"},
        {"TfrmF_StartImport_JF", "opening points import", {}, "btnOK"},
        {"TfrmF_HangupList", "suspended bills", {}, nullptr},
        {"TfrmF_Hint", "today's hints", {}, nullptr},
        // C1's opening rows, opened for editing as the opening balances list opens them, a new
        // figure typed.
        {"TfrmF_NewStart", "opening stored value",
            {{"bEdit", 1}, {"T_L_CLIENT_ID", "C1"}, {"T_L_CLIENT_NAME", "王小明"}, {"AMT", 100.0}}, "btnOK",
            {{"edtAMT", "300"}}},
        {"TfrmF_NewStart1", "opening count",
            {{"bEdit", 1}, {"T_L_CLIENT_ID", "C1"}, {"T_L_CLIENT_NAME", "王小明"}, {"T_L_GOODS_JC_ID", "J1"},
                {"T_L_GOODS_JC_NAME", "洗车"}, {"Times", 5.0}},
            "btnOK", {{"edtTIMES", "8"}}},
        {"TfrmF_NewStart2", "opening points",
            {{"bEdit", 1}, {"T_L_CLIENT_ID", "C1"}, {"T_L_CLIENT_NAME", "王小明"}, {"JF", 20.0}}, "btnOK",
            {{"edtJF", "50"}}},
        {"TfrmF_SaveService", "service record", {{"Service_ClientID", "C1"}}, "btnOK"},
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

// The windows whose saving button this fixture does not yet bring to a save (a record, a choice,
// a typed entry or a file it lacks): their openings are swept, and their button is named as a
// press only once the fixture makes it save, so that no comparison compares nothing.
const QStringList &savesNotReached()
{
    static const QStringList names {"goods types", "batch charge", "exit backup", "coupon members", "workbook import",
        "bill lines import", "opening stored value import", "opening count import", "opening points import",
        "SMS sending", "member search", "goods file (stock)", "stock adjustment bill", "stock transfer bill",
        "purchase bill", "stock sale bill"};
    return names;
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
        if (r.button && !savesNotReached().contains(QLatin1String(r.name))) {
            row.presses << Press {QString::fromLatin1(r.button), [typed = r.typed, button = r.button](QWidget *f) {
                                      for (const auto &[box, text] : typed) {
                                          if (auto *edit = f->findChild<QLineEdit *>(QLatin1String(box)))
                                              edit->setText(QString::fromUtf8(text));
                                          else if (auto *list = f->findChild<QComboBox *>(QLatin1String(box)))
                                              list->setCurrentIndex(list->findText(QString::fromUtf8(text)));
                                      }
                                      clicking(button)(f);
                                  }};
            row.faultPresses = false;
            row.answerYes = true;
        }
        if (r.prepare)
            row.prepare = r.prepare;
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
    // The coupon list's 发券 for type Q2 (十元券, the second of the list): the members found,
    // C1 ticked, the coupon issued and its SMS sent (COUPONSMS 1).
    // The members are found as the window opens, so that a type unread at the opening is the
    // one sent.
    Row coupons {QStringLiteral("TfrmF_SendCoupon"), QStringLiteral("coupon sending"),
        [open = opened("TfrmF_SendCoupon", {{"CouponID", QStringLiteral("Q2")}})]() -> QWidget * {
            QWidget *f = open();
            if (f)
                clicking("btnFind")(f);
            return f;
        },
        {}, {{QStringLiteral("确定"), clicking("btnOK")}}};
    coupons.answerYes = true;
    coupons.faultPresses = false;
    coupons.prepare = [](SqlDouble &) {
        AccOpt->Insert(QStringLiteral("COUPONSMS"), 1);
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
    };
    rows << coupons;
    // 积分清零: the members found (C1 with 80 points, ticked), their points set to 0.
    Row clearing {QStringLiteral("TfrmF_ClearJF"), QStringLiteral("points clearing"), opened("TfrmF_ClearJF", {}),
        {{QStringLiteral("查询"), clicking("btnFind")}}, {{QStringLiteral("确定"), clicking("btnOK")}}};
    clearing.answerYes = true;
    clearing.faultPresses = false;
    rows << clearing;
    // A call from C1's mobile, as the main window opens it: his record, his name typed anew,
    // 保存会员.
    Row call {QStringLiteral("TfrmF_ComingCall"), QStringLiteral("incoming call"),
        opened("TfrmF_ComingCall", {{"CallNumber", QStringLiteral("13800000001")}, {"bCallIn", true}}), {},
        {{QStringLiteral("保存会员"),
            [](QWidget *f) {
                if (auto *name = f->findChild<QLineEdit *>(QStringLiteral("edtNAME")))
                    name->setText(QStringLiteral("王晓明"));
                clicking("btnSave")(f);
            },
            {}, QStringLiteral("btnSave")}}};
    call.faultPresses = false;
    rows << call;
    // 调报表设置: the report RPT_GOODSSALE found, its SQL and finds read, then saved.
    Row reportSet {QStringLiteral("TfrmF_ReportSet"), QStringLiteral("report settings"), opened("TfrmF_ReportSet", {}),
        {{QStringLiteral("查询 RPT_GOODSSALE"),
            [](QWidget *f) {
                if (auto *mod = f->findChild<QLineEdit *>(QStringLiteral("edtMOD")))
                    mod->setText(QStringLiteral("RPT_GOODSSALE"));
                clicking("btnFind")(f);
            }}},
        {{QStringLiteral("保存SQL"), clicking("btnSave")}}};
    reportSet.faultPresses = false;
    rows << reportSet;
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
    // The coupon types Q1 五元券 and Q2 十元券; C1 among the members to send them to.
    const auto text = [](std::initializer_list<const char *> names) {
        QList<platform::FieldDef> fields;
        for (const char *n : names)
            fields.append({QLatin1String(n), FieldType::WideString});
        return fields;
    };
    const auto typeFields = text({"ID", "NAME", "MSG", "TIMELIMIT", "SENDCOUNT", "USECOUNT", "AMT", "AMTLIMIT"});
    const QList<QList<platform::Value>> types {
        {"Q1", "五元券", "您的券号{券号}，{有效期}", "永久有效", "7", "2", "5", "50"},
        {"Q2", "十元券", "券{券号}", "2026-01-01至2026-12-31", "3", "1", "10", "100"}};
    sql.on(QStringLiteral("select * from VIW_T_L_COUPON_TYPE")).rows(typeFields, types);
    sql.on(QStringLiteral("select * from VIW_T_L_COUPON_TYPE order by CREATEDATE desc")).rows(typeFields, types);
    sql.on(QStringLiteral("select ID,NAME from T_L_COUPON_TYPE"))
        .rows(text({"ID", "NAME"}), {{"Q1", "五元券"}, {"Q2", "十元券"}});
    sql.on(QStringLiteral("select * from T_L_COUPON_TYPE where ID='Q2'"))
        .rows({{"ID", FieldType::WideString}, {"NAME", FieldType::WideString}, {"AMT", FieldType::Float},
                  {"QTY", FieldType::Float}, {"DAYGETLIMIT", FieldType::Float}, {"DAYUSELIMIT", FieldType::Float},
                  {"GETLIMIT", FieldType::Float}, {"AMTLIMIT", FieldType::Float}, {"TIMELIMIT", FieldType::Integer},
                  {"BEGINDATE", FieldType::DateTime}, {"ENDDATE", FieldType::DateTime}, {"INCDAY", FieldType::Float},
                  {"MSG", FieldType::WideString}},
            {{"Q2", "十元券", 10.0, 100.0, 1.0, 1.0, 3.0, 100.0, 2, QDateTime(QDate(2026, 1, 1), QTime()),
                QDateTime(QDate(2026, 12, 31), QTime()), platform::Value::null(), "券{券号}"}});
    sql.on(QStringLiteral("select SENDCOUNT from VIW_T_L_COUPON_TYPE where ID='Q2'"))
        .rows({{"SENDCOUNT", FieldType::Integer}}, {{3}});
    sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CLIENT_SMS "))
        .rows({{"SEL", FieldType::Integer}, {"ID", FieldType::WideString}, {"CODE", FieldType::WideString},
                  {"NAME", FieldType::WideString}, {"MOBILE", FieldType::WideString},
                  {"T_L_SHOP_ID", FieldType::WideString}},
            {{1, "C1", "8001", QStringLiteral("王小明"), "13800000001", "S1"}});
    sql.onPattern(QStringLiteral("^select dbo.FUN_GETCOUPON\\(")).rows({{"R", FieldType::Integer}}, {{0}});
    sql.on(QStringLiteral("SELECT DBO.FUN_GETCOUPONCODE()")).rows({{"C", FieldType::WideString}}, {{"K7"}});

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

    // The records the file editors open, each never saved before (no CREATEDATE): goods G1
    // 可乐, member level L1 银卡, timed item S1 台球. Their 确定 stamps the record and saves it.
    const QList<platform::FieldDef> record
        = {{"ID", FieldType::String, 36}, {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50},
            {"CREATEDATE", FieldType::TimeStamp}, {"CREATEUSER", FieldType::String, 20}};
    for (const auto &[table, id, name] :
        {std::tuple {"T_L_GOODS", "G1", "可乐"}, {"T_L_CLIENTLEVEL", "L1", "银卡"}, {"T_L_GOODS_JS", "S1", "台球"}}) {
        sql.on(QStringLiteral("select * from %1 where ID='%2'").arg(QLatin1String(table), QLatin1String(id)))
            .rows(record, {{id, "01", QString::fromUtf8(name), platform::Value::null(), "0007"}});
        sql.columns(QLatin1String(table), {"ID", "CODE", "NAME", "CREATEDATE", "CREATEUSER"});
    }
    // The members whose points may be cleared: C1 with 80, ticked.
    sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_CLIENT_JFCLEAR where 1=1"))
        .rows({{"SEL", FieldType::Integer}, {"ID", FieldType::String}, {"CODE", FieldType::String},
                  {"NAME", FieldType::WideString}, {"JF", FieldType::Float}, {"T_L_SHOP_ID", FieldType::String}},
            {{1, "C1", "8001", QStringLiteral("王小明"), 80.0, "S1"}});
    // The shops S1 本店 and S2 二店.
    sql.on(QStringLiteral("select ID,NAME from T_L_SHOP"))
        .rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}}, {{"S1", "本店"}, {"S2", "二店"}});
    // The service records' table, into which a new record for C1 goes.
    sql.on(QStringLiteral("select * from T_L_SERVICE WHERE 1=2"))
        .rows({{"ID", FieldType::String, 36}, {"T_L_CLIENT_ID", FieldType::String, 36},
            {"SERVICETIME", FieldType::DateTime}, {"REMARK", FieldType::WideString, 200},
            {"CREATEUSER", FieldType::String, 20}});
    sql.columns(QStringLiteral("T_L_SERVICE"), {"ID", "T_L_CLIENT_ID", "SERVICETIME", "REMARK", "CREATEUSER"});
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

// The operator moves a list to its next entry as he does, by the arrow key.
std::function<void(QWidget *)> nextEntry(const char *box)
{
    return [=](QWidget *f) {
        if (auto *combo = f->findChild<QComboBox *>(QLatin1String(box))) {
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_Down);
        }
    };
}

// The steps the sweep adds to the walk's rows: a choice that is not the first of its list (a
// fallback to another entry then differs from the run without the fault), the stored-value
// charge's amount typed key by key past a rule whose gift is another's, and the sale's 取单.
QList<std::pair<const char *, Step>> choices()
{
    return {
        {"count charge", {QStringLiteral("规则 二十次"), nextEntry("cbxRule")}},
        {"package charge", {QStringLiteral("套餐 P2"), nextEntry("cbxGoods")}},
        {"count adjustment", {QStringLiteral("计次商品 J2"), nextEntry("cbxGoods")}},
        {"charge",
            {QStringLiteral("实收 1000"),
                [](QWidget *f) {
                    if (auto *box = f->findChild<QLineEdit *>(QStringLiteral("edtActualAmt"))) {
                        box->setFocus();
                        box->selectAll();
                        for (const QChar c : QStringLiteral("1000"))
                            QTest::keyClick(box, c.toLatin1());
                    }
                }}},
        // H1 is C2's suspended sale; the card dialog reads C2 and the list hands H1 back.
        {"sale",
            {QStringLiteral("取单 C2"),
                [](QWidget *f) {
                    kept_bill_walk::cardDialogMember() = QStringLiteral("C2");
                    if (auto *take = f->findChild<QAction *>(QStringLiteral("btnGetHangup")))
                        take->trigger();
                }}},
    };
}

// The lists the sweep's choices move in, two entries or more each: count good J1's rules
// R1 十次 50/10 and R2 二十次 90/20, the stored-value rules 100 → 10 and 1000 → 150, the
// packages P1 300 and P2 500, the count goods J1 and J2 with C1's 5 and 7 uses and C2's 2
// and 4; C2's suspended sale H1 (G2 at 27) on the list of 取单.
void scriptChoices(SqlDouble &sql)
{
    const QList<platform::FieldDef> rules = {{"ID", FieldType::String}, {"MID", FieldType::String},
        {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID='J1'"))
        .rows(rules, {{"R1", "J1", "十次", 50.0, 10}, {"R2", "J1", "二十次", 90.0, 20}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID='R2'"))
        .rows(rules, {{"R2", "J1", "二十次", 90.0, 20}});
    for (const auto &[paid, gift] : {std::pair {10000, 10.0}, std::pair {100000, 150.0}})
        sql.on(ChargeRuleSql(paid))
            .rows({{"ID", FieldType::String}, {"AMT", FieldType::Float}, {"GIFTAMT", FieldType::Float}},
                {{QStringLiteral("Z%1").arg(paid), paid / 100.0, gift}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC "))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"PRICE", FieldType::Float}},
            {{"P1", "01", "洗车套餐", 300.0}, {"P2", "02", "洗车月卡", 500.0}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC where ID='P2'"))
        .rows({{"ID", FieldType::String}, {"PRICE", FieldType::Float}}, {{"P2", 500.0}});
    sql.on(QStringLiteral("select * from T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
            {{"J1", "01", "洗车"}, {"J2", "02", "打蜡"}});
    for (const auto &[member, goods, uses] : {std::tuple {"C1", "J2", 7}, {"C2", "J1", 2}, {"C2", "J2", 4}})
        sql.on(JCLastSql(QLatin1String(member), QLatin1String(goods))).rows({{"TIMES", FieldType::Integer}}, {{uses}});
    sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_HANGUP_NEW where T_L_SHOP_ID="))
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CODE", FieldType::String},
                  {"AMT", FieldType::Float}, {"CREATEDATE", FieldType::DateTime}},
            {{"H1", "C2", "8002", 27.0, QDateTime(QDate(2026, 3, 1), QTime(9, 30))}});
    sql.on(QStringLiteral("select * from T_L_HANGUPD_NEW where MID='H1'"))
        .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                  {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                  {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                  {"T_L_YEWUYUAN_NAME", FieldType::WideString}},
            {{"D1", "H1", "G2", 30.0, 0.9, 1.0, 27.0, 27.0, "", ""}});
    sql.on(QStringLiteral("select * from T_L_HANGUP_NEW where ID='H1'"))
        .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"T_L_SHOP_ID", FieldType::String},
                  {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                  {"T_L_YEWUYUAN_NAME", FieldType::WideString}, {"REMARK", FieldType::WideString},
                  {"CREATEUSER", FieldType::String}},
            {{"H1", "C2", "S1", 27.0, "", "", QStringLiteral("等一下"), "0001"}});
    // The incoming call of C1's mobile.
    sql.on(ComingCallClientSql(QStringLiteral("13800000001")))
        .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                  {"MOBILE", FieldType::String}},
            {{"C1", "8001", QStringLiteral("王小明"), "13800000001"}});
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
            for (const auto &[name, step] : choices())
                if (row.name == QLatin1String(name))
                    row.steps << step;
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
    const QString payReport = noMember
        + QStringLiteral(": a payment report; its refund cancels a bill, refused when its check is unread "
                         "(payments/PayReport.cpp:90)");
    static const QMap<QString, QString> all {
        {QStringLiteral("TfrmBEFindList"), nothingSaved},
        {QStringLiteral("TfrmBEFindList_Muti"), nothingSaved},
        {QStringLiteral("TfrmBEFindTree"), nothingSaved},
        {QStringLiteral("TfrmBaseReport_JCLAST"), QStringLiteral("saves nothing: a report of the count balances")},
        {QStringLiteral("TfrmF_About"), QStringLiteral("saves nothing: the version and the licence")},
        {QStringLiteral("TfrmF_Alipay"), noMember + QStringLiteral(": the amount and order come from its caller")},
        {QStringLiteral("TfrmF_Backup"), noMember + QStringLiteral(": backs the database up to a file")},
        {QStringLiteral("TfrmF_BackupDBToMail"), noMember + QStringLiteral(": mails a backup file")},
        {QStringLiteral("TfrmF_BaseReportSum"),
            noMember
                + QStringLiteral(": a summing report; 撤销明细 cancels the detail bill read, refused when its shift "
                                 "check is unread (dictionary/BaseReport.cpp:198)")},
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
        {QStringLiteral("TfrmF_RPT_Alipay"), payReport},
        {QStringLiteral("TfrmF_RPT_OskelPay"), payReport},
        {QStringLiteral("TfrmF_RPT_WXpay"), payReport},
        {QStringLiteral("TfrmF_ReLogin"), noMember + QStringLiteral(": the operator's sign-in")},
        {QStringLiteral("TfrmF_Reg"), noMember + QStringLiteral(": the registration code")},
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

// The Params an exempt class is opened with, where its caller sets them.
const QMap<QString, QList<std::pair<const char *, QVariant>>> &exemptParams()
{
    static const QMap<QString, QList<std::pair<const char *, QVariant>>> all {
        {QStringLiteral("TfrmBEFindList"), {{"ModName", "T_L_CLIENT"}}},
        {QStringLiteral("TfrmBEFindList_Muti"), {{"ModName", "T_L_GOODS"}}},
        {QStringLiteral("TfrmBEFindTree"), {{"ModName", "T_L_GOODSTYPE"}}},
        {QStringLiteral("TfrmBaseReport_JCLAST"), {{"ModName", "VIW_T_L_JC_LAST"}}},
        {QStringLiteral("TfrmF_BaseReportSum"), {{"ModName", "RPT_GOODSSALE"}}},
        {QStringLiteral("TfrmF_BaseReportSum_TC"), {{"ModName", "RPT_TICHENG"}}},
        {QStringLiteral("TfrmF_JCDetail"), {{"SelID", "C1"}}},
        {QStringLiteral("TfrmF_CheckClientPass"), {{"T_L_CLIENT_ID", "C1"}}},
        {QStringLiteral("TfrmF_RPT_Alipay"), {{"ModName", "RPT_ALIPAY"}}},
        {QStringLiteral("TfrmF_RPT_WXpay"), {{"ModName", "RPT_WXPAY"}}},
        {QStringLiteral("TfrmF_RPT_OskelPay"), {{"ModName", "RPT_OSKELPAY"}}},
    };
    return all;
}

Row ExemptRow(const QString &className)
{
    return ExemptRow(className, exemptParams().value(className));
}

Row ClickingRow(const char *className, const QList<std::pair<const char *, QVariant>> &params,
    const QList<const char *> &steps, const QList<const char *> &presses)
{
    Row row {QLatin1String(className), QLatin1String(className), opened(className, params)};
    for (const char *b : steps)
        row.steps << Step {QLatin1String(b), clicking(b)};
    for (const char *b : presses)
        row.presses << Press {QLatin1String(b), clicking(b)};
    row.faultPresses = false;
    row.answerYes = true;
    return row;
}

Row ExemptRow(const QString &className, const QList<std::pair<const char *, QVariant>> &params)
{
    const QByteArray name = className.toLatin1();
    Row row {className, className, [name, params] { return opened(name.constData(), params)(); }};
    // The presses are a step too: the reads they make are faulted as the opening's are.
    row.presses << outage_sweep::EveryButton();
    row.answerYes = true;
    // A report's own procedure (EXEC PRO_<report>) reads; a statement that writes, or a
    // procedure that saves, deletes or makes, saves.
    row.saving = QStringLiteral("(?i)^\\s*(insert|update|delete|merge|truncate|backup|restore|drop|alter|create)\\b"
                                "|^\\s*exec\\s+(PRO_(SAVE|DELETE|MAKE|JB|CHANGE|CLEAR|MOVE|USR_(?!GET))|sp_(?!help))");
    return row;
}

QString ExemptionBreak(
    const QString &className, const QString &reason, const QStringList &savedClean, const QStringList &savedFaulted)
{
    if (reason.startsWith(QStringLiteral("saves nothing"))) {
        if (savedClean.isEmpty())
            return QString();
        return QStringLiteral("%1 is exempt as \"%2\" but sent\n  %3")
            .arg(className, reason, savedClean.join(QStringLiteral("\n  ")));
    }
    // A save refused after the failed read names the guard that refuses it.
    static const QRegularExpression guard(QStringLiteral("[\\w/]+\\.cpp:\\d+"));
    if (!savedClean.isEmpty() && savedFaulted.isEmpty() && !guard.match(reason).hasMatch())
        return QStringLiteral("%1 is exempt as \"%2\" and saves what it read, refused after a failed read: its reason "
                              "names no guard (file:line)")
            .arg(className, reason);
    QStringList clean;
    for (const QString &t : savedClean)
        clean << outage_sweep::WithoutIds(t);
    for (const QString &t : savedFaulted)
        if (!clean.contains(outage_sweep::WithoutIds(t)))
            return QStringLiteral("%1 is exempt as \"%2\" but after a read failed sent\n  %3\n"
                                  "without the fault\n  %4")
                .arg(className, reason, savedFaulted.join(QStringLiteral("\n  ")),
                    savedClean.join(QStringLiteral("\n  ")));
    return QString();
}

// The report modules: the goods sale RPT_GOODSSALE with its detail RPT_GOODSSALE_D (bill D1,
// cancelled by PRO_DELETE_RPT_GOODSSALE_D), and the payment reports.
void scriptReports(SqlDouble &sql)
{
    const auto text = [](std::initializer_list<const char *> names) {
        QList<platform::FieldDef> fields;
        for (const char *n : names)
            fields.append({QLatin1String(n), FieldType::WideString});
        return fields;
    };
    QList<platform::FieldDef> modules
        = text({"MOD", "LBL", "VIW", "ORDERBY", "CHILD", "RPTSQL", "PRINTMOD", "EDITFORM"});
    modules.append({"ISNOTINSERT", FieldType::Integer});
    const QString sale = QStringLiteral("select * from VIW_RPT_GOODSSALE");
    const QList<QList<platform::Value>> rows {
        {"RPT_GOODSSALE", "商品销售", "", "", "RPT_GOODSSALE_D", sale, "", "", 0},
        {"RPT_GOODSSALE_D", "商品销售明细", "", "", "", "", "", "", 0},
    };
    sql.on(QStringLiteral("select * from T_DD_MOD_TABLE where mod='RPT_GOODSSALE'")).rows(modules, {rows[0]});
    sql.on(QStringLiteral("select * from T_DD_LISTFIND where mod='RPT_GOODSSALE'"))
        .rows(text({"ID", "MOD", "COL", "LBL"}), {{"F1", "RPT_GOODSSALE", "NAME", "商品"}});
    sql.on(QStringLiteral("select * from T_L_USERPRI where USERID='0001' and PRI='TfrmF_ReportSet'"))
        .rows(text({"USERID", "PRI"}), {{"0001", "TfrmF_ReportSet"}});
    const QList<platform::FieldDef> detail = text({"ID", "BILLCODE", "NAME"})
        + QList<platform::FieldDef> {{"QTY", FieldType::Float}, {"CREATEDATE", FieldType::DateTime}}
        + text({"CREATEUSER", "T_L_SHOP_ID"});
    sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo 'PRO_RPT_GOODSSALE_D'"))
        .rows(text({"参数名", "参数类型"}), {{"@SYS_UserID", "nvarchar"}});
    sql.onPattern(QStringLiteral("^EXEC PRO_RPT_GOODSSALE_D"))
        .rows(detail,
            {{"D1", "XS001", QStringLiteral("可乐"), 2.0, QDateTime(QDate(2026, 3, 1), QTime(9, 30)), "0001", "S1"}});
    sql.onPattern(QStringLiteral("^select \\* from VIW_RPT_GOODSSALE"))
        .rows(detail,
            {{"D1", "XS001", QStringLiteral("可乐"), 2.0, QDateTime(QDate(2026, 3, 1), QTime(9, 30)), "0001", "S1"}});
    sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_RPT_GOODSSALE_D'"))
        .rows({{"X", FieldType::Integer}}, {{1}});
}

void ScriptExemptOpenings(SqlDouble &sql)
{
    QList<platform::FieldDef> modules;
    for (const char *n : {"MOD", "LBL", "VIW", "ORDERBY", "CHILD", "RPTSQL", "PRINTMOD", "EDITFORM"})
        modules.append({QLatin1String(n), FieldType::WideString});
    modules.append({"ISNOTINSERT", FieldType::Integer});
    sql.on(QStringLiteral("select * from T_DD_MOD_TABLE"))
        .rows(modules,
            {{"RPT_GOODSSALE", "商品销售", "", "", "RPT_GOODSSALE_D", "select * from VIW_RPT_GOODSSALE", "", "", 0},
                {"RPT_GOODSSALE_D", "商品销售明细", "", "", "", "", "", "", 0}});
}

void ScriptSweepRows(SqlDouble &sql)
{
    scriptReports(sql);
    scriptOwnRows(sql);
    scriptDiscountFunction(sql);
    scriptChoices(sql);
}
