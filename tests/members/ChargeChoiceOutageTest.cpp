// The charges whose rule or price read got no answer after the operator chose: the count-card
// charge's rule, the package's price, the stored-value charge's gift for the amount typed.
// Opened by class name with member C1 handed over, on the TDS peer through the real FreeTDS
// driver and on the application-server peer, the read's answer lost on the way back or the
// server gone while it runs. The checkout completes at once in cash; every row checks that the
// amount on screen at the last press is the one collected and the one the exec sends.
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "members/MembersForms.h"
#include "platform/FormRegistry.h"
#include "tests/support/CheckoutAtOnce.h"
#include "tests/support/CounterFixture.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RelayedConnection.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::FieldType;

namespace charge_choice_outage {

enum class Fault { LostAnswer, ServerAway };

template <class Box = QLineEdit> Box *child(QWidget *form, const char *name)
{
    Box *box = form->findChild<Box *>(QLatin1String(name));
    EXPECT_TRUE(box) << name;
    return box;
}

// The operator types into the box key by key, as at the counter.
void enter(QWidget *form, const char *name, const QString &text)
{
    QLineEdit *box = child(form, name);
    box->setFocus();
    box->selectAll();
    TypeText(box, text);
}

struct Row
{
    const char *name;
    const char *className;
    const char *presetKey;
    const char *procedure;
    const char *marker; // the read that gets no answer
    std::function<void(QWidget *)> beforeFault; // the screen before the read
    std::function<void(QWidget *)> choose; // the operator's step whose read fails
    std::function<void(QWidget *)> afterFault; // what he types once it failed
    std::vector<const char *> figures; // the boxes of the figures charged
    QStringList unread; // their texts after the failed read
    bool stops; // the press once back stops with the figures read again
    QStringList shown; // the figures on screen at the press that charges
    const char *costAmt; // what the checkout collects
    const char *sends; // the figures in the exec, as they stand in it
};

const std::vector<Row> &rows()
{
    const auto nothing = [](QWidget *) {};
    const auto pickR2 = [](QWidget *f) { child<QComboBox>(f, "cbxRule")->setCurrentIndex(1); };
    const auto pickP2 = [](QWidget *f) { child<QComboBox>(f, "cbxGoods")->setCurrentIndex(1); };
    const auto type1000 = [](QWidget *f) { enter(f, "edtActualAmt", QStringLiteral("1000")); };
    static const std::vector<Row> all {
        {"count_rule", "TfrmF_ChargeJC", "ChargeJCClientID", "PRO_SAVECHARGEJC", "T_L_GOODS_JC_DETAIL where ID='R2'",
            nothing, pickR2, nothing, {"edtChong", "edtCi", "edtYingFu", "edtCiShu"}, {"", "", "", ""}, true,
            {"90", "20", "90", "20"}, "90", "'J1','R2',90,1,20,"},
        {"count_rule_due_typed", "TfrmF_ChargeJC", "ChargeJCClientID", "PRO_SAVECHARGEJC",
            "T_L_GOODS_JC_DETAIL where ID='R2'", nothing, pickR2,
            [](QWidget *f) { enter(f, "edtYingFu", QStringLiteral("180")); },
            {"edtChong", "edtCi", "edtYingFu", "edtCiShu"}, {"", "", "180", ""}, true, {"90", "20", "180", "20"}, "180",
            "'J1','R2',180,1,20,"},
        // The good's rule list itself unread: the press lists it again, its first rule chosen.
        {"count_rule_list", "TfrmF_ChargeJC", "ChargeJCClientID", "PRO_SAVECHARGEJC",
            "T_L_GOODS_JC_DETAIL where MID='J2'", nothing,
            [](QWidget *f) { child<QComboBox>(f, "cbxGoods")->setCurrentIndex(1); }, nothing,
            {"edtChong", "edtCi", "edtYingFu", "edtCiShu"}, {"", "", "", ""}, true, {"30", "5", "30", "5"}, "30",
            "'J2','R3',30,1,5,"},
        {"package_price", "TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "PRO_SAVECHARGEJC_TC",
            "T_L_GOODS_JC_TC where ID='P2'", nothing, pickP2, nothing, {"edtYingFu"}, {""}, true, {"199.50"}, "199.5",
            "'P2',199.5,"},
        {"package_price_due_typed", "TfrmF_ChargeJC_TC", "ChargeJCClientBatchID", "PRO_SAVECHARGEJC_TC",
            "T_L_GOODS_JC_TC where ID='P2'", nothing, pickP2,
            [](QWidget *f) { enter(f, "edtYingFu", QStringLiteral("180")); }, {"edtYingFu"}, {"180"}, false, {"180"},
            "180", "'P2',180,"},
        {"stored_value_gift", "TfrmF_Charge", "ChargeClientID", "PRO_SAVECHARGEAMT", "T_L_CHARGE_RULE where AMT=1000",
            nothing, type1000, nothing, {"edtActualAmt", "edtGiftAMT", "edtChargeAMT"}, {"1000", "", ""}, true,
            {"1000", "150", "1150"}, "1000", ",1150,150,1000,"},
        {"stored_value_gift_typed", "TfrmF_Charge", "ChargeClientID", "PRO_SAVECHARGEAMT",
            "T_L_CHARGE_RULE where AMT=1000", nothing, type1000,
            [](QWidget *f) { enter(f, "edtGiftAMT", QStringLiteral("30")); },
            {"edtActualAmt", "edtGiftAMT", "edtChargeAMT"}, {"1000", "30", "1030"}, false, {"1000", "30", "1030"},
            "1000", ",1030,30,1000,"},
    };
    return all;
}

class ChargeChoiceOutageTest : public ::testing::TestWithParam<std::tuple<Route, Fault, int>>
{
protected:
    void SetUp() override
    {
        if (RelayedConnection::unavailable(route()))
            GTEST_SKIP() << "tdsodbc is not installed";
        ASSERT_TRUE(dir.writeFile(QStringLiteral("Config.ini"), QByteArray("[DBLogin]\r\nCommandTimeout=2")));
        InitGlobalObjects();
        RegisterMembersForms();
        checkout.add(QStringLiteral("TfrmF_CostCash_Sale"));
        checkout.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [this] {
            collected << Params->GetString(QStringLiteral("CostAmt"));
            CompleteCheckoutAtOnce(false);
        });
        CounterFixture::Load(sql);
        CounterFixture::MemberAccounts(sql);
        // Two of each choice, the one the operator takes not the first.
        const QList<platform::FieldDef> rules = {{"ID", FieldType::String}, {"MID", FieldType::String},
            {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}, {"NUMBER", FieldType::Integer}};
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID='J1'"))
            .rows(rules, {{"R1", "J1", "十次", 50.0, 10}, {"R2", "J1", "二十次", 90.0, 20}});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID='R2'"))
            .rows(rules, {{"R2", "J1", "二十次", 90.0, 20}});
        sql.on(QStringLiteral("select * from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0"))
            .rows({{"ID", FieldType::String}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString}},
                {{"J1", "01", "洗车"}, {"J2", "02", "打蜡"}});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID='J2'"))
            .rows(rules, {{"R3", "J2", "五次", 30.0, 5}, {"R4", "J2", "十次", 55.0, 10}});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID='R3'"))
            .rows(rules, {{"R3", "J2", "五次", 30.0, 5}});
        const QList<platform::FieldDef> packages = {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"PRICE", FieldType::Float}};
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC "))
            .rows(packages, {{"P1", "01", "洗车套餐", 300.0}, {"P2", "02", "理发套餐", 199.5}});
        sql.on(QStringLiteral("select * from T_L_GOODS_JC_TC where ID='P2'"))
            .rows(packages, {{"P2", "02", "理发套餐", 199.5}});
        const QList<platform::FieldDef> gifts = {{"AMT", FieldType::Float}, {"GIFTAMT", FieldType::Float}};
        sql.on(QStringLiteral("select * from T_L_CHARGE_RULE where AMT=100")).rows(gifts, {{100.0, 10.0}});
        sql.on(QStringLiteral("select * from T_L_CHARGE_RULE where AMT=1000")).rows(gifts, {{1000.0, 150.0}});
        QString error;
        ASSERT_TRUE(link.open(route(), sql, &error)) << qPrintable(error);
        SQLConn->setMsClock([this] { return nowMs; });
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A1"));
        sql.clearTexts();
    }
    void TearDown() override
    {
        delete form.data();
        if (SQLConn) {
            SQLConn->setMsClock({});
            SQLConn->close();
        }
        delete ServerProxy;
        ServerProxy = nullptr;
        if (AppInfo) {
            AppInfo->Clear();
            Params->Clear();
            AccOpt->Clear();
        }
    }

    Route route() const { return std::get<0>(GetParam()); }
    Fault fault() const { return std::get<1>(GetParam()); }
    const Row &row() const { return rows()[std::get<2>(GetParam())]; }

    void open()
    {
        Params->Insert(QLatin1String(row().presetKey), QStringLiteral("C1"));
        QString error;
        form = qobject_cast<TfrmBaseFormStyle *>(
            platform::CreateFormByName(QLatin1String(row().className), nullptr, &error));
        ASSERT_TRUE(form) << qPrintable(error);
        form->setReleasedByCaller(true);
        form->show();
        QApplication::setActiveWindow(form);
        QTest::qWait(0);
    }
    // The step whose read gets no answer: its answer lost (twice: the server route repeats a
    // plain select once after its reconnect), or the server gone while it runs.
    void failing(const std::function<void()> &step)
    {
        const int dropped = link.relay().dropped(row().marker);
        if (fault() == Fault::LostAnswer) {
            for (int i = 0; i < 2; ++i)
                link.relay().resetAfter(row().marker);
        } else {
            link.setServerAway(true);
        }
        step();
        if (fault() == Fault::LostAnswer) {
            EXPECT_GT(link.relay().dropped(row().marker), dropped) << "the read lost its answer";
            link.relay().disarm();
        }
    }
    // The line back and its reconnect due.
    void back()
    {
        link.setServerAway(false);
        nowMs += 14000;
    }
    void press()
    {
        boxes.clear();
        child<QPushButton>(form, "btnOK")->click();
    }
    QStringList figures() const
    {
        QStringList texts;
        for (const char *name : row().figures)
            texts << child(form, name)->text();
        return texts;
    }
    QStringList execs() const
    {
        return sql.plainTexts().filter(
            QRegularExpression(QStringLiteral("^exec ") + QLatin1String(row().procedure) + QLatin1Char(' ')));
    }
    QString allBoxes() const
    {
        QStringList texts;
        for (const platform::MessageRequest &box : boxes.messages())
            texts << box.text;
        return texts.join(QLatin1Char('|'));
    }
    QString linkDownText() const
    {
        return route() == Route::Tds ? QStringLiteral("与数据库的连接已断开，请检查网络后重试！")
                                     : QStringLiteral("与服务器连接失败，请检查网络！");
    }

    TempProgramDir dir;
    SqlDouble sql;
    RelayedConnection link;
    MessageRecorder boxes;
    FormRecorder checkout;
    FakeJobPrinter printer;
    FakeMeasurerScope measurer {10, 20};
    QPointer<TfrmBaseFormStyle> form;
    QStringList collected;
    qint64 nowMs = 1000000;
};

// The choice whose read got no answer shows no figure it did not read; a press while the read
// still fails is refused with its text; once back, the press reads the chosen entry again and,
// where that changes the screen, stops once with its figures; the press that charges collects
// and sends the figures on screen, never another entry's.
TEST_P(ChargeChoiceOutageTest, ChosenEntryIsReadAgainAndChargedAsShown)
{
    open();
    row().beforeFault(form);
    failing([this] { row().choose(form); });
    row().afterFault(form);
    EXPECT_EQ(figures(), row().unread);

    if (row().stops) {
        back();
        failing([this] { press(); });
        ASSERT_EQ(boxes.count(), 1) << qPrintable(allBoxes());
        EXPECT_TRUE(LostLinkTexts(route()).contains(boxes.last().text)) << qPrintable(allBoxes());
        EXPECT_EQ(figures(), row().unread);
        EXPECT_TRUE(collected.isEmpty());

        back();
        press();
        ASSERT_FALSE(boxes.messages().isEmpty());
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据已重新读取，请核对后再确定！")) << qPrintable(allBoxes());
        EXPECT_TRUE(collected.isEmpty()) << "nothing charged before it is shown";
        EXPECT_TRUE(execs().isEmpty());
    } else {
        back();
    }
    EXPECT_EQ(figures(), row().shown);
    press();
    EXPECT_EQ(collected, QStringList {QLatin1String(row().costAmt)}) << qPrintable(allBoxes());
    ASSERT_EQ(execs().size(), 1) << qPrintable(allBoxes());
    EXPECT_TRUE(execs().first().contains(QLatin1String(row().sends))) << qPrintable(execs().first());
    EXPECT_EQ(form->result(), mrOk);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Route, Fault, int>> &info)
{
    return std::string(std::get<0>(info.param) == Route::Tds ? "Tds_" : "AppServer_")
        + (std::get<1>(info.param) == Fault::LostAnswer ? "lost_" : "away_") + rows()[std::get<2>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Rows, ChargeChoiceOutageTest,
    ::testing::Combine(::testing::Values(Route::Tds, Route::AppServer),
        ::testing::Values(Fault::LostAnswer, Fault::ServerAway), ::testing::Range(0, int(rows().size()))),
    caseName);

} // namespace charge_choice_outage
