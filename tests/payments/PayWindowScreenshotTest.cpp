/*
 * Drives the payment windows against local peers whose replies keep them waiting or cut them off,
 * and saves one stacked picture of them. The peers and the payment settings are set up first, then
 * each row of a table opens one window. The window is modal, so the picture is taken from the
 * clock's pump hook while the open call is still running. The pictures collect in table order and
 * are written out at the end.
 */
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/ScreenSheet.h"

#include <QProcess>
#include <QStandardPaths>

// The three payment windows while they wait for their gateway, one below the other; run
// on request under a real display:
// TESMAR_SCREENSHOT=/tmp/paywindows.png QT_QPA_PLATFORM=xcb xvfb-run -a ...
TEST_F(MobilePayTest, PayWindowsScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // The wait animation beside the program, when ImageMagick can draw one.
    if (!QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty()) {
        QProcess convert;
        convert.start(QStringLiteral("convert"),
            {"-size", "48x48", "xc:white", "-fill", "#1e90ff", "-draw", "circle 24,24 24,6", "-fill", "white", "-draw",
                "circle 24,24 24,14", session.dir.filePath(QStringLiteral("wait01.gif"))});
        // The result is not checked: if the drawing fails or takes over 30 seconds, the test goes
        // on without it.
        convert.waitForFinished(30000);
    }
    HttpPeer gateway {HttpPeerTls {}};
    HttpPeer relay;
    ASSERT_TRUE(gateway.isReady());
    payConfig(QLatin1String("AlipayGateway=") + gateway.url(QStringLiteral("/gateway.do"))
            + QLatin1String("\r\nWXPayHost=") + gateway.url(QString()) + QLatin1String("\r\nOskelPayURL=")
            + relay.url(QStringLiteral("/?")) + QLatin1String("\r\n"),
        gateway);
    // One body carries both the pay and the query response, so either call to this path finds its
    // own part, and both say the buyer has yet to pay.
    gateway.answerPath("/gateway.do",
        HttpPeerAnswer::json(R"({"alipay_trade_pay_response":{"code":"10003","sub_msg":"等待用户付款"},)"
                             R"("alipay_trade_query_response":{"code":"10000","trade_status":"WAIT_BUYER_PAY"}})"));
    gateway.setDefaultAnswer(HttpPeerAnswer::text(
        "<xml><return_code>SUCCESS</return_code><result_code>FAIL</result_code><err_code>USERPAYING</err_code>"
        "<err_code_des>需要用户输入支付密码</err_code_des></xml>",
        "text/xml"));
    relay.setDefaultAnswer(HttpPeerAnswer::json(R"({"ErrCode":"1","ErrMsg":"余额不足"})"));

    struct Shot
    {
        const char *className;
        const char *waitingStatus;
        double amt;
        bool relayLost; // the relay drops the connection
    };
    // The row with relayLost has to stay last, because the reset it sets on the relay is not
    // undone for later rows.
    const Shot shots[] = {{"TfrmF_Alipay", "等待顾客确认付款……", 88.8, false},
        {"TfrmF_WXPay", "正在进行支付请求……", 12.5, false}, {"TfrmF_OskelPay", "正在进行支付操作，请稍后……", 36, false},
        {"TfrmF_OskelPay", "支付结果未知（订单号：20261215083000123），顾客可能已付款，请在商户后台核实后再收款！", 36,
            true}};
    QList<QPixmap> pictures;
    for (const Shot &shot : shots) {
        if (shot.relayLost)
            relay.setDefaultAnswer(HttpPeerAnswer::connectionReset());
        QPixmap picture;
        // Set before open(), since the picture must exist by the time that call returns.
        clock.onPump = [&] {
            QWidget *window = QApplication::activeModalWidget();
            auto *info = window ? window->findChild<QLabel *>(QStringLiteral("lblInfo")) : nullptr;
            // The status text picks the moment, and the null check keeps the first picture if the
            // hook runs again.
            if (picture.isNull() && info && info->text() == QString::fromUtf8(shot.waitingStatus)) {
                QTest::qWait(300);
                picture = window->grab();
            }
        };
        payArgs(QStringLiteral("【业务：前台销售 | 会员：张三】"), QStringLiteral("20261215083000123"), shot.amt,
            QStringLiteral("284019283746"));
        open(QString::fromLatin1(shot.className));
        EXPECT_FALSE(picture.isNull()) << shot.className;
        pictures << picture;
    }
    EXPECT_TRUE(SaveStackedShots(pictures, target));
}
