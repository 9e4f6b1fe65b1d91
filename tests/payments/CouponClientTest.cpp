/*
 * Drives the coupon picker through its widgets, alone and from the checkout that opens it. The
 * member's ID goes from SysSQLArgs into an exec PRO_USR call, the SQL double's rows fill the grid,
 * and the outcome comes back through Params as ModalResult and CouponCode. The answers have to be
 * registered before the picker is shown, because showing it already reads the coupons. Message
 * boxes are recorded in boxes, so a test can check what was said and that nothing else was.
 */
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "foundation/FormOpen.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/F_CouponClient.h"
#include "tests/payments/PaymentsFixture.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using platform::MessageKind;

namespace {

class CouponClientTest : public PaymentsTest
{
protected:
    void SetUp() override
    {
        PaymentsTest::SetUp();
        // The apostrophe is deliberate: C'1 has to reach the database as C''1. If the picker left
        // it single, the call would not match the answers registered for C''1.
        SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C'1"));
    }
};

} // namespace

TEST_F(CouponClientTest, ListsTheMembersCouponsSearchesAndPicks)
{
    answerCoupons(QStringLiteral("C''1"), {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")});
    // The third argument is the search text. The opening call without it gets three coupons and
    // the call for Q2 gets one, so the row count tells which call filled the grid.
    answerCoupons(QStringLiteral("C''1"), {QStringLiteral("Q2")}, QStringLiteral("Q2"));
    // The step has to be in place before ShowModalByName, which does not return until the picker
    // closes.
    RunOnNextModal([](QWidget *dialog) {
        auto *grid = dialog->findChild<controls::GridView *>(QStringLiteral("grdData"))->table();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("可用电子券"));
        EXPECT_EQ(grid->model()->rowCount(), 3);
        EXPECT_EQ(grid->model()->headerData(2, Qt::Vertical).toInt(), 3) << "rows numbered from 1";
        auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("edtCoupon"));
        QTest::keyClicks(search, "Q2");
        QTest::keyClick(search, Qt::Key_Return);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_TRUE(dialog->isVisible()) << "Enter in the search box searches";
        const QModelIndex first = grid->model()->index(0, 0);
        // visualRect is in viewport coordinates, so the clicks go to the viewport and not to the
        // table itself.
        const QPoint at = grid->visualRect(first).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at); // a double click follows a press
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // A picker left open would keep ShowModalByName waiting, so the failure is noted and the
        // window closed by hand.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "a double click on a row picks it";
            dialog->close();
        }
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CouponClient")));
    // A pick gives 1, against the 2 that Cancel gives in the last test.
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
    EXPECT_EQ(Params->GetString(QStringLiteral("CouponCode")), QStringLiteral("Q2"));
    // Two calls in this order, the opening read and the search: picking a row reads nothing more.
    EXPECT_EQ(session.sql.plainTexts().filter(QStringLiteral("exec PRO_USR")),
        QStringList({couponCall("C''1"), couponCall("C''1", "Q2")}))
        << qPrintable(session.sql.plainTexts().join(QLatin1Char('\n')));
}

// An empty answer and a failed call both leave an empty grid, and OK on an empty grid has to warn
// and keep the picker open.
TEST_F(CouponClientTest, NoUsableCouponAnswersAndStaysOpen)
{
    struct Case
    {
        const char *why;
        std::function<void(SqlDouble &)> answer;
    };
    const Case cases[] = {
        {"no rows", [this](SqlDouble &) { answerCoupons(QStringLiteral("C''1"), {}); }},
        {"the call fails", [](SqlDouble &sql) { sql.on(couponCall("C''1")).error(QStringLiteral("找不到存储过程")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared before the picker is shown, so the count of 1 after OK also proves that the
        // failed read put up no box of its own.
        boxes.clear();
        c.answer(session.sql);
        TfrmF_CouponClient picker;
        // The picker is a local of this round. If it deleted itself on closing, it would be
        // destroyed a second time at the end of the scope.
        picker.setReleasedByCaller(true);
        picker.show();
        EXPECT_EQ(picker.grdData->model()->rowCount(), 0);
        picker.btnOK->click();
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(boxes.count(), 1);
        // EXPECT_EQ lets the test run on, and last() needs at least one box, so the round ends
        // here without one.
        if (boxes.count() == 0)
            continue;
        EXPECT_EQ(boxes.last().text, QStringLiteral("无可用电子券！"));
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    }
}

TEST_F(CouponClientTest, GridTakesTheModuleStylesAndF5SavesItsLayout)
{
    answerCoupons(QStringLiteral("C''1"), {QStringLiteral("Q1")});
    TfrmF_CouponClient picker;
    picker.setReleasedByCaller(true);
    picker.show();
    controls::GridView *grid = picker.grdData;
    // Gives the visible columns as field:caption:width in the order of their index, not of their
    // place on screen. Hidden columns are left out.
    auto shown = [grid] {
        QStringList out;
        for (int i = 0; i < grid->columnCount(); ++i) {
            if (grid->isColumnVisible(i))
                out << QStringLiteral("%1:%2:%3")
                           .arg(grid->column(i).fieldName, grid->column(i).shownCaption())
                           .arg(grid->columnWidth(i));
        }
        return out;
    };
    EXPECT_EQ(shown(), QStringList({"CODE:电子券号:120", "NAME:名称:200"}));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable) << "the list is read-only";

    // Changes the open grid alone; the new 150 should turn up in the batch that F5 sends.
    grid->setColumnWidth(grid->findColumn("NAME"), 150);
    session.sql.clearTexts();
    QTest::keyClick(grid->table(), Qt::Key_F5);
    ASSERT_EQ(session.sql.plainTexts().size(), 1);
    const QString batch = session.sql.lastText();
    // The old styles' delete shares a transaction with the new rows. With XACT_ABORT ON a failing
    // statement rolls the delete back too, so the module is not left without styles.
    EXPECT_TRUE(
        batch.startsWith("SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_STYLE where mod='VIW_T_L_COUPON_CLIENT';"));
    EXPECT_TRUE(batch.contains("'VIW_T_L_COUPON_CLIENT','NAME','名称',150,0,"));
    // AMT is missing from the visible columns above but is saved all the same, with 1 where NAME
    // has 0.
    EXPECT_TRUE(batch.contains("'VIW_T_L_COUPON_CLIENT','AMT','面额',60,1,"));
    EXPECT_EQ(boxes.count(), 0);

    // A refused save keeps the old styles and says why.
    session.sql.onPattern("^SET XACT_ABORT ON").error(QStringLiteral("拒绝写入"));
    QTest::keyClick(grid->table(), Qt::Key_F5);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("拒绝写入")));
    EXPECT_TRUE(picker.isVisible());

    // The style dialog closing with OK brings its styles into the open grid.
    couponStyles({{"AMT", "金额", 90, 0}, {"CODE", "券号", 100, 0}, {"NAME", "名称", 200, 1}});
    // The stubbed dialog closes with OK at once, so the new styles must be registered before F6 is
    // pressed.
    StubWindow::log.results[QStringLiteral("TfrmF_SetStyle")] = mrOk;
    QTest::keyClick(grid->table(), Qt::Key_F6);
    EXPECT_EQ(shown(), QStringList({"CODE:券号:100", "AMT:金额:90"}));
    // shown() lists by index and so puts CODE first. The place on screen follows the new styles,
    // where AMT comes before CODE.
    EXPECT_LT(grid->columnPosition(grid->findColumn("AMT")), grid->columnPosition(grid->findColumn("CODE")));
}

TEST_F(CouponClientTest, F6OpensTheColumnStylesOfTheModule)
{
    answerCoupons(QStringLiteral("C''1"), {QStringLiteral("Q1")});
    TfrmF_CouponClient picker;
    picker.setReleasedByCaller(true);
    picker.show();
    QTest::keyClick(picker.grdData->table(), Qt::Key_F6);
    EXPECT_EQ(StubWindow::log.opened, QStringList {QStringLiteral("TfrmF_SetStyle")});
    EXPECT_EQ(StubWindow::log.seen[QStringLiteral("TfrmF_SetStyle")][QStringLiteral("ModName")],
        QStringLiteral("VIW_T_L_COUPON_CLIENT"));
    // Without the style dialog the key does nothing and the picker stays usable.
    platform::UnregisterFormClass(QStringLiteral("TfrmF_SetStyle"));
    QTest::keyClick(picker.grdData->table(), Qt::Key_F6);
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CouponClientTest, CancelLeavesTheCheckoutCouponAlone)
{
    Params->Insert(QStringLiteral("CallType"), QStringLiteral("SPXF"));
    Params->Insert(QStringLiteral("CostAmt"), 100);
    Params->Insert(QStringLiteral("ClientID"), QStringLiteral("C1"));
    Params->Insert(QStringLiteral("AMT"), 100);
    // Registered for C1, the ClientID given to the checkout, and not for the C'1 of SetUp.
    answerCoupons(QStringLiteral("C1"), {QStringLiteral("Q1")});
    TfrmF_CostCash_Sale checkout;
    checkout.setReleasedByCaller(true);
    checkout.show();
    RunOnNextModal([](QWidget *picker) {
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(checkout.lblCouponClient, Qt::LeftButton);
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 2);
    EXPECT_FALSE(checkout.model().state(Tender::Coupon).selected);
    // The model counts in hundredths: 100 becomes 10000. The cancelled coupon took nothing off the
    // card's share.
    EXPECT_EQ(checkout.model().state(Tender::Card).amount, 10000);
    // The picker takes its member from this entry, so the checkout's C1 must have replaced the C'1
    // of SetUp.
    EXPECT_EQ(SysSQLArgs->GetString(QStringLiteral("T_L_CLIENT_ID")), QStringLiteral("C1"));
}
