// The five counter windows whose save books money (sale, goods consumption, quick
// consumption, stored-value charge, count charge), each saving through a relay that
// loses the server's answer, against the TDS peer on the real FreeTDS driver and against
// the application-server peer. Both peers answer from one SQL double, so a row reads the
// same on either route.
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ClientGetServerMethord.h"
#include "members/F_Charge.h"
#include "members/F_ChargeJC.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"
#include "platform/MssqlDriver.h"
#include "sales/F_Cost.h"
#include "sales/F_FastCost.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/members/MemberRows.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/FaultRelay.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TdsPeer.h"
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

using platform::FieldType;
using platform::MessageKind;

namespace {

enum class Route { Tds, AppServer };

// One window: how it opens with member C1 (the sale with the walk-in customer) and a
// bill to pay, how the operator confirms, and how the amount due is changed.
struct Window
{
    const char *name;
    const char *procedure;
    const char *printView;
    const char *wxType;
    const char *failText;
    const char *successText;
    std::function<TfrmBaseFormStyle *()> open;
    std::function<void(TfrmBaseFormStyle *)> press;
    std::function<void(TfrmBaseFormStyle *)> changeDue;
};

void enter(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    TypeText(box, text);
}

template <class Form> Form *shown(Form *form)
{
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

const QList<Window> &windows()
{
    static const QList<Window> all {
        {"sale", "PRO_SAVECOSTGOODSAMT", "VIW_PRINT_GOODSCOST", "SPXF", "消费失败，请联系管理员！", "恭喜，消费成功！",
            [] {
                auto *sale = shown(new TfrmF_Sale);
                scanSale(sale, "G1");
                return sale;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Sale *>(f)->btnJieZhang->click(); },
            [](TfrmBaseFormStyle *f) { scanSale(static_cast<TfrmF_Sale *>(f), "G2"); }},
        {"goods consumption", "PRO_SAVECOSTGOODSAMT", "VIW_PRINT_GOODSCOST", "SPXF", "消费失败，请联系管理员！",
            "恭喜，消费成功！",
            [] {
                Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
                auto *cost = shown(new TfrmF_Cost);
                scanCost(cost, "G1");
                return cost;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Cost *>(f)->btnOK->click(); },
            [](TfrmBaseFormStyle *f) { scanCost(static_cast<TfrmF_Cost *>(f), "G1"); }},
        {"quick consumption", "PRO_SAVECOSTAMT", "VIW_PRINT_FASTCOST", "KSXF", "消费失败，请联系管理员！",
            "恭喜，消费成功！",
            [] {
                Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
                auto *fast = shown(new TfrmF_FastCost);
                enter(fast->edtCOSTAMT, QStringLiteral("50"));
                return fast;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_FastCost *>(f)->btnOK->click(); },
            [](TfrmBaseFormStyle *f) { enter(static_cast<TfrmF_FastCost *>(f)->edtCOSTAMT, QStringLiteral("60")); }},
        {"charge", "PRO_SAVECHARGEAMT", "VIW_PRINT_CHARGE", "CZCZ", "充值失败，请联系管理员！", "恭喜，充值成功！",
            [] {
                Params->Insert(QStringLiteral("ChargeClientID"), QStringLiteral("C1"));
                auto *charge = shown(new TfrmF_Charge);
                enter(charge->edtActualAmt, QStringLiteral("100"));
                return charge;
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_Charge *>(f)->btnOK->click(); },
            [](TfrmBaseFormStyle *f) { enter(static_cast<TfrmF_Charge *>(f)->edtActualAmt, QStringLiteral("200")); }},
        {"count charge", "PRO_SAVECHARGEJC", "VIW_PRINT_CHARGEJC", "JCCZ", "计次充值失败，请联系管理员！",
            "恭喜，计次充值成功！",
            [] {
                Params->Insert(QStringLiteral("ChargeJCClientID"), QStringLiteral("C1"));
                return shown(new TfrmF_ChargeJC);
            },
            [](TfrmBaseFormStyle *f) { static_cast<TfrmF_ChargeJC *>(f)->btnOK->click(); },
            [](TfrmBaseFormStyle *f) {
                auto *jc = static_cast<TfrmF_ChargeJC *>(f);
                jc->edtQTY->setValue(2);
                emit jc->edtQTY->valueEdited();
            }},
    };
    return all;
}

class KeptBillScenarioTest : public ::testing::TestWithParam<std::tuple<Route, int>>
{
protected:
    void SetUp() override
    {
        if (route() == Route::Tds && platform::MssqlDriver::findFreeTdsDriver().isEmpty())
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_WaitClose"})
            forms.add(QString::fromLatin1(name));
        // The sale shows its success in the self-closing box.
        forms.onCreate(
            QStringLiteral("TfrmF_WaitClose"), [this] { hints << Params->GetString(QStringLiteral("WaitMsg")); });
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
            // Cash, or the customer's payment code scanned and paid at once.
            CheckoutResult r;
            r.ACTUALAMT = YuanToFen(Params->GetFloat(QStringLiteral("CostAmt")));
            if (mobile) {
                r.ALIPAYCOST = r.ACTUALAMT;
                r.TRADENO = QStringLiteral("20261216093000123");
            } else {
                r.CASHCOST = r.ACTUALAMT;
            }
            r.writeTo(*Params);
        });
        database();
        connect();
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
        // The WeChat notice of a cloud account reads the bill's print-view row by its ID.
        AppInfo->Insert(QStringLiteral("bYun"), 1);
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete form.data();
        if (SQLConn)
            SQLConn->close();
        delete ServerProxy;
        ServerProxy = nullptr;
        if (m_double)
            platform::registerSqlDriver(QStringLiteral("MSSQL"), m_double);
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    Route route() const { return std::get<0>(GetParam()); }
    const Window &window() const { return windows()[std::get<1>(GetParam())]; }

    // What the account database answers, whichever peer carries it.
    void database()
    {
        SaleFixture::Load(sql);
        MemberRow().script(sql);
        MemberRow::scriptLabels(sql);
        sql.on(QStringLiteral("select * from T_L_COSTD where 1=2"))
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}});
        sql.on(QStringLiteral("select ID from T_L_GOODS where ([CODE] like '%G1%' or [NAME] like '%G1%' or [BARCODE] "
                              "like '%G1%' or (dbo.FUN_F_GETHZPY(NAME) like '%G1%'))"))
            .rows({{"ID", FieldType::String}}, {{"G1"}});
        sql.on(QStringLiteral("select * from VIW_SELGOODS where ID='G1'"))
            .rows({{"ID", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}},
                {{"G1", 10.0, 0.85}});
        const QList<platform::FieldDef> rules = {{"ID", FieldType::String}, {"MID", FieldType::String},
            {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
        sql.on(QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"J1", "01", "洗车"}});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID='J1'"))
            .rows(rules, {{"R1", "J1", "十次", 50.0, 10}});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID='R1'"))
            .rows(rules, {{"R1", "J1", "十次", 50.0, 10}});
        sql.onPattern(QStringLiteral("FUN_T_L_WEIXIN_MSG"))
            .rows({{"ADDRESS", FieldType::String}, {"TYPE", FieldType::String}}, {{"http://127.0.0.1:9/", "X"}});
    }

    void connect()
    {
        platform::SqlConnection *conn = SQLConn;
        conn->params().clear();
        if (route() == Route::Tds) {
            tds.answerFrom(sql);
            relay = std::make_unique<FaultRelay>(tds.port());
            // The real driver, not the double the SQL double made of "MSSQL".
            m_double = platform::registerSqlDriver(QStringLiteral("MSSQL"),
                [] { return std::unique_ptr<platform::SqlDriver>(new platform::MssqlDriver); });
            conn->setDriverName(QStringLiteral("MSSQL"));
            conn->params().setValue(QStringLiteral("HostName"), QStringLiteral("127.0.0.1,%1").arg(relay->port()));
            conn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
            conn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
            conn->params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("3"));
            conn->setTag(1);
        } else {
            app.answerFrom(sql);
            relay = std::make_unique<FaultRelay>(app.port());
            conn->setDriverName(QStringLiteral("DataSnap"));
            conn->params().setValue(QStringLiteral("HostName"), app.host());
            conn->params().setValue(QStringLiteral("Port"), QString::number(relay->port()));
            conn->params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
            conn->params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
            conn->setTag(0);
        }
        QString error;
        ASSERT_TRUE(conn->open(&error)) << qPrintable(error);
    }

    // The direct back end keeps its broken connection until it is opened again (the
    // application-server back end reconnects by itself): the test opens it as the data
    // layer does after a break, with the same parameters.
    void reconnectAfterBreak()
    {
        if (route() != Route::Tds)
            return;
        SQLConn->close();
        QString error;
        ASSERT_TRUE(SQLConn->open(&error)) << qPrintable(error);
    }

    QStringList execs() const
    {
        return sql.plainTexts().filter(
            QRegularExpression(QStringLiteral("^exec ") + QLatin1String(window().procedure) + QLatin1Char(' ')));
    }
    static QString billIdOf(const QString &exec)
    {
        static const QRegularExpression id(QStringLiteral("^exec \\w+ '([^']+)'"));
        return id.match(exec).captured(1);
    }
    QString lookUpSql(const QString &id) const
    {
        return QStringLiteral("select * from ") + QLatin1String(window().printView) + QStringLiteral(" where ID='") + id
            + QLatin1Char('\'');
    }
    // The bill's row in its print view: the server booked it.
    void booked(const QString &id) { sql.on(lookUpSql(id)).rows({{"ID", FieldType::String}}, {{id}}); }
    bool noticeSentFor(const QString &id) const
    {
        return sql.plainTexts().contains(QStringLiteral("select * from [") + QLatin1String(window().printView)
            + QStringLiteral("] where ISNULL(OPENID,'')<>'' and ID='") + id + QLatin1Char('\''));
    }
    void press() { window().press(form); }
    QString lastSuccess() const
    {
        if (std::get<1>(GetParam()) == 0)
            return hints.isEmpty() ? QString() : hints.last();
        return boxes.last().text;
    }
    int checkouts() const { return forms.count(QStringLiteral("TfrmF_CostCash_Sale")); }
    void expectFailureBox()
    {
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromUtf8(window().failText)))
            << qPrintable(boxes.last().text);
    }
    // The first press: the checkout, the save sent once, its answer lost on the way back.
    QString lostAnswer()
    {
        // The exec, not the probes of the procedure's parameters that name it too.
        relay->resetAfter(QByteArray("exec ") + window().procedure + ' ');
        form = window().open();
        press();
        EXPECT_EQ(relay->resets(), 1);
        EXPECT_EQ(execs().size(), 1);
        expectFailureBox();
        EXPECT_TRUE(form->isVisible()) << "the bill stays on screen";
        return execs().isEmpty() ? QString() : billIdOf(execs().first());
    }
    // The first press: the server refuses the save.
    QString refused()
    {
        sql.onPattern(QStringLiteral("^exec ") + QLatin1String(window().procedure) + QLatin1Char(' '))
            .error(QStringLiteral("余额不足！"))
            .times(1);
        form = window().open();
        press();
        EXPECT_EQ(execs().size(), 1);
        expectFailureBox();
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
        EXPECT_EQ(boxes.last().text, KeptBillBookedText(id));
        EXPECT_TRUE(noticeSentFor(id)) << "the notice goes out for the booked bill";
        EXPECT_EQ(form->result(), mrOk) << "the window closes as after a save";
    }

    TempProgramDir dir;
    SqlDouble sql;
    TdsPeer tds;
    AppServerPeer app;
    std::unique_ptr<FaultRelay> relay;
    MessageRecorder boxes;
    FormRecorder forms;
    QPointer<TfrmBaseFormStyle> form;
    QStringList hints;
    bool mobile = false;

private:
    platform::SqlDriverFactory m_double;
};

TEST_P(KeptBillScenarioTest, LostAnswerThenPressAgainFindsTheBookedBill)
{
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(checkouts(), 1);
    booked(id);
    reconnectAfterBreak();
    boxes.clear();
    press();
    expectFound(id, 1);
    EXPECT_EQ(boxes.count(), 1) << "the found text in place of the success box";
    EXPECT_TRUE(sql.plainTexts().contains(lookUpSql(id)));
}

TEST_P(KeptBillScenarioTest, RefusedSaveIsSavedOnceUnderTheSameIdOnTheNextPress)
{
    const QString id = refused();
    ASSERT_FALSE(id.isEmpty());
    // The operator changes the bill before trying again: it is still that bill.
    window().changeDue(form);
    sql.clearTexts();
    press();
    const QStringList texts = sql.plainTexts();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_EQ(billIdOf(execs().first()), id);
    EXPECT_LT(texts.indexOf(lookUpSql(id)), texts.indexOf(execs().first())) << "looked up before it is saved";
    EXPECT_GE(texts.indexOf(lookUpSql(id)), 0);
    EXPECT_EQ(checkouts(), 2) << "no money was taken: the checkout collects again";
    EXPECT_EQ(lastSuccess(), QString::fromUtf8(window().successText));
    EXPECT_EQ(form->result(), mrOk);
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
    EXPECT_EQ(boxes.last().text, QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！"));
    // After the refused save the direct link is checked once before the look-up.
    const QStringList expected
        = route() == Route::Tds ? QStringList {QStringLiteral("select 1"), lookUpSql(id)} : QStringList {lookUpSql(id)};
    EXPECT_EQ(sql.plainTexts(), expected) << "nothing but the look-up is sent";
    EXPECT_EQ(checkouts(), 1);

    // Still kept: the next press looks the same bill up and saves under its ID.
    press();
    ASSERT_EQ(execs().size(), 1);
    EXPECT_EQ(billIdOf(execs().first()), id);
}

TEST_P(KeptBillScenarioTest, LostAnswerAfterAMobilePaymentTakesNoSecondPayment)
{
    mobile = true;
    const QString id = lostAnswer();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("顾客已付款：支付宝"))) << qPrintable(boxes.last().text);
    booked(id);
    reconnectAfterBreak();
    press();
    expectFound(id, 1);
}

// A mobile payment whose save the server refused: the money is taken, so the kept result
// is saved again without a checkout, unless the amount due has changed.
TEST_P(KeptBillScenarioTest, RefusedSaveAfterAMobilePaymentSavesTheKeptResult)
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

TEST_P(KeptBillScenarioTest, RefusedSaveAfterAMobilePaymentIsSavedAgainWithoutACheckout)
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

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, int>> &info)
{
    QString name = QString::fromLatin1(windows()[std::get<1>(info.param)].name);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return (std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_") + name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, KeptBillScenarioTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer), ::testing::Range(0, 5)), caseName);

} // namespace
