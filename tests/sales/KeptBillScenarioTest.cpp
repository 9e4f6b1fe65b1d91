// The counter windows that book a transaction (the sale, the goods, quick and count
// consumption, the stored-value and count charges, the room check-outs and room bills, the
// suspensions), each saving through a relay that loses the server's answer, against the TDS
// peer on the real FreeTDS driver and against the application-server peer. Both peers
// answer from one SQL double, so a row reads the same on either route.
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/CardInputRules.h"
#include "members/F_Charge.h"
#include "members/F_ChargeJC.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"
#include "platform/FormRegistry.h"
#include "sales/F_CalcSum.h"
#include "sales/F_Cost.h"
#include "sales/F_CostJC.h"
#include "sales/F_FastCost.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/BillWhereabouts.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/ColumnProbe.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::FieldType;
using platform::MessageKind;

namespace {

// One window and button: how it opens with member C1 (the sale and the sale's suspension
// with the walk-in customer) and a bill to save, how the operator presses the button, how
// the bill is changed, and what the window shows and sends.
struct Window
{
    const char *name;
    const char *saving; // pattern of the saving text as sent
    const char *lookUp; // the look-up the bill ID is appended to, quoted
    bool checkout; // the press opens the checkout (the boxes speak of 结账)
    const char *noticeView; // the print view of the WeChat notice, null when none is sent
    const char *wxType;
    const char *failText; // the first line of the box of a failed call, null when silent
    const char *refusalText; // the same for a refusal
    const char *successText; // null when none is shown
    bool hinted; // the success shows in the self-closing box
    std::function<TfrmBaseFormStyle *()> open;
    std::function<void(TfrmBaseFormStyle *)> press;
    std::function<void(TfrmBaseFormStyle *)> changeDue;
    // The server refuses the next save; null: with an error.
    std::function<void(SqlDouble &)> refuse = {};
    // After a save: null, the window closes confirmed.
    std::function<bool(TfrmBaseFormStyle *)> done = {};
    // A 结账 that takes no money: no checkout opens.
    bool noDialog = false;
};

void enter(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    TypeText(box, text);
}

// The window as the program opens it: by its class name, from the form registry.
template <class Form> Form *shown(const char *className)
{
    QString error;
    auto *form = qobject_cast<Form *>(platform::CreateFormByName(QLatin1String(className), nullptr, &error));
    EXPECT_TRUE(form) << qPrintable(error);
    if (!form)
        return nullptr;
    form->setReleasedByCaller(true);
    form->show();
    QApplication::setActiveWindow(form);
    QTest::qWait(0);
    return form;
}

void scanSale(TfrmF_Sale *sale, const char *goods)
{
    sale->edtBarcode->setText(QString::fromLatin1(goods));
    QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
}

void scanCost(TfrmF_Cost *cost, const char *goods)
{
    cost->edtGoods->setFocus();
    cost->edtGoods->setText(QString::fromLatin1(goods));
    QTest::keyClick(cost->edtGoods, Qt::Key_Return);
}

// The keys the room board sets before it opens a room's bill window.
void openedFromRoom(const char *roomId, const char *linkId)
{
    Params->Insert(QStringLiteral("RoomID"), QLatin1String(roomId));
    Params->Insert(QStringLiteral("LINKID"), QLatin1String(linkId));
    Params->Insert(QStringLiteral("AreaName"), QStringLiteral("大厅"));
    Params->Insert(QStringLiteral("RoomName"), QStringLiteral("A1"));
}

TfrmF_Sale *openSale()
{
    auto *sale = shown<TfrmF_Sale>("TfrmF_Sale");
    scanSale(sale, "G1");
    return sale;
}

// The goods bill parked on room A2: C1 with two goods.
TfrmF_Sale *openSaleRoom()
{
    openedFromRoom("R2", "L2");
    return shown<TfrmF_Sale>("TfrmF_Sale");
}

TfrmF_Cost *openCost(bool room)
{
    Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
    if (room)
        openedFromRoom("R1", "");
    auto *cost = shown<TfrmF_Cost>("TfrmF_Cost");
    scanCost(cost, "G1");
    return cost;
}

// Count good J1 of C1; in room mode the count bill parked on room V1.
TfrmF_CostJC *openCostJC(bool room)
{
    Params->Insert(QStringLiteral("CostJCClientID"), QStringLiteral("C1"));
    if (room)
        openedFromRoom("R3", "L3");
    return shown<TfrmF_CostJC>("TfrmF_CostJC");
}

// A catalogued call refuses with its result row.
std::function<void(SqlDouble &)> refusedRow(const char *procedure, const char *message)
{
    return [=](SqlDouble &sql) {
        sql.onPattern(QStringLiteral("^exec ") + QLatin1String(procedure) + QLatin1Char(' '))
            .rows({{"ERRCODE", FieldType::Integer}, {"ERRMSG", FieldType::WideString}, {"CONTROL", FieldType::String}},
                {{1, QString::fromUtf8(message), ""}})
            .times(1);
    };
}

template <class Form> std::function<void(TfrmBaseFormStyle *)> clicks(QPushButton *Form::*button)
{
    return [button](TfrmBaseFormStyle *f) { (static_cast<Form *>(f)->*button)->click(); };
}

void countTimes(TfrmBaseFormStyle *f)
{
    auto *jc = static_cast<TfrmF_CostJC *>(f);
    jc->edtQTY->setValue(jc->edtQTY->value().toDouble() + 1);
}

const char *const ReadFail = "数据读取失败，请联系管理员！";

const QList<Window> &windows()
{
    static const QList<Window> all {
        {"sale", "^exec PRO_SAVECOSTGOODSAMT ", "select * from VIW_PRINT_GOODSCOST where ID=", true,
            "VIW_PRINT_GOODSCOST", "SPXF", "消费失败，请联系管理员！", "消费失败，请联系管理员！", "恭喜，消费成功！",
            true, openSale, clicks(&TfrmF_Sale::btnJieZhang),
            [](TfrmBaseFormStyle *f) { scanSale(static_cast<TfrmF_Sale *>(f), "G2"); }},
        {"goods consumption", "^exec PRO_SAVECOSTGOODSAMT ", "select * from VIW_PRINT_GOODSCOST where ID=", true,
            "VIW_PRINT_GOODSCOST", "SPXF", "消费失败，请联系管理员！", "消费失败，请联系管理员！", "恭喜，消费成功！",
            false, [] { return openCost(false); }, clicks(&TfrmF_Cost::btnOK),
            [](TfrmBaseFormStyle *f) { scanCost(static_cast<TfrmF_Cost *>(f), "G1"); }},
        {"quick consumption", "^exec PRO_SAVECOSTAMT ", "select * from VIW_PRINT_FASTCOST where ID=", true,
            "VIW_PRINT_FASTCOST", "KSXF", "消费失败，请联系管理员！", "消费失败，请联系管理员！", "恭喜，消费成功！",
            false,
            [] {
                Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
                auto *fast = shown<TfrmF_FastCost>("TfrmF_FastCost");
                enter(fast->edtCOSTAMT, QStringLiteral("50"));
                return fast;
            },
            clicks(&TfrmF_FastCost::btnOK),
            [](TfrmBaseFormStyle *f) { enter(static_cast<TfrmF_FastCost *>(f)->edtCOSTAMT, QStringLiteral("60")); }},
        {"charge", "^exec PRO_SAVECHARGEAMT ", "select * from VIW_PRINT_CHARGE where ID=", true, "VIW_PRINT_CHARGE",
            "CZCZ", "充值失败，请联系管理员！", "充值失败，请联系管理员！", "恭喜，充值成功！", false,
            [] {
                Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
                auto *charge = shown<TfrmF_Charge>("TfrmF_Charge");
                enter(charge->edtActualAmt, QStringLiteral("100"));
                return charge;
            },
            clicks(&TfrmF_Charge::btnOK),
            [](TfrmBaseFormStyle *f) { enter(static_cast<TfrmF_Charge *>(f)->edtActualAmt, QStringLiteral("200")); }},
        {"count charge", "^exec PRO_SAVECHARGEJC ", "select * from VIW_PRINT_CHARGEJC where ID=", true,
            "VIW_PRINT_CHARGEJC", "JCCZ", "计次充值失败，请联系管理员！", "计次充值失败，请联系管理员！",
            "恭喜，计次充值成功！", false,
            [] {
                Params->Insert(QStringLiteral("ChargeJCClientID"), QStringLiteral("C1"));
                return shown<TfrmF_ChargeJC>("TfrmF_ChargeJC");
            },
            clicks(&TfrmF_ChargeJC::btnOK),
            [](TfrmBaseFormStyle *f) {
                auto *jc = static_cast<TfrmF_ChargeJC *>(f);
                jc->edtQTY->setValue(2);
                emit jc->edtQTY->valueEdited();
            }},
        {"count consumption", "^exec PRO_SAVECOSTJC ", "select * from VIW_PRINT_JCCOST where ID=", false,
            "VIW_PRINT_JCCOST", "JCXF", "计次消费失败，请联系管理员！", "计次消费失败，请联系管理员！",
            "恭喜，计次消费成功！", false, [] { return openCostJC(false); }, clicks(&TfrmF_CostJC::btnOK), countTimes},
        {"count room settlement", "^exec PRO_SAVECOSTJC_ROOM ", "select * from VIW_PRINT_JCCOST where ID=", true,
            "VIW_PRINT_JCCOST", "JCXF", "计次消费失败，请联系管理员！", "计次消费失败，请联系管理员！",
            "恭喜，计次消费成功！", false, [] { return openCostJC(true); }, clicks(&TfrmF_CostJC::btnJieZhange),
            countTimes, refusedRow("PRO_SAVECOSTJC_ROOM", "房台已结账！"), {}, true},
        {"count room bill", "^exec PRO_USR_ROOM_JCCOST ", "select * from T_L_COST_JC_HANGUP where ID=", false, nullptr,
            "", ReadFail, "房台已开单！", nullptr, false, [] { return openCostJC(true); },
            clicks(&TfrmF_CostJC::btnSaveRoom), countTimes, refusedRow("PRO_USR_ROOM_JCCOST", "房台已开单！")},
        {"sale room checkout", "^exec PRO_SAVECOSTGOODSAMT_ROOM ", "select * from VIW_PRINT_GOODSCOST where ID=", true,
            "VIW_PRINT_GOODSCOST", "SPXF", ReadFail, "房台已结账！", "恭喜，消费成功！！", true, openSaleRoom,
            clicks(&TfrmF_Sale::btnJieZhang),
            [](TfrmBaseFormStyle *f) { scanSale(static_cast<TfrmF_Sale *>(f), "G2"); },
            refusedRow("PRO_SAVECOSTGOODSAMT_ROOM", "房台已结账！")},
        {"goods room checkout", "^exec PRO_SAVECOSTGOODSAMT_ROOM ", "select * from VIW_PRINT_GOODSCOST where ID=", true,
            "VIW_PRINT_GOODSCOST", "SPXF", ReadFail, "房台已结账！", "恭喜，消费成功！", false,
            [] { return openCost(true); }, clicks(&TfrmF_Cost::btnJieZhange),
            [](TfrmBaseFormStyle *f) { scanCost(static_cast<TfrmF_Cost *>(f), "G1"); },
            refusedRow("PRO_SAVECOSTGOODSAMT_ROOM", "房台已结账！")},
        // The sale saves its room bill quietly: neither a failure nor a refusal shows a box.
        {"sale room bill", "^exec PRO_USR_ROOM_GOODSCOST ", "select * from T_L_COST_HANGUP where ID=", false, nullptr,
            "", nullptr, nullptr, "房台开单成功！", true, openSaleRoom, clicks(&TfrmF_Sale::btnSaveRoom),
            [](TfrmBaseFormStyle *f) { scanSale(static_cast<TfrmF_Sale *>(f), "G2"); },
            refusedRow("PRO_USR_ROOM_GOODSCOST", "房台已开单！")},
        {"goods room bill", "^exec PRO_USR_ROOM_GOODSCOST ", "select * from T_L_COST_HANGUP where ID=", false, nullptr,
            "", ReadFail, "房台已开单！", nullptr, false, [] { return openCost(true); },
            clicks(&TfrmF_Cost::btnSaveRoom),
            [](TfrmBaseFormStyle *f) { scanCost(static_cast<TfrmF_Cost *>(f), "G1"); },
            refusedRow("PRO_USR_ROOM_GOODSCOST", "房台已开单！")},
        // The suspended sale: the window stays, with a new sale.
        {"sale suspension", "insert into T_L_HANGUP_NEW\\(", "select * from T_L_HANGUP_NEW where ID=", false, nullptr,
            "", ReadFail, ReadFail, "挂单成功！", false, openSale,
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Sale *>(f)->btnHangup->trigger(); },
            [](TfrmBaseFormStyle *f) { scanSale(static_cast<TfrmF_Sale *>(f), "G2"); }, {},
            [](TfrmBaseFormStyle *f) { return static_cast<TfrmF_Sale *>(f)->pDataD->qry->recordCount() == 0; }},
        {"goods suspension", "insert into T_L_HANGUP_NEW\\(", "select * from T_L_HANGUP_NEW where ID=", false, nullptr,
            "", ReadFail, ReadFail, "挂单成功！", false, [] { return openCost(false); }, clicks(&TfrmF_Cost::btnHangup),
            [](TfrmBaseFormStyle *f) { scanCost(static_cast<TfrmF_Cost *>(f), "G1"); }},
    };
    return all;
}

class KeptBillScenarioTest : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_WaitClose"})
            forms.add(QString::fromLatin1(name));
        // The sale shows its success in the self-closing box.
        forms.onCreate(
            QStringLiteral("TfrmF_WaitClose"), [this] { hints << Params->GetString(QStringLiteral("WaitMsg")); });
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] { CompleteCheckoutAtOnce(mobile); });
        database();
        connect();
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        // The WeChat notice of a cloud account reads the bill's print-view row by its ID.
        AppInfo->Insert(QStringLiteral("bYun"), 1);
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        // Receipts on, no copies: the receipt's rows are read, nothing reaches a printer.
        for (const char *view : CounterFixture::ReceiptViews)
            AccOpt->Insert(QString::fromLatin1(view), 1);
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete form.data();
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

    Route route() const { return std::get<0>(GetParam()); }
    const Window &window() const { return windows()[std::get<1>(GetParam())]; }

    // What the account database answers, whichever peer carries it.
    void database() { CounterFixture::Load(sql); }

    void connect()
    {
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
    }

    QStringList execs() const { return sql.plainTexts().filter(QRegularExpression(QLatin1String(window().saving))); }
    // The bill's ID: the first time-ordered ID of the saving text (the lines' come after it).
    static QString billIdOf(const QString &exec)
    {
        static const QRegularExpression id(
            QStringLiteral("'([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})'"));
        return id.match(exec).captured(1);
    }
    QString lookUpSql(const QString &id) const
    {
        return QLatin1String(window().lookUp) + QLatin1Char('\'') + id + QLatin1Char('\'');
    }
    // The bill's row in its print view: the server booked it.
    void booked(const QString &id) { sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}}); }
    bool noticeSentFor(const QString &id) const
    {
        return sql.plainTexts().contains(QStringLiteral("select * from [") + QLatin1String(window().noticeView)
            + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID='") + id + QLatin1Char('\''));
    }
    void press() { window().press(form); }
    QString lastSuccess() const
    {
        if (window().hinted)
            return hints.isEmpty() ? QString() : hints.last();
        return boxes.last().text;
    }
    QString bookedText(const QString &id) const
    {
        return window().checkout ? KeptBillBookedText(id) : QStringLiteral("上次操作已成功保存，单据编号：") + id;
    }
    bool collects() const { return window().checkout && !window().noDialog; }
    bool saved() const { return window().done ? window().done(form) : form->result() == mrOk; }
    int checkouts() const { return forms.count(QStringLiteral("TfrmF_CostCash_Sale")); }
    void expectFailureBox(const char *text, bool error)
    {
        if (!text) {
            EXPECT_EQ(boxes.count(), 0) << "a quiet save shows nothing";
            return;
        }
        ASSERT_GE(boxes.count(), 1);
        if (error) {
            EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        }
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(text))) << qPrintable(boxes.last().text);
    }
    // The first press: the checkout, the save sent once, its answer lost on the way back.
    QString lostAnswer()
    {
        // The saving text, not the probes of the procedure's parameters that name it too.
        QByteArray marker(window().saving);
        marker.replace("^", "").replace("\\(", "(");
        link.relay().resetAfter(marker);
        const int resets = link.relay().resets();
        form = window().open();
        boxes.clear();
        press();
        EXPECT_EQ(link.relay().resets(), resets + 1);
        EXPECT_EQ(execs().size(), 1);
        expectFailureBox(window().failText, true);
        EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }
    // The first press: the server refuses the save (of the window open makes, else the row's).
    QString refused(const std::function<TfrmBaseFormStyle *()> &open = {})
    {
        if (window().refuse)
            window().refuse(sql);
        else
            sql.onPattern(QLatin1String(window().saving)).error(QStringLiteral("余额不足！")).times(1);
        form = open ? open() : window().open();
        boxes.clear();
        press();
        EXPECT_EQ(execs().size(), 1);
        expectFailureBox(window().refusalText, !window().refuse);
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }
    // The second press found the bill: no checkout, nothing saved, the bill's after-save steps.
    void expectFound(const QString &id, int checkoutsBefore)
    {
        EXPECT_EQ(checkouts(), checkoutsBefore) << "no second checkout";
        EXPECT_EQ(execs().size(), 1) << "one booking";
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Information);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(boxes.last().text, bookedText(id));
        if (window().noticeView) {
            EXPECT_TRUE(noticeSentFor(id)) << "the notice goes out for the booked bill";
            // The receipt reads the bill from the view the look-up found it in.
            const QStringList texts = sql.plainTexts();
            const qsizetype lookUp = texts.indexOf(lookUpSql(id));
            const qsizetype tpl = texts.indexOf(
                QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='%1'").arg(window().noticeView),
                lookUp);
            EXPECT_GT(tpl, lookUp) << "the receipt of the booked bill";
            EXPECT_GT(texts.indexOf(lookUpSql(id), tpl), tpl) << "the receipt's rows of the booked bill";
        }
        EXPECT_TRUE(saved()) << "the window goes on as after a save";
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmBaseFormStyle> form;
    QStringList hints;
    bool mobile = false;
};

// The windows whose press collects money through the checkout.
class KeptMobileScenarioTest : public KeptBillScenarioTest
{
};
// The sale, the goods and quick consumption and the charge, each with its table of changes.
class KeptFaceScenarioTest : public KeptBillScenarioTest
{
};
// The sale and the goods consumption, whose lines can be suspended.
class KeptLinesScenarioTest : public KeptBillScenarioTest
{
};

TEST_P(KeptBillScenarioTest, LostAnswerThenPressAgainFindsTheBookedBill)
{
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    const int collected = collects() ? 1 : 0;
    EXPECT_EQ(checkouts(), collected);
    booked(id);
    boxes.clear();
    press();
    expectFound(id, collected);
    EXPECT_EQ(boxes.count(), 1) << "the found text in place of the success box";
    EXPECT_TRUE(sql.plainTexts().contains(lookUpSql(id)));
}

TEST_P(KeptBillScenarioTest, RefusedSaveIsSavedOnceUnderTheSameIdOnTheNextPress)
{
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    // The operator changes the bill before trying again: it is another bill, saved under an
    // ID of its own once the refused one is known not to be booked.
    window().changeDue(form);
    sql.clearTexts();
    boxes.clear();
    press();
    const QStringList texts = sql.plainTexts();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_NE(billIdOf(execs().first()), id);
    EXPECT_LT(texts.indexOf(lookUpSql(id)), texts.indexOf(execs().first())) << "looked up before it is saved";
    EXPECT_GE(texts.indexOf(lookUpSql(id)), 0);
    EXPECT_EQ(checkouts(), collects() ? 2 : 0) << "no money was taken: the checkout collects again";
    if (window().successText) {
        EXPECT_EQ(lastSuccess(), QString::fromUtf8(window().successText));
    } else {
        EXPECT_EQ(boxes.count(), 0);
    }
    EXPECT_TRUE(saved());
}

TEST_P(KeptBillScenarioTest, FailingLookUpSavesNothingAndKeepsTheBill)
{
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    sql.on(lookUpSql(id)).error(QStringLiteral("Communication link failure")).times(1);
    sql.clearTexts();
    boxes.clear();
    press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.last().text,
        window().checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                          : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！"));
    // After a failed save the direct link is checked once before the look-up.
    const QStringList expected = route() == Route::Tds && !window().refuse
        ? QStringList {QStringLiteral("select 1"), lookUpSql(id)}
        : QStringList {lookUpSql(id)};
    EXPECT_EQ(sql.plainTexts(), expected) << "nothing but the look-up is sent";
    EXPECT_EQ(checkouts(), collects() ? 1 : 0);

    // Still kept: the next press looks the same bill up and saves under its ID.
    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_EQ(billIdOf(execs().first()), id);
}

TEST_P(KeptMobileScenarioTest, LostAnswerAfterAMobilePaymentTakesNoSecondPayment)
{
    mobile = true;
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("顾客已付款：支付宝"))) << qPrintable(boxes.last().text);
    booked(id);
    press();
    expectFound(id, 1);
}

// A mobile payment whose save the server refused: the money is taken, so the kept result
// is saved again without a checkout, unless the amount due has changed.
TEST_P(KeptMobileScenarioTest, RefusedSaveAfterAMobilePaymentSavesTheKeptResult)
{
    mobile = true;
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    const QString first = execs().first();

    window().changeDue(form);
    boxes.clear();
    press();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("金额已变更，请恢复原单据后再结账！\n顾客已付款：支付宝")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(execs().size(), 1) << "nothing saved";
    EXPECT_EQ(checkouts(), 1);
}

TEST_P(KeptMobileScenarioTest, RefusedSaveAfterAMobilePaymentIsSavedAgainWithoutACheckout)
{
    mobile = true;
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    mobile = false; // a checkout now would collect cash
    press();
    EXPECT_EQ(checkouts(), 1) << "the wallet has the money already";
    ASSERT_EQ(execs().size(), 2);
    EXPECT_EQ(billIdOf(execs().last()), id);
    EXPECT_EQ(lastSuccess(), QString::fromUtf8(window().successText));
}

// A result a wallet paid, kept after a refused save, is saved again only for the bill it
// was taken for: the first difference refuses the press, the walk-in customer is asked.
TEST_P(KeptFaceScenarioTest, KeptWalletResultIsSavedOnlyForItsBill)
{
    struct Case
    {
        const char *why;
        std::function<void(TfrmBaseFormStyle *)> change;
        const char *refusal; // null: the kept result is saved again
        bool asked = false; // the walk-in question comes first
    };
    const auto shop = [](TfrmBaseFormStyle *) { AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S2")); };
    const auto readCardC2 = [](QPushButton *button) { button->click(); };
    const auto same = [](TfrmBaseFormStyle *) {};
    const char *const member = "会员已变更，请恢复原会员后再结账！";
    const char *const shopChanged = "店面已变更，请切换回原店面后再结账！";
    const char *const amount = "金额已变更，请恢复原单据后再结账！";
    const char *const lines = "商品明细已变更，请恢复原单据后再结账！";
    std::function<TfrmBaseFormStyle *()> open;
    QList<Case> cases;
    switch (std::get<1>(GetParam())) {
    case 0:
        // The walk-in customer's G1 and G3, 15 yuan.
        open = [] {
            TfrmF_Sale *sale = openSale();
            scanSale(sale, "G3");
            return sale;
        };
        cases = {{"member changed",
                     [](TfrmBaseFormStyle *f) {
                         auto *sale = static_cast<TfrmF_Sale *>(f);
                         sale->edtClient->setText(QStringLiteral("8001"));
                         QTest::keyClick(sale->edtClient, Qt::Key_Return);
                     },
                     member},
            {"shop changed", shop, shopChanged}, {"amount changed", window().changeDue, amount},
            {"walk-in sale, other lines of the same total: five G1",
                [](TfrmBaseFormStyle *f) {
                    auto *sale = static_cast<TfrmF_Sale *>(f);
                    sale->mnuDelAll->trigger();
                    for (int i = 0; i < 5; ++i)
                        scanSale(sale, "G1");
                },
                lines},
            {"nothing changed", same, nullptr, true}};
        break;
    case 1:
        cases = {
            {"member changed",
                [readCardC2](TfrmBaseFormStyle *f) { readCardC2(static_cast<TfrmF_Cost *>(f)->btnReadCard); }, member},
            {"shop changed", shop, shopChanged}, {"amount changed", window().changeDue, amount},
            {"lines changed: G4 of the same amount in place of G1",
                [](TfrmBaseFormStyle *f) {
                    auto *cost = static_cast<TfrmF_Cost *>(f);
                    cost->btnDelSel->click();
                    scanCost(cost, "G4");
                },
                lines},
            {"nothing changed", same, nullptr}};
        break;
    case 2:
        // The walk-in customer pays 50 again: the operator is asked and cancels.
        open = [] {
            Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("-1"));
            auto *fast = shown<TfrmF_FastCost>("TfrmF_FastCost");
            enter(fast->edtCOSTAMT, QStringLiteral("50"));
            return fast;
        };
        cases = {{"walk-in quick consumption of the same amount, cancelled", same, nullptr, true}};
        break;
    case 3:
        cases = {{"member changed",
                     [readCardC2](TfrmBaseFormStyle *f) { readCardC2(static_cast<TfrmF_Charge *>(f)->btnReadCard); },
                     member},
            {"shop changed", shop, shopChanged}, {"amount changed", window().changeDue, amount},
            {"nothing changed", same, nullptr}};
        break;
    default:
        FAIL() << "no table for this window";
    }
    const bool cancel = std::get<1>(GetParam()) == 2;
    MemberRow c2;
    c2.id = QStringLiteral("C2");
    c2.code = QStringLiteral("8002");
    c2.script(sql);
    sql.on(QStringLiteral("exec PRO_GET_CARDINPUT '8001'")).rows({{"ID", FieldType::String}}, {{"C1"}});
    sql.on(SaleFixture::GoodsCall(QStringLiteral("-1"), QStringLiteral("G3"), QString()))
        .rows(SaleFixture::GoodsFields(), {SaleFixture::GoodsRow("G3", "毛巾", 12, 1)});
    sql.on(QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%G4%' or [NAME] like '%G4%' or [BARCODE] "
                          "like '%G4%' or (dbo.FUN_F_GETHZPY(NAME) like '%G4%'))"))
        .rows({{"ID", FieldType::String}}, {{"G4"}});
    sql.on(QStringLiteral("select * from VIW_SELGOODS where ID='G4'"))
        .rows({{"ID", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}},
            {{"G4", 17.0, 0.5}});
    forms.add(QStringLiteral("TfrmF_CardInput"));
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"),
        [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C2")); });

    for (const Case &c : std::as_const(cases)) {
        SCOPED_TRACE(c.why);
        delete form.data();
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        sql.clearTexts();
        forms.clear();
        hints.clear();
        mobile = true;
        const QString id = refused(open);
        ASSERT_FALSE(id.isEmpty());
        mobile = false; // a checkout now would collect cash
        c.change(form);
        boxes.clear();
        if (cancel)
            boxes.script({platform::MessageButton::Cancel});
        press();
        EXPECT_EQ(checkouts(), 1) << "the wallet has the money: no second checkout";
        ASSERT_GE(boxes.count(), 1);
        const QString paid = QStringLiteral("顾客已付款：支付宝 ");
        if (c.refusal) {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(c.refusal) + QLatin1Char('\n') + paid))
                << qPrintable(boxes.last().text);
            EXPECT_EQ(execs().size(), 1) << "nothing saved";
            continue;
        }
        if (c.asked) {
            EXPECT_EQ(boxes.messages().first().caption, QStringLiteral("提示"));
            EXPECT_TRUE(boxes.messages().first().text.startsWith(QStringLiteral("上次收款未能保存：") + paid))
                << qPrintable(boxes.messages().first().text);
            EXPECT_TRUE(boxes.messages().first().text.endsWith(QStringLiteral("\n确定将此笔收款用于当前单据？")));
        }
        if (cancel) {
            EXPECT_EQ(boxes.count(), 1) << "nothing but the question";
            EXPECT_EQ(execs().size(), 1) << "nothing saved on Cancel";
            continue;
        }
        ASSERT_EQ(execs().size(), 2);
        EXPECT_EQ(billIdOf(execs().last()), id);
        // The same bill with the same payment: the texts differ only in the new line IDs.
        static const QRegularExpression lineIds(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        EXPECT_EQ(QString(execs().last()).replace(lineIds, QStringLiteral("'<ID>'")),
            QString(execs().first()).replace(lineIds, QStringLiteral("'<ID>'")));
        EXPECT_EQ(lastSuccess(), QString::fromUtf8(window().successText));
    }
}

// Lines whose checkout answer was lost may be sold: before they are suspended or dropped the
// kept bill is looked up as the checkout would.
TEST_P(KeptLinesScenarioTest, SuspendingOrDroppingTheLinesLooksTheKeptCheckoutUp)
{
    const int w = std::get<1>(GetParam());
    sql.on(QStringLiteral("select 1 from [sysobjects] where name='T_L_HANGUP_NEW'"))
        .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    struct Press
    {
        const char *name;
        std::function<void(TfrmBaseFormStyle *)> press;
        std::function<bool()> didIt; // the lines were suspended or dropped
    };
    QList<Press> presses {{"挂单",
        [](TfrmBaseFormStyle *f) {
            if (auto *sale = qobject_cast<TfrmF_Sale *>(f))
                sale->btnHangup->trigger();
            else
                static_cast<TfrmF_Cost *>(f)->btnHangup->click();
        },
        [this] { return !sql.plainTexts().filter(QStringLiteral("insert into T_L_HANGUP_NEW(")).isEmpty(); }}};
    if (w == 0)
        presses.append(
            {"删除所有明细", [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Sale *>(f)->mnuDelAll->trigger(); },
                [this] { return static_cast<TfrmF_Sale *>(form.data())->pDataD->qry->recordCount() == 0; }});
    enum Found { Booked, NotBooked, LookUpFails };
    for (const Press &p : std::as_const(presses)) {
        for (const Found found : {Booked, NotBooked, LookUpFails}) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(int(found)));
            delete form.data();
            sql.clearTexts();
            const QString id = lostAnswer();
            ASSERT_FALSE(id.isEmpty());
            if (found == Booked)
                booked(id);
            else if (found == LookUpFails)
                sql.on(lookUpSql(id)).error(QStringLiteral("Communication link failure")).times(1);
            else
                sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}});
            sql.clearTexts();
            boxes.clear();
            p.press(form);
            EXPECT_TRUE(sql.plainTexts().contains(lookUpSql(id))) << "looked up first";
            if (found != NotBooked) {
                ASSERT_GE(boxes.count(), 1);
            }
            switch (found) {
            case Booked:
                EXPECT_EQ(boxes.messages().first().text, KeptBillBookedText(id));
                EXPECT_TRUE(noticeSentFor(id)) << "the steps after the booked checkout";
                EXPECT_EQ(form->result(), mrOk);
                EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("insert into T_L_HANGUP_NEW(")).isEmpty())
                    << "nothing suspended";
                break;
            case NotBooked:
                EXPECT_TRUE(p.didIt()) << "the press goes on";
                break;
            case LookUpFails:
                EXPECT_EQ(
                    boxes.messages().first().text, QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！"));
                EXPECT_FALSE(p.didIt()) << "nothing is done";
                EXPECT_NE(form->result(), mrOk);
                break;
            }
            if (found == Booked || !form->isVisible())
                continue;
            // Still kept after a failed look-up, the checkout looks the same bill up again;
            // known not to be booked, it is forgotten.
            sql.clearTexts();
            press();
            EXPECT_EQ(sql.plainTexts().contains(lookUpSql(id)), found == LookUpFails);
        }
    }
}

// The sale, whose own 交班 opens the handover.
class KeptHandoverScenarioTest : public KeptBillScenarioTest
{
};

// The sale's checkout answer was lost: its 交班 looks the bill up before the handover reads
// the shift. Booked, its own steps run and the handover that opens next counts it; not
// booked or in doubt, the operator is asked as when the page closes: Cancel opens no
// handover, OK drops the bill and opens it.
TEST_P(KeptHandoverScenarioTest, HandoverLooksTheKeptCheckoutUpBeforeItOpens)
{
    sql.on(QStringLiteral("select getdate()"))
        .rows({{"COLUMN1", FieldType::DateTime}}, {{QDateTime(QDate(2026, 3, 1), QTime(18, 0))}});
    sql.onPattern(QStringLiteral("^exec PRO_GETCALCSUM ")).rows({{"COSTIN", FieldType::Float}}, {{15.0}});
    const QString question = QStringLiteral("上次结账未能确认是否已保存，关闭窗口后将无法核对，确定关闭？");
    enum Found { Booked, NotBooked, LookUpFails };
    const struct
    {
        const char *why;
        Found found;
        platform::MessageButton answer; // to the close question, when it is asked
        bool opens;
    } cases[] = {
        {"booked: no question, the handover counts it", Booked, platform::MessageButton::Cancel, true},
        {"not booked, Cancel", NotBooked, platform::MessageButton::Cancel, false},
        {"not booked, OK", NotBooked, platform::MessageButton::Ok, true},
        {"look-up fails, Cancel", LookUpFails, platform::MessageButton::Cancel, false},
        {"look-up fails, OK", LookUpFails, platform::MessageButton::Ok, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        delete form.data();
        sql.clearTexts();
        const QString id = lostAnswer();
        ASSERT_FALSE(id.isEmpty());
        if (c.found == Booked)
            booked(id);
        else if (c.found == LookUpFails)
            sql.on(lookUpSql(id)).error(QStringLiteral("Communication link failure")).times(1);
        else
            sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}});
        sql.clearTexts();
        boxes.clear();
        if (c.found != Booked)
            boxes.script({c.answer});
        bool opened = false;
        QStringList sentBefore;
        RunOnNextModal([&](QWidget *dialog) {
            auto *handover = qobject_cast<TfrmF_CalcSum *>(dialog);
            ASSERT_TRUE(handover);
            opened = true;
            sentBefore = sql.plainTexts();
            EXPECT_EQ(handover->findChild<controls::NumberEdit *>(QStringLiteral("edtCOSTIN"))->text(),
                QStringLiteral("￥15.00"));
            handover->btnCancel->click();
        });
        static_cast<TfrmF_Sale *>(form.data())->btnJB->trigger();
        CancelModalWatchers();

        EXPECT_EQ(opened, c.opens);
        const QStringList texts = sql.plainTexts();
        const qsizetype lookUp = texts.indexOf(lookUpSql(id));
        EXPECT_GE(lookUp, 0) << "looked up";
        const qsizetype sum = texts.indexOf(QRegularExpression(QStringLiteral("exec PRO_GETCALCSUM .*")));
        EXPECT_EQ(sum >= 0, c.opens);
        if (opened) {
            EXPECT_TRUE(sentBefore.contains(lookUpSql(id))) << "before the handover opens";
        }
        QStringList questions;
        for (const platform::MessageRequest &box : boxes.messages())
            if (box.buttons != platform::OkOnly)
                questions << box.text;
        switch (c.found) {
        case Booked:
            ASSERT_GE(boxes.count(), 1);
            EXPECT_EQ(boxes.messages().first().text, KeptBillBookedText(id));
            EXPECT_TRUE(questions.isEmpty()) << "nothing to ask";
            EXPECT_TRUE(noticeSentFor(id)) << "the booked bill's own steps";
            EXPECT_LT(lookUp, sum) << "the shift is read after the bill is found booked";
            break;
        case LookUpFails:
            ASSERT_GE(boxes.count(), 2);
            EXPECT_EQ(boxes.messages().first().text, QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！"));
            [[fallthrough]];
        case NotBooked:
            EXPECT_EQ(questions, QStringList {question});
            break;
        }
        EXPECT_TRUE(execs().isEmpty()) << "nothing saved again";
        if (!form)
            continue;
        // Dropped on OK: the sale closes without asking, and its next checkout takes a new ID.
        // Kept on Cancel after a failed look-up: still the operator's to resolve.
        const bool stillKept = c.found == LookUpFails && !c.opens;
        EXPECT_EQ(form->CloseQuestion().isEmpty(), !stillKept);
    }
}

// The windows whose saving call takes the payment tails: the sale, the goods and the quick
// consumption, on a database that offers all three.
class KeptProbeScenarioTest : public KeptBillScenarioTest
{
protected:
    void SetUp() override
    {
        KeptBillScenarioTest::SetUp();
        const QString procedure = QString::fromLatin1(window().saving).mid(6).trimmed();
        for (const QString &probe :
            {probeSql(procedure, QStringLiteral("@TRADENO")), probeSql(procedure, QStringLiteral("@OSKELCOST")),
                QStringLiteral("select 1 from [sysobjects] where name='T_L_COUPON'")})
            sql.on(probe).rows({{"X", FieldType::Integer}}, {{1}});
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
    // Trade, coupon and relay tails, each in its own parameters.
    static bool takesEveryTail(const QString &exec)
    {
        static const QRegularExpression tails(QStringLiteral(",'20261216093000123',[0-9.]+,0,'Q1',1,0$"));
        return tails.match(exec).hasMatch();
    }
    QStringList probesSent() const
    {
        return sql.plainTexts().filter(QRegularExpression(QStringLiteral("\\[syscolumns\\]|'T_L_COUPON'")));
    }
};

// The coupon probe is the first statement after the checkout: its answer lost, the save
// would go without the coupon's values and with the relay's amount in their place.
TEST_P(KeptProbeScenarioTest, LostProbeAnswerSavesNothingAndTheNextPressSavesEveryTail)
{
    link.relay().resetAfter("T_L_COUPON");
    const int resets = link.relay().resets();
    form = window().open();
    boxes.clear();
    press();
    EXPECT_EQ(link.relay().resets(), resets + 1) << "the probe reached the server, its answer was lost";
    EXPECT_TRUE(execs().isEmpty()) << "nothing saved: " << qPrintable(execs().join('\n'));
    expectFailureBox(window().failText, true);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("顾客已付款：支付宝"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
    EXPECT_EQ(checkouts(), 1);

    boxes.clear();
    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(takesEveryTail(execs().first())) << qPrintable(execs().first());
    EXPECT_EQ(checkouts(), 1) << "the wallet's money is saved without a second checkout";
    EXPECT_EQ(lastSuccess(), QString::fromUtf8(window().successText));
    EXPECT_TRUE(saved());
}

// Answered once, the probes are not asked again while the link stays open: a later loss of
// their answers cannot reach the save.
TEST_P(KeptProbeScenarioTest, AnsweredProbesAreNotAskedAgain)
{
    form = window().open();
    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(takesEveryTail(execs().first())) << qPrintable(execs().first());
    delete form.data();

    for (const char *marker : {"@TRADENO", "T_L_COUPON", "@OSKELCOST"})
        link.relay().resetAfter(marker);
    const int resets = link.relay().resets();
    sql.clearTexts();
    form = window().open();
    boxes.clear();
    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_TRUE(takesEveryTail(execs().first())) << qPrintable(execs().first());
    EXPECT_TRUE(probesSent().isEmpty()) << qPrintable(probesSent().join('\n'));
    EXPECT_EQ(link.relay().resets(), resets);
    EXPECT_EQ(link.relay().armed(), 3);
    link.relay().disarm();
    EXPECT_TRUE(saved());
}

// The room bills, which another counter can move to another room (换台).
class KeptMovedRoomBillTest : public KeptBillScenarioTest
{
};

// The room bill of a lost answer, booked by the server, then moved to another room at another
// counter: the bill keeps its ID there, and the next press finds it and parks nothing again.
TEST_P(KeptMovedRoomBillTest, TheNextPressFindsTheBillMovedToAnotherRoom)
{
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    static const QRegularExpression table(QStringLiteral(" from (\\w+) "));
    AnswerBillWhere(sql, id, {table.match(QLatin1String(window().lookUp)).captured(1)});
    boxes.clear();
    press();
    expectFound(id, 0);
}

// The host goes quiet once the save reached it (the server ran it), past the two-second
// command time-out of Config.ini, and stays away past the first reconnect; then it answers.
// The reconnect spacing runs on the test's clock; the connection is never opened by hand.
class KeptOutageScenarioTest : public KeptBillScenarioTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        KeptBillScenarioTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SQLConn->setMsClock([this] { return nowMs; });
    }
    void TearDown() override
    {
        if (SQLConn)
            SQLConn->setMsClock({});
        KeptBillScenarioTest::TearDown();
    }
    qint64 nowMs = 1000000;
};

TEST_P(KeptOutageScenarioTest, HeldSaveThroughAnOutageIsFoundWithThePlainBookedText)
{
    QByteArray marker(window().saving);
    marker.replace("^", "");
    link.relay().holdAnswersAfter(marker);
    form = window().open();
    boxes.clear();
    press();
    EXPECT_TRUE(link.relay().holding()) << "the save reached the host";
    ASSERT_EQ(execs().size(), 1);
    const QString id = billIdOf(execs().first());
    expectFailureBox(window().failText, true);

    // Still down at the first reconnect: the look-up fails before any face is compared.
    nowMs += 11000;
    boxes.clear();
    press();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
        window().checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                          : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！"));

    link.relay().answerAgain();
    nowMs += 14000;
    booked(id);
    boxes.clear();
    const qsizetype sent = sql.plainTexts().size();
    const int checkoutsBefore = checkouts();
    press();
    expectFound(id, checkoutsBefore);
    const QStringList logs = sql.plainTexts().mid(sent).filter(QStringLiteral("insert into T_L_LOG"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs.first().contains(QStringLiteral("会员卡号为：[8001]"))) << qPrintable(logs.first());
}

// The sale with C1 and G1, the server gone for two scans: the connection closes after its
// reconnect failed, and the sale's member set keeps the row its read answered. Once the server
// is back, the first press books C1's bill.
class ServerAwaySaleTest : public KeptOutageScenarioTest
{
protected:
    TfrmF_Sale *sale() const { return static_cast<TfrmF_Sale *>(form.data()); }
    void typeCard(const char *code)
    {
        sale()->edtClient->setFocus();
        sale()->edtClient->setText(QLatin1String(code));
        QTest::keyClick(sale()->edtClient, Qt::Key_Return);
    }
    void openWithC1()
    {
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        form = window().open();
        ASSERT_TRUE(form);
        if (sale()->ClientID() != QLatin1String("C1"))
            typeCard("8001");
        ASSERT_EQ(sale()->ClientID(), QStringLiteral("C1"));
        shownName = sale()->lblNAME->text();
    }
    void awayForTwoScans()
    {
        link.setServerAway(true);
        for (int scan = 0; scan < 2; ++scan) {
            nowMs += 11000;
            scanSale(sale(), "G1");
        }
        ASSERT_FALSE(SQLConn->connected());
    }
    void serverBackAndPress()
    {
        link.setServerAway(false);
        nowMs += 14000;
        boxes.clear();
        sql.clearTexts();
        press();
        for (const platform::MessageRequest &box : boxes.messages())
            EXPECT_NE(box.text, QStringLiteral("请先读卡！"));
        const QStringList sent = execs();
        ASSERT_EQ(sent.size(), 1) << "booked once";
        EXPECT_TRUE(sent.first().contains(QStringLiteral("'C1'"))) << qPrintable(sent.first());
        // G1 at C1's price: 3 at his rate 0.9 (a room's lines as parked).
        if (!QByteArray(window().name).contains("room")) {
            EXPECT_TRUE(sent.first().contains(QStringLiteral("',3,0.9,1,2.7,2.7"))) << qPrintable(sent.first());
        }
        EXPECT_TRUE(saved());
    }
    QString shownName;
};

TEST_P(ServerAwaySaleTest, ThePressOnceTheServerIsBackBooksTheMemberOnScreen)
{
    openWithC1();
    const int lines = sale()->pDataD->qry->recordCount();
    awayForTwoScans();
    EXPECT_EQ(sale()->pDataD->qry->recordCount(), lines) << "the scans while away add nothing";
    EXPECT_EQ(sale()->ClientID(), QStringLiteral("C1"));
    serverBackAndPress();
}

TEST_P(ServerAwaySaleTest, ACardTypedWhileAwayKeepsTheMemberOnScreen)
{
    openWithC1();
    awayForTwoScans();
    boxes.clear();
    typeCard("8002");
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(ReadFail));
    EXPECT_EQ(sale()->lblNAME->text(), shownName);
    EXPECT_EQ(sale()->ClientID(), QStringLiteral("C1"));
    serverBackAndPress();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    QString name = QString::fromLatin1(windows()[std::get<1>(info.param)].name);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, KeptBillScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, int(windows().size()))),
    caseName);

std::vector<int> rowsWhere(const std::function<bool(const Window &)> &wanted)
{
    std::vector<int> rows;
    for (int i = 0; i < windows().size(); ++i)
        if (wanted(windows()[i]))
            rows.push_back(i);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Windows, KeptMobileScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::ValuesIn(rowsWhere([](const Window &w) { return w.checkout && !w.noDialog; }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptOutageScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::ValuesIn(
            rowsWhere([](const Window &w) { return QLatin1String(w.name) == QLatin1String("count consumption"); }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, ServerAwaySaleTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::ValuesIn(rowsWhere([](const Window &w) { return QByteArray(w.name).startsWith("sale"); }))),
    caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptFaceScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Values(0, 1, 2, 3)), caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptProbeScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds), ::testing::Values(0, 1, 2)), caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptLinesScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Values(0, 1)), caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptHandoverScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Values(0)), caseName);
INSTANTIATE_TEST_SUITE_P(Windows, KeptMovedRoomBillTest,
    ::testing::Combine(
        ::testing::Values(Route::Tds, Route::AppServer), ::testing::ValuesIn(rowsWhere([](const Window &w) {
            return QByteArray(w.lookUp).contains("_HANGUP where") && !QByteArray(w.lookUp).contains("HANGUP_NEW");
        }))),
    caseName);

} // namespace
