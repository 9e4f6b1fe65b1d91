#include "payments/CheckoutTails.h"
#include "payments/PaidFailure.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/TestText.h"

namespace {

CheckoutResult taken(Fen alipay, Fen weixin, Fen relay, const char *tradeNo, Fen cash = 0)
{
    CheckoutResult r;
    r.ALIPAYCOST = alipay;
    r.WXPAYCOST = weixin;
    r.OSKELCOST = relay;
    r.CASHCOST = cash;
    r.TRADENO = QString::fromLatin1(tradeNo);
    return r;
}

using PaidFailureTest = MobilePayTest;

} // namespace

// The second line names every mobile amount the checkout took, to the fen, and the
// order number of a scan; nothing when no mobile money was taken.
TEST_F(PaidFailureTest, LineNamesTheMoneyAlreadyTaken)
{
    const struct
    {
        const char *why;
        CheckoutResult result;
        const char *line;
    } cases[] = {
        {"cash only, even with an order number left", taken(0, 0, 0, "T1", 8880), ""},
        {"a scanned Alipay payment", taken(8880, 0, 0, "T2026121508000007"),
            "顾客已付款：支付宝 88.80元，订单号：T2026121508000007。请勿重复收款，此笔款项可在支付记录中查到。"},
        {"a WeChat Pay receipt on the personal account has no order", taken(0, 5, 0, ""),
            "顾客已付款：微信 0.05元。请勿重复收款，此笔款项可在支付记录中查到。"},
        {"a large relay payment", taken(0, 0, 123456789, "R9"),
            "顾客已付款：云POS 1234567.89元，订单号：R9。请勿重复收款，此笔款项可在支付记录中查到。"},
        {"a personal Alipay receipt and a relay scan", taken(1000, 0, 2050, "R10"),
            "顾客已付款：支付宝 10.00元、云POS 20.50元，订单号：R10。请勿重复收款，此笔款项可在支付记录中查到。"},
        {"a negative amount is no payment", taken(-100, 0, 0, "T3"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(s(MobilePaidLine(c.result)), c.line);
    }
}

// The caller's own box keeps its text and caption; the paid line follows it and goes to
// ErrorLog.txt as one line with the server's text.
TEST_F(PaidFailureTest, BoxAndLogCarryTheLine)
{
    ShowSaveFailure(
        QStringLiteral("消费失败，请联系管理员！"), QStringLiteral("错误"), taken(0, 0, 0, ""), QStringLiteral("死锁"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(s(boxes.last().text), "消费失败，请联系管理员！");
    EXPECT_TRUE(errorLog().isEmpty()) << s(errorLog());

    ShowSaveFailure(QStringLiteral("计次套餐失败，请联系管理员！"), QStringLiteral("错误"), taken(0, 3050, 0, "W7"),
        QStringLiteral("第 1 行:\r\n违反了 PRIMARY KEY 约束"));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(s(boxes.last().caption), "错误");
    const QString line
        = QStringLiteral("顾客已付款：微信 30.50元，订单号：W7。请勿重复收款，此笔款项可在支付记录中查到。");
    EXPECT_EQ(s(boxes.last().text), s(QStringLiteral("计次套餐失败，请联系管理员！\n") + line));
    const QStringList lines = errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << s(errorLog());
    EXPECT_TRUE(lines[0].endsWith(line + QStringLiteral(" 第 1 行: 违反了 PRIMARY KEY 约束"))) << s(lines[0]);
}
