// The counter windows of the timed services, the room board's timed opening, the goods
// deposit and take-out and the handover, each saving through a relay that loses the
// server's answer after the server ran the call, against the TDS peer on the real FreeTDS
// driver and against the application-server peer. Both peers answer from one SQL double,
// so a row reads the same on either route. The windows are made by class name, with the
// Params their callers give them.
#include "controls/PanelBoard.h"
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"
#include "platform/FormRegistry.h"
#include "sales/F_CalcSum.h"
#include "sales/F_JSCost.h"
#include "sales/F_JSCost_Room.h"
#include "sales/F_RoomCost.h"
#include "sales/F_T_L_GOODS_IN.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/BillWhereabouts.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CutOffCall.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Its own namespace: a unity batch may hold the other kept-bill scenario beside it.
namespace KeptBillTimed {
namespace {

using platform::FieldType;
using platform::MessageKind;

const QDateTime LoadedAt(QDate(2026, 3, 1), QTime(10, 0));
const QList<platform::FieldDef> CheckFields {
    {"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}};

// One window: how its caller opens it, how the operator presses its saving button, how the
// server refuses that save once, and what follows a save.
struct Window
{
    const char *name;
    const char *saving; // the saving call as it starts ("exec PRO_JBSUM ")
    const char *lookUp; // the look-up select, the kept ID appended quoted
    bool checkout; // a checkout collects the money: its boxes speak of 结账
    const char *receiptView; // empty: no receipt
    bool notice; // the WeChat notice of VIW_PRINT_JSCOST
    const char *reload; // what a booked press reloads (empty: nothing)
    bool closes; // result 1 after a save
    const char *successText; // the success box (empty: none)
    std::function<TfrmBaseFormStyle *()> open;
    std::function<void(TfrmBaseFormStyle *)> press;
    std::function<void(SqlDouble &)> refuseOnce;
    // The booked box names the member's card: the press knows its customer only afterwards.
    bool namesCard = false;
};

template <class Form> Form *made(const char *formClass)
{
    auto *form = qobject_cast<Form *>(platform::CreateFormByName(QString::fromLatin1(formClass), nullptr));
    if (!form)
        return nullptr;
    form->setReleasedByCaller(true);
    form->resize(1000, 680);
    form->show();
    QApplication::setActiveWindow(form);
    QTest::qWait(0);
    return form;
}

void refuseWithRow(SqlDouble &sql, const char *procedure, const char *message)
{
    sql.onPattern(QStringLiteral("^exec ") + QLatin1String(procedure) + QLatin1Char(' '))
        .rows(CheckFields, {{1, QString::fromUtf8(message), ""}})
        .times(1);
}

void refuseWithError(SqlDouble &sql, const QString &pattern)
{
    sql.onPattern(pattern).error(QStringLiteral("违反了 PRIMARY KEY 约束")).times(1);
}

// The free room R1 opened as a timed bill: its state label, then 计时消费 in the cost-type dialog.
void openTimedRoom(TfrmBaseFormStyle *form)
{
    auto *board = static_cast<TfrmF_RoomCost *>(form);
    const QRect at = board->grdData->labelRect(0, QStringLiteral("lblSTATUS"));
    ASSERT_TRUE(at.isValid());
    QTest::mouseClick(board->grdData->viewport(), Qt::LeftButton, {}, at.center());
}

TfrmBaseFormStyle *openDeposit(const char *formClass)
{
    // The sale's 寄件 / 取件 after the card input found the member.
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
    auto *form = made<TGoodsDepositForm>(formClass);
    if (form)
        form->btnAllR->click();
    return form;
}

const QList<Window> &windows()
{
    static const QList<Window> all {
        {"timed room opening", "exec PRO_USR_ROOM_JSCOST ",
            "select ID from (select ID from VIW_T_L_COST_JS_NOW_ROOM union all select ID from VIW_PRINT_JSCOST) B "
            "where ID=",
            false, "", false, "exec PRO_USR_GET_T_L_ROOM_ONLINE", false, "",
            [] { return made<TfrmF_RoomCost>("TfrmF_RoomCost"); }, openTimedRoom,
            [](SqlDouble &sql) { refuseWithRow(sql, "PRO_USR_ROOM_JSCOST", "该房台已开单！"); }, true},
        {"goods deposit", "exec PRO_USR_MAKE_GOODS_IN ", "select * from VIW_PRINT_T_L_GOODS_IN where GUID=", false,
            "VIW_PRINT_T_L_GOODS_IN", false, "", true, "", [] { return openDeposit("TfrmF_T_L_GOODS_IN"); },
            [](TfrmBaseFormStyle *f) { static_cast<TGoodsDepositForm *>(f)->btnOK->click(); },
            [](SqlDouble &sql) { refuseWithRow(sql, "PRO_USR_MAKE_GOODS_IN", "寄存商品已停用！"); }},
        {"goods take-out", "exec PRO_USR_MAKE_GOODS_OUT ", "select * from VIW_PRINT_T_L_GOODS_IN where GUID=", false,
            "VIW_PRINT_T_L_GOODS_IN", false, "", true, "", [] { return openDeposit("TfrmF_T_L_GOODS_OUT"); },
            [](TfrmBaseFormStyle *f) { static_cast<TGoodsDepositForm *>(f)->btnOK->click(); },
            [](SqlDouble &sql) { refuseWithRow(sql, "PRO_USR_MAKE_GOODS_OUT", "寄存数量不足"); }},
        {"handover", "exec PRO_JBSUM ", "select * from VIW_PRINT_JB where ID=", false, "VIW_PRINT_JB", false, "", true,
            "交班成功！", [] { return made<TfrmF_CalcSum>("TfrmF_CalcSum"); },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_CalcSum *>(f)->btnJB->click(); },
            [](SqlDouble &sql) { refuseWithError(sql, QStringLiteral("^exec PRO_JBSUM ")); }},
        {"timed check-out", "exec PRO_SAVECOSTJS ", "select * from VIW_PRINT_JSCOST where ID=", true,
            "VIW_PRINT_JSCOST", true, "select * from VIW_T_L_COST_JS_NOW where", false, "恭喜，消费成功！",
            [] { return made<TfrmF_JSCost>("TfrmF_JSCost"); },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_JSCost *>(f)->btnOut->trigger(); },
            [](SqlDouble &sql) { refuseWithError(sql, QStringLiteral("^exec PRO_SAVECOSTJS ")); }},
        {"timed room check-out", "exec PRO_SAVECOSTJS_ROOM ", "select * from VIW_PRINT_JSCOST where ID=", true,
            "VIW_PRINT_JSCOST", true, "", true, "恭喜，消费成功！",
            [] {
                // The board's keys for the timed bill on V2.
                Params->Insert(QStringLiteral("RoomID"), QStringLiteral("R4"));
                Params->Insert(QStringLiteral("RoomName"), QStringLiteral("V2"));
                Params->Insert(QStringLiteral("AreaName"), QStringLiteral("包厢"));
                Params->Insert(QStringLiteral("LINKID"), QStringLiteral("L4"));
                Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
                Params->Insert(QStringLiteral("CostJCClientID"), QStringLiteral("C1"));
                return made<TfrmF_JSCost_Room>("TfrmF_JSCost_Room");
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_JSCost_Room *>(f)->btnJieZhange->click(); },
            [](SqlDouble &sql) { refuseWithRow(sql, "PRO_SAVECOSTJS_ROOM", "该房台已结账！"); }},
        {"timed check-in", "insert into T_L_COST_JS(", "select * from T_L_COST_JS where ID=", false, "", false,
            "select * from VIW_T_L_COST_JS_NOW where", false, "会员成功进场！",
            [] { return made<TfrmF_JSCost>("TfrmF_JSCost"); },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_JSCost *>(f)->btnIn->trigger(); },
            [](SqlDouble &sql) { refuseWithError(sql, QStringLiteral("^insert into T_L_COST_JS\\(")); }, true},
    };
    return all;
}

class KeptBillTimedTest : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *name :
            {"TfrmF_CostCash_Sale", "TfrmF_ChooseCostType", "TfrmF_SelGoods_JS", "TfrmF_CardInput", "TfrmF_WaitClose"})
            forms.add(QString::fromLatin1(name));
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] { CompleteCheckoutAtOnce(mobile); });
        forms.whileOpen(
            QStringLiteral("TfrmF_ChooseCostType"), [] { Params->Insert(QStringLiteral("RoomCostType"), 3); });
        forms.whileOpen(QStringLiteral("TfrmF_SelGoods_JS"), [] {
            Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), QStringLiteral("J1"));
            Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
        });
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1")); });
        database();
        connect();
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        // The WeChat notice of a cloud account reads the bill's print-view row by its ID.
        AppInfo->Insert(QStringLiteral("bYun"), 1);
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        // Receipts on, no copies: the receipt's rows are read, nothing reaches a printer.
        for (const char *view : {"VIW_PRINT_T_L_GOODS_IN", "VIW_PRINT_JB", "VIW_PRINT_JSCOST"})
            AccOpt->Insert(QString::fromLatin1(view), 1);
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete form.data();
        if (SQLConn)
            SQLConn->close();
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
            SysSQLArgs->Clear();
        }
    }

    Route route() const { return std::get<0>(GetParam()); }
    const Window &window() const { return windows()[std::get<1>(GetParam())]; }

    void database()
    {
        SaleFixture::Load(sql);
        RoomFixture::Load(sql);
        MemberRow().script(sql);
        // The catalogue: the room procedures and the goods movements; the room check-out takes
        // the wallets' amounts and the order number too.
        QList<QList<platform::Value>> catalogue {{SaleFixture::GoodsProc, "P", ""}};
        const QList<std::pair<const char *, QStringList>> procs {
            {"PRO_USR_GET_T_L_ROOM_ONLINE", {}},
            {"PRO_USR_GET_T_L_ROOM_INUSE", {}},
            {"PRO_USR_ROOM_JSCOST", {"@ID", "@T_L_CLIENT_ID", "@T_L_GOODS_JS_ID", "@ROOMID"}},
            {"PRO_SAVECOSTJS_ROOM",
                {"@T_L_COST_JS_ID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@CREATEUSER", "@AMT", "@ACTUALAMT", "@CASHCOST",
                    "@TRADENO", "@ALIPAYCOST", "@WXPAYCOST"}},
            {"PRO_USR_GET_T_L_GOODS_OUT_SUM", {"@T_L_GOODSTYPE_ID", "@KEYWORD", "@T_L_CLIENT_ID"}},
            {"PRO_USR_MAKE_GOODS_IN", {"@GUID", "@T_L_CLIENT_ID", "@T_L_GOODS_STR", "@REMARK", "@QTYSTR"}},
            {"PRO_USR_MAKE_GOODS_OUT", {"@GUID", "@T_L_CLIENT_ID", "@T_L_GOODS_STR", "@REMARK", "@QTYSTR"}},
        };
        for (const auto &[name, params] : procs) {
            catalogue.append({QString::fromLatin1(name), "P", ""});
            QList<QList<platform::Value>> info;
            for (const QString &param : params)
                info.append({param,
                    param.endsWith(QLatin1String("AMT")) || param.endsWith(QLatin1String("COST"))
                        ? QStringLiteral("decimal")
                        : QStringLiteral("nvarchar")});
            sql.on(QStringLiteral("EXEC PRO_SYS_GetProcInfo '%1'").arg(QLatin1String(name)))
                .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::String}}, info);
        }
        sql.on(QStringLiteral("select * from VIW_TBL_SYS_SQL"))
            .rows(
                {{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}}, catalogue);
        for (const char *p : {"PRO_USR_MAKE_GOODS_IN", "PRO_USR_MAKE_GOODS_OUT"})
            RoomFixture::AnswerResult(sql, p, 0, "");

        // Goods offered and in keeping; the chosen list's columns.
        const QList<platform::FieldDef> goods {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"QTY", FieldType::Float}};
        sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODSLIST_FOR_SALE"))
            .rows(goods, {{"G1", "001", QStringLiteral("可乐"), 0.0}});
        sql.onPattern(QStringLiteral("^exec PRO_USR_GET_T_L_GOODS_OUT_SUM")).rows(goods, {{"G1", "001", "可乐", 4.0}});
        sql.onPattern(QStringLiteral("'xxxx'")).rows(goods);

        // The handover: a first shift, counted at 18:00.
        sql.on(QStringLiteral("select getdate()"))
            .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(18, 0))}});
        sql.onPattern(QStringLiteral("^exec PRO_GETCALCSUM ")).rows({{"COSTIN", FieldType::Float}}, {{320.5}});

        // The timed board: visit V1 of member C1, 30 yuan as computed at 10:00.
        answerBoard(30, LoadedAt);
        sql.on(QStringLiteral("select * from T_L_CLIENT where ID='C1'"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
                      {"JF", FieldType::Float}, {"AMT", FieldType::Float}, {"Password", FieldType::String}},
                {{"C1", "8001", QStringLiteral("王小明"), 120.0, 350.5, ""}});
        sql.on(QStringLiteral("select CODE from T_L_CLIENT where ID='C1'"))
            .rows({{"CODE", FieldType::String}}, {{"8001"}});
        sql.on(QStringLiteral("select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTJS') and name='@TRADENO'"))
            .rows({{"X", FieldType::Integer}}, {{1}});

        // Receipt templates, and the WeChat notice's template.
        RunTimeTemplate tpl;
        tpl.t.IsNewTable = false;
        tpl.line("表头", {"M:ID"});
        for (const char *view : {"VIW_PRINT_T_L_GOODS_IN", "VIW_PRINT_JB", "VIW_PRINT_JSCOST"})
            sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='%1'").arg(QLatin1String(view)))
                .rows({{"MOD", FieldType::String}, {"BDEFAULT", FieldType::Integer}, {"data", FieldType::Blob}},
                    {{QString::fromLatin1(view), 1, tpl.bytes()}});
        sql.onPattern(QStringLiteral("FUN_T_L_WEIXIN_MSG"))
            .rows({{"ADDRESS", FieldType::String}, {"TYPE", FieldType::String}}, {{"http://127.0.0.1:9/", "X"}});
    }
    // withSecond: a second visit of the same member, V2 at 20 yuan.
    void answerBoard(double cost, const QDateTime &nowDate, bool withSecond = false)
    {
        QList<QList<platform::Value>> visits {
            {"V1", "C1", "A01", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), nowDate, cost}};
        if (withSecond)
            visits.append({"V2", "C1", "A02", QDateTime(QDate(2026, 3, 1), QTime(9, 30)), nowDate, 20.0});
        sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='S1' order by BEGINDATE"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CARDNO", FieldType::String},
                      {"BEGINDATE", FieldType::DateTime}, {"NOWDATE", FieldType::DateTime}, {"COST", FieldType::Float}},
                visits);
    }

    void connect()
    {
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
    }

    QStringList bookings() const
    {
        return sql.plainTexts().filter(
            QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(QLatin1String(window().saving))));
    }
    // The bill's ID: the first value of the saving call.
    static QString billIdOf(const QString &saving)
    {
        static const QRegularExpression first(QStringLiteral("'([^']+)'"));
        return first.match(saving).captured(1);
    }
    QString lookUpSql(const QString &id) const { return QLatin1String(window().lookUp) + QuotedText(id); }
    static QString QuotedText(const QString &id) { return QLatin1Char('\'') + id + QLatin1Char('\''); }
    // The bill's row where the look-up finds it: the server booked it.
    void booked(const QString &id) { sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}}); }
    QString bookedText(const QString &id) const
    {
        const QString booked
            = window().checkout ? KeptBillBookedText(id) : QStringLiteral("上次操作已成功保存，单据编号：") + id;
        return window().namesCard ? booked + QStringLiteral("，会员卡号：8001") : booked;
    }
    int checkouts() const { return forms.count(QStringLiteral("TfrmF_CostCash_Sale")); }
    void press() { window().press(form); }

    // The first press: the save sent once, its answer lost on the way back.
    QString lostAnswer()
    {
        form = window().open();
        EXPECT_TRUE(form);
        if (!form)
            return {};
        sql.clearTexts();
        const int resets = link.relay().resets();
        link.relay().resetAfter(QByteArray(window().saving));
        press();
        EXPECT_EQ(link.relay().resets(), resets + 1);
        EXPECT_EQ(bookings().size(), 1);
        EXPECT_GE(boxes.count(), 1);
        if (!boxes.messages().isEmpty()) {
            EXPECT_EQ(boxes.last().kind, MessageKind::Error) << qPrintable(boxes.last().text);
        }
        EXPECT_TRUE(form->isVisible()) << "the window stays on screen";
        return bookings().isEmpty() ? QString() : billIdOf(bookings().first());
    }
    // The first press: the server refuses the save.
    QString refused()
    {
        form = window().open();
        EXPECT_TRUE(form);
        if (!form)
            return {};
        window().refuseOnce(sql);
        sql.clearTexts();
        press();
        EXPECT_EQ(bookings().size(), 1);
        EXPECT_GE(boxes.count(), 1);
        EXPECT_TRUE(form->isVisible());
        return bookings().isEmpty() ? QString() : billIdOf(bookings().first());
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmBaseFormStyle> form;
    bool mobile = false;
};

TEST_P(KeptBillTimedTest, LostAnswerThenPressAgainFindsTheBookedBill)
{
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    booked(id);
    sql.clearTexts();
    boxes.clear();
    forms.clear();
    press();

    const QStringList texts = sql.plainTexts();
    EXPECT_TRUE(bookings().isEmpty()) << "one booking: " << qPrintable(texts.join('\n'));
    EXPECT_EQ(checkouts(), 0) << "no second checkout";
    // On the room board the cost-type choice is the way to its 计时消费 press.
    QStringList asked = forms.opened();
    asked.removeAll(QStringLiteral("TfrmF_ChooseCostType"));
    EXPECT_TRUE(asked.isEmpty()) << "no picker or dialog before the look-up: " << qPrintable(asked.join(','));
    ASSERT_EQ(boxes.count(), 1) << "the booked text in place of the success box";
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes.last().text, bookedText(id));

    const qsizetype lookUp = texts.indexOf(lookUpSql(id));
    ASSERT_GE(lookUp, 0);
    if (*window().receiptView) {
        const QString view = QLatin1String(window().receiptView);
        const qsizetype tpl
            = texts.indexOf(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='%1'").arg(view), lookUp);
        ASSERT_GT(tpl, lookUp) << "the receipt of the booked bill";
        const QString key = view == QLatin1String("VIW_PRINT_T_L_GOODS_IN") ? QStringLiteral(" where GUID=")
                                                                            : QStringLiteral(" where ID=");
        EXPECT_GT(texts.indexOf(QStringLiteral("select * from ") + view + key + QuotedText(id), tpl), tpl);
    }
    if (window().notice) {
        EXPECT_TRUE(texts.contains(
            QStringLiteral("select * from VIW_PRINT_JSCOST where ISNULL(OPENID,'')<>'' and ID=") + QuotedText(id)))
            << "the notice goes out for the booked bill";
    }
    if (*window().reload) {
        bool reloaded = false;
        for (qsizetype i = lookUp + 1; i < texts.size(); ++i)
            reloaded = reloaded || texts[i].startsWith(QLatin1String(window().reload));
        EXPECT_TRUE(reloaded) << "the window shows the booked bill";
    }
    EXPECT_EQ(form->result() == mrOk, window().closes);
}

TEST_P(KeptBillTimedTest, RefusedSaveIsSavedOnceUnderTheSameIdOnTheNextPress)
{
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    sql.clearTexts();
    boxes.clear();
    press();
    const QStringList texts = sql.plainTexts();
    ASSERT_EQ(bookings().size(), 1) << qPrintable(texts.join('\n'));
    EXPECT_EQ(billIdOf(bookings().first()), id);
    const qsizetype lookUp = texts.indexOf(lookUpSql(id));
    EXPECT_GE(lookUp, 0);
    EXPECT_LT(lookUp, texts.indexOf(bookings().first())) << "looked up before it is saved";
    if (*window().successText) {
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(window().successText));
    }
    EXPECT_EQ(form->result() == mrOk, window().closes);
}

TEST_P(KeptBillTimedTest, FailingLookUpSavesNothingAndKeepsTheBill)
{
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    sql.on(lookUpSql(id)).error(QStringLiteral("Communication link failure")).times(1);
    sql.clearTexts();
    boxes.clear();
    forms.clear();
    press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.last().text,
        window().checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                          : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！"));
    EXPECT_TRUE(bookings().isEmpty()) << "nothing saved";
    QStringList asked = forms.opened();
    asked.removeAll(QStringLiteral("TfrmF_ChooseCostType"));
    EXPECT_TRUE(asked.isEmpty()) << "nothing asked";

    // Still kept: the next press looks the same bill up and saves under its ID.
    press();
    ASSERT_EQ(bookings().size(), 1);
    EXPECT_EQ(billIdOf(bookings().first()), id);
}

// The two timed check-outs, whose kept result is one per visit (parked bill).
class KeptChargeTimedTest : public KeptBillTimedTest
{
public:
    static constexpr int TimedCheckOut = 4;
    static constexpr int TimedRoomCheckOut = 5;

protected:
    bool timedBoard() const { return std::get<1>(GetParam()) == TimedCheckOut; }
    // The charge runs up to 45 yuan by 10:15, as the operator sees after a reload.
    void chargeGrows()
    {
        if (timedBoard()) {
            answerBoard(45, LoadedAt.addSecs(900));
            auto *board = static_cast<TfrmF_JSCost *>(form.data());
            board->btnFind->click();
            EXPECT_EQ(board->pData->GetFloat(QStringLiteral("COST")), 45.0);
            return;
        }
        sql.on(QStringLiteral("select * from VIW_T_L_COST_JS_NOW_ROOM where ID='L4'"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"COST", FieldType::Float}},
                {{"L4", "C1", 45.0}});
        auto *room = static_cast<TfrmF_JSCost_Room *>(form.data());
        room->btnREMARK->click(); // saving the remark reloads the bill
        EXPECT_EQ(room->lblCOST->text(), QStringLiteral("45.00"));
    }
};

// A wallet took the money of a press whose save was refused: the next press of the same
// visit saves that result again without a checkout, with the charge of that press, though
// the charge shown has grown since.
TEST_P(KeptChargeTimedTest, KeptWalletResultIsSavedWithTheKeptChargeAfterTheChargeGrew)
{
    mobile = true;
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    const QString first = bookings().first();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("顾客已付款：支付宝 30.00元")))
        << qPrintable(boxes.last().text);
    chargeGrows();
    mobile = false; // a checkout now would collect cash
    sql.clearTexts();
    boxes.clear();
    press();
    EXPECT_EQ(checkouts(), 1) << "the wallet has the money already";
    ASSERT_EQ(bookings().size(), 1);
    EXPECT_EQ(bookings().first(), first) << "the kept press's charge, moment and payment";
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，消费成功！"));
}

// The kept result belongs to its visit: another visit of the same member checks out
// through its own checkout, and the kept visit still finds its result afterwards.
class KeptVisitTimedTest : public KeptChargeTimedTest
{
};

TEST_P(KeptVisitTimedTest, KeptWalletResultStaysWithItsVisit)
{
    answerBoard(30, LoadedAt, true);
    mobile = true;
    const QString id = refused();
    ASSERT_EQ(id, QStringLiteral("V1"));
    const QString first = bookings().first();
    auto *board = static_cast<TfrmF_JSCost *>(form.data());
    mobile = false;
    board->pData->qry->setRecNo(1);
    sql.clearTexts();
    press();
    EXPECT_EQ(checkouts(), 2) << "V2 pays through its own checkout";
    ASSERT_EQ(bookings().size(), 1);
    EXPECT_TRUE(bookings().first().startsWith(QStringLiteral("exec PRO_SAVECOSTJS 'V2','V2','C1','S1','0001','',20,")))
        << qPrintable(bookings().first());
    EXPECT_FALSE(bookings().first().contains(QStringLiteral("20261216093000123"))) << "not V1's payment";

    board->pData->qry->setRecNo(0);
    sql.clearTexts();
    press();
    EXPECT_EQ(checkouts(), 2);
    ASSERT_EQ(bookings().size(), 1);
    EXPECT_EQ(bookings().first(), first);
}

// The bill of a lost answer, booked by the server, then taken a step further at another
// counter: the next press still finds it wherever the step left it, and books nothing.
class KeptLaterStepTimedTest : public KeptBillTimedTest
{
public:
    static constexpr int TimedRoomOpening = 0;
    static constexpr int TimedCheckIn = 6;
};

TEST_P(KeptLaterStepTimedTest, TheNextPressFindsTheBillAfterItsLaterStep)
{
    struct Step
    {
        int window;
        const char *name;
        QStringList heldIn; // where the server holds the bill after the step
        QStringList goneFrom; // where it no longer is
    };
    const Step steps[] {
        {TimedRoomOpening, "checked out at another counter", {"VIW_PRINT_JSCOST"}, {"VIW_T_L_COST_JS_NOW_ROOM"}},
        {TimedRoomOpening, "moved to another room", {"VIW_T_L_COST_JS_NOW_ROOM"}, {"VIW_PRINT_JSCOST"}},
        {TimedCheckIn, "checked out at another counter", {"T_L_COST_JS", "VIW_PRINT_JSCOST"}, {"VIW_T_L_COST_JS_NOW"}},
    };
    for (const Step &step : steps) {
        if (step.window != std::get<1>(GetParam()))
            continue;
        SCOPED_TRACE(step.name);
        boxes.clear();
        const QString id = lostAnswer();
        ASSERT_FALSE(id.isEmpty());
        AnswerBillWhere(sql, id, step.heldIn, step.goneFrom);
        sql.clearTexts();
        boxes.clear();
        press();
        EXPECT_TRUE(bookings().isEmpty()) << "booked once: " << qPrintable(sql.plainTexts().join('\n'));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, bookedText(id));
        delete form.data();
    }
}

// The two timed openings, whose member the press learns only after the look-up (the room
// board's and the check-in): a bill found booked names the kept member's card, whatever member
// and item the next press would have chosen, and the walk-in's no card; a card that cannot be
// read opens nothing.
class KeptOpeningTimedTest : public KeptBillTimedTest
{
public:
    static constexpr int TimedRoomOpening = 0;
    static constexpr int TimedCheckIn = 6;

protected:
    void chooses(const char *member, const char *item)
    {
        forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
            [member] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QString::fromLatin1(member)); });
        forms.whileOpen(QStringLiteral("TfrmF_SelGoods_JS"), [item] {
            Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), QString::fromLatin1(item));
            Params->Insert(QStringLiteral("CARDNO"), QStringLiteral("A01"));
        });
    }
};

TEST_P(KeptOpeningTimedTest, TheFoundBoxNamesTheKeptMembersCard)
{
    struct Case
    {
        const char *why;
        const char *member; // of the lost press
        const char *next[2]; // the member and item the next press would choose
        const char *card; // named in the box, or null
    };
    const Case cases[] = {
        {"the next press the same", "C1", {"C1", "J1"}, "8001"},
        {"the next press for another member and item", "C1", {"C2", "J2"}, "8001"},
        {"the walk-in", "-1", {"-1", "J1"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        chooses(c.member, "J1");
        const QString id = lostAnswer();
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(billIdOf(bookings().first()), id);
        EXPECT_EQ(
            sql.plainTexts().contains(QStringLiteral("select CODE from T_L_CLIENT where ID='C1'")), c.card != nullptr)
            << "the card read before the save, none for the walk-in";
        booked(id);
        chooses(c.next[0], c.next[1]);
        sql.clearTexts();
        boxes.clear();
        press();
        EXPECT_TRUE(bookings().isEmpty());
        ASSERT_EQ(boxes.count(), 1);
        const QString found = QStringLiteral("上次操作已成功保存，单据编号：") + id;
        EXPECT_EQ(boxes.last().text, c.card ? found + QStringLiteral("，会员卡号：") + c.card : found);
        delete form.data();
    }
}

TEST_P(KeptOpeningTimedTest, AFailedCardReadOpensNothing)
{
    form = window().open();
    ASSERT_TRUE(form);
    sql.on(QStringLiteral("select CODE from T_L_CLIENT where ID='C1'")).error(QStringLiteral("死锁")).times(1);
    sql.clearTexts();
    press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据读取失败，请联系管理员！"));
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(bookings().isEmpty()) << "nothing inserted";

    // Read the next time, the opening goes on under a fresh ID.
    boxes.clear();
    press();
    EXPECT_EQ(bookings().size(), 1);
}

// The timed check-out on a database with coupons: its saving call takes the trade tail and
// the coupon tail.
class KeptProbeTimedTest : public KeptChargeTimedTest
{
protected:
    void SetUp() override
    {
        KeptChargeTimedTest::SetUp();
        sql.on(QStringLiteral("select 1 from [sysobjects] where name='T_L_COUPON'"))
            .rows({{"X", FieldType::Integer}}, {{1}});
        // Coupon Q1 takes 1 yuan, Alipay the rest.
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] {
            CheckoutResult r;
            r.ACTUALAMT = YuanToFen(Params->GetFloat(QStringLiteral("CostAmt")));
            r.COUPONCODE = QStringLiteral("Q1");
            r.COUPONCOST = 100;
            r.ALIPAYCOST = r.ACTUALAMT - r.COUPONCOST;
            r.TRADENO = QStringLiteral("20261216093000123");
            r.writeTo(*Params);
        });
    }
    static bool takesBothTails(const QString &exec)
    {
        static const QRegularExpression tails(QStringLiteral(",'20261216093000123',29,0,'Q1',1$"));
        return tails.match(exec).hasMatch();
    }
};

// The coupon probe runs after the checkout: its answer lost, the visit would be closed
// without the coupon's values.
TEST_P(KeptProbeTimedTest, LostProbeAnswerSavesNothingAndTheNextPressSavesBothTails)
{
    form = window().open();
    ASSERT_TRUE(form);
    link.relay().resetAfter("T_L_COUPON");
    const int resets = link.relay().resets();
    sql.clearTexts();
    boxes.clear();
    press();
    EXPECT_EQ(link.relay().resets(), resets + 1) << "the probe reached the server, its answer was lost";
    EXPECT_TRUE(bookings().isEmpty()) << "nothing saved: " << qPrintable(bookings().join('\n'));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("消费失败，请联系管理员！\n顾客已付款：支付宝")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(checkouts(), 1);

    boxes.clear();
    press();
    ASSERT_EQ(bookings().size(), 1);
    EXPECT_TRUE(takesBothTails(bookings().first())) << qPrintable(bookings().first());
    EXPECT_EQ(billIdOf(bookings().first()), QStringLiteral("V1"));
    EXPECT_EQ(checkouts(), 1) << "the wallet's money is saved without a second checkout";
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，消费成功！"));

    // Answered now, the probes are not asked again: a later loss of their answers changes nothing.
    for (const char *marker : {"@TRADENO", "T_L_COUPON"})
        link.relay().resetAfter(marker);
    sql.clearTexts();
    press();
    ASSERT_EQ(bookings().size(), 1);
    EXPECT_TRUE(takesBothTails(bookings().first())) << qPrintable(bookings().first());
    EXPECT_EQ(link.relay().armed(), 2) << "no probe was sent";
    link.relay().disarm();
}

// A call of the timed windows cut off at its command time-out by a server that is alive but slow on
// it: the window's box says in Chinese how long the database was waited for, where the driver's
// English stood, and ErrorLog.txt keeps the driver's words. The handover and the check-in are
// statements, which may have run (no retry offered); the room board's 刷新 reads.
class CutOffTimedTest : public KeptBillTimedTest
{
public:
    static constexpr int RoomBoard = 0;
    static constexpr int Handover = 3;
    static constexpr int CheckIn = 6;
};

TEST_P(CutOffTimedTest, TheBoxSaysTheDatabaseDidNotAnswerInChinese)
{
    const bool reading = std::get<1>(GetParam()) == RoomBoard;
    form = window().open();
    ASSERT_TRUE(form);
    SQLConn->setCommandTimeout(1);
    const QString words = reading ? QStringLiteral("PRO_USR_GET_T_L_ROOM_ONLINE") : QLatin1String(window().saving);
    cut_off::holdNext(link, sql, words);
    boxes.clear();
    if (reading)
        static_cast<TfrmF_RoomCost *>(form.data())->mnuRefresh->trigger();
    else
        press();
    const QString shown
        = reading ? QStringLiteral("数据库在1秒内没有应答，请稍后重试。") : QStringLiteral("数据库在1秒内没有应答。");
    EXPECT_EQ(cut_off::shownTexts(boxes), QStringList {shown});
    EXPECT_EQ(cut_off::englishBoxes(boxes), QStringList());
    const QStringList logged = cut_off::loggedBeside(dir, shown);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(cut_off::driverWords(route()))) << qPrintable(logged.first());
}

// The two timed check-outs with the server gone for two failed calls of the window (the room's
// 保存备注, the board's 进场), long enough for the connection to close after its reconnect
// failed; then back, the reconnect due. The bill on screen stays the window's: 结账 / 出场 opens its
// checkout and books it once, a bill kept in doubt looked up first. The reconnect spacing runs on
// the test's clock.
class ServerAwayTimedTest : public KeptChargeTimedTest
{
protected:
    void SetUp() override
    {
        KeptChargeTimedTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SQLConn->setMsClock([this] { return nowMs; });
    }
    void TearDown() override
    {
        if (SQLConn)
            SQLConn->setMsClock({});
        KeptChargeTimedTest::TearDown();
    }
    void awayForTwoCalls()
    {
        link.setServerAway(true);
        for (int call = 0; call < 2; ++call) {
            nowMs += 11000;
            boxes.clear();
            if (timedBoard())
                static_cast<TfrmF_JSCost *>(form.data())->btnIn->trigger();
            else
                static_cast<TfrmF_JSCost_Room *>(form.data())->btnREMARK->click();
            EXPECT_GE(boxes.count(), 1) << "call " << call << " failed with a box";
        }
        ASSERT_FALSE(SQLConn->connected());
        link.setServerAway(false);
        nowMs += 14000;
    }
    qint64 nowMs = 1000000;
};

TEST_P(ServerAwayTimedTest, TheCheckOutOnceBackOpensTheCheckoutForTheBillOnScreen)
{
    form = window().open();
    ASSERT_TRUE(form);
    awayForTwoCalls();
    sql.clearTexts();
    forms.clear();
    boxes.clear();
    press();
    EXPECT_EQ(checkouts(), 1) << "the checkout opened";
    ASSERT_EQ(bookings().size(), 1) << "booked once";
    EXPECT_EQ(billIdOf(bookings().first()), timedBoard() ? QStringLiteral("V1") : QStringLiteral("L4"));
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，消费成功！"));
}

TEST_P(ServerAwayTimedTest, ABillKeptInDoubtIsLookedUpFirst)
{
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    awayForTwoCalls();
    sql.clearTexts();
    forms.clear();
    boxes.clear();
    press();
    const QStringList texts = sql.plainTexts();
    const qsizetype lookUp = texts.indexOf(lookUpSql(id));
    ASSERT_GE(lookUp, 0) << qPrintable(texts.join('\n'));
    EXPECT_EQ(checkouts(), 1);
    ASSERT_EQ(bookings().size(), 1) << "booked once";
    EXPECT_EQ(billIdOf(bookings().first()), id);
    EXPECT_LT(lookUp, texts.indexOf(bookings().first())) << "looked up before it is saved";
}

// The timed check-in whose insert loses its answer: its box says the link's text on either route,
// never the transport's words, which ErrorLog.txt keeps beside it.
class LostCheckInTimedTest : public KeptBillTimedTest
{
public:
    static constexpr int CheckIn = 6;
};

TEST_P(LostCheckInTimedTest, TheBoxSaysTheLinksTextAndTheLogTheTransportsWords)
{
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    const QString linkText = route() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                                   : QStringLiteral("与服务器连接失败，请检查网络！");
    EXPECT_EQ(cut_off::shownTexts(boxes), QStringList {linkText});
    EXPECT_EQ(cut_off::englishBoxes(boxes), QStringList());
    const QStringList logged = cut_off::loggedBeside(dir, linkText);
    ASSERT_EQ(logged.size(), 1);
    if (route() == Route::AppServer) {
        EXPECT_TRUE(logged.first().startsWith(QStringLiteral("Socket Error # 104: Connection closed by")))
            << qPrintable(logged.first());
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    QString name = QString::fromLatin1(windows()[std::get<1>(info.param)].name);
    name.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, KeptBillTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, int(windows().size()))),
    caseName);

INSTANTIATE_TEST_SUITE_P(Visits, KeptChargeTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::Values(KeptChargeTimedTest::TimedCheckOut, KeptChargeTimedTest::TimedRoomCheckOut)),
    caseName);
INSTANTIATE_TEST_SUITE_P(Visits, ServerAwayTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::Values(KeptChargeTimedTest::TimedCheckOut, KeptChargeTimedTest::TimedRoomCheckOut)),
    caseName);
INSTANTIATE_TEST_SUITE_P(Visits, KeptProbeTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds), ::testing::Values(KeptChargeTimedTest::TimedCheckOut)), caseName);
INSTANTIATE_TEST_SUITE_P(Visits, KeptVisitTimedTest,
    ::testing::Combine(
        ::testing::Values(Route::Tds, Route::AppServer), ::testing::Values(KeptChargeTimedTest::TimedCheckOut)),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, CutOffTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::Values(CutOffTimedTest::RoomBoard, CutOffTimedTest::Handover, CutOffTimedTest::CheckIn)),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, LostCheckInTimedTest,
    ::testing::Combine(
        ::testing::Values(Route::Tds, Route::AppServer), ::testing::Values(LostCheckInTimedTest::CheckIn)),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptOpeningTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::Values(KeptOpeningTimedTest::TimedRoomOpening, KeptOpeningTimedTest::TimedCheckIn)),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptLaterStepTimedTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::Values(KeptLaterStepTimedTest::TimedRoomOpening, KeptLaterStepTimedTest::TimedCheckIn)),
    caseName);

} // namespace
} // namespace KeptBillTimed
