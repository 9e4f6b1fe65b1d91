/*
 * Drives the two checkout dialogs through their widgets and checks the figures they leave for the
 * caller. TfrmF_CostCash serves consumptions and TfrmF_CostCash1 charges; the cases hold both
 * through their shared type TfrmCostCashTabs. A test sets options in AccOpt, describes the payment
 * with member(), opens a dialog with show(), then types, clicks and presses keys. Results are read
 * back from Params, while peer plays the payment gateways, session.sql answers and records
 * statements, and boxes answers and records messages. Options, gateway replies and scripted
 * answers must be in place before the step that uses them, because a click or Enter runs the whole
 * payment before it returns.
 */
#include "tests/payments/CostCashTabsFixture.h"
#include "tests/payments/PointsEdges.h"
#include "tests/support/TestText.h"

#include <QGroupBox>
#include <QLabel>

#include <functional>

using platform::MessageButton;

namespace {

// The one list both helpers below walk, so a result map and an expected map have the same keys. A
// result key missing here would go unchecked. CostAmt is left out and has its own checks in the
// rounding tests.
const QStringList AllResultKeys
    = {"ACTUALAMT", "CARDCOST", "CASHCOST", "BANKCOST", "BANKNO", "JFCOST", "COSTJF", "OTHERCOST", "OTHERREMARK",
        "ZHAOLING", "ALIPAYCOST", "WXPAYCOST", "OSKELCOST", "TRADENO", "COUPONCODE", "COUPONCOST"};

// Every result key as a text; "-" for a key the dialog did not write.
QMap<QString, QString> resultKeys()
{
    QMap<QString, QString> keys;
    for (const QString &key : AllResultKeys)
        keys.insert(key, Params->GetString(key));
    return keys;
}

// Builds a complete expectation from a partial one: every key starts as "-" and the pairs
// overwrite the keys the dialog should write. A key left out of the pairs is therefore a claim
// that the dialog leaves it alone. A key that is not in AllResultKeys would be added here and make
// the comparison fail.
QMap<QString, QString> keysOf(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QMap<QString, QString> keys;
    for (const QString &key : AllResultKeys)
        keys.insert(key, QStringLiteral("-"));
    // Both texts are copied into QStrings here, so the pointers in the pairs need to live only
    // until the call returns. The cases rely on this when they pass TradeNo.toUtf8().constData()
    // from a temporary.
    for (const auto &[key, value] : pairs)
        keys.insert(QLatin1String(key), QString::fromUtf8(value));
    return keys;
}

} // namespace

// The keys each dialog writes: when it opens, and when it closes with OK, by OK or by
// a scan. A key neither writes keeps what the caller left there ("-"). The order number
// made at opening goes into Params TradeNo, which is the key TRADENO (keys ignore case).
TEST_F(CostCashTabsTest, KeysEachDialogWrites)
{
    table("T_L_COUPON");
    session.sql.on("select AMT from VIW_T_L_COUPON where CODE='Q1'")
        .rows({{"AMT", platform::FieldType::Integer}}, {{10}});
    AccOpt->Insert(QStringLiteral("CANJFDX"), 1);
    // 100 points pay one yuan, so the 20 yuan of points in the first case come back as COSTJF
    // 2000.
    AccOpt->Insert(QStringLiteral("JFDXNUM"), 100);
    AccOpt->Insert(QStringLiteral("PayWay"), QStringLiteral("余额"));
    struct Case
    {
        const char *why;
        bool charge;
        std::function<void(QWidget *)> pay; // ends with the dialog closed by OK
        // An empty map skips the check of the opening keys; the second case of each dialog uses
        // that, as its first case has already checked them. It differs from keysOf({}), which
        // would claim that nothing was written.
        QMap<QString, QString> opening;
        QMap<QString, QString> result;
    };
    // The answer is scripted before the click because the confirmation question appears and is
    // answered while the click is still running.
    const auto okAfterQuestion = [this](QWidget *d) {
        boxes.script({MessageButton::Ok});
        click(d, "btnOK");
    };
    // In the first case the tenders are 30 balance, 20 points, 10 coupon, 20 bank, 10 other and 50
    // cash, 140 in all against a due of 120, so the change is 20. CASHCOST stays the 50 handed
    // over, not the 30 kept. TRADENO is emptied on OK when no scanned wallet payment was made.
    const Case cases[] = {
        {"consumption, every tender of the first tab", false,
            [&](QWidget *d) {
                type(d, "edtECARD", "30"); // ticked by PayWay
                type(d, "edtEJF", "20");
                click(d, "chkCOUPON");
                TypeText(find(d, "edtECOUPONCODE"), "Q1");
                press(find(d, "edtECOUPONCODE"), Qt::Key_Return);
                type(d, "edtEBANK", "20");
                type(d, "edtBANKNO", "6222");
                type(d, "edtEOTHER", "10");
                type(d, "edtEREMARK", "O'Neil");
                type(d, "edtECASH", "50");
                okAfterQuestion(d);
            },
            keysOf({{"ACTUALAMT", "0"}, {"CARDCOST", "0"}, {"CASHCOST", "0"}, {"BANKCOST", "0"}, {"BANKNO", ""},
                {"JFCOST", "0"}, {"COSTJF", "0"}, {"OTHERCOST", "0"}, {"OTHERREMARK", ""}, {"ZHAOLING", "0"},
                {"COUPONCODE", ""}, {"COUPONCOST", "0"}, {"TRADENO", TradeNo.toUtf8().constData()}}),
            keysOf({{"ACTUALAMT", "120"}, {"CARDCOST", "30"}, {"CASHCOST", "50"}, {"BANKCOST", "20"},
                {"BANKNO", "6222"}, {"JFCOST", "20"}, {"COSTJF", "2000"}, {"OTHERCOST", "10"},
                {"OTHERREMARK", "O'Neil"}, {"ZHAOLING", "20"}, {"ALIPAYCOST", "0"}, {"WXPAYCOST", "0"}, {"TRADENO", ""},
                {"COUPONCODE", "Q1"}, {"COUPONCOST", "10"}})},
        {"consumption, scanned Alipay with a coupon paying the rest", false,
            [&](QWidget *d) {
                // The coupon is entered first so that F2 gives Alipay what is left, 120 - 10 =
                // 110. Turning to Alipay keeps the coupon, unlike cash, which it clears.
                click(d, "chkCOUPON");
                TypeText(find(d, "edtECOUPONCODE"), "Q1");
                press(find(d, "edtECOUPONCODE"), Qt::Key_Return);
                // The reply must be queued before Enter in the scan box, since that key press
                // sends the request and closes the dialog.
                peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_pay_response", alipayPaid("110.00"))));
                press(d, Qt::Key_F2);
                TypeText(find(d, "edtAlipayInput"), "284019283746");
                press(find(d, "edtAlipayInput"), Qt::Key_Return);
            },
            {},
            keysOf({{"ACTUALAMT", "120"}, {"CARDCOST", "0"}, {"CASHCOST", "0"}, {"BANKCOST", "0"}, {"BANKNO", ""},
                {"JFCOST", "0"}, {"COSTJF", "0"}, {"OTHERCOST", "0"}, {"OTHERREMARK", ""}, {"ZHAOLING", "0"},
                {"ALIPAYCOST", "110"}, {"WXPAYCOST", "0"}, {"TRADENO", TradeNo.toUtf8().constData()},
                {"COUPONCODE", "Q1"}, {"COUPONCOST", "10"}})},
        {"charge, cash and bank card", true,
            [&](QWidget *d) {
                click(d, "chkCASH");
                type(d, "edtECASH", "70");
                // Ticking the bank card fills in what is still owed: 120 - 70 = 50, which is the
                // BANKCOST expected below without any typing.
                click(d, "chkBANK");
                okAfterQuestion(d);
            },
            keysOf({{"CARDCOST", "0"}, {"CASHCOST", "0"}, {"BANKCOST", "0"}, {"BANKNO", ""}, {"JFCOST", "0"},
                {"COSTJF", "0"}, {"OTHERCOST", "0"}, {"OTHERREMARK", ""}, {"ZHAOLING", "0"},
                {"TRADENO", TradeNo.toUtf8().constData()}}),
            keysOf({{"ACTUALAMT", "120"}, {"CARDCOST", "0"}, {"CASHCOST", "70"}, {"BANKCOST", "50"}, {"BANKNO", ""},
                {"JFCOST", "0"}, {"COSTJF", "0"}, {"OTHERCOST", "0"}, {"OTHERREMARK", ""}, {"ZHAOLING", "0"},
                {"ALIPAYCOST", "0"}, {"WXPAYCOST", "0"}, {"TRADENO", ""}})},
        {"charge, WeChat Pay on the shop's personal account", true,
            [&](QWidget *d) {
                // The personal account takes no scan, so OK closes the dialog after the question.
                // The whole 120 goes to WXPAYCOST, but TRADENO is emptied because no gateway order
                // was paid.
                press(d, Qt::Key_F3);
                click(d, "chkWeixinPersonal");
                okAfterQuestion(d);
            },
            {},
            keysOf({{"ACTUALAMT", "120"}, {"CARDCOST", "0"}, {"CASHCOST", "0"}, {"BANKCOST", "0"}, {"BANKNO", ""},
                {"JFCOST", "0"}, {"COSTJF", "0"}, {"OTHERCOST", "0"}, {"OTHERREMARK", ""}, {"ZHAOLING", "0"},
                {"ALIPAYCOST", "0"}, {"WXPAYCOST", "120"}, {"TRADENO", ""}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        member(c.charge ? "CZCZ" : "SPXF", 120, 500, 5000);
        // The marks go in after member() and before show(): the dialog writes its opening values
        // while it is being shown, and marks set later would wipe them out.
        for (const QString &key : AllResultKeys)
            Params->Insert(key, QStringLiteral("-"));
        std::unique_ptr<TfrmCostCashTabs> dialog;
        if (c.charge)
            dialog = show<TfrmF_CostCash1>();
        else
            dialog = show<TfrmF_CostCash>();
        if (!c.opening.isEmpty()) {
            EXPECT_EQ(resultKeys(), c.opening);
        }
        c.pay(dialog.get());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), int(mrOk));
        EXPECT_EQ(resultKeys(), c.result);
    }
}

// Money path: the amount a wallet shows is the amount the gateway is asked for and the
// amount handed back.
TEST_F(CostCashTabsTest, WalletAmountShownIsChargedAndHandedBack)
{
    // 0.29 is there for the conversion to fen: as a double, 0.29 * 100 is slightly below 29, so
    // cutting off the decimals would ask for 28. The larger amounts check that the text sent has
    // no digit grouping and no lost decimals.
    const struct
    {
        bool charge;
        Wallet wallet;
        double due;
        const char *shown;
        const char *requested; // total_amount (yuan) or total_fee (fen)
    } cases[] = {
        {false, Wallet::Alipay, 0.29, "0.29", "0.29"},
        {true, Wallet::Alipay, 12345.67, "12345.67", "12345.67"},
        {false, Wallet::WeiXin, 0.29, "0.29", "29"},
        {true, Wallet::WeiXin, 88.8, "88.8", "8880"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        // The peer outlives each round, so its record is emptied to let the count of exactly one
        // request below hold for every case.
        peer.clearRequests();
        member(c.charge ? "CZCZ" : "JSXF", c.due);
        std::unique_ptr<TfrmCostCashTabs> d;
        if (c.charge)
            d = show<TfrmF_CostCash1>();
        else
            d = show<TfrmF_CostCash>();
        const bool alipay = c.wallet == Wallet::Alipay;
        press(d.get(), alipay ? Qt::Key_F2 : Qt::Key_F3);
        QLineEdit *amount = find(d.get(), alipay ? "edtEAlipay" : "edtEWXPay");
        EXPECT_EQ(s(amount->text()), c.shown);
        // The gateway's reply repeats the amount expected in the request. The WeChat reply carries
        // another order number, "x", and the check of TRADENO at the end shows that the dialog
        // hands back the number it made itself.
        if (alipay)
            peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_pay_response", alipayPaid(c.requested))));
        else
            peer.enqueue(HttpPeerAnswer::text(wxReply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"},
                                                  {"total_fee", c.requested}, {"out_trade_no", "x"}}),
                "text/xml"));
        QLineEdit *scan = find(d.get(), alipay ? "edtAlipayInput" : "edtWXPayInput");
        TypeText(scan, "134567890123");
        press(scan, Qt::Key_Return);
        ASSERT_EQ(d->result(), int(mrOk));
        ASSERT_EQ(peer.requestCount(), 1);
        if (alipay) {
            EXPECT_EQ(s(alipayBiz("alipay.trade.pay").value(0).value("total_amount").toString()), c.requested);
            EXPECT_EQ(s(alipayBiz("alipay.trade.pay").value(0).value("out_trade_no").toString()), s(TradeNo));
        } else {
            EXPECT_TRUE(peer.lastRequest().body.contains(QByteArray("<total_fee>") + c.requested + "</total_fee>"));
        }
        // Compares with the text in the amount box rather than with a constant, so the figure the
        // operator saw and the figure handed back cannot drift apart.
        EXPECT_EQ(Params->GetString(alipay ? "ALIPAYCOST" : "WXPAYCOST"), amount->text());
        EXPECT_EQ(Params->GetString("TRADENO"), TradeNo);
    }
}

// The Alipay window gives up, the customer's payment completes afterwards: the manual
// query of the same order number finds it, records it and closes the checkout.
TEST_F(CostCashTabsTest, ManualAlipayQueryFindsAPaymentCompletedAfterTheWindowGaveUp)
{
    member("SPXF", 88.8);
    auto d = show<TfrmF_CostCash>();
    QPushButton *query = find<QPushButton>(d.get(), "btnQueryResult");
    EXPECT_TRUE(query->isHidden());
    EXPECT_EQ(s(find<QLabel>(d.get(), "lblTradeNo")->text()), "订单号:" + s(TradeNo));
    EXPECT_EQ(Params->GetString("TradeNo"), TradeNo);

    // The scan uses up both replies: the payment request gets an answer that does not settle it,
    // so the dialog queries the order by itself, and the query's failure becomes the reason shown.
    // The query button appears only after that.
    peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_pay_response", {{"code", "10003"}})));
    peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response",
        {{"code", "40004"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"}})));
    press(d.get(), Qt::Key_F2);
    // Enter in the scan box empty: only the warning.
    press(find(d.get(), "edtAlipayInput"), Qt::Key_Return);
    EXPECT_EQ(s(boxes.last().text), "请扫描客户付款码！");
    // An empty scan must not use up a queued reply, or the scan after it would read the wrong one.
    EXPECT_EQ(peer.requestCount(), 0);
    TypeText(find(d.get(), "edtAlipayInput"), "284019283746");
    click(d.get(), "btnOK"); // OK on the tab acts as Enter in the scan box
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(s(find<QLabel>(d.get(), "lblInfo")->text()), "支付失败，原因：交易不存在");
    EXPECT_FALSE(query->isHidden());
    EXPECT_EQ(s(text(d.get(), "edtEAlipay")), "88.8") << "the tenders stay as they were";

    // The order found but not paid (yet, or ever) is no payment: nothing is booked and
    // the button stays for another try.
    const struct
    {
        // Each row is one press of the query button. A reply without trade_status, the third row,
        // counts as still waiting for the customer, because a missing status is no proof of
        // payment.
        QJsonObject reply;
        const char *info;
    } unpaid[] = {
        {{{"code", "40004"}, {"sub_msg", "交易不存在"}}, "查询失败，原因：交易不存在"},
        {{{"code", "10000"}, {"out_trade_no", TradeNo}, {"trade_status", "WAIT_BUYER_PAY"}, {"total_amount", "88.80"}},
            "查询失败，原因：等待顾客确认付款"},
        {{{"code", "10000"}, {"out_trade_no", TradeNo}, {"total_amount", "88.80"}}, "查询失败，原因：等待顾客确认付款"},
        {{{"code", "10000"}, {"out_trade_no", TradeNo}, {"trade_status", "TRADE_CLOSED"}},
            "查询失败，原因：交易已关闭，顾客未付款"},
    };
    for (const auto &u : unpaid) {
        SCOPED_TRACE(u.info);
        peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response", u.reply)));
        // The dialog and the button must both survive each failed query, as the next round presses
        // the same button again.
        query->click();
        EXPECT_EQ(s(find<QLabel>(d.get(), "lblInfo")->text()), u.info);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(query->isHidden());
    }
    EXPECT_TRUE(sentLike("insert").isEmpty());

    peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response", alipayPaid("88.80"))));
    query->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), int(mrOk));
    // Every request of the dialog asked for the one order number.
    QStringList orders;
    for (const QJsonObject &biz : alipayBiz("alipay.trade.pay") + alipayBiz("alipay.trade.query"))
        orders << biz.value("out_trade_no").toString();
    // Seven requests: one payment and one query from the scan, four queries that found no payment,
    // and the last that did. A new number for any of them would lose track of an order the
    // customer may have paid.
    EXPECT_EQ(orders, QStringList(7, TradeNo));
    const QStringList inserts = sentLike("insert into T_L_ALIPAY");
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_TRUE(inserts[0].contains("values('2026121522001400001','" + TradeNo + "'")) << s(inserts[0]);
    EXPECT_EQ(Params->GetString("ALIPAYCOST"), "88.8");
    EXPECT_EQ(Params->GetString("TRADENO"), TradeNo);
}

// A query that finds the payment unfinished or fails leaves the dialog open, and the next press
// asks again with the same order number. Once the order is reported paid, one row is written and
// the charge closes with OK.
TEST_F(CostCashTabsTest, ManualWeChatQueryWaitsForTheUserThenRecords)
{
    // The service provider's merchant without a sub-merchant: no sub_mch_id is sent.
    AccOpt->Insert(QStringLiteral("SpecialShop"), 1);
    AccOpt->Insert(QStringLiteral("WXAppIDS"), QStringLiteral("wx200"));
    AccOpt->Insert(QStringLiteral("WXSHOPIDS"), QStringLiteral("2900"));
    AccOpt->Insert(QStringLiteral("WXSecretS"), QStringLiteral("MerchantKey0123456789abcdefABCDEF"));
    AccOpt->Insert(QStringLiteral("WXSubShop"), QString());
    member("CZCZ", 12.5);
    auto d = show<TfrmF_CostCash1>();
    peer.enqueue(HttpPeerAnswer::text(
        wxReply({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code_des", "付款码无效"}}), "text/xml"));
    press(d.get(), Qt::Key_F3);
    TypeText(find(d.get(), "edtWXPayInput"), "134567890123");
    press(find(d.get(), "edtWXPayInput"), Qt::Key_Return);
    // The text is nested: the scan box's own prefix stands before the whole message of the failed
    // request, so "原因" appears twice.
    EXPECT_EQ(s(find<QLabel>(d.get(), "lblInfoWX")->text()), "支付失败，原因：请求失败，原因：付款码无效");
    QPushButton *query = find<QPushButton>(d.get(), "btnQueryResultWX");
    ASSERT_FALSE(query->isHidden());

    // The first two answers keep the dialog open, one because the customer is still confirming and
    // one because the request itself failed. The paid answer must come last, since it closes the
    // dialog and ends the series.
    const struct
    {
        QByteArray reply;
        const char *info; // nullptr: paid
    } answers[] = {
        {wxReply({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "USERPAYING"}}),
            "请求等待，原因：等待用户确认"},
        {wxReply({{"return_code", "FAIL"}, {"return_msg", "签名错误"}}), "请求失败，原因：签名错误"},
        {wxReply(
             {{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"trade_state", "SUCCESS"}, {"appid", "wx200"},
                 {"mch_id", "2900"}, {"total_fee", "1250"}, {"cash_fee", "1250"}, {"transaction_id", "4200001"},
                 {"out_trade_no", TradeNo.toUtf8().constData()}, {"time_end", "20261215080104"}}),
            nullptr},
    };
    for (const auto &a : answers) {
        peer.enqueue(HttpPeerAnswer::text(a.reply, "text/xml"));
        query->click();
        const HttpPeerRequest sent = peer.lastRequest();
        EXPECT_EQ(sent.path, "/pay/orderquery");
        EXPECT_TRUE(sent.body.contains("<out_trade_no>" + TradeNo.toUtf8() + "</out_trade_no>"));
        EXPECT_TRUE(sent.body.contains("<appid>wx200</appid>"));
        // With WXSubShop empty the element is left out altogether, not sent empty. The row written
        // at the end has NULL in the two matching places for the same reason.
        EXPECT_FALSE(sent.body.contains("sub_mch_id"));
        // The dialog also keeps the query it sent in weixinquery.xml. The file is compared byte
        // for byte with the request body, so it must be written for every query and hold the
        // latest one.
        EXPECT_EQ(session.dir.readFile(QStringLiteral("weixinquery.xml")), sent.body);
        if (a.info) {
            EXPECT_EQ(s(find<QLabel>(d.get(), "lblInfoWX")->text()), a.info);
            EXPECT_TRUE(d->isVisible()) << "open for another query";
        }
    }
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(sentLike("insert into T_L_WXPAY").size(), 1);
    // The reply counts in fen and the row in yuan: total_fee 1250 and cash_fee 1250 become 12.5
    // and 12.5.
    EXPECT_TRUE(sentLike("insert into T_L_WXPAY").value(0).contains("'wx200','2900',NULL,NULL,12.5,12.5"));
    EXPECT_EQ(Params->GetString("WXPAYCOST"), "12.5");
    EXPECT_EQ(Params->GetString("TRADENO"), TradeNo);
}

// A paid order whose row cannot be written is still money received: the reply goes to
// ErrorLog.txt, a warning names the order, and the checkout closes with OK.
TEST_F(CostCashTabsTest, QueriedPaymentWhoseRowFailsIsLoggedAndStillCloses)
{
    // Only the insert of the payment row fails. The pattern is anchored at the start, so other
    // statements that name the table still get their usual answers.
    session.sql.onPattern("^insert into T_L_ALIPAY").error("违反了 PRIMARY KEY 约束");
    member("KSXF", 20);
    auto d = show<TfrmF_CostCash>();
    peer.enqueue(HttpPeerAnswer::json(
        alipayReply("alipay_trade_pay_response", {{"code", "40004"}, {"sub_msg", "买家余额不足"}})));
    press(d.get(), Qt::Key_F2);
    TypeText(find(d.get(), "edtAlipayInput"), "284019283746");
    press(find(d.get(), "edtAlipayInput"), Qt::Key_Return);
    // Queued only after the failed scan has returned, so this reply can go to nothing but the
    // manual query.
    peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response", alipayPaid("20.00"))));
    find<QPushButton>(d.get(), "btnQueryResult")->click();
    EXPECT_EQ(d->result(), int(mrOk));
    EXPECT_TRUE(errorLog().contains("违反了 PRIMARY KEY 约束"));
    // The number from the gateway's reply must be in the log, because with no row in the table the
    // log is where the payment can still be traced.
    EXPECT_TRUE(errorLog().contains("2026121522001400001"));
    EXPECT_TRUE(boxes.last().text.contains(TradeNo)) << s(boxes.last().text);
    EXPECT_EQ(Params->GetString("ALIPAYCOST"), "20");
}

// The first tab and the mobile tabs as the operator works them, and what Cancel leaves.
TEST_F(CostCashTabsTest, TenderPagesTotalsAndChange)
{
    AccOpt->Insert(QStringLiteral("PayWay"), QStringLiteral("现金"));
    member("JSXF", 120, 50);
    auto d = show<TfrmF_CostCash>();
    EXPECT_EQ(d->windowTitle(), "结账");
    EXPECT_EQ(s(find<QLabel>(d.get(), "lblAMT")->text()), "（当前会员余额：50）");
    // CANJFDX is not set, so the label says that paying with points is off and the points box is
    // disabled below.
    EXPECT_EQ(s(find<QLabel>(d.get(), "lblJF")->text()), "（当前会员积分：0，系统未开启积分抵现功能）");
    EXPECT_FALSE(find<QCheckBox>(d.get(), "chkJF")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>(d.get(), "chkCASH")->isChecked()) << "PayWay";
    EXPECT_EQ(s(text(d.get(), "edtECASH")), "120");
    QLabel *change = find<QLabel>(d.get(), "lblZhaoLing");
    // No change is written as "0.00" in the label but as "0" in the tool tip; other amounts drop
    // trailing zeros, such as 30 below.
    EXPECT_EQ(s(change->text()), "0.00元（合计支付金额120元）");
    EXPECT_EQ(s(change->toolTip()), "0");

    type(d.get(), "edtECASH", "150");
    EXPECT_EQ(s(change->text()), "30元（合计支付金额150元）");
    EXPECT_EQ(s(change->toolTip()), "30");
    // Leaves 90 of the 120 open. The balance of 50 is less than that, so the balance box fills
    // with 50 and not with 90.
    type(d.get(), "edtECASH", "30");
    // Entering the balance box ticks it and fills what the balance covers.
    find(d.get(), "edtECARD")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(find<QCheckBox>(d.get(), "chkCARD")->isChecked());
    EXPECT_EQ(s(text(d.get(), "edtECARD")), "50");
    click(d.get(), "chkBANK");
    // The bank card is offered what the others leave open: 120 - 30 - 50 = 40. Unticking it
    // empties the box and does not move its 40 to another tender.
    EXPECT_EQ(s(text(d.get(), "edtEBANK")), "40");
    click(d.get(), "chkBANK");
    EXPECT_EQ(s(text(d.get(), "edtEBANK")), "");
    // 30 + 50 = 80 is less than the due of 120. A shortfall is shown as no change, not as a
    // negative amount.
    EXPECT_EQ(s(change->text()), "0.00元（合计支付金额80元）");

    // Alipay takes the whole amount: the first tab and WeChat Pay are off.
    auto *tabs = find<QTabWidget>(d.get(), "pgcCost");
    press(d.get(), Qt::Key_F2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(find<QCheckBox>(d.get(), "chkAlipay")->isChecked());
    EXPECT_EQ(s(text(d.get(), "edtEAlipay")), "120");
    EXPECT_EQ(s(text(d.get(), "edtECASH")), "");
    EXPECT_FALSE(find<QCheckBox>(d.get(), "chkCASH")->isChecked());
    EXPECT_FALSE(tabs->isTabEnabled(0));
    EXPECT_FALSE(tabs->isTabEnabled(2));
    EXPECT_TRUE(find(d.get(), "edtAlipayInput")->hasFocus());
    // While the scan box waits for a code, OK gives up its role as the default button. It gets the
    // role back once both Alipay boxes are off.
    EXPECT_FALSE(d->btnOK->isDefault());
    press(d.get(), Qt::Key_F3);
    EXPECT_EQ(tabs->currentIndex(), 1) << "F3 does nothing while WeChat Pay is off";
    // The personal account: no scan, OK checks and asks.
    click(d.get(), "chkAlipayPersonal");
    EXPECT_FALSE(find(d.get(), "edtAlipayInput")->isEnabled());
    boxes.script({MessageButton::Cancel});
    click(d.get(), "btnOK");
    EXPECT_EQ(s(boxes.last().text), "确定支付信息无误并且结账？");
    EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
    EXPECT_TRUE(d->isVisible()) << "Cancel on the question";
    // Both boxes off: everything back.
    click(d.get(), "chkAlipay");
    click(d.get(), "chkAlipayPersonal");
    EXPECT_TRUE(tabs->isTabEnabled(0));
    EXPECT_TRUE(tabs->isTabEnabled(2));
    EXPECT_EQ(s(text(d.get(), "edtEAlipay")), "");
    EXPECT_TRUE(d->btnOK->isDefault());
    // The same key that did nothing above now works, as giving up Alipay made the WeChat Pay tab
    // available again.
    press(d.get(), Qt::Key_F3);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(s(text(d.get(), "edtEWXPay")), "120");
    press(d.get(), Qt::Key_F1);
    EXPECT_EQ(tabs->currentIndex(), 2) << "the first tab is off while WeChat Pay holds the amount";

    // Cancel: the opening values stay, nothing was written.
    d->btnCancel->click();
    EXPECT_EQ(d->result(), int(mrCancel));
    // The opening had already put "0" into these keys, so a cancelled checkout leaves zeros and
    // not the figures that were on screen.
    EXPECT_EQ(Params->GetString("CASHCOST"), "0");
    EXPECT_EQ(Params->GetString("ACTUALAMT"), "0");
    EXPECT_TRUE(sentLike("insert").isEmpty());
    EXPECT_TRUE(sentLike("update").isEmpty());
}

TEST_F(CostCashTabsTest, MissingWalletTableHidesItsTab)
{
    // A result with the column but no row tells the dialog that the table does not exist. It must
    // be scripted before show(), because the tab is already hidden when the dialog appears.
    session.sql.on("select 1 from [sysobjects] where name='T_L_ALIPAY'")
        .rows({{"COLUMN1", platform::FieldType::Integer}});
    member("CZCZ", 10);
    auto d = show<TfrmF_CostCash1>();
    auto *tabs = find<QTabWidget>(d.get(), "pgcCost");
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_TRUE(tabs->isTabVisible(2));
    // The shortcut must respect the hidden tab too; otherwise the operator could reach a wallet
    // whose payments have no table to go to.
    press(d.get(), Qt::Key_F2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(find<QCheckBox>(d.get(), "chkAlipay")->isChecked());
    // The charge has no balance, points or coupon.
    for (const char *name : {"chkCARD", "chkJF", "chkCOUPON", "edtECARD", "edtEJF", "edtECOUPON"})
        EXPECT_FALSE(d->findChild<QWidget *>(QLatin1String(name))) << name;
}

TEST_F(CostCashTabsTest, PasswordPanelAndTheChecksBeforeTheQuestion)
{
    struct Case
    {
        const char *why;
        bool charge;
        const char *callType;
        const char *option;
        bool panel; // shown once the tenders are ticked
    };
    // The panel depends on the option and the call type together, not on the dialog: CZCZPass
    // brings it up for CZCZ but not for JCCZ, although both open the charge dialog.
    const Case cases[] = {
        {"goods sale from the balance", false, "SPXF", "GoodsCostPass", true},
        {"goods sale, the option off", false, "SPXF", "FastCostPass", false},
        {"stored-value charge", true, "CZCZ", "CZCZPass", true},
        {"count-card charge in the charge dialog", true, "JCCZ", "CZCZPass", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case must see its own option alone, or GoodsCostPass from the first would bring up
        // the panel in the second.
        AccOpt->Clear();
        AccOpt->Insert(QString::fromLatin1(c.option), 1);
        // PayWay ticks a tender at opening, so the panel's state can be checked at once. The full
        // 60 is also filled in, the balance of 100 being enough, and OK then needs nothing but the
        // password.
        AccOpt->Insert(QStringLiteral("PayWay"), c.charge ? QStringLiteral("现金") : QStringLiteral("余额"));
        member(c.callType, 60, 100);
        std::unique_ptr<TfrmCostCashTabs> d;
        if (c.charge)
            d = show<TfrmF_CostCash1>();
        else
            d = show<TfrmF_CostCash>();
        auto *panel = find<QGroupBox>(d.get(), "pnlPassword");
        EXPECT_EQ(panel->isVisible(), c.panel);
        EXPECT_EQ(d->height() < d->FormHeight, !c.panel) << "the form shrinks without the panel";
        if (!c.panel) {
            d->btnCancel->click();
            continue;
        }
        boxes.clear();
        type(d.get(), "edtPassword", "abd");
        click(d.get(), "btnOK");
        // The refusal comes before the confirmation question and puts the cursor back in the
        // password box. The dialog stays open and the second try goes on in it.
        EXPECT_EQ(s(boxes.last().text), "会员密码不正确，请重新输入！");
        EXPECT_TRUE(find(d.get(), "edtPassword")->hasFocus());
        // Letter case does not count; the password shows in no box.
        type(d.get(), "edtPassword", "abc");
        boxes.script({MessageButton::Ok});
        click(d.get(), "btnOK");
        EXPECT_EQ(d->result(), int(mrOk));
        for (const auto &m : boxes.messages())
            EXPECT_FALSE(m.text.contains("abc", Qt::CaseInsensitive));
    }
}

// Runs the rows of PointsEdges() through the consumption dialog. Each row gives the due, the
// points held and the points per yuan, and what should follow: the cover in the label, the amount
// filled in, and either a refusal or the points charged.
TEST_F(CostCashTabsTest, PointsAtTheEdgesNeverWrap)
{
    AccOpt->Insert(QStringLiteral("CANJFDX"), 1);
    for (const PointsEdge &c : PointsEdges()) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        Params->Clear();
        member("KSXF", c.due);
        // Set after member() so that the row's own figure is what the dialog reads, and before
        // show(), which builds the label from it.
        Params->Insert(QStringLiteral("JF"), c.points);
        AccOpt->Insert(QStringLiteral("JFDXNUM"), c.jfdxNum);
        auto d = show<TfrmF_CostCash>();
        EXPECT_TRUE(find<QLabel>(d.get(), "lblJF")
                        ->text()
                        .endsWith(QStringLiteral("，可抵现") + QString::fromLatin1(c.cover) + QStringLiteral("元）")))
            << qPrintable(find<QLabel>(d.get(), "lblJF")->text());
        click(d.get(), "chkJF");
        // The box shows no figure for nothing, and groups the digits of the others.
        const QString filled = text(d.get(), "edtEJF").remove(QLatin1Char(','));
        EXPECT_EQ(filled.isEmpty() ? QStringLiteral("0") : filled, QString::fromLatin1(c.filled));
        // Overwrites the suggested amount with the whole due, so a row whose points do not cover
        // it reaches the check made by OK and not just the limit applied when the box was filled.
        type(d.get(), "edtEJF", QString::number(c.due, 'f', 2));
        boxes.script({MessageButton::Ok});
        click(d.get(), "btnOK");
        if (c.refused) {
            ASSERT_FALSE(boxes.messages().isEmpty());
            // The first message is checked: the refusal must come before any question, and no
            // points may be booked.
            EXPECT_EQ(s(boxes.messages().first().text), "会员积分不足，不能结账！");
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(Params->GetString(QStringLiteral("COSTJF")), QStringLiteral("0")) << "as the dialog opened";
            d->btnCancel->click();
            EXPECT_NE(d->result(), int(mrOk));
        } else {
            EXPECT_EQ(d->result(), int(mrOk));
            EXPECT_EQ(Params->GetString(QStringLiteral("COSTJF")), QString::fromLatin1(c.costJF));
        }
    }
}

TEST_F(CostCashTabsTest, CouponLookUpAndCheck)
{
    table("T_L_COUPON");
    table("FUN_CHECKCOUPON");
    using platform::FieldType;
    session.sql.on("select AMT from VIW_T_L_COUPON where CODE='Q1'").rows({{"AMT", FieldType::Integer}}, {{20}});
    // Q9 gets the column but no row, which is how an unknown or expired coupon looks to the
    // dialog.
    session.sql.on("select AMT from VIW_T_L_COUPON where CODE='Q9'").rows({{"AMT", FieldType::Integer}});
    // The check is given the coupon code, C1 and the due of 100. Any text it returns is shown to
    // the operator as the reason for the refusal.
    session.sql.on("select dbo.FUN_CHECKCOUPON('Q1','C1',100)")
        .rows({{"COLUMN1", FieldType::WideString}}, {{"该券未达到最低消费额！"}});
    member("SPXF", 100);
    auto d = show<TfrmF_CostCash>();
    click(d.get(), "chkCOUPON");
    QLineEdit *code = find(d.get(), "edtECOUPONCODE");
    EXPECT_TRUE(code->hasFocus());
    TypeText(code, "Q9");
    press(code, Qt::Key_Return);
    EXPECT_EQ(s(boxes.last().text), "电子券信息不存在或已过期！");
    EXPECT_TRUE(d->isVisible()) << "Enter in the code box does not press OK";
    code->clear();
    TypeText(code, "Q1");
    press(code, Qt::Key_Return);
    EXPECT_EQ(s(text(d.get(), "edtECOUPON")), "20");
    // Cash is filled with what the coupon leaves open, 100 - 20 = 80.
    click(d.get(), "chkCASH");
    EXPECT_EQ(s(text(d.get(), "edtECASH")), "80");
    boxes.clear();
    // The looked-up coupon was accepted into the form, and its conditions are checked only now. A
    // coupon can therefore show an amount and still be refused at OK.
    click(d.get(), "btnOK");
    EXPECT_EQ(s(boxes.last().text), "该券未达到最低消费额！");
    EXPECT_EQ(boxes.count(), 1) << "no question after a refusal";
    // Any edit of the code drops the amount looked up.
    TypeText(code, "X");
    EXPECT_EQ(s(text(d.get(), "edtECOUPON")), "0");
    click(d.get(), "chkCOUPON");
    EXPECT_FALSE(code->isEnabled());
    EXPECT_EQ(s(code->text()), "");
}

TEST_F(CostCashTabsTest, AmountDueIsRoundedOnlyForTheConsumption)
{
    // This rule drops the part below one yuan, so 128.9 becomes 128 in the box, in CostAmt and in
    // the CostAMT member alike.
    AccOpt->Insert(QStringLiteral("COSTDECIMAL"), QStringLiteral("抹零到元"));
    member("SPXF", 128.9);
    {
        auto d = show<TfrmF_CostCash>();
        EXPECT_EQ(s(text(d.get(), "edtCOSTAMT")), "128");
        EXPECT_TRUE(find(d.get(), "edtCOSTAMT")->isReadOnly());
        EXPECT_EQ(Params->GetString("CostAmt"), "128");
        EXPECT_EQ(d->CostAMT, 128);
    }
    AccOpt->Insert(QStringLiteral("CHANGEAMT"), 1);
    member("SPXF", 128.9);
    // The rounding rule is still set and the call type is still SPXF, yet 128.9 stays. Rounding
    // belongs to the consumption dialog, not to the call type. CHANGEAMT is what opens the box for
    // editing.
    auto d = show<TfrmF_CostCash1>();
    EXPECT_EQ(s(text(d.get(), "edtCOSTAMT")), "128.9");
    EXPECT_FALSE(find(d.get(), "edtCOSTAMT")->isReadOnly());
    // An edited amount due is what a wallet then takes.
    type(d.get(), "edtCOSTAMT", "99.5");
    press(d.get(), Qt::Key_F3);
    EXPECT_EQ(s(text(d.get(), "edtEWXPay")), "99.5");
    // The wallet follows the due as long as it holds the amount, not just at the moment F3 is
    // pressed.
    type(d.get(), "edtCOSTAMT", "100");
    EXPECT_EQ(s(text(d.get(), "edtEWXPay")), "100");
}

// The consumption checkout rounds the amount as passed once, as the sale's checkout does:
// the due shown, handed back and charged by OK are one figure.
TEST_F(CostCashTabsTest, WholeYuanRulesRoundTheAmountPassedOnce)
{
    struct Case
    {
        const char *rule;
        double passed;
        const char *due;
    };
    // Rounding to fen first would give other results: 12.996 would become 13.00 and then 13
    // instead of 12, and 13.495 would become 13.50 and then 14 instead of 13. An exact half goes
    // to the even yuan, so 12.5 gives 12 and 13.5 gives 14.
    const Case cases[] = {
        {"抹零到元", 12.996, "12"},
        {"四舍五入到元", 13.495, "13"},
        {"四舍五入到元", 12.5, "12"},
        {"四舍五入到元", 13.5, "14"},
        {"", 12.996, "13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " " + std::to_string(c.passed));
        AccOpt->Insert(QStringLiteral("COSTDECIMAL"), QString::fromUtf8(c.rule));
        AccOpt->Insert(QStringLiteral("PayWay"), QStringLiteral("现金"));
        member("SPXF", c.passed);
        auto d = show<TfrmF_CostCash>();
        EXPECT_EQ(s(text(d.get(), "edtCOSTAMT")), c.due);
        EXPECT_EQ(s(text(d.get(), "edtECASH")), c.due);
        // Without a rule the box shows 12.996 as 13, but CostAmt keeps the exact amount passed.
        // What OK charges is still the 13 shown, as the checks of ACTUALAMT and CASHCOST below
        // confirm.
        if (QString::fromUtf8(c.rule).isEmpty())
            EXPECT_EQ(Params->GetFloat("CostAmt"), c.passed);
        else
            EXPECT_EQ(s(Params->GetString("CostAmt")), c.due);
        boxes.script({MessageButton::Ok});
        click(d.get(), "btnOK");
        ASSERT_EQ(d->result(), int(mrOk));
        EXPECT_EQ(s(Params->GetString("ACTUALAMT")), c.due);
        EXPECT_EQ(s(Params->GetString("CASHCOST")), c.due);
        EXPECT_EQ(s(Params->GetString("ZHAOLING")), "0");
    }
}

// A first scan whose answer was lost, an edit of the due and a second scan of the same
// order refused as paid: the query finds the first amount paid, and the figures handed
// back add up (the change is what was paid beyond the due).
TEST_F(CostCashTabsTest, QueryAfterTwoScansOfOneOrderHandsBackFiguresThatAddUp)
{
    AccOpt->Insert(QStringLiteral("CHANGEAMT"), 1);
    member("SPXF", 88.8);
    auto d = show<TfrmF_CostCash>();
    // A default answer serves every request, however many the dialog makes before it gives up, so
    // the test does not depend on the number of retries.
    peer.setDefaultAnswer(HttpPeerAnswer::connectionReset());
    press(d.get(), Qt::Key_F2);
    TypeText(find(d.get(), "edtAlipayInput"), "284019283746");
    press(find(d.get(), "edtAlipayInput"), Qt::Key_Return);
    ASSERT_TRUE(d->isVisible());
    ASSERT_TRUE(find<QPushButton>(d.get(), "btnQueryResult")->isVisible());

    // Queued replies are used before the default. The second scan's query takes the queued one
    // below, and the payment request after it gets this refusal.
    peer.setDefaultAnswer(HttpPeerAnswer::json(alipayReply("alipay_trade_pay_response",
        {{"code", "40004"}, {"sub_code", "ACQ.TRADE_HAS_SUCCESS"}, {"sub_msg", "交易已被支付"}})));
    type(d.get(), "edtCOSTAMT", "80");
    EXPECT_EQ(s(text(d.get(), "edtEAlipay")), "80");
    // The first scan's outcome is unknown: the second asks for the order first, which was
    // never made.
    peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response",
        {{"code", "40004"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"}})));
    find(d.get(), "edtAlipayInput")->setFocus();
    press(find(d.get(), "edtAlipayInput"), Qt::Key_Return);
    ASSERT_TRUE(d->isVisible());

    peer.setDefaultAnswer(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response", alipayPaid("88.80"))));
    find<QPushButton>(d.get(), "btnQueryResult")->click();
    ASSERT_EQ(d->result(), int(mrOk));
    // Compared in whole fen so that the sum is exact: 8880 paid - 8000 due = 880 change. ACTUALAMT
    // is the 80 of the second scan, since that scan was sent after the due was edited.
    const Fen actual = VariantToFen(Params->GetValue("ACTUALAMT"));
    const Fen alipay = VariantToFen(Params->GetValue("ALIPAYCOST"));
    const Fen change = VariantToFen(Params->GetValue("ZHAOLING"));
    EXPECT_EQ(alipay, 8880);
    EXPECT_EQ(actual, 8000);
    EXPECT_EQ(change, alipay - actual) << "the change is the total paid minus ACTUALAMT";
    EXPECT_EQ(Params->GetString("TRADENO"), TradeNo);
}

// Money path of the manual query: the scan sent some figures; whatever the operator
// edits afterwards, a query that finds the order paid closes with the figures of the
// scan and the wallet amount the gateway booked (the amount of the payment row).
TEST_F(CostCashTabsTest, PaidQueryHandsBackTheFiguresOfTheScan)
{
    table("T_L_COUPON");
    session.sql.on("select AMT from VIW_T_L_COUPON where CODE='Q1'")
        .rows({{"AMT", platform::FieldType::Integer}}, {{10}});
    AccOpt->Insert(QStringLiteral("CHANGEAMT"), 1);
    // The second column is what the operator changes after the scan without scanning again. The
    // box follows the change, for example 88.8 - 10 = 78.8 with the coupon, but the expected
    // ACTUALAMT stays 88.8 and COUPONCOST 0 in every case.
    const struct
    {
        const char *why;
        std::function<void(QWidget *)> between; // what the operator does after the failed scan
        const char *shownBeforeQuery; // edtEAlipay then
        const char *paid; // total_amount of the query's reply
        bool logged; // the amounts differ: ErrorLog.txt names both
    } cases[] = {
        {"nothing changed", [](QWidget *) {}, "88.8", "88.80", false},
        {"due edited", [](QWidget *d) { type(d, "edtCOSTAMT", "80"); }, "80", "88.80", false},
        {"coupon entered",
            [](QWidget *d) {
                // Alipay must be unticked first, because F1 does nothing while a wallet holds the
                // amount. F2 at the end gives Alipay the reduced amount.
                click(d, "chkAlipay");
                press(d, Qt::Key_F1);
                click(d, "chkCOUPON");
                TypeText(find(d, "edtECOUPONCODE"), "Q1");
                press(find(d, "edtECOUPONCODE"), Qt::Key_Return);
                press(d, Qt::Key_F2);
            },
            "78.8", "88.80", false},
        {"the gateway booked another amount", [](QWidget *) {}, "88.8", "88.00", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The recorded statements and the log carry over from one round to the next. Both are
        // emptied so that the counts of one insert and of the log lines belong to this case alone.
        session.sql.clearTexts();
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        member("SPXF", 88.8);
        auto d = show<TfrmF_CostCash>();
        peer.enqueue(HttpPeerAnswer::json(
            alipayReply("alipay_trade_pay_response", {{"code", "40004"}, {"sub_msg", "买家余额不足"}})));
        press(d.get(), Qt::Key_F2);
        TypeText(find(d.get(), "edtAlipayInput"), "284019283746");
        press(find(d.get(), "edtAlipayInput"), Qt::Key_Return);
        ASSERT_TRUE(d->isVisible());
        c.between(d.get());
        EXPECT_EQ(s(text(d.get(), "edtEAlipay")), c.shownBeforeQuery);

        peer.enqueue(HttpPeerAnswer::json(alipayReply("alipay_trade_query_response", alipayPaid(c.paid))));
        find<QPushButton>(d.get(), "btnQueryResult")->click();
        ASSERT_EQ(d->result(), int(mrOk));
        const QStringList inserts = sentLike("insert into T_L_ALIPAY");
        ASSERT_EQ(inserts.size(), 1);
        // The row holds the amount as the gateway wrote it, such as '88.80', twice in a row, while
        // ALIPAYCOST holds the same amount as a number.
        EXPECT_TRUE(inserts[0].contains(QLatin1String("'") + c.paid + "','" + c.paid + "'")) << s(inserts[0]);
        const double booked = QString::fromLatin1(c.paid).toDouble();
        EXPECT_EQ(Params->GetFloat("ALIPAYCOST"), booked);
        EXPECT_EQ(Params->GetString("ACTUALAMT"), "88.8");
        EXPECT_EQ(Params->GetString("COUPONCOST"), "0");
        // When the gateway booked 88.00 for a due of 88.8, the missing 0.8 does not become
        // negative change; the log line is what reports the difference.
        EXPECT_EQ(Params->GetString("ZHAOLING"), "0");
        EXPECT_EQ(Params->GetString("TRADENO"), TradeNo);
        // Only lines that name this order count, so other entries in the log do not disturb the
        // check. "88.8元" does not contain "88元", so the two searches below do find two separate
        // amounts.
        const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(TradeNo);
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1) << s(errorLog());
            EXPECT_TRUE(lines[0].contains("88.8元") && lines[0].contains("88元")) << s(lines[0]);
        } else {
            EXPECT_TRUE(lines.isEmpty()) << s(errorLog());
        }
    }
}

// The charge's WeChat Pay scan box takes a code before any tender is changed; a code
// scanned there before WeChat Pay holds the amount starts no payment.
TEST_F(CostCashTabsTest, ChargeScanBoxIsOpenUntilATenderChanges)
{
    member("CZCZ", 50);
    auto d = show<TfrmF_CostCash1>();
    QLineEdit *scan = find(d.get(), "edtWXPayInput");
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_FALSE(find(d.get(), "edtAlipayInput")->isEnabled());
    // Nothing has given WeChat Pay an amount yet, so the amount is 0 and the scan is refused
    // before any request is sent.
    TypeText(scan, "134567890123");
    press(scan, Qt::Key_Return);
    EXPECT_EQ(s(boxes.last().text), "支付金额不能小于等于0！");
    EXPECT_EQ(peer.requestCount(), 0);
    EXPECT_TRUE(d->isVisible());
    // From the first change of a tender the rule of the tabs decides.
    click(d.get(), "chkCASH");
    EXPECT_FALSE(scan->isEnabled());

    // The consumption's box starts closed.
    member("SPXF", 50);
    auto consumption = show<TfrmF_CostCash>();
    EXPECT_FALSE(find(consumption.get(), "edtWXPayInput")->isEnabled());
}
