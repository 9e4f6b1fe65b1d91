// A price or a discount read that gets no answer, on the way the windows reach the database:
// through a relay that loses the server's answer, against the TDS peer on the real FreeTDS
// driver and against the application-server peer, both answering from one SQL double. The
// sale's change of member, the goods consumption's walk-in, and the member's rate of the goods
// and quick consumption: the step is refused and no bill is charged at a price that is not
// its customer's.
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/ReadCard.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "sales/F_Cost.h"
#include "sales/F_FastCost.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace PriceReadFailure {
namespace {

using platform::FieldType;
using platform::MessageKind;

const QString ReadFail = QStringLiteral("数据读取失败，请联系管理员！");
const QString Unrated = QStringLiteral("无法读取会员的商品价格，请检查网络后重新读卡！");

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

// How a read fails: its answer lost on the way back, or refused by the server. On the
// application server a plain select whose answer was lost is asked again once the link is
// opened again, so the lost answer of a select is shown on the direct route.
enum class Failure { Lost, Refused };

// The counter's database on either route; the checkout takes the amount due in cash at once
// and remembers it.
class PriceReadTest : public ::testing::Test
{
protected:
    virtual Route route() const = 0;
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        InitGlobalObjects();
        RegisterMembersForms();
        RegisterSalesForms();
        for (const char *name : {"TfrmF_CostCash_Sale", "TfrmF_WaitClose", "TfrmF_CardInput"})
            forms.add(QString::fromLatin1(name));
        forms.onCreate(
            QStringLiteral("TfrmF_WaitClose"), [this] { hints << Params->GetString(QStringLiteral("WaitMsg")); });
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
            charged << Params->GetFloat(QStringLiteral("CostAmt"));
            CompleteCheckoutAtOnce(false);
        });
        CounterFixture::Load(sql);
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        SaleFixture::Prepare();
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

    void exists(const char *name)
    {
        sql.on(QStringLiteral("select 1 from [sysobjects] where name='%1'").arg(QLatin1String(name)))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
    }
    QStringList sent(const char *start) const
    {
        return sql.plainTexts().filter(QRegularExpression(QLatin1Char('^') + QLatin1String(start)));
    }
    // The call the relay is to lose reaches the server; its answer is lost on the way back.
    void loseAnswerTo(const QByteArray &marker)
    {
        link.relay().resetAfter(marker);
        resetsBefore = link.relay().resets();
    }
    bool lost() { return link.relay().resets() == resetsBefore + 1; }
    // The select of sqlText fails once as given.
    void failOnce(Failure failure, const QString &sqlText)
    {
        if (failure == Failure::Lost)
            loseAnswerTo(sqlText.toUtf8());
        else
            sql.on(sqlText).error(QStringLiteral("除以零")).times(1);
    }
    void expectFailed(Failure failure)
    {
        if (failure == Failure::Lost) {
            EXPECT_TRUE(lost()) << "the select reached the server";
        }
    }
    void expectRefused(const QString &text)
    {
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(boxes.last().text, text);
    }

    // 确定 and 挂单 of the goods consumption, each refused with text: nothing is charged, booked
    // or suspended at a price its customer never got.
    void expectCostRefused(TfrmF_Cost *cost, const QString &text)
    {
        sql.clearTexts();
        for (QPushButton *press : {cost->btnOK, cost->btnHangup}) {
            SCOPED_TRACE(press->text().toStdString());
            boxes.clear();
            press->click();
            expectRefused(text);
        }
        EXPECT_TRUE(charged.isEmpty()) << "no money is taken at another's price";
        EXPECT_TRUE(sent("exec PRO_SAVECOSTGOODSAMT ").isEmpty());
        EXPECT_TRUE(sent(".*T_L_HANGUP").isEmpty()) << "no suspension holds the lines at another's price";
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder forms;
    SimulatedCardReader reader;
    QPointer<TfrmBaseFormStyle> form;
    QStringList hints;
    QList<double> charged;
    int resetsBefore = 0;
};

// The sale's three ways to another member: the typed card, the card on the reader and 散客.
// The price of G1 read for the new member loses its answer (or, once priced, the member's own
// read): the member before stays with his price, and 结账 once the link is back books his bill
// at it, shown, charged and saved alike.
struct MemberChange
{
    const char *name;
    bool fromMember; // the sale starts with C1 (at 2.7), else with the walk-in customer (at 3)
    const char *newClient;
    void (*change)(TfrmF_Sale *);
    const char *keptClient;
    double keptPrice;
    // The read that loses its answer; null: the re-pricing call, which names the goods and
    // then the member. A plain select is asked again by the application server's route, so
    // its loss shows on the direct route only.
    const char *lostRead = nullptr;
};

void typeCard(TfrmF_Sale *sale)
{
    sale->edtClient->setFocus();
    sale->edtClient->setText(QStringLiteral("8001"));
    QTest::keyClick(sale->edtClient, Qt::Key_Return);
}

const MemberChange MemberChanges[] = {
    {"TypedCard", false, "C1", typeCard, "-1", 3},
    {"CardOnTheReader", false, "C1", [](TfrmF_Sale *sale) { sale->btnClient->click(); }, "-1", 3},
    {"WalkIn", true, "-1", [](TfrmF_Sale *sale) { sale->btnSanKe->click(); }, "C1", 2.7},
    {"MemberReadAfterThePrices", false, "C1", typeCard, "-1", 3, "VIW_T_L_CLIENT with (nolock) where ID='C1'"},
};

class SaleMemberChangeTest : public PriceReadTest, public ::testing::WithParamInterface<Route>
{
protected:
    Route route() const override { return GetParam(); }
};

TEST_P(SaleMemberChangeTest, ALostPriceKeepsTheMemberBeforeAndEveryPrice)
{
    // The reader the program opens at its start, with C1's card in the field.
    reader.setBlockHex(CardNoBlock, QByteArray(28, '0') + "8001");
    ASSERT_TRUE(OpenCardReader());
    for (const MemberChange &c : MemberChanges) {
        if (c.lostRead && route() == Route::AppServer)
            continue;
        SCOPED_TRACE(c.name);
        link.relay().disarm();
        charged.clear();
        hints.clear();
        auto *sale = shown<TfrmF_Sale>("TfrmF_Sale");
        form = sale;
        if (c.fromMember)
            typeCard(sale);
        sale->edtBarcode->setText(QStringLiteral("G1"));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        ASSERT_EQ(sale->pDataD->qry->recordCount(), 1);
        const QString shownName = sale->lblNAME->text();

        loseAnswerTo(c.lostRead ? QByteArray(c.lostRead) : "'G1', '" + QByteArray(c.newClient) + "'");
        boxes.clear();
        sql.clearTexts();
        c.change(sale);
        EXPECT_TRUE(lost()) << "the read was sent";
        expectRefused(ReadFail);
        if (!c.lostRead) {
            EXPECT_TRUE(sent("select \\* from VIW_T_L_CLIENT").isEmpty()) << "the new member is not read";
        }
        EXPECT_EQ(sale->ClientID(), QLatin1String(c.keptClient));
        EXPECT_EQ(sale->lblNAME->text(), shownName);
        const platform::MemDataSet *lines = sale->pDataD->qry;
        EXPECT_DOUBLE_EQ(lines->valueAt(0, lines->findField(QStringLiteral("PRICE"))).toDouble(), c.keptPrice);

        sql.clearTexts();
        sale->btnJieZhang->click();
        const QStringList execs = sent("exec PRO_SAVECOSTGOODSAMT ");
        ASSERT_EQ(execs.size(), 1);
        const QString price = QString::number(c.keptPrice);
        const QRegularExpression bill(QStringLiteral("^exec PRO_SAVECOSTGOODSAMT '[0-9A-F-]{36}','%1','S1',.*"
                                                     "''G1'',3,[0-9.]+,1,%2,%2,.*\\)',%2,")
                                          .arg(QLatin1String(c.keptClient), price));
        EXPECT_TRUE(bill.match(execs[0]).hasMatch()) << qPrintable(execs[0]);
        EXPECT_EQ(charged, QList<double> {c.keptPrice}) << "charged as shown";
        EXPECT_EQ(sale->lblSumAmt->text(), QStringLiteral("¥") + price) << "shown as booked";
        delete form.data();
    }
    CloseCardReader();
}

// The goods consumption's 散客 re-rates the lines from the walk-in customer's goods prices;
// one that got no answer leaves the line at the member's rate, so 确定 and 挂单 are refused
// until the member is read again.
class FailedSelectTest : public PriceReadTest, public ::testing::WithParamInterface<std::tuple<Route, Failure>>
{
protected:
    Route route() const override { return std::get<0>(GetParam()); }
    Failure failure() const { return std::get<1>(GetParam()); }
};

class CostWalkInTest : public FailedSelectTest
{
};

TEST_P(CostWalkInTest, ALostGoodsPriceRefusesTheConsumptionUntilTheNextRead)
{
    exists("FUN_VIW_SELGOODS_ALL");
    const QList<platform::FieldDef> goods {
        {"ID", FieldType::String}, {"SPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}};
    sql.on(QStringLiteral("select * from DBO.FUN_VIW_SELGOODS_ALL('C1','S1') where ID='G1'"))
        .rows(goods, {{"G1", 10.0, 0.8}});
    sql.on(QStringLiteral("select * from DBO.FUN_VIW_SELGOODS_ALL('-1','S1') where ID='G1'"))
        .rows(goods, {{"G1", 10.0, 1.0}});
    Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
    auto *cost = shown<TfrmF_Cost>("TfrmF_Cost");
    form = cost;
    cost->edtGoods->setFocus();
    cost->edtGoods->setText(QStringLiteral("G1"));
    QTest::keyClick(cost->edtGoods, Qt::Key_Return);
    ASSERT_DOUBLE_EQ(cost->edtCOSTAMT->value().toDouble(), 8);

    failOnce(failure(), QStringLiteral("select * from DBO.FUN_VIW_SELGOODS_ALL('-1','S1') where ID='G1'"));
    cost->btnSanKe->click();
    expectFailed(failure());
    EXPECT_EQ(cost->member.ClientID(), QStringLiteral("-1"));
    expectCostRefused(cost, Unrated);

    // Read again, the walk-in customer's price holds, and is what is charged.
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), "-1"); });
    cost->btnReadCard->click();
    EXPECT_DOUBLE_EQ(cost->edtCOSTAMT->value().toDouble(), 10);
    cost->btnOK->click();
    EXPECT_EQ(charged, QList<double> {10});
    const QStringList execs = sent("exec PRO_SAVECOSTGOODSAMT ");
    ASSERT_EQ(execs.size(), 1);
    EXPECT_TRUE(execs[0].contains(QStringLiteral("''G1'',10,1,1,10,10"))) << qPrintable(execs[0]);
}

// The member's rate from FUN_GETDISCRATE, whose select the server refuses or whose answer is
// lost: the goods consumption's 确定 and 挂单 and the quick consumption's OK are refused, nothing is
// charged at the full price, and the quick consumption's label shows no rate it did not read.
const char *const RateSelect = "SELECT DBO.FUN_GETDISCRATE('C1','S1')";

class MemberRateTest : public FailedSelectTest
{
};

TEST_P(MemberRateTest, GoodsConsumptionRefusesWithoutTheMembersRate)
{
    exists("FUN_GETDISCRATE");
    sql.on(QLatin1String(RateSelect)).rows({{"COLUMN1", FieldType::Float}}, {{0.9}});
    failOnce(failure(), QLatin1String(RateSelect));
    Params->Insert(QStringLiteral("CostClientID"), QStringLiteral("C1"));
    auto *cost = shown<TfrmF_Cost>("TfrmF_Cost");
    form = cost;
    expectFailed(failure());
    cost->edtGoods->setFocus();
    cost->edtGoods->setText(QStringLiteral("G1"));
    QTest::keyClick(cost->edtGoods, Qt::Key_Return);
    expectCostRefused(cost, ReadFail);

    // The card read again reads his rate: the consumption goes on.
    forms.whileOpen(QStringLiteral("TfrmF_CardInput"), [] { Params->Insert(QStringLiteral("T_L_CLIENT_ID"), "C1"); });
    cost->btnReadCard->click();
    cost->btnOK->click();
    EXPECT_EQ(sent("exec PRO_SAVECOSTGOODSAMT ").size(), 1);
    EXPECT_EQ(charged.size(), 1);
}

TEST_P(MemberRateTest, QuickConsumptionRefusesWithoutTheMembersRate)
{
    AccOpt->Insert(QStringLiteral("FastZK"), 1);
    exists("FUN_GETDISCRATE");
    sql.on(QLatin1String(RateSelect)).rows({{"COLUMN1", FieldType::Float}}, {{0.7}});
    failOnce(failure(), QLatin1String(RateSelect));
    Params->Insert(QStringLiteral("FastCostClientID"), QStringLiteral("C1"));
    auto *fast = shown<TfrmF_FastCost>("TfrmF_FastCost");
    form = fast;
    expectFailed(failure());
    EXPECT_EQ(fast->lblInfo->text(), QStringLiteral("折扣率：")) << "no rate it did not read";
    fast->edtCOSTAMT->setFocus();
    fast->edtCOSTAMT->selectAll();
    TypeText(fast->edtCOSTAMT, QStringLiteral("50"));

    failOnce(failure(), QLatin1String(RateSelect));
    boxes.clear();
    sql.clearTexts();
    fast->btnOK->click();
    expectFailed(failure());
    expectRefused(ReadFail);
    EXPECT_TRUE(charged.isEmpty()) << "not charged 50 at the full price";
    EXPECT_TRUE(sent("exec PRO_SAVECOSTAMT ").isEmpty());

    // Answered, the rate is his: 50 at 0.7.
    fast->btnOK->click();
    EXPECT_EQ(charged, QList<double> {35});
    EXPECT_EQ(sent("exec PRO_SAVECOSTAMT ").size(), 1);
}

std::string routeName(const ::testing::TestParamInfo<Route> &info)
{
    return info.param == Route::Tds ? "Tds" : "AppServer";
}

std::string failureName(const ::testing::TestParamInfo<std::tuple<Route, Failure>> &info)
{
    return std::string(std::get<0>(info.param) == Route::Tds ? "Tds" : "AppServer")
        + (std::get<1>(info.param) == Failure::Lost ? "_LostAnswer" : "_ServerError");
}

const auto FailedSelects = ::testing::Values(std::tuple {Route::Tds, Failure::Lost},
    std::tuple {Route::Tds, Failure::Refused}, std::tuple {Route::AppServer, Failure::Refused});

INSTANTIATE_TEST_SUITE_P(Routes, SaleMemberChangeTest, ::testing::Values(Route::Tds, Route::AppServer), routeName);
INSTANTIATE_TEST_SUITE_P(Routes, CostWalkInTest, FailedSelects, failureName);
INSTANTIATE_TEST_SUITE_P(Routes, MemberRateTest, FailedSelects, failureName);

} // namespace
} // namespace PriceReadFailure
