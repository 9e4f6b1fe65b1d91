/*
 * Plays one sale from the main window to the saved statement: it is suspended, taken back through
 * the card dialog and the list, and then paid for. Modal windows block the code that opens them,
 * so each step is armed as a callback before the click or trigger that opens its window. SQL goes
 * to a double that returns a fixed suspended sale H1 whatever was stored before. The statements
 * sent are checked at the end, once the windows are done.
 */
#include "foundation/ReadCard.h"
#include "members/CardInputRules.h"
#include "members/F_CardInput.h"
#include "members/MembersForms.h"
#include "payments/CheckoutTails.h"
#include "payments/PaymentsForms.h"
#include "sales/F_HangupList.h"
#include "sales/SalesForms.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TestText.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using platform::FieldType;
using platform::Value;

namespace {

// Runs step on the next modal form of class Form, letting others (a dialog before it,
// the window that is active again once that dialog closed) go by.
template <typename Form> void RunOnNextForm(std::function<void(Form *)> step)
{
    // A hook serves one modal window. If the cast to Form fails, the same step is armed again for
    // the next window; once a matching form has appeared the step runs and nothing is armed any
    // more.
    RunOnNextModal([step](QWidget *dialog) {
        if (auto *form = qobject_cast<Form *>(dialog))
            step(form);
        else
            RunOnNextForm<Form>(step);
    });
}

// A sale put aside and taken back through the real program: the main window's
// navigation item opens the sale, the member comes from a card on the simulated reader,
// the sale is suspended; the card dialog identifies the member again, the list of
// suspended sales hands one back, and its stored prices reach the saved sale.
class SaleHangupScenarioTest : public SignedInMain
{
protected:
    // The base set-up comes first because the form registrations and SQL answers build on the
    // signed-in main window's surroundings.
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        SaleFixture::Load(sql);
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        // 28 zeros and the four digits make 32 hex digits, a block of 16 bytes. The card number
        // read from it has to come out as 8001 to match the lookup above, which leads to member
        // C1.
        reader.setBlockHex(CardNoBlock, QByteArray(28, '0') + "8001");
        sql.on(QStringLiteral("select * from VIW_T_L_HANGUP_NEW where T_L_SHOP_ID='S1' and T_L_CLIENT_ID='C1' "
                              "order by createdate desc"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"CODE", FieldType::String},
                      {"NAME", FieldType::WideString}, {"AMT", FieldType::Float}},
                {{"H1", "C1", "8001", QStringLiteral("张三"), 4.8}});
        // The stored line is consistent in itself: 3.0 at rate 0.8 is 2.4, and two of them make
        // 4.8. The price is chosen to differ from the 2.7 the member pays today, so the test can
        // tell a restored price from a newly worked out one.
        sql.on(QStringLiteral("select * from T_L_HANGUPD_NEW where MID='H1'"))
            .rows({{"ID", FieldType::String}, {"MID", FieldType::String}, {"T_L_GOODS_ID", FieldType::String},
                      {"SCRPRICE", FieldType::Float}, {"DISCRATE", FieldType::Float}, {"QTY", FieldType::Float},
                      {"PRICE", FieldType::Float}, {"AMT", FieldType::Float}, {"T_L_YEWUYUAN_ID", FieldType::String},
                      {"T_L_YEWUYUAN_NAME", FieldType::WideString}},
                {{"D1", "H1", "G1", 3.0, 0.8, 2.0, 2.4, 4.8, "", ""}});
        // The header gives back what the lines do not hold: the member and the remark.
        sql.on(QStringLiteral("select * from T_L_HANGUP_NEW where ID='H1'"))
            .rows({{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String},
                      {"T_L_YEWUYUAN_ID", FieldType::String}, {"T_L_YEWUYUAN_NAME", FieldType::WideString},
                      {"REMARK", FieldType::WideString}},
                {{"H1", "C1", "", "", QStringLiteral("等一下")}});
        forms.add(QStringLiteral("TfrmF_CostCash_Sale"));
        // Stands in for the payment dialog. The callback leaves a paid result in Params while the
        // dialog counts as open, so checkout can go on to the save without any input.
        forms.whileOpen(QStringLiteral("TfrmF_CostCash_Sale"), [] {
            CheckoutResult r;
            r.ACTUALAMT = r.CASHCOST = 480;
            r.writeTo(*Params);
        });
    }

    SimulatedCardReader reader;
};

TEST_F(SaleHangupScenarioTest, SuspendThenTakeBackThroughTheCardDialogAndTheList)
{
    start();
    SaleFixture::Prepare();
    // Expectations inside a callback that never runs would pass unnoticed, so this flag and listed
    // below prove that the windows did appear.
    bool ran = false;
    RunOnNextForm<TfrmF_Sale>([&](TfrmF_Sale *sale) {
        ran = true;
        sale->btnClient->click();
        // A failed ASSERT leaves only this lambda, not the test; the checks after the navigation
        // click still run.
        ASSERT_EQ(s(sale->ClientID()), "C1");
        sale->edtBarcode->setText(QStringLiteral("G1"));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        sale->edtREMARK->setText(QStringLiteral("等一下"));
        sale->btnHangup->trigger();
        EXPECT_EQ(s(boxes.last().text), "挂单成功！");
        // Suspending empties the sale and drops the member, "-1" standing for none. What is found
        // after taking the sale back therefore cannot be left over from before.
        EXPECT_EQ(sale->pDataD->qry->recordCount(), 0);
        EXPECT_EQ(s(sale->ClientID()), "-1");

        bool listed = false;
        // Both callbacks are armed before the trigger, since it returns only after the card dialog
        // and the list have been dealt with. Each waits for its own form class, so the list's
        // callback lets the card dialog pass.
        RunOnNextForm<TfrmF_CardInput>([](TfrmF_CardInput *card) { card->btnIC->click(); });
        RunOnNextForm<TfrmF_HangupList>([&](TfrmF_HangupList *list) {
            listed = true;
            EXPECT_EQ(list->pData->qry->recordCount(), 1);
            // No row is selected first; the single row of the list is the one taken.
            list->btnCall->click();
        });
        sale->btnGetHangup->trigger();
        EXPECT_TRUE(listed);
        ASSERT_EQ(sale->pDataD->qry->recordCount(), 1);
        EXPECT_EQ(s(sale->ClientID()), "C1");
        EXPECT_EQ(s(sale->edtREMARK->text()), "等一下");
        sale->btnJieZhang->click();
    });
    // This opens the sale and comes back after the callback above has run, so the flag can be
    // checked directly afterwards.
    main->findChild<QToolButton *>(QStringLiteral("btnLGoodsCost1"))->click();
    ASSERT_TRUE(ran);

    EXPECT_TRUE(sent(QStringLiteral("EXEC PRO_CHECKCARDID 'C1','GOODSCOST'")));
    // Header and lines travel in one statement, so one suspended sale gives one match.
    const QStringList batches = sql.plainTexts().filter(QStringLiteral("insert into T_L_HANGUP_NEW"));
    ASSERT_EQ(batches.size(), 1);
    // The sale put aside is one G1 at the member's price, 2.7. The 4.8 further down belongs to H1
    // as the double returns it, with two pieces at 2.4, so the two amounts are not meant to agree.
    EXPECT_TRUE(batches[0].contains(QStringLiteral("'C1','S1',2.7,'','','等一下','-1',getdate())"))) << s(batches[0]);
    EXPECT_TRUE(sent(QStringLiteral("delete from T_L_HANGUP_NEW where ID='H1'")));
    // The sale is saved at the suspended price 2.4, not the member's 2.7 of today.
    const QStringList execs = sql.plainTexts().filter(QStringLiteral("exec PRO_SAVECOSTGOODSAMT "));
    ASSERT_EQ(execs.size(), 1);
    // Quotes are doubled here because the lines are passed as text inside a string argument of the
    // procedure. The numbers are list price, rate, quantity, price and amount, just as H1 stored
    // them.
    EXPECT_TRUE(execs[0].contains(QStringLiteral("''G1'',3,0.8,2,2.4,4.8,'''',''''")));
    EXPECT_TRUE(execs[0].contains(QStringLiteral(",4.8,'等一下',"))) << s(execs[0]);
}

} // namespace
