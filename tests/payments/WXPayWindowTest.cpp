/*
 * Runs the WeChat payment window against a TLS peer that plays the payment API, for payments,
 * order queries and refunds. A test queues the replies, sets options and Params, and calls open(),
 * which gives 1 for success and 2 for a failure or an unknown outcome. It then checks the XML that
 * was sent, the SQL, the status texts, LastErrMsg and the waits noted by the test clock. The
 * helpers at the top read the requests and work out the expected sign on their own, so the
 * window's signing is checked against a second calculation. The bAlipayReturn parameter chooses
 * between payment and refund and must be set before each refund.
 */
#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "foundation/TextUtils.h"
#include "payments/PayRecord.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/TestText.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The request's elements in their order, as the API reads them.
QList<QPair<QString, QString>> elements(const QByteArray &xml)
{
    QList<QPair<QString, QString>> out;
    QXmlStreamReader reader(xml);
    // The root is depth 1 and its fields are depth 2. For <xml><a>1</a></xml> the count goes 1, 2,
    // back to 1 by hand after the text is read, then 0 at the root's end.
    int depth = 0;
    // Broken XML ends the loop too, because atEnd() is true after an error; the fields read until
    // then are returned.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            --depth;
        } else if (reader.isStartElement() && ++depth == 2) {
            // Copied before the reader moves on, since name() only refers to the reader's own
            // storage.
            const QString name = reader.name().toString();
            out.append({name, reader.readElementText()}); // reads past its end element
            --depth;
        }
    }
    return out;
}

// Keeps the order of the document, so comparing with a literal list checks the order of the fields
// as well as their presence.
QStringList names(const QList<QPair<QString, QString>> &fields)
{
    QStringList list;
    for (const auto &field : fields)
        list << field.first;
    return list;
}

// A missing field gives a null string, which compares equal to "". Whether a field is present at
// all has to be checked through names(), as is done for sub_mch_id.
QString value(const QList<QPair<QString, QString>> &fields, const char *name)
{
    for (const auto &[n, v] : fields) {
        if (n == QLatin1String(name))
            return v;
    }
    return {};
}

// The sign as the API computes it: MD5 over the other fields sorted by name, then the key.
QString expectedSign(QList<QPair<QString, QString>> fields, const QString &key)
{
    // The list is a copy, so removing and sorting leave the caller's fields in document order.
    fields.removeIf([](const auto &f) { return f.first == QLatin1String("sign"); });
    std::sort(fields.begin(), fields.end());
    QStringList parts;
    for (const auto &[n, v] : fields)
        parts << n + QLatin1Char('=') + v;
    // Added after the sort, so the key stays last whatever the names are. Fields b=2 and a=1 with
    // the key K give "a=1&b=2&key=K", whose MD5 is written as upper-case hex.
    parts << QLatin1String("key=") + key;
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('&')).toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray xmlReply(const QList<QPair<const char *, const char *>> &fields)
{
    // Values go into CDATA sections, so markup characters in them need no escaping.
    QByteArray xml = "<xml>\n";
    for (const auto &[n, v] : fields)
        xml += QByteArray("<") + n + "><![CDATA[" + v + "]]></" + n + ">\n";
    return xml + "</xml>";
}

// Serves as the answer to a payment and to a query, since it has both result_code and trade_state.
// The fee of 1250 fen matches the 12.5 yuan set in SetUp. The quote in bank_type tests the
// escaping in the SQL, and the absent coupon_fee has to be stored as NULL.
const QList<QPair<const char *, const char *>> PaidReply
    = {{"return_code", "SUCCESS"}, {"return_msg", "OK"}, {"appid", "wx100"}, {"mch_id", "1900"},
        {"result_code", "SUCCESS"}, {"openid", "oUpF8uMuA"}, {"bank_type", "CMB'DEBIT"}, {"total_fee", "1250"},
        {"cash_fee", "1250"}, {"cash_fee_type", "CNY"}, {"transaction_id", "4200001"}, {"out_trade_no", "T2026002"},
        {"time_end", "20261215083004"}, {"trade_state", "SUCCESS"}};

// Contains the order number given to payArgs in SetUp, so the two have to change together.
const QString WXUnknown
    = QStringLiteral("支付结果未知（订单号：T2026002），顾客可能已付款，请在商户后台核实后再收款！");

class WXPayWindowTest : public MobilePayTest
{
protected:
    void SetUp() override
    {
        MobilePayTest::SetUp();
        // The peer can't serve TLS without its certificates. A fatal failure in SetUp keeps the
        // test body from running, which would otherwise report misleading connection errors.
        ASSERT_TRUE(peer.isReady()) << "openssl could not make the test's certificates";
        config();
        AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
        AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
        // As the settings form stores it: sealed.
        QString sealed;
        ASSERT_TRUE(ProtectOption(QStringLiteral("MerchantKey0123456789abcdefABCDEF"), &sealed));
        AccOpt->Insert(QStringLiteral("WXSecret"), sealed);
        AccOpt->Insert(QStringLiteral("WXAppIDS"), QStringLiteral("wx200"));
        AccOpt->Insert(QStringLiteral("WXSHOPIDS"), QStringLiteral("2900"));
        // Stored unsealed, unlike the merchant key above, so the sign tests cover both ways a key
        // can be stored.
        AccOpt->Insert(QStringLiteral("WXSecretS"), QStringLiteral("ProviderKey0123456789abcdefABCDEF"));
        // The default order: 12.5 yuan, order T2026002. Tests that need another amount or a refund
        // overwrite single parameters afterwards.
        payArgs(QStringLiteral("【业务：前台销售】"), QStringLiteral("T2026002"), 12.5, QStringLiteral("134567890123"));
    }
    // The merchant key is listed in plain text and not as the sealed value that the option holds.
    QStringList secrets() const override
    {
        return {QStringLiteral("MerchantKey0123456789abcdefABCDEF"),
            QStringLiteral("ProviderKey0123456789abcdefABCDEF"), HttpPeer::clientCertPassword()};
    }
    // The argument holds further settings lines, each with its own line end. The host is given
    // without a path; the window adds paths such as /pay/micropay itself. Tests call this again to
    // change settings between two openings.
    void config(const QString &more = QString())
    {
        payConfig(QLatin1String("WXPayHost=") + peer.url(QString()) + QLatin1String("\r\n") + more, peer);
    }
    QString requestFile(const char *name) const { return QString::fromUtf8(session.dir.readFile(QLatin1String(name))); }

    // The peer asks for a client certificate, so a test can tell whether one was presented: a
    // payment must show an empty subject, a refund the merchant's.
    HttpPeer peer {HttpPeerTls {.askClientCert = true}};
};

} // namespace

TEST_F(WXPayWindowTest, PaysAtOnceWithTheMd5SignAndRecordsYuan)
{
    peer.enqueue(HttpPeerAnswer::text(xmlReply(PaidReply), "text/xml"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 1);
    ASSERT_EQ(peer.requestCount(), 1);
    const HttpPeerRequest request = peer.lastRequest();
    EXPECT_EQ(request.path, "/pay/micropay");
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.clientCertSubject.isEmpty()) << "the certificate belongs to refunds only";
    EXPECT_TRUE(request.body.startsWith("<xml> <appid>wx100</appid>")) << request.body.constData();
    EXPECT_TRUE(request.body.endsWith("</xml>\r\n"));
    const auto fields = elements(request.body);
    // The fields go out in the order in which they are signed, followed by the sign itself, which
    // can't be part of its own input.
    EXPECT_EQ(names(fields),
        (QStringList {"appid", "auth_code", "body", "mch_id", "nonce_str", "out_trade_no", "spbill_create_ip",
            "total_fee", "sign"}));
    EXPECT_EQ(s(value(fields, "body")), "Tesmar Pay No:T2026002");
    EXPECT_TRUE(request.body.contains("<body><![CDATA[Tesmar Pay No:T2026002]]></body>"));
    EXPECT_EQ(s(value(fields, "auth_code")), "134567890123");
    // The nonce is the test clock's time down to the second, here the start at 08:30:00, before
    // any wait has moved the clock.
    EXPECT_EQ(s(value(fields, "nonce_str")), "20261215083000");
    EXPECT_EQ(s(value(fields, "total_fee")), "1250");
    EXPECT_EQ(value(fields, "spbill_create_ip"), GetLocalIP());
    EXPECT_EQ(value(fields, "sign"), expectedSign(fields, QStringLiteral("MerchantKey0123456789abcdefABCDEF")));
    // The request file beside the program is the body, with the signature and without the key.
    EXPECT_EQ(session.dir.readFile(QStringLiteral("weixinpay.xml")), request.body);
    EXPECT_FALSE(requestFile("weixinpay.xml").contains(QStringLiteral("MerchantKey")));

    // The API counts in fen and the table in yuan: 1250 is stored as 12.5. The quote in CMB'DEBIT
    // is doubled, and the coupon_fee missing from the reply becomes NULL.
    EXPECT_EQ(sentLike("insert into T_L_WXPAY"),
        QStringList {"insert into T_L_WXPAY(appid, mch_id, openid, bank_type, total_fee, cash_fee, cash_fee_type, "
                     "coupon_fee, transaction_id, out_trade_no, time_end, CREATEUSER, T_L_SHOP_ID) values('wx100',"
                     "'1900','oUpF8uMuA','CMB''DEBIT',12.5,12.5,'CNY',NULL,'4200001','T2026002','20261215083004',"
                     "'U1','S1')"});
    // 4 seconds follow the request even when it succeeds at once, then come 2 seconds in which the
    // final status stays visible.
    EXPECT_EQ(clock.waits(), (QList<int> {4000, 2000}));
    EXPECT_EQ(statuses.last(), "恭喜，支付成功！");
}

TEST_F(WXPayWindowTest, FenAndSubMerchantFollowTheOptions)
{
    struct Case
    {
        const char *why;
        int specialShop;
        const char *subShop;
        double amt;
        const char *shown;
        const char *fee;
        const char *appid;
        bool withSub;
    };
    // In binary floating point 0.29 times 100 is slightly below 29, so cutting off the decimals
    // would charge 28. 1.005 yuan is 100.5 fen, and the even neighbour is 100. The second and
    // fourth rows show that sub_mch_id needs both SpecialShop and a sub-merchant.
    const Case cases[] = {
        {"0.29 yuan is 29 fen, not 28", 0, "", 0.29, "0.29", "29", "wx100", false},
        {"a sub-merchant set but not used without SpecialShop", 0, "777", 12.5, "12.50", "1250", "wx100", false},
        {"SpecialShop with a sub-merchant, half a fen to the even side", 1, "777", 1.005, "1.00", "100", "wx200", true},
        {"SpecialShop without a sub-merchant", 1, "", 3, "3.00", "300", "wx200", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Requests, options and parameters are set afresh for each case, so none depends on what
        // the case before it left.
        peer.clearRequests();
        AccOpt->Insert(QStringLiteral("SpecialShop"), c.specialShop);
        AccOpt->Insert(QStringLiteral("WXSubShop"), QString::fromLatin1(c.subShop));
        Params->Insert(QStringLiteral("Amt"), c.amt);
        Params->Insert(QStringLiteral("bAlipayReturn"), false);
        peer.enqueue(HttpPeerAnswer::text(xmlReply(PaidReply), "text/xml"));
        EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 1);
        const auto fields = elements(peer.lastRequest().body);
        EXPECT_EQ(s(value(fields, "total_fee")), c.fee);
        EXPECT_EQ(s(shownAmount), c.shown);
        EXPECT_EQ(s(value(fields, "appid")), c.appid);
        EXPECT_EQ(names(fields).contains("sub_mch_id"), c.withSub);
        // SpecialShop alone selects the provider's key and app ID. The fourth case has no
        // sub-merchant and is still signed with the provider's key.
        const QString key = c.specialShop == 1 ? QStringLiteral("ProviderKey0123456789abcdefABCDEF")
                                               : QStringLiteral("MerchantKey0123456789abcdefABCDEF");
        EXPECT_EQ(value(fields, "sign"), expectedSign(fields, key));
    }
}

// The customer confirms on the phone: queries every 4 seconds until the payment is done.
TEST_F(WXPayWindowTest, UserPayingIsQueriedEveryFourSeconds)
{
    // A payment refused with USERPAYING is still open: the customer has yet to enter the password,
    // so the window goes on with queries.
    peer.enqueue(HttpPeerAnswer::text(xmlReply({{"return_code", "SUCCESS"}, {"result_code", "FAIL"},
                                          {"err_code", "USERPAYING"}, {"err_code_des", "需要用户输入支付密码"}}),
        "text/xml"));
    // Here result_code only says that the query itself worked. The state of the payment is in
    // trade_state, and USERPAYING there means asking again.
    peer.enqueue(HttpPeerAnswer::text(
        xmlReply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "USERPAYING"}}), "text/xml"));
    peer.enqueue(HttpPeerAnswer::text(xmlReply(PaidReply), "text/xml"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 1);
    const QList<HttpPeerRequest> sent = peer.requests();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1].path, "/pay/orderquery");
    EXPECT_EQ(sent[2].path, "/pay/orderquery");
    const auto query = elements(sent[2].body);
    // A query names the order alone, with neither auth_code nor amount, so it can't charge the
    // customer again.
    EXPECT_EQ(names(query), (QStringList {"appid", "mch_id", "nonce_str", "out_trade_no", "sign"}));
    // Two waits of 4 seconds after the start at 08:30:00, so each request gets a nonce of its own.
    EXPECT_EQ(s(value(query, "nonce_str")), "20261215083008");
    EXPECT_EQ(value(query, "sign"), expectedSign(query, QStringLiteral("MerchantKey0123456789abcdefABCDEF")));
    // One wait of 4 seconds for each of the three requests, then the 2 seconds of the ending.
    EXPECT_EQ(clock.waits(), (QList<int> {4000, 4000, 4000, 2000}));
    EXPECT_TRUE(statuses.contains("支付异常，正在查询支付状态……"));
    EXPECT_EQ(sentLike("insert into T_L_WXPAY").size(), 1);
}

TEST_F(WXPayWindowTest, SystemErrorIsQueriedUntilTheMinuteIsOver)
{
    // Set as the default answer, it meets the payment and every query after it, so only the time
    // limit can end the loop.
    peer.setDefaultAnswer(HttpPeerAnswer::text(xmlReply({{"return_code", "SUCCESS"}, {"result_code", "FAIL"},
                                                   {"err_code", "SYSTEMERROR"}, {"err_code_des", "系统超时"}}),
        "text/xml"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 2);
    // 60 seconds at 4 seconds a request make 15 requests.
    EXPECT_EQ(peer.requestCount(), 15); // at 0, 4, ... 56 seconds
    // Nobody said the customer did not pay.
    EXPECT_EQ(s(LastErrMsg), s(WXUnknown));
    EXPECT_TRUE(errorLog().contains(QStringLiteral("微信收银台：") + WXUnknown)) << s(errorLog());
    EXPECT_TRUE(sentLike("insert").isEmpty());
}

// A pay request or a query whose answer is lost (dropped, timed out, unreadable) may
// have gone through: the order is queried, every 4 s, until it is known or the minute
// is over.
TEST_F(WXPayWindowTest, LostAnswersAreQueriedUntilTheOutcomeIsKnown)
{
    const auto x = [](const QList<QPair<const char *, const char *>> &f) {
        return HttpPeerAnswer::text(xmlReply(f), "text/xml");
    };
    struct Case
    {
        const char *why;
        QList<HttpPeerAnswer> answers;
        // The rows that end as paid use exactly their queued answers and don't get here. In the
        // row without a return_code, the empty {} stands for a reply with nothing readable in it.
        HttpPeerAnswer afterwards; // every later request
        int result;
        int requests;
        QList<int> waits;
    };
    // The round brackets matter: they make fifteen copies of 4000, where braces would make a list
    // of the two numbers. Fifteen waits fill the minute, and the 2000 is the ending.
    const QList<int> minute = QList<int>(15, 4000) << 2000;
    const Case cases[] = {
        {"the connection drops after the API took the pay request; the query says paid",
            {HttpPeerAnswer::connectionReset(), x(PaidReply)}, {}, 1, 2, {4000, 4000, 2000}},
        {"a query's connection drops once, then it says paid",
            {x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
                 {"err_code_des", "需要用户输入支付密码"}}),
                HttpPeerAnswer::connectionReset(), x(PaidReply)},
            {}, 1, 3, {4000, 4000, 4000, 2000}},
        {"no return_code, then nothing readable for the whole minute", {x({{"result_code", "SUCCESS"}})}, {}, 2, 15,
            minute},
        {"broken XML, then no connection for the whole minute",
            {HttpPeerAnswer::text("<xml><return_code>SUCCESS</ret", "text/xml")}, HttpPeerAnswer::connectionReset(), 2,
            15, minute},
        {"an HTTP error, then HTTP errors for the whole minute", {HttpPeerAnswer::error(500)},
            HttpPeerAnswer::error(503), 2, 15, minute},
        // Last: the late answer still holds one of the peer's threads afterwards, and the
        // request is given up after a second.
        {"a pay reply that never comes; the query says paid", {x(PaidReply).delayed(2500), x(PaidReply)}, {}, 1, 2,
            {4000, 4000, 2000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Comparing addresses picks out the last row, the only one with a timeout of 1 second; its
        // reply is held back for 2.5 seconds. A new row has to go before it, or the short timeout
        // moves to the wrong case.
        config(&c == &cases[std::size(cases) - 1] ? QStringLiteral("TimeoutSeconds=1\r\n") : QString());
        peer.clearRequests();
        session.sql.clearTexts();
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        for (const HttpPeerAnswer &answer : c.answers)
            peer.enqueue(answer);
        peer.setDefaultAnswer(c.afterwards);
        // The clock's list goes on growing through all rows, so the length before opening marks
        // where this row's waits begin.
        const qsizetype waitsBefore = clock.waits().size();
        EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), c.result);
        const QList<HttpPeerRequest> sent = peer.requests();
        ASSERT_EQ(sent.size(), c.requests);
        // Starts at 1 because the first request is the payment. All later ones must be queries: a
        // payment whose answer was lost may have been taken, and sending it again could charge
        // twice.
        for (qsizetype i = 1; i < sent.size(); ++i)
            EXPECT_EQ(sent[i].path, "/pay/orderquery");
        EXPECT_EQ(clock.waits().mid(waitsBefore), c.waits);
        // A paid outcome is recorded once and leaves no warning in the log. An unknown one records
        // no payment and puts the same text in LastErrMsg, the last status and the error log.
        if (c.result == 1) {
            EXPECT_EQ(sentLike("insert into T_L_WXPAY").size(), 1);
            EXPECT_FALSE(errorLog().contains("支付结果未知"));
        } else {
            EXPECT_EQ(s(LastErrMsg), s(WXUnknown));
            EXPECT_EQ(s(statuses.last()), s(WXUnknown));
            EXPECT_TRUE(sentLike("insert").isEmpty());
            EXPECT_TRUE(errorLog().contains(QStringLiteral("微信收银台：") + WXUnknown)) << s(errorLog());
        }
    }
}

TEST_F(WXPayWindowTest, EveryFailureEndsWithItsText)
{
    const auto x = [](const QList<QPair<const char *, const char *>> &f) {
        return HttpPeerAnswer::text(xmlReply(f), "text/xml");
    };
    struct Case
    {
        const char *why;
        QList<HttpPeerAnswer> answers;
        const char *text; // none: the outcome is unknown
    };
    // AUTHCODEEXPIRE is a definite refusal and ends after one request. BANKERROR, USERPAYING and
    // SYSTEMERROR leave the payment open, so a query follows. The same codes in the answer to a
    // query settle nothing, and the asking goes on.
    const Case cases[] = {
        {"return_code FAIL", {x({{"return_code", "FAIL"}, {"return_msg", "签名错误"}})}, "请求失败，原因：签名错误"},
        {"return_code neither FAIL nor SUCCESS: the text stays", {x({{"return_code", "MAYBE"}})}, "先前的错误"},
        {"another err_code",
            {x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "AUTHCODEEXPIRE"},
                {"err_code_des", "二维码已过期"}})},
            "请求失败，原因：二维码已过期"},
        {"a query answering BANKERROR tells nothing: asked until the outcome is unknown",
            {x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "BANKERROR"},
                 {"err_code_des", "银行系统异常"}}),
                x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "BANKERROR"},
                    {"err_code_des", "银行系统异常"}})},
            nullptr},
        {"a query answering USERPAYING as an error: asked until the outcome is unknown",
            {x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
                 {"err_code_des", "等待"}}),
                x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
                    {"err_code_des", "用户支付中"}})},
            nullptr},
        {"a closed trade: the text stays",
            {x({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "SYSTEMERROR"},
                 {"err_code_des", "系统超时"}}),
                x({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "CLOSED"}})},
            "请求失败，原因：系统超时"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        peer.clearRequests();
        for (const HttpPeerAnswer &answer : c.answers)
            peer.enqueue(answer);
        // A marker that shows whether the window writes a text of its own. With the return_code
        // MAYBE it doesn't, so the earlier text is what the user sees.
        LastErrMsg = QStringLiteral("先前的错误");
        EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 2);
        const QString text = c.text ? QString::fromUtf8(c.text) : WXUnknown;
        EXPECT_EQ(s(LastErrMsg), s(text));
        EXPECT_EQ(s(statuses.last()), s(text));
        // The flag tells callers that the customer may have paid. It is set for exactly the rows
        // without a text, not for plain failures.
        EXPECT_EQ(Params->GetBool(QStringLiteral("PayResultUnknown")), !c.text);
        // A known failure stops at once, so the requests equal the queued answers. An unknown one
        // goes on asking after the queue is empty.
        if (c.text)
            EXPECT_EQ(peer.requestCount(), c.answers.size());
        else
            EXPECT_GT(peer.requestCount(), c.answers.size()) << "asked again";
    }
    EXPECT_TRUE(sentLike("insert").isEmpty());
}

// The refund path asks for the merchant's client certificate: from Config.ini, and
// refused before anything is sent when none is set.
TEST_F(WXPayWindowTest, RefundUsesTheClientCertificateAndMarksTheRow)
{
    // Turns the next opening into a refund of the transaction in TradeNo; AlipayID is the ID of
    // the table row to mark.
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    Params->Insert(QStringLiteral("TradeNo"), QStringLiteral("4200001"));
    Params->Insert(QStringLiteral("AlipayID"), QStringLiteral("12"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 2);
    EXPECT_EQ(peer.requestCount(), 0);
    EXPECT_EQ(s(LastErrMsg), "未设置微信支付商户证书（Config.ini [Pay] WXCertFile），不能申请微信退款！");
    // The window resets the flag even when it refuses, so it has to be set again before each
    // further attempt; otherwise the next opening would be a payment.
    EXPECT_FALSE(Params->GetBool(QStringLiteral("bAlipayReturn")));

    config(QLatin1String("WXCertFile=") + peer.clientCertFile() + QLatin1String("\r\nWXCertPassword=")
        + HttpPeer::clientCertPassword() + QLatin1String("\r\n"));
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    // A SYSTEMERROR on a refund is met by sending the refund again, not by a query as for
    // payments. The second answer accepts it, hence two requests.
    peer.enqueue(HttpPeerAnswer::text(xmlReply({{"return_code", "SUCCESS"}, {"result_code", "FAIL"},
                                          {"err_code", "SYSTEMERROR"}, {"err_code_des", "系统繁忙"}}),
        "text/xml"));
    peer.enqueue(HttpPeerAnswer::text(
        xmlReply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"refund_id", "5000"}}), "text/xml"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 1);
    ASSERT_EQ(peer.requestCount(), 2);
    const HttpPeerRequest refund = peer.lastRequest();
    EXPECT_EQ(refund.path, "/secapi/pay/refund");
    EXPECT_EQ(refund.clientCertSubject, "CN=merchant");
    const auto fields = elements(refund.body);
    // This order isn't the sorted one, unlike in a payment. The sign is still built from the
    // sorted names, which expectedSign takes care of.
    EXPECT_EQ(names(fields),
        (QStringList {"appid", "mch_id", "nonce_str", "transaction_id", "out_refund_no", "total_fee", "refund_fee",
            "op_user_id", "sign"}));
    EXPECT_EQ(s(value(fields, "transaction_id")), "4200001");
    // Equal to the order's total: the refund covers the whole amount, which is why the UPDATE
    // below can copy total_fee into ReturnAmt.
    EXPECT_EQ(s(value(fields, "refund_fee")), "1250");
    EXPECT_EQ(s(value(fields, "op_user_id")), "E01");
    EXPECT_EQ(value(fields, "sign"), expectedSign(fields, QStringLiteral("MerchantKey0123456789abcdefABCDEF")));
    EXPECT_EQ(session.dir.readFile(QStringLiteral("weixinrefund.xml")), refund.body);
    EXPECT_EQ(sentLike("UPDATE T_L_WXPAY"),
        QStringList {"UPDATE T_L_WXPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy='U1',RETURNDATE=GETDATE() "
                     "WHERE ID='12'"});
    EXPECT_EQ(statuses.last(), "恭喜，微信申请退款成功！");
    // The refund goes out again at once: no pause in the refund loop, only the 2 s of
    // each ending (the refusal above and this refund).
    EXPECT_EQ(clock.waits(), (QList<int> {2000, 2000}));

    // A wrong password fails the TLS handshake before the request is written: a plain
    // failure, the row free for the refund once the password is put right.
    config(QLatin1String("WXCertFile=") + peer.clientCertFile() + QLatin1String("\r\nWXCertPassword=wrong\r\n"));
    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 2);
    EXPECT_EQ(s(LastErrMsg), "请求异常，请检查网络连接！");
    // Still the two requests of the refund before: the failed handshake let nothing through to the
    // peer.
    EXPECT_EQ(peer.requestCount(), 2);
    EXPECT_FALSE(IsUnknownRefund(QStringLiteral("T_L_WXPAY"), QStringLiteral("12")));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("退款结果未知"))) << s(errorLog());
}

TEST_F(WXPayWindowTest, PaymentTakenButNotRecordedIsLoggedWarnedAndStillPaid)
{
    // The payment succeeds at the API and only the local insert fails. The result must still be 1,
    // because the money has been taken and a 2 would invite the cashier to charge again.
    session.sql.onPattern(QStringLiteral("^insert into T_L_WXPAY")).error(QStringLiteral("违反唯一约束"));
    peer.enqueue(HttpPeerAnswer::text(xmlReply(PaidReply), "text/xml"));
    EXPECT_EQ(open(QStringLiteral("TfrmF_WXPay")), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains("T2026002/4200001")) << s(boxes.last().text);
    // The reply's own line breaks are a bare \n, so splitting at \r\n doesn't cut the entry at
    // them and it can be checked as one line.
    const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("微信已收款"));
    ASSERT_EQ(lines.size(), 1) << s(errorLog());
    // The entry has to hold the values from which the missing row can be rebuilt, together with
    // the database's reason for refusing it.
    for (const char *part : {"<transaction_id><![CDATA[4200001]]>", "<total_fee><![CDATA[1250]]>", "oUpF8uMuA",
             "20261215083004", "违反唯一约束"})
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(part))) << part;
}
