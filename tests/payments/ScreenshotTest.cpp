#include "payments/F_CostCash_Sale.h"
#include "payments/F_CouponClient.h"
#include "tests/payments/PaymentsFixture.h"
#include "tests/support/ScreenSheet.h"

#include <QLineEdit>
#include <QTest>

// The checkout as the operator sees it, a member paying part from the balance, part in
// cash, with Alipay waiting for a scan, and below it the member's coupon list; run on
// request under a real display:
// TESMAR_SCREENSHOT=/tmp/checkout.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(PaymentsTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    Params->Insert(QStringLiteral("CallType"), QStringLiteral("SPXF"));
    Params->Insert(QStringLiteral("CostAmt"), 12888.5);
    Params->Insert(QStringLiteral("ClientID"), QStringLiteral("C1"));
    Params->Insert(QStringLiteral("ClientName"), QStringLiteral("王五"));
    Params->Insert(QStringLiteral("AMT"), 300);
    Params->Insert(QStringLiteral("JF"), 1200);
    AccOpt->Insert(QStringLiteral("CANJFDX"), QStringLiteral("1"));
    AccOpt->Insert(QStringLiteral("JFDXNUM"), QStringLiteral("100"));
    AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016"));
    answerCoupons(QStringLiteral("C1"), {QStringLiteral("Q1"), QStringLiteral("Q2")});
    TfrmF_CostCash_Sale dialog;
    dialog.setReleasedByCaller(true);
    dialog.show();
    QTest::qWait(100);
    dialog.SetChkEnable(Tender::Cash, 1);
    dialog.row(Tender::Cash).amount->setText(QStringLiteral("12500"));
    dialog.SetChkEnable(Tender::Alipay, 1);
    QTest::qWait(100);
    const QPixmap checkout = dialog.grab();

    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
    TfrmF_CouponClient picker;
    picker.setReleasedByCaller(true);
    picker.show();
    QTest::qWait(100);
    const QPixmap coupons = picker.grab();

    EXPECT_TRUE(SaveStackedShots({checkout, coupons}, target));
}
