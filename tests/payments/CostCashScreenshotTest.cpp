#include "tests/payments/CostCashTabsFixture.h"
#include "tests/support/ScreenSheet.h"

// The tabbed checkouts as the operator sees them, one below the other: the consumption
// paying from the balance, points and cash with the password panel, its Alipay tab after
// a scan that failed (the manual query offered), and the charge paying in cash and by
// bank card; run on request under a real display:
// TESMAR_SCREENSHOT=/tmp/costcash.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(CostCashTabsTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    AccOpt->Insert(QStringLiteral("CANJFDX"), 1);
    AccOpt->Insert(QStringLiteral("JFDXNUM"), 100);
    AccOpt->Insert(QStringLiteral("GoodsCostPass"), 1);
    AccOpt->Insert(QStringLiteral("PayWay"), QStringLiteral("余额"));
    member("SPXF", 1288.5, 300, 12000);
    QList<QPixmap> shots;
    {
        auto d = show<TfrmF_CostCash>();
        type(d.get(), "edtEJF", "100");
        type(d.get(), "edtECASH", "900");
        type(d.get(), "edtBANKNO", "");
        QTest::qWait(100);
        shots << d->grab();
        peer.enqueue(HttpPeerAnswer::json(
            alipayReply("alipay_trade_pay_response", {{"code", "40004"}, {"sub_msg", "买家余额不足"}})));
        press(d.get(), Qt::Key_F2);
        TypeText(find(d.get(), "edtAlipayInput"), "284019283746");
        press(find(d.get(), "edtAlipayInput"), Qt::Key_Return);
        QTest::qWait(100);
        shots << d->grab();
    }
    member("CZCZ", 500);
    AccOpt->Insert(QStringLiteral("CZCZPass"), 1);
    AccOpt->Insert(QStringLiteral("PayWay"), QStringLiteral("现金"));
    auto d = show<TfrmF_CostCash1>();
    type(d.get(), "edtECASH", "200");
    click(d.get(), "chkBANK");
    type(d.get(), "edtBANKNO", "6222 0000 1234 5678");
    QTest::qWait(100);
    shots << d->grab();
    EXPECT_TRUE(SaveStackedShots(shots, target));
}
