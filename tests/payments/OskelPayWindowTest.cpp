/*
 * Opens the TfrmF_OskelPay window against a local HTTP peer and the SQL double, then checks the
 * request that left, the row that was written and the text the operator saw. SetUp puts the
 * relay's address in Config.ini, the merchant's values in AccOpt and a 12.5 yuan payment in
 * Params. A test queues the peer's answer and adjusts Params before open(), because the window
 * runs to its end inside that call. The modal result is 1 after success and 2 after a failure.
 */
#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/TestText.h"

namespace {

const char OskelUnknown[] = "支付结果未知（订单号：T2026003），顾客可能已付款，请在商户后台核实后再收款！";

// The relay is plain HTTP on its own port.
class OskelPayWindowTest : public MobilePayTest
{
protected:
    void SetUp() override
    {
        // Has to run first: the base clears AccOpt, so options inserted before it would be lost.
        MobilePayTest::SetUp();
        relay();
        AccOpt->Insert(QStringLiteral("ShopID"), QStringLiteral("M100"));
        AccOpt->Insert(QStringLiteral("terminal_id"), QStringLiteral("T01"));
        QString sealed; // as the settings form stores it
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with an
        // empty token.
        ASSERT_TRUE(ProtectOption(QStringLiteral("tok-5f1c9e2a7b"), &sealed));
        AccOpt->Insert(QStringLiteral("access_token"), sealed);
        payArgs(QStringLiteral("云POS支付"), QStringLiteral("T2026003"), 12.5, QStringLiteral("2834"));
    }
    // The plain token, not the sealed one: the base TearDown searches ErrorLog.txt and the boxes
    // for it. The token travels in the query string, so a logged request URL would fail every test
    // here that sends one.
    QStringList secrets() const override { return {QStringLiteral("tok-5f1c9e2a7b")}; }
    // Rewrites Config.ini as a whole. With false the [Pay] section stays but holds no OskelPayURL.
    void relay(bool withAddress = true)
    {
        session.dir.writeFile(QStringLiteral("Config.ini"),
            withAddress ? (QLatin1String("[Pay]\r\nOskelPayURL=") + peer.url(QStringLiteral("/?"))).toUtf8()
                        : QByteArray("[Pay]\r\n"));
    }

    HttpPeer peer;
};

} // namespace

TEST_F(OskelPayWindowTest, PaysWithOneGetAndRecordsTheRelayNumber)
{
    // The relay's number holds a quote on purpose; it must arrive doubled in the insert, as
    // 'OS2026''77'.
    peer.enqueue(HttpPeerAnswer::json(R"({"ErrCode":"0","ErrMsg":"","ResponseData":"OS2026'77"})"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 1);
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bAlipayReturn")));
    ASSERT_EQ(peer.requestCount(), 1);
    const HttpPeerRequest request = peer.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/");
    // Compared as one string, so the order of the keys counts too. 12.5 yuan goes out as 1250 fen.
    EXPECT_EQ(request.query,
        "method=SB_BarcodePay&merchant_no=M100&terminal_id=T01&total_fee=1250&access_token=tok-5f1c9e2a7b"
        "&auth_no=2834");
    EXPECT_EQ(sentLike("insert into T_L_OSKELPAY"),
        QStringList {"insert into T_L_OSKELPAY(ID, out_trade_no,transaction_id,total_fee,CREATEDATE, CREATEUSER, "
                     "T_L_SHOP_ID) values(newid(),'T2026003','OS2026''77',12.5,GETDATE(),'U1','S1')"});
    EXPECT_EQ(statuses.last(), "恭喜，支付成功！");
    // The whole list is compared: one wait of 2000 ms on the manual clock, and a further wait such
    // as a polling round would fail here.
    EXPECT_EQ(clock.waits(), QList<int> {2000});
}

// The amount shown, charged and saved is one figure.
TEST_F(OskelPayWindowTest, AmountShownChargedAndSavedAgree)
{
    struct Case
    {
        double amt;
        const char *shown;
        const char *fee;
        const char *saved;
    };
    // The amounts are picked for binary rounding. 0.29 * 100 is slightly below 29 as a double, so
    // cutting it off would charge 28. 1.005 is stored slightly below its decimal value, so it
    // becomes 1.00, and then 100 fen and 1 must follow from that same figure.
    const Case cases[] = {{12.5, "12.50", "1250", ",12.5,"}, {0.29, "0.29", "29", ",0.29,"},
        {1.005, "1.00", "100", ",1,"}, {36, "36.00", "3600", ",36,"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amt);
        // The double collects statements across the loop; without this the single insert expected
        // below would be counted together with those of earlier cases.
        session.sql.clearTexts();
        Params->Insert(QStringLiteral("Amt"), c.amt);
        peer.enqueue(HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"OS1"})"));
        EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 1);
        EXPECT_EQ(s(shownAmount), c.shown);
        EXPECT_EQ(peer.lastRequest().param("total_fee"), c.fee);
        const QStringList inserts = sentLike("insert into T_L_OSKELPAY");
        ASSERT_EQ(inserts.size(), 1);
        // The saved text brings its own commas and must stand directly before GETDATE(), so ",1,"
        // cannot match part of a longer amount or another column.
        EXPECT_TRUE(inserts[0].contains(QString::fromLatin1(c.saved) + "GETDATE()")) << s(inserts[0]);
    }
}

TEST_F(OskelPayWindowTest, EveryFailureEndsWithItsText)
{
    struct Case
    {
        const char *why;
        HttpPeerAnswer answer;
        const char *text;
    };
    // ErrCode comes once as a string and once as a number; both must be read as a refusal.
    const Case cases[] = {
        {"a refusal with its message",
            HttpPeerAnswer::json(R"({"ErrCode":"1","ErrMsg":"余额不足","ResponseData":"x"})"), "余额不足"},
        {"a refusal without a message shows the data",
            HttpPeerAnswer::json(R"({"ErrCode":40,"ErrMsg":"","ResponseData":"付款码无效"})"), "付款码无效"},
        // The relay has no query: a request whose answer is lost or unreadable may have
        // been paid, and the operator is told to look.
        {"a failed request", HttpPeerAnswer::error(500), OskelUnknown},
        {"a dropped connection", HttpPeerAnswer::connectionReset(), OskelUnknown},
        {"no JSON object", HttpPeerAnswer::text("<html>维护中</html>"), OskelUnknown},
        {"no ErrCode", HttpPeerAnswer::json(R"({"ResponseData":"x"})"), OskelUnknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Emptied for each case, or the unknown-result line of one case would satisfy the log
        // check of the next.
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        peer.enqueue(c.answer);
        EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 2);
        EXPECT_EQ(s(LastErrMsg), c.text);
        EXPECT_EQ(s(statuses.last()), c.text);
        // One check for both directions: the unknown result must be in the log, and a plain
        // refusal must not put it there.
        EXPECT_EQ(errorLog().contains(QStringLiteral("移动支付收银窗口：") + QString::fromUtf8(OskelUnknown)),
            QString::fromUtf8(c.text) == QString::fromUtf8(OskelUnknown))
            << s(errorLog());
    }
    EXPECT_EQ(peer.requestCount(), 6) << "one request per flow, never a retry";
    EXPECT_TRUE(sentLike("insert").isEmpty());

    // Without the relay's address nothing is sent.
    relay(false);
    EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 2);
    EXPECT_EQ(s(LastErrMsg), "未设置移动支付服务地址（Config.ini [Pay] OskelPayURL），请联系管理员！");
    // Still the six requests of the loop, so the missing address was noticed before anything was
    // sent.
    EXPECT_EQ(peer.requestCount(), 6);
}

TEST_F(OskelPayWindowTest, ScannedCodeCannotAddKeysOfItsOwn)
{
    // The ampersand must be sent encoded. Then auth_no decodes to the whole scanned text and
    // total_fee stays at 1250; sent raw, the text would add a second total_fee of 1.
    Params->Insert(QStringLiteral("UserKey"), QStringLiteral("2834&total_fee=1"));
    peer.enqueue(HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"OS1"})"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 1);
    const HttpPeerRequest request = peer.lastRequest();
    EXPECT_EQ(request.param("total_fee"), "1250");
    EXPECT_EQ(request.param("auth_no"), "2834&total_fee=1");
}

TEST_F(OskelPayWindowTest, RefundMarksTheRowItWasGiven)
{
    // The same window refunds when this flag is set. TradeNo then carries the relay's number
    // instead of the shop's order number, and OskelPayID names the row to mark.
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    Params->Insert(QStringLiteral("TradeNo"), QStringLiteral("OS2026"));
    Params->Insert(QStringLiteral("Amt"), 0.29);
    Params->Insert(QStringLiteral("OskelPayID"), QStringLiteral("6F9619FF-8B86"));
    peer.enqueue(HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"R1"})"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 1);
    EXPECT_EQ(peer.lastRequest().query,
        "method=SB_Refund&merchant_no=M100&terminal_id=T01&refund_fee=29&access_token=tok-5f1c9e2a7b"
        "&out_trade_no=OS2026");
    // ReturnAmt is copied from the row's own total_fee inside the statement, not taken from the
    // Amt in Params.
    EXPECT_EQ(sentLike("UPDATE T_L_OSKELPAY"),
        QStringList {"UPDATE T_L_OSKELPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy='U1',"
                     "RETURNDATE=GETDATE() WHERE ID='6F9619FF-8B86'"});
    EXPECT_EQ(statuses.last(), "恭喜，移动支付申请退款成功！");
}

TEST_F(OskelPayWindowTest, PaymentTakenButNotRecordedIsLoggedWarnedAndStillPaid)
{
    // The relay has already taken the money when the insert fails, so the window must still return
    // 1. The box gives both numbers, T2026003/OS2026, so the payment can be found.
    session.sql.onPattern(QStringLiteral("^insert into T_L_OSKELPAY")).error(QStringLiteral("表不存在"));
    peer.enqueue(HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"OS2026"})"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_OskelPay")), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("T2026003/OS2026")) << s(boxes.last().text);
    const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("移动支付已收款"));
    ASSERT_EQ(lines.size(), 1) << s(errorLog());
    EXPECT_TRUE(lines[0].contains(QStringLiteral("表不存在")));
    EXPECT_FALSE(errorLog().contains(peer.url(QStringLiteral("/?")))) << "no relay URL in the log";
}
