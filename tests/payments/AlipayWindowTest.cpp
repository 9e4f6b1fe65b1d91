/*
 * Runs the Alipay window against a local HTTPS peer that plays the gateway, with a simulated clock
 * in place of real waiting. A test queues the gateway's replies, opens the window, which then runs
 * to its end, and checks the requests, the status texts, the SQL and the result, where 1 is
 * success and 2 is failure. A payment whose outcome is open is followed by queries until it is
 * settled or a minute has passed. The same window does refunds when a flag in Params asks for it.
 */
#include "foundation/AppVar.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/TestText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Builds a gateway reply: the response object sits under a member named after the method, next to
// a sign field. Asking for another member name is how a test imitates the reply to a pay, query or
// refund request.
QByteArray reply(const char *member, const QJsonObject &response)
{
    return QJsonDocument(QJsonObject {{QLatin1String(member), response}, {"sign", "c2lnbg=="}})
        .toJson(QJsonDocument::Compact);
}

// The complete reply to a paid order, which other tests copy and change. It leaves out
// point_amount, so the insert has to write NULL there, and the shop name contains a quote, so the
// insert has to double it.
const QJsonObject Paid = {{"code", "10000"}, {"msg", "Success"}, {"trade_no", "2026121522001400001"},
    {"out_trade_no", "T2026001"}, {"buyer_user_id", "2088102"}, {"buyer_logon_id", "159****5620"},
    {"total_amount", "88.80"}, {"receipt_amount", "88.80"}, {"buyer_pay_amount", "88.80"},
    {"gmt_payment", "2026-12-15 08:30:02"}, {"store_name", "王's店"}, {"trade_status", "TRADE_SUCCESS"}};

// The order number in this text is the one that SetUp passes to payArgs; the two have to be
// changed together.
const QString AlipayUnknown
    = QStringLiteral("支付结果未知（订单号：T2026001），顾客可能已付款，请在商户后台核实后再收款！");

// Gives a query reply whose code stays 10000, so the query itself succeeded and just the trade
// state decides. A null pointer removes the state altogether, which the window has to treat as
// still waiting.
QJsonObject queried(const char *tradeStatus)
{
    QJsonObject response = Paid;
    if (tradeStatus)
        response.insert("trade_status", tradeStatus);
    else
        response.remove("trade_status");
    return response;
}

class AlipayWindowTest : public MobilePayTest
{
protected:
    void SetUp() override
    {
        MobilePayTest::SetUp();
        // The peer's certificate and the merchant key are made when the fixture is built. A fatal
        // failure here keeps the test body from running without them.
        ASSERT_TRUE(peer.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
        // Points the window at the local peer instead of the real gateway, so no request leaves
        // the machine.
        payConfig(
            QLatin1String("AlipayGateway=") + peer.url(QStringLiteral("/gateway.do")) + QLatin1String("\r\n"), peer);
        AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
        AccOpt->Insert(QStringLiteral("APPKey"), key.privatePem());
        WriteAppKeyFile();
        // The amount is passed as the number 88.8 and the requests carry it as the text 88.8,
        // without a trailing zero. The replies say 88.80, and that is the text the insert stores.
        payArgs(QStringLiteral("【业务：前台销售 | 会员：张三】"), QStringLiteral("T2026001"), 88.8,
            QStringLiteral("284019283746"));
    }
    QStringList secrets() const override
    {
        const QStringList lines = key.privatePem().split(QLatin1Char('\n'));
        return lines.mid(1, 3); // lines of the key's body
    }

    // Each request's fields decoded; checks on the way that the signature is that of
    // the sorted name=value text under the merchant's key.
    QList<QMap<QString, QString>> requests()
    {
        // Returns the requests the peer has recorded since they were last cleared, so a test that
        // loops over cases has to clear them first.
        QList<QMap<QString, QString>> all;
        for (const HttpPeerRequest &request : peer.requests()) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.path, "/gateway.do");
            EXPECT_TRUE(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
            const auto fields = FormFields(request.body);
            QMap<QString, QString> map;
            QStringList names;
            QStringList signedParts;
            for (const auto &[name, value] : fields) {
                map.insert(name, value);
                // The signature cannot cover itself, so it goes into the map but not into the
                // signed text.
                if (name != QLatin1String("sign")) {
                    names << name;
                    signedParts << name + QLatin1Char('=') + value;
                }
            }
            QStringList sorted = names;
            // The fields have to be sent in sorted order already. The signed text is built in the
            // order of arrival, and sorting it here silently would hide a wrong order.
            sorted.sort();
            EXPECT_EQ(names, sorted);
            EXPECT_EQ(fields.last().first, "sign");
            // The signed text is ASCII: Chinese goes only as \u escapes inside biz_content.
            const QString text = signedParts.join(QLatin1Char('&'));
            EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }));
            // The signature is checked after form decoding, so this also shows that its plus
            // signs, slashes and line breaks survive the encoding of the request.
            EXPECT_TRUE(key.verifies(signedParts.join(QLatin1Char('&')), map.value("sign")))
                << "signature does not verify";
            all << map;
        }
        return all;
    }
    static QJsonObject biz(const QMap<QString, QString> &request)
    {
        return QJsonDocument::fromJson(request.value("biz_content").toUtf8()).object();
    }

    // The empty settings object makes the peer speak TLS.
    HttpPeer peer {HttpPeerTls {}};
    OpensslKey key;
};

} // namespace

TEST_F(AlipayWindowTest, PaysAtOnceSignedAndRecordsTheReply)
{
    // The reply has to be queued first, because open() returns when the whole payment is over.
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_pay_response", Paid)));
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 1);
    // The flag for a refund is still off after a normal payment.
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bAlipayReturn")));

    const auto sent = requests();
    ASSERT_EQ(sent.size(), 1);
    const auto &pay = sent[0];
    EXPECT_EQ(s(pay.value("app_id")), "2016001");
    EXPECT_EQ(s(pay.value("method")), "alipay.trade.pay");
    EXPECT_EQ(s(pay.value("charset")), "utf-8");
    EXPECT_EQ(s(pay.value("sign_type")), "RSA");
    // The simulated clock starts at this moment, which makes the time in the request predictable;
    // other tests count on from it.
    EXPECT_EQ(s(pay.value("timestamp")), "2026-12-15 08:30:00");
    EXPECT_TRUE(pay.value("sign").contains(QStringLiteral("\r\n"))) << "the signature keeps its line breaks";
    // The subject's Chinese travels as \u escapes, so the text signed is ASCII.
    EXPECT_TRUE(pay.value("biz_content").contains(QStringLiteral("\\u3010\\u4e1a\\u52a1")))
        << s(pay.value("biz_content"));
    const QJsonObject content = biz(pay);
    EXPECT_EQ(s(content.value("auth_code").toString()), "284019283746");
    EXPECT_EQ(s(content.value("out_trade_no").toString()), "T2026001");
    EXPECT_EQ(s(content.value("scene").toString()), "bar_code");
    EXPECT_EQ(s(content.value("subject").toString()), "【业务：前台销售 | 会员：张三】");
    EXPECT_EQ(s(content.value("total_amount").toString()), "88.8");
    EXPECT_EQ(s(content.value("timeout_express").toString()), "1m");

    // point_amount is absent from the reply: NULL; the store's quote doubled.
    EXPECT_EQ(sentLike("insert into T_L_ALIPAY"),
        QStringList {"insert into T_L_ALIPAY(trade_no, out_trade_no, buyer_user_id, buyer_logon_id, total_amount, "
                     "receipt_amount, buyer_pay_amount, point_amount, gmt_payment, store_name, CREATEUSER, "
                     "T_L_SHOP_ID, APPID) values('2026121522001400001','T2026001','2088102','159****5620','88.80',"
                     "'88.80','88.80',NULL,'2026-12-15 08:30:02','王''s店','U1','S1','2016001')"});
    EXPECT_EQ(statuses.first(), "正在进行支付操作，请稍后……");
    EXPECT_EQ(statuses.last(), "恭喜，支付成功！");
    // The one wait is the 2 seconds for which the final status stays on show. Failed payments end
    // with the same wait, so it closes the expected lists in the other tests too.
    EXPECT_EQ(clock.waits(), QList<int> {2000});
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AlipayWindowTest, OpenPaymentIsQueriedAndTheQueryReplySaved)
{
    // Both codes leave the payment open, so the window must ask again instead of reporting a
    // failure, although the message reads Business Failed.
    for (const char *code : {"10003", "20000"}) {
        SCOPED_TRACE(code);
        // Requests and SQL texts pile up across the loop, so both are emptied for the counts below
        // to hold for one code.
        peer.clearRequests();
        session.sql.clearTexts();
        peer.enqueue(HttpPeerAnswer::json(reply(
            "alipay_trade_pay_response", {{"code", code}, {"msg", "Business Failed"}, {"sub_msg", "等待用户付款"}})));
        QJsonObject fromQuery = Paid;
        // The trade number and the points differ from those in Paid, so the checks on the insert
        // can tell that the saved row comes from the query's reply.
        fromQuery.insert("trade_no", "2026121522009999");
        fromQuery.insert("point_amount", "1.00");
        peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_query_response", fromQuery)));
        EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 1);

        const auto sent = requests();
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(s(sent[1].value("method")), "alipay.trade.query");
        // The query names the shop's own order number and nothing else, since the open pay reply
        // brought no trade number.
        EXPECT_EQ(biz(sent[1]), (QJsonObject {{"out_trade_no", "T2026001"}}));
        const QStringList inserts = sentLike("insert into T_L_ALIPAY");
        ASSERT_EQ(inserts.size(), 1);
        EXPECT_TRUE(inserts[0].contains("values('2026121522009999','T2026001'")) << s(inserts[0]);
        EXPECT_TRUE(inserts[0].contains("'88.80','1.00','2026-12-15")) << s(inserts[0]);
        EXPECT_TRUE(statuses.contains("支付异常，正在查询支付状态……"));
    }
}

// Three requests are expected: the pay request, the query whose signature is refused and the query
// that brings the result. The refusal concerns the query and says nothing about the payment, so it
// must not end in a failure.
TEST_F(AlipayWindowTest, QueryWithARefusedSignatureIsAskedAgain)
{
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_pay_response", {{"code", "10003"}})));
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_query_response",
        {{"code", "40002"}, {"sub_code", "isv.invalid-signature"}, {"sub_msg", "验签出错"}})));
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_query_response", Paid)));
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 1);
    EXPECT_EQ(requests().size(), 3);
    EXPECT_TRUE(statuses.contains("查询异常，正在重新查询支付状态……"));
    EXPECT_EQ(sentLike("insert into T_L_ALIPAY").size(), 1);
}

// The gateway keeps refusing the signature: new requests, each with its own time and
// signature, until the 60 seconds are over (each request takes 5 s on the clock here).
TEST_F(AlipayWindowTest, RefusedSignatureIsRetriedUntilTheMinuteIsOver)
{
    const QByteArray refused = reply("alipay_trade_pay_response",
        {{"code", "40002"}, {"msg", "Invalid Arguments"}, {"sub_code", "isv.invalid-signature"},
            {"sub_msg", "验签出错"}});
    // The reply is captured by value, because the handler is kept in the peer, which outlives this
    // test body's local variables. Moving the clock inside the handler makes a request appear to
    // take 5 seconds.
    peer.setHandler([this, refused](const HttpPeerRequest &) {
        clock.advance(5000);
        return HttpPeerAnswer::json(refused);
    });
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 2);
    const auto sent = requests();
    // Requests start at 0, 5 and so on up to 55 seconds, which makes 12. After the twelfth the
    // clock stands at 60 and no further one is sent.
    EXPECT_EQ(sent.size(), 12);
    EXPECT_EQ(s(sent.first().value("timestamp")), "2026-12-15 08:30:00");
    EXPECT_EQ(s(sent.last().value("timestamp")), "2026-12-15 08:30:55");
    EXPECT_EQ(s(LastErrMsg), "验签出错");
    EXPECT_EQ(statuses.last(), "验签出错");
    EXPECT_TRUE(sentLike("insert").isEmpty());
    // The retries follow one another without a pause; the single entry is the closing 2 seconds.
    EXPECT_EQ(clock.waits(), QList<int> {2000});
}

TEST_F(AlipayWindowTest, EveryFailureEndsWithItsText)
{
    // A query reply that itself says 10003. Its own text must not reach the operator as the
    // reason, because it does not settle whether the money was taken.
    const QByteArray query10003 = reply("alipay_trade_query_response", {{"code", "10003"}, {"sub_msg", "查询等待中"}});
    struct Case
    {
        const char *why;
        QList<HttpPeerAnswer> answers;
        const char *text;
    };
    // The rows fall into four groups. A business failure shows the gateway's sub_msg, except that
    // an invalid payment code gets a text telling the customer to refresh it. A reply that parses
    // but lacks its response or code leaves the earlier error text alone. An unsettled query ends
    // as unknown, and a closed trade is reported as not paid.
    const Case cases[] = {
        {"40002 with another sub_code",
            {HttpPeerAnswer::json(reply("alipay_trade_pay_response",
                {{"code", "40002"}, {"sub_code", "isv.invalid-app-id"}, {"sub_msg", "无效的AppID参数"}}))},
            "无效的AppID参数"},
        {"a payment code that is no longer valid",
            {HttpPeerAnswer::json(reply("alipay_trade_pay_response",
                {{"code", "40004"}, {"sub_code", "ACQ.PAYMENT_AUTH_CODE_INVALID"}, {"sub_msg", "支付失败"}}))},
            "获取顾客账户信息失败，请顾客刷新付款码后重新收款"},
        {"another business failure",
            {HttpPeerAnswer::json(reply("alipay_trade_pay_response",
                {{"code", "40004"}, {"sub_code", "ACQ.TRADE_HAS_SUCCESS"}, {"sub_msg", "交易已被支付"}}))},
            "交易已被支付"},
        {"a query answering 10003 tells nothing: the outcome stays unknown",
            {HttpPeerAnswer::json(reply("alipay_trade_pay_response", {{"code", "10003"}})),
                HttpPeerAnswer::json(query10003)},
            "支付结果未知（订单号：T2026001），顾客可能已付款，请在商户后台核实后再收款！"},
        {"a reply without the response member: the text stays",
            {HttpPeerAnswer::json(R"({"error_response":{"code":"40001"}})")}, "先前的错误"},
        {"a response without code: the text stays",
            {HttpPeerAnswer::json(reply("alipay_trade_pay_response", {{"msg", "?"}}))}, "先前的错误"},
        {"a reply that is no object: the text stays", {HttpPeerAnswer::json("[1,2]")}, "先前的错误"},
        {"a query answering the trade closed",
            {HttpPeerAnswer::json(reply("alipay_trade_pay_response", {{"code", "10003"}})),
                HttpPeerAnswer::json(reply("alipay_trade_query_response", queried("TRADE_CLOSED")))},
            "交易已关闭，顾客未付款"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The late reply is given up after a second; the other rows keep the usual time.
        const bool late = &c == &cases[std::size(cases) - 1];
        payConfig(QLatin1String("AlipayGateway=") + peer.url(QStringLiteral("/gateway.do"))
                + (late ? QLatin1String("\r\nTimeoutSeconds=1\r\n") : QLatin1String("\r\n")),
            peer);
        for (const HttpPeerAnswer &answer : c.answers)
            peer.enqueue(answer);
        // Puts a known text in place before the window opens, so the cases that expect it can show
        // that it was left untouched.
        LastErrMsg = QStringLiteral("先前的错误");
        EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 2);
        EXPECT_EQ(s(LastErrMsg), c.text);
        EXPECT_EQ(s(statuses.last()), c.text);
        EXPECT_FALSE(Params->GetBool(QStringLiteral("bAlipayReturn")));
    }
    // Checked once after the loop, so it covers the cases together: no failure writes a row and
    // none opens a message box.
    EXPECT_TRUE(sentLike("insert").isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

// A pay request whose answer is lost may still have taken the money, and a query that
// finds the order unpaid may be answered paid a moment later: both are asked again
// (4 s after a lost or a waiting answer) until the gateway says paid or closed, or the
// minute is over and the operator is told to look before taking the money again.
TEST_F(AlipayWindowTest, LostAndWaitingAnswersAreQueriedUntilTheOutcomeIsKnown)
{
    const auto pay = [](const QJsonObject &response) {
        return HttpPeerAnswer::json(reply("alipay_trade_pay_response", response));
    };
    const auto query = [](const char *tradeStatus) {
        return HttpPeerAnswer::json(reply("alipay_trade_query_response", queried(tradeStatus)));
    };
    // The JSON breaks off in the middle. Unlike a complete reply without the response member, this
    // counts as a lost answer, so the payment is queried.
    const HttpPeerAnswer broken = HttpPeerAnswer::json(R"({"alipay_trade_pay_response":{"code":)");
    // The queued answers are used up first and afterwards serves the requests that follow. The
    // waits are listed in milliseconds and include the 2 seconds at the end.
    struct Case
    {
        const char *why;
        QList<HttpPeerAnswer> answers;
        HttpPeerAnswer afterwards; // every later request
        int result;
        QString text; // empty: paid
        int requests;
        QList<int> waits;
        const char *shown; // a status the window showed on the way, or nullptr
    };
    // The first query follows the pay request without a pause, and later ones come after 4
    // seconds. With no outcome, queries go out at 0, 4 and so on up to 56 seconds, which is 15
    // queries and, with the pay request, 16 requests. Fifteen waits of 4000 bring the clock to 60
    // seconds, and the closing 2000 follows.
    const Case cases[] = {
        {"the connection drops after the gateway took the pay request; the query says paid",
            {HttpPeerAnswer::connectionReset(), query("TRADE_SUCCESS")}, {}, 1, {}, 2, {2000},
            "支付异常，正在查询支付状态……"},
        {"a query's connection drops once, then it says paid",
            {pay({{"code", "10003"}}), HttpPeerAnswer::connectionReset(), query("TRADE_FINISHED")}, {}, 1, {}, 3,
            {4000, 2000}, "查询异常，正在重新查询支付状态……"},
        {"the customer has not confirmed yet, then has",
            {pay({{"code", "10003"}}), query("WAIT_BUYER_PAY"), query("TRADE_SUCCESS")}, {}, 1, {}, 3, {4000, 2000},
            "等待顾客确认付款……"},
        {"a closed order is not paid", {pay({{"code", "10003"}}), query("TRADE_CLOSED")}, {}, 2,
            QStringLiteral("交易已关闭，顾客未付款"), 2, {2000}, nullptr},
        {"an unreadable pay reply, then the order waits without a trade state for the whole minute", {broken},
            query(nullptr), 2, AlipayUnknown, 16, QList<int>(15, 4000) << 2000, "等待顾客确认付款……"},
        {"the gateway cannot be reached for the whole minute", {HttpPeerAnswer::error(502, "bad gateway")},
            HttpPeerAnswer::connectionReset(), 2, AlipayUnknown, 16, QList<int>(15, 4000) << 2000, nullptr},
        // Last: the late answer still holds one of the peer's threads afterwards, and the
        // request is given up after a second.
        {"a pay reply that never comes; the query says paid", {pay(Paid).delayed(2500), query("TRADE_SUCCESS")}, {}, 1,
            {}, 2, {2000}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The late reply is given up after a second; the other rows keep the usual time.
        const bool late = &c == &cases[std::size(cases) - 1];
        payConfig(QLatin1String("AlipayGateway=") + peer.url(QStringLiteral("/gateway.do"))
                + (late ? QLatin1String("\r\nTimeoutSeconds=1\r\n") : QLatin1String("\r\n")),
            peer);
        peer.clearRequests();
        session.sql.clearTexts();
        // Empties the log so that the checks on it see the entries of this case alone.
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        for (const HttpPeerAnswer &answer : c.answers)
            peer.enqueue(answer);
        peer.setDefaultAnswer(c.afterwards);
        // The clock keeps its list of waits across the cases, so the entries from before this one
        // are cut off for the comparison.
        const qsizetype waitsBefore = clock.waits().size();
        EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), c.result);
        EXPECT_EQ(peer.requestCount(), c.requests);
        EXPECT_EQ(clock.waits().mid(waitsBefore), c.waits);
        QStringList methods;
        for (const auto &request : requests())
            methods << request.value("method");
        // After the first request there may be just queries. Sending the pay request again after a
        // lost answer could take the money twice.
        EXPECT_EQ(methods.mid(1), QStringList(c.requests - 1, QStringLiteral("alipay.trade.query")));
        if (c.shown) {
            EXPECT_TRUE(statuses.contains(QString::fromUtf8(c.shown))) << c.shown;
        }
        // An empty text marks a case that ends paid: one row is booked and the log holds no
        // warning. The checks after the continue are for the cases that failed.
        if (c.text.isEmpty()) {
            EXPECT_EQ(sentLike("insert into T_L_ALIPAY").size(), 1);
            EXPECT_EQ(statuses.last(), "恭喜，支付成功！");
            EXPECT_FALSE(errorLog().contains("支付结果未知"));
            continue;
        }
        EXPECT_EQ(s(LastErrMsg), s(c.text));
        EXPECT_EQ(s(statuses.last()), s(c.text));
        EXPECT_TRUE(sentLike("insert").isEmpty()) << "nothing is booked that was not paid";
        // The log entry is tied to the unknown outcome, which somebody has to look into later. A
        // closed order is settled, so it must not leave one.
        EXPECT_EQ(errorLog().contains(QStringLiteral("支付宝收银台：") + AlipayUnknown), c.text == AlipayUnknown)
            << s(errorLog());
    }
}

TEST_F(AlipayWindowTest, RefundSendsTheAmountAsPassedAndMarksTheRow)
{
    // This flag switches the window from paying to refunding. The window clears it when it is
    // done, so it has to be set again before each refund.
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    Params->Insert(QStringLiteral("TradeNo"), QStringLiteral("2026121522001400001"));
    // The amount is a text here and has to reach the gateway as 88.80. Passing it through a number
    // would drop the last zero.
    Params->Insert(QStringLiteral("refund_amount"), QStringLiteral("88.80"));
    Params->Insert(QStringLiteral("AlipayID"), QStringLiteral("7'1"));
    // The first answer refuses the signature and the second accepts the refund, so a refund is
    // also sent again after such a refusal, which explains the two requests.
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_refund_response",
        {{"code", "40002"}, {"sub_code", "isv.invalid-signature"}, {"sub_msg", "验签出错"}})));
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_refund_response",
        {{"code", "10000"}, {"trade_no", "2026121522001400001"}, {"refund_fee", "88.80"}})));
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 1);
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bAlipayReturn")));
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(s(sent[1].value("method")), "alipay.trade.refund");
    EXPECT_EQ(biz(sent[1]), (QJsonObject {{"trade_no", "2026121522001400001"}, {"refund_amount", "88.80"}}));
    // The refunded amount is copied from the row's own total by the SQL, not taken from the
    // parameter. The quote in the id 7'1 is doubled.
    EXPECT_EQ(sentLike("UPDATE T_L_ALIPAY"),
        QStringList {"UPDATE T_L_ALIPAY SET IsReturn=1,ReturnAmt=total_amount,ReturnEmploy='U1',"
                     "RETURNDATE=GETDATE() WHERE ID='7''1'"});
    EXPECT_EQ(statuses.last(), "恭喜，支付宝申请退款成功！");

    // Removes the update of the successful refund; otherwise the check that the refused one leaves
    // the row unmarked would find it.
    session.sql.clearTexts();
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_refund_response",
        {{"code", "40004"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"}})));
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 2);
    EXPECT_EQ(s(LastErrMsg), "交易不存在");
    EXPECT_TRUE(sentLike("UPDATE").isEmpty());
}

// Money taken without its record: the reply goes to the log, the operator is warned
// with the trade number, and the sale goes on (the customer has paid).
TEST_F(AlipayWindowTest, PaymentTakenButNotRecordedIsLoggedWarnedAndStillPaid)
{
    session.sql.onPattern(QStringLiteral("^insert into T_L_ALIPAY")).error(QStringLiteral("磁盘已满"));
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_pay_response", Paid)));
    // The result is still 1 although the insert fails, because a failure here could lead the
    // cashier to take the money a second time.
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("T2026001/2026121522001400001")) << s(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains("支付宝已收款")) << s(boxes.last().text);
    // Splitting the log into lines and keeping those with the marker shows that the event was
    // written as one single entry.
    const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("支付宝已收款"));
    ASSERT_EQ(lines.size(), 1) << s(errorLog());
    // The entry has to carry enough to enter the payment by hand: the trade and order numbers, the
    // payer, the amount and the time from the reply, together with the database's error.
    for (const char *part : {"2026121522001400001", "T2026001", "159****5620", "\"total_amount\":\"88.80\"",
             "2026-12-15 08:30:02", "磁盘已满"})
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(part))) << part;

    // The same for a refund whose mark fails.
    boxes.clear();
    session.sql.onPattern(QStringLiteral("^UPDATE T_L_ALIPAY")).error(QStringLiteral("连接中断"));
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    Params->Insert(QStringLiteral("TradeNo"), QStringLiteral("2026121522001400001"));
    // This reply holds nothing but its code, so the trade number in the warning must come from the
    // TradeNo parameter.
    peer.enqueue(HttpPeerAnswer::json(reply("alipay_trade_refund_response", {{"code", "10000"}})));
    EXPECT_EQ(open(QStringLiteral("TfrmF_Alipay")), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("支付宝退款已成功")) << s(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains("2026121522001400001"));
    EXPECT_EQ(errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("支付宝退款已成功")).size(), 1);
}
