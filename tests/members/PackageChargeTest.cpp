#include "controls/DateEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "members/F_ChargeJC_TC.h"
#include "members/MemberStep.h"
#include "platform/GbkCodec.h"
#include "tests/members/CountCardFixture.h"
#include "tests/support/FormRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Amounts are held in whole fen and printed in yuan without trailing zeros: 28050 becomes 280.5,
// 1950 becomes 19.5 and 5 becomes 0.05. Single quotes inside strings are doubled, so P'1 is sent
// as 'P''1'.
TEST(PackageChargeExecTest, TwentyTwoArgumentsWithTheEndDateLast)
{
    ChargeJCTCArgs a;
    a.id = "B1";
    a.clientId = "C1";
    a.shopId = "S1";
    a.userId = "0001";
    a.packageId = "P'1";
    a.due = 28050;
    a.remark = "店庆'特价";
    a.salesmanId = "Y9,Y8";
    CheckoutResult r;
    r.ACTUALAMT = 30000;
    r.CASHCOST = 30000;
    r.ZHAOLING = 1950;
    r.BANKNO = "62'22";
    r.TRADENO = "T1";
    r.WXPAYCOST = 5;
    r.OSKELCOST = 150;
    r.COSTJF = 40; // points and coupons are not the package's to pass
    r.COUPONCODE = "Q1";
    // The base stops after the comma behind the 21st argument, so the two checks below differ in
    // the end date alone. The 1.5 just before it is OSKELCOST, 150 fen.
    const QString base = "exec PRO_SAVECHARGEJC_TC 'B1','C1','S1','0001','P''1',280.5,'店庆''特价',"
                         "300,0,0,300,0,'62''22',0,'',19.5,'T1',0,0.05,'Y9,Y8',1.5,";
    EXPECT_EQ(ChargeJCTCExecText(a, r), base + "''") << "no expiry: empty quotes";
    a.endDate = QDate(2028, 2, 29);
    EXPECT_EQ(ChargeJCTCExecText(a, r), base + "'2028-02-29'");
}

// The form for the preset member C1 with two packages; the checkout stands in: it
// collects what it was asked for in cash and notes the keys it was given.
class PackageChargeTest : public CountCardTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines after it script its session and change the
        // AppInfo values it prepares.
        CountCardTest::SetUp();
        countCardData();
        cardStateAnswers("C1", "JCCHARGE", "");
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        cards.add("TfrmF_CardInput"); // after the members' own forms were registered
        const QList<platform::FieldDef> fields = {{"ID", FieldType::String}, {"CODE", FieldType::String},
            {"NAME", FieldType::WideString}, {"PRICE", FieldType::Float}};
        const QList<QList<platform::Value>> rows
            = {{"P1", "TC1", "洗车十次套餐", 300.0}, {"P2", "", "理发套餐", 199.5}};
        // The trailing space is part of the list statement. The test with the failing list scripts
        // the same text again to replace this answer.
        session.sql.on("select * from T_L_GOODS_JC_TC ").rows(fields, rows);
        session.sql.on("select * from T_L_GOODS_JC_TC where ID='P1'").rows(fields, {rows[0]});
        session.sql.on("select * from T_L_GOODS_JC_TC where ID='P2'").rows(fields, {rows[1]});
        checkout.whileOpen("TfrmF_CostCash_Sale", [this] {
            seen = {Params->GetString("CallType"), Params->GetString("CostAmt"), Params->GetString("Title")};
            CheckoutResult r;
            // CostAmt arrives in yuan and the result is in fen, so 280 becomes 28000. Setting both
            // fields to it means paid in full, in cash, with no change.
            r.ACTUALAMT = r.CASHCOST = YuanToFen(Params->GetValue("CostAmt").toDouble());
            r.writeTo(*Params);
        });
    }
    // Builds and shows a new form for the preset member; an empty preset makes the form ask for a
    // card. The returned pointer is valid until the next open(), which deletes the earlier form.
    TfrmF_ChargeJC_TC *open(const QString &preset = "C1")
    {
        // Has to be in Params before the constructor runs, since the form looks for its member
        // there and opens the card dialog if it finds none.
        Params->Insert("ChargeJCClientBatchID", preset);
        form.reset(new TfrmF_ChargeJC_TC);
        // The unique_ptr owns the form, and tests still read its result and buttons after it has
        // closed.
        form->setReleasedByCaller(true);
        form->show();
        // Drops what was sent while opening, so execs() starts from zero for each opened form,
        // also inside the loops below.
        session.sql.clearTexts();
        return form.get();
    }
    QStringList execs() const { return sentStarting({"exec PRO_SAVECHARGEJC_TC"}); }

    FormRecorder checkout {{"TfrmF_CostCash_Sale"}};
    FormRecorder cards;
    QStringList seen;
    // Declared last and therefore destroyed first, while the recorders and the list used by the
    // checkout handler still exist.
    std::unique_ptr<TfrmF_ChargeJC_TC> form;
};

} // namespace

TEST_F(PackageChargeTest, EachPackageBringsItsPriceAndATypedDueIsWhatIsCharged)
{
    auto *f = open();
    EXPECT_EQ(cards.count("TfrmF_CardInput"), 0) << "the preset member needs no card";
    EXPECT_EQ(Params->GetString("ModalType"), "JCCHARGE");
    EXPECT_EQ(f->cbxGoods->itemText(0), "[TC1]洗车十次套餐");
    EXPECT_EQ(f->cbxGoods->itemText(1), "理发套餐") << "no code: the name alone";
    EXPECT_EQ(f->edtYingFu->value().toDouble(), 300.0);
    EXPECT_EQ(f->cbxENDTYPE->currentText(), "永久");
    EXPECT_TRUE(f->edtCHAREENDDATE->isNull());
    EXPECT_TRUE(f->btnSelYeWuYuan->isVisibleTo(f)) << "always offered, TICHENG or not";

    // Choosing a package overwrites the due amount (300 becomes 199.5), so the typed 280 has to
    // come after the choice to survive.
    f->cbxGoods->setCurrentIndex(1);
    EXPECT_EQ(f->edtYingFu->value().toDouble(), 199.5);
    f->edtYingFu->setValue(280.0);
    f->edtRemark->setText("老客户");
    f->btnOK->click();

    EXPECT_EQ(seen, QStringList({"JCCZ", "280", "【业务：计次套餐充值 | 会员：王小明】"}));
    ASSERT_EQ(execs().size(), 1);
    // 280 appears three times: as the due amount, as the amount actually paid and as its cash
    // part. The last argument is empty because the period is still "永久".
    EXPECT_EQ(execs()[0],
        "exec PRO_SAVECHARGEJC_TC '<ID>','C1','S1','0001','P2',280,'老客户',"
        "280,0,0,280,0,'',0,'',0,'',0,0,'',0,''");
    // More boxes may follow the success message, so the first one is checked rather than the last.
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.messages()[0].text, "恭喜，计次套餐充值成功！");
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_FALSE(f->btnOK->isEnabled());
    EXPECT_FALSE(sentLike("insert into T_L_LOG")) << "a package sale writes no operation log";
    EXPECT_EQ(f->step->print.PrintMod, "VIW_PRINT_CHARGEJC_TC") << "receipt and notices of the package's view";
}

// The end date is counted from today: two years, or one week as seven days. "永久" ignores the count
// of 2 and sends empty quotes.
TEST_F(PackageChargeTest, ThePeriodSetsTheEndDateThatIsSent)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *period;
        int count;
        QString endArg;
    } cases[] = {
        {"年", 2, "'" + today.addYears(2).toString("yyyy-MM-dd") + "'"},
        {"周", 1, "'" + today.addDays(7).toString("yyyy-MM-dd") + "'"},
        {"永久", 2, "''"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.period);
        auto *f = open();
        f->cbxENDTYPE->setCurrentText("月"); // a date first, so that "永久" has one to clear
        f->edtDATEQTY->setValue(c.count);
        f->cbxENDTYPE->setCurrentText(QString::fromUtf8(c.period));
        f->btnOK->click();
        ASSERT_EQ(execs().size(), 1);
        // The leading ",0," pins the check to the final argument, because the zero is the
        // OSKELCOST just before the end date.
        EXPECT_TRUE(execs()[0].endsWith(",0," + c.endArg)) << execs()[0].toStdString();
    }
}

TEST_F(PackageChargeTest, RefusalsComeBeforeTheCheckoutAndSendNothing)
{
    struct Case
    {
        const char *why;
        std::function<void(TfrmF_ChargeJC_TC *)> change;
        const char *text;
    };
    // The last case replaces the card state answer for C1 with a refusal and does not put it back,
    // so a case added after it would be refused for the card as well.
    const Case cases[] = {
        {"no package", [](auto *f) { f->cbxGoods->setCurrentIndex(-1); }, "请选择计次商品！"},
        {"the due box emptied", [](auto *f) { f->edtYingFu->setValue(platform::Value::null()); },
            "应付金额不是有效的数字！"},
        {"the card may not be charged", [this](auto *) { cardStateAnswers("C1", "JCCHARGE", "该卡已挂失！"); },
            "该卡已挂失！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Resets the recorder so that the count of zero below speaks for this case alone.
        checkout.clear();
        auto *f = open();
        c.change(f);
        f->btnOK->click();
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(checkout.count("TfrmF_CostCash_Sale"), 0);
        EXPECT_EQ(execs(), QStringList());
        EXPECT_TRUE(f->isVisible());
    }
}

TEST_F(PackageChargeTest, WithoutPackagesOrMemberTheFirstMissingChoiceIsNamed)
{
    // Replaces the list answer from SetUp and stays in force for both openings, so neither form
    // has a package to offer.
    session.sql.on("select * from T_L_GOODS_JC_TC ").error("对象名无效");
    auto *f = open();
    EXPECT_EQ(f->cbxGoods->count(), 0);
    EXPECT_EQ(f->edtYingFu->value().toDouble(), 0.0);
    f->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请选择计次商品！");

    // No preset member: the card dialog is asked, and here it names nobody.
    cards.onCreate("TfrmF_CardInput", [] { Params->Insert("T_L_CLIENT_ID", "NOBODY"); });
    // Now both the package and the member are missing, and the message names the card. The member
    // is therefore checked before the package; the first form got as far as the package message
    // because C1 was preset.
    f = open("");
    EXPECT_EQ(cards.count("TfrmF_CardInput"), 1);
    f->btnOK->click();
    EXPECT_EQ(boxes.last().text, "请先读卡！");
    EXPECT_EQ(execs(), QStringList());
}

TEST_F(PackageChargeTest, FailedSaveKeepsTheFormOpen)
{
    // The error has no repeat limit, so both clicks on OK below run into it.
    session.sql.onPattern("^exec PRO_SAVECHARGEJC_TC").error("套餐已停用");
    auto *f = open();
    f->btnOK->click();
    // The whole text is compared: after a cash payment, the box carries no line about money
    // already taken.
    EXPECT_EQ(boxes.last().text, "计次套餐失败，请联系管理员！");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->btnOK->isEnabled());

    // The checkout took WeChat Pay money: the box says so, and the log keeps it with the
    // server's text.
    checkout.whileOpen("TfrmF_CostCash_Sale", [] {
        CheckoutResult r;
        // Here the full price is paid by WeChat, so 300 yuan travels as 30000 fen and reappears in
        // the message as 300.00.
        r.ACTUALAMT = r.WXPAYCOST = YuanToFen(Params->GetValue("CostAmt").toDouble());
        r.TRADENO = "T2026121508000007";
        r.writeTo(*Params);
    });
    f->btnOK->click();
    const QString line
        = "顾客已付款：微信 300.00元，订单号：T2026121508000007。请勿重复收款，此笔款项可在支付记录中查到。";
    EXPECT_EQ(boxes.last().text, "计次套餐失败，请联系管理员！\n" + line);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    const QString log = platform::FromGbk(session.dir.readFile("ErrorLog.txt"));
    // The log is stored in GBK and split into lines after decoding. Exactly one line may hold the
    // payment text, although two saves failed, and the space after it separates it from the
    // server's text.
    EXPECT_EQ(log.split("\r\n").filter(line + " ").size(), 1) << qPrintable(log);
    EXPECT_TRUE(log.contains("套餐已停用")) << qPrintable(log);
}

TEST_F(PackageChargeTest, ClosingForgetsThePresetSoTheNextOpeningAsksForACard)
{
    auto *f = open();
    f->btnCancel->click();
    EXPECT_EQ(Params->GetString("ChargeJCClientBatchID"), "");
    EXPECT_EQ(cards.count("TfrmF_CardInput"), 0);

    // The form is built but never shown, which proves that the card dialog is opened by the
    // constructor.
    form.reset(new TfrmF_ChargeJC_TC);
    form->setReleasedByCaller(true);
    EXPECT_EQ(cards.count("TfrmF_CardInput"), 1);
}
