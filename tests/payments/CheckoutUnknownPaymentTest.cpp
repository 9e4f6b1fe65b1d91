// The checkout against the gateways when a scanned payment ends without its outcome:
// the real checkout opened by class name, the real Alipay, WeChat Pay and relay windows,
// the Alipay gateway and the WeChat Pay API an HTTPS peer, the relay a plain one, the
// payment windows' pace on a manual clock.
#include "tests/payments/CheckoutGatewayFixture.h"

using namespace checkout_gateway;

namespace {

class CheckoutUnknownPaymentTest : public CheckoutGatewayTest
{
};

} // namespace

// The customer paid the order whose answer was lost: the next Enter finds it paid, records
// it, and the checkout closes with that order's number and the amount the gateway took; no
// second order is made. The amount shown, charged, recorded and handed back is one figure.
TEST_F(CheckoutUnknownPaymentTest, AnUnknownPaymentFoundPaidClosesTheCheckoutWithItsOwnOrder)
{
    struct Case
    {
        const char *why;
        Tender wallet;
        const char *payCall;
        const char *queryCall;
        const char *recorded; // the payment row's table
    } cases[] = {
        {"Alipay", Tender::Alipay, "pay", "query", "insert into T_L_ALIPAY"},
        {"WeChat Pay", Tender::WeiXin, "micropay", "orderquery", "insert into T_L_WXPAY"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        gateway.clearRequests();
        session.sql.clearTexts();
        boxes.clear();
        const QString first = number(g_tradeNoDigits);
        script(unknownInWindow);
        QString shownAmount;
        const int result = checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, c.wallet, "28001");
            ASSERT_TRUE(co->isVisible());
            EXPECT_EQ(count(QLatin1String(c.payCall)), 1);
            EXPECT_GT(count(QLatin1String(c.queryCall)), 1) << "the window asked for the order as long as it could";
            script([&](const Call &call) {
                return c.wallet == Tender::Alipay ? alipayPaid("alipay_trade_query_response", call.tradeNo, "30.00")
                                                  : wxQueried("SUCCESS", call.tradeNo);
            });
            gateway.clearRequests();
            scan(co, c.wallet, "28002");
            shownAmount = co->row(c.wallet).amount->text();
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(calls(), QStringList {QLatin1String(c.queryCall) + QLatin1Char(' ') + first})
            << "one query of the kept order and no new order";
        const QStringList rows = session.sql.plainTexts().filter(QLatin1String(c.recorded));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows[0].contains(QuotedStr(first))) << s(rows[0]);
        EXPECT_TRUE(rows[0].contains(c.wallet == Tender::Alipay ? QStringLiteral("'30.00'") : QStringLiteral(",30,")))
            << s(rows[0]);
        const CheckoutResult r = CheckoutResult::readFrom(*Params);
        EXPECT_EQ(r.TRADENO, first);
        EXPECT_EQ(c.wallet == Tender::Alipay ? r.ALIPAYCOST : r.WXPAYCOST, 3000);
        EXPECT_EQ(r.ACTUALAMT, 3000);
        EXPECT_EQ(r.CASHCOST + r.OSKELCOST + (c.wallet == Tender::Alipay ? r.WXPAYCOST : r.ALIPAYCOST), 0);
        EXPECT_EQ(r.ZHAOLING, 0);
        EXPECT_EQ(s(shownAmount), "30");
    }
}

// The gateway took less than the attempt asked: the payment row is written, the wallet
// holds what was paid, OK's first check keeps the checkout open; the rest in cash closes
// it with the kept order's number.
TEST_F(CheckoutUnknownPaymentTest, APaidOrderThatFailsACheckStaysRecordedAndTheRestIsTakenByOk)
{
    const QString first = number(g_tradeNoDigits);
    script(unknownInWindow);
    const int result = checkout([&](TfrmF_CostCash_Sale *co) {
        scan(co, Tender::Alipay, "28001");
        script([](const Call &call) { return alipayPaid("alipay_trade_query_response", call.tradeNo, "20.00"); });
        gateway.clearRequests();
        scan(co, Tender::Alipay, "28002");
        ASSERT_TRUE(co->isVisible());
        EXPECT_EQ(s(boxes.last().text), "支付金额不能小于应付金额！");
        EXPECT_EQ(s(co->row(Tender::Alipay).amount->text()), "20");
        EXPECT_EQ(session.sql.plainTexts().filter(QStringLiteral("insert into T_L_ALIPAY")).size(), 1);
        // The paid wallet stays as it is: no click unselects it and no other scan can start.
        EXPECT_FALSE(co->row(Tender::Alipay).img->isEnabled());
        EXPECT_FALSE(co->row(Tender::WeiXin).img->isEnabled());
        EXPECT_FALSE(co->row(Tender::Oskel).img->isEnabled());
        co->row(Tender::Cash).img->click();
        EXPECT_EQ(s(co->row(Tender::Cash).amount->text()), "10");
        co->btnOk->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(calls(), QStringList {QStringLiteral("query ") + first});
    EXPECT_EQ(session.sql.plainTexts().filter(QStringLiteral("insert into T_L_ALIPAY")).size(), 1);
    EXPECT_TRUE(errorLog().contains(
        QStringLiteral("订单号：") + first + QStringLiteral("，发起支付金额：30元，实际支付金额：20元")));
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.TRADENO, first);
    EXPECT_EQ(r.ALIPAYCOST, 2000);
    EXPECT_EQ(r.CASHCOST, 1000);
}

// The order the window could not settle is closed or was never made: it is forgotten and
// the scan goes on as a new order with a new number, which is the one handed back.
TEST_F(CheckoutUnknownPaymentTest, AnUnknownPaymentFoundNotPaidLetsTheScanGoOnWithANewOrder)
{
    struct Case
    {
        const char *why;
        Tender wallet;
        std::function<HttpPeerAnswer(const Call &)> query;
    } cases[] = {
        {"Alipay: the trade closed", Tender::Alipay, [](const Call &) { return alipayQueried("TRADE_CLOSED"); }},
        {"Alipay: no such trade", Tender::Alipay, [](const Call &) { return alipayNotFound(); }},
        {"WeChat Pay: not paid", Tender::WeiXin, [](const Call &) { return wxQueried("NOTPAY"); }},
        {"WeChat Pay: closed", Tender::WeiXin, [](const Call &) { return wxQueried("CLOSED"); }},
        {"WeChat Pay: no such order", Tender::WeiXin, [](const Call &) { return wxNotExist(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        session.sql.clearTexts();
        const QString first = number(g_tradeNoDigits);
        const QString second = number(g_tradeNoDigits + 1);
        script(unknownInWindow);
        const int result = checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, c.wallet, "28001");
            gateway.clearRequests();
            script([&](const Call &call) {
                if (call.name == QLatin1String("query") || call.name == QLatin1String("orderquery"))
                    return c.query(call);
                return call.name == QLatin1String("pay") ? alipayPaid("alipay_trade_pay_response", call.tradeNo, "30")
                                                         : wxPaid(call.tradeNo);
            });
            scan(co, c.wallet, "28002");
        });
        EXPECT_EQ(result, mrOk);
        const QString query = c.wallet == Tender::Alipay ? QStringLiteral("query ") : QStringLiteral("orderquery ");
        const QString pay = c.wallet == Tender::Alipay ? QStringLiteral("pay ") : QStringLiteral("micropay ");
        EXPECT_EQ(calls(), (QStringList {query + first, pay + second}));
        EXPECT_EQ(CheckoutResult::readFrom(*Params).TRADENO, second);
        EXPECT_EQ(session.sql.plainTexts().filter(QRegularExpression(QStringLiteral("^insert into T_L_"))).size(), 1)
            << "only the new order is recorded";
    }
}

// Still waiting, or no answer at all: nothing is charged, the operator is warned, and the
// order stays kept, so that the next Enter asks for it again.
TEST_F(CheckoutUnknownPaymentTest, AnUnknownPaymentStillOpenSendsNothingAndWarns)
{
    struct Case
    {
        const char *why;
        Tender wallet;
        Tender scanned; // the box the operator scans into next
        HttpPeerAnswer query;
    } cases[] = {
        {"Alipay still waiting", Tender::Alipay, Tender::Alipay, alipayQueried("WAIT_BUYER_PAY")},
        {"Alipay answer lost", Tender::Alipay, Tender::Alipay, HttpPeerAnswer::connectionReset()},
        {"Alipay gateway error", Tender::Alipay, Tender::Alipay, HttpPeerAnswer::error(502)},
        {"WeChat Pay still paying", Tender::WeiXin, Tender::WeiXin, wxQueried("USERPAYING")},
        {"WeChat Pay answer lost", Tender::WeiXin, Tender::WeiXin, HttpPeerAnswer::connectionReset()},
        {"WeChat Pay then the relay", Tender::WeiXin, Tender::Oskel, wxQueried("USERPAYING")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        session.sql.clearTexts();
        const QString first = number(g_tradeNoDigits);
        script(unknownInWindow);
        checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, c.wallet, "28001");
            gateway.clearRequests();
            relay.clearRequests();
            boxes.clear();
            script([&](const Call &) { return c.query; });
            scan(co, c.scanned, "28002");
            scan(co, c.scanned, "28003");
            EXPECT_TRUE(co->isVisible());
        });
        const QString query = c.wallet == Tender::Alipay ? QStringLiteral("query ") : QStringLiteral("orderquery ");
        EXPECT_EQ(calls(), (QStringList {query + first, query + first}));
        const QString warning = QStringLiteral("上一笔支付结果未知（订单号：") + first
            + QStringLiteral("），请稍后再试或到支付记录中查询！");
        EXPECT_EQ(warningBoxes(), (QStringList {warning, warning}));
        EXPECT_EQ(boxes.messages().first().caption, QStringLiteral("提示"));
        EXPECT_TRUE(session.sql.plainTexts().filter(QRegularExpression(QStringLiteral("^insert into T_L_"))).isEmpty());
    }
}

// An Alipay order left unknown is asked for before the customer's WeChat code is charged.
TEST_F(CheckoutUnknownPaymentTest, AnUnknownAlipayOrderIsQueriedBeforeAWeChatScan)
{
    const QString first = number(g_tradeNoDigits);
    const QString second = number(g_tradeNoDigits + 1);
    script(unknownInWindow);
    const int result = checkout([&](TfrmF_CostCash_Sale *co) {
        scan(co, Tender::Alipay, "28001");
        gateway.clearRequests();
        script([](const Call &call) {
            return call.name == QLatin1String("query") ? alipayQueried("TRADE_CLOSED") : wxPaid(call.tradeNo);
        });
        scan(co, Tender::WeiXin, "13001");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(calls(), (QStringList {QStringLiteral("query ") + first, QStringLiteral("micropay ") + second}));
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.TRADENO, second);
    EXPECT_EQ(r.WXPAYCOST, 3000);
    EXPECT_EQ(r.ALIPAYCOST, 0);
}

// The relay has no query: the operator is asked; Cancel sends nothing, OK goes on with a
// new order.
TEST_F(CheckoutUnknownPaymentTest, AnUnknownRelayPaymentAsksBeforeTheNextScan)
{
    const QString first = number(g_tradeNoDigits);
    const QString second = number(g_tradeNoDigits + 1);
    script([](const Call &) { return HttpPeerAnswer::connectionReset(); });
    const QString question = QStringLiteral("上一笔云POS支付结果未知（订单号：") + first
        + QStringLiteral("），请在商户后台核实顾客是否已付款。确认顾客未付款并重新收款？");
    const int result = checkout([&](TfrmF_CostCash_Sale *co) {
        scan(co, Tender::Oskel, "2801");
        ASSERT_EQ(relay.requestCount(), 1);
        boxes.clear();
        boxes.script({MessageButton::Cancel});
        scan(co, Tender::Oskel, "2802");
        EXPECT_EQ(relay.requestCount(), 1) << "Cancel sends nothing";
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
        EXPECT_EQ(s(boxes.last().caption), "提示");
        EXPECT_EQ(s(boxes.last().text), s(question));
        script(
            [](const Call &) { return HttpPeerAnswer::json(R"({"ErrCode":"0","ErrMsg":"","ResponseData":"OS7"})"); });
        boxes.script({MessageButton::Ok});
        scan(co, Tender::Oskel, "2803");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(relay.requestCount(), 2);
    EXPECT_EQ(relay.lastRequest().param("auth_no"), "2803");
    EXPECT_EQ(CheckoutResult::readFrom(*Params).TRADENO, second);
    EXPECT_EQ(CheckoutResult::readFrom(*Params).OSKELCOST, 3000);
}

// OK while an order of unknown outcome is kept: the cashier gave up on the wallet and takes
// the customer's 50 note for the 30 due. OK asks for the kept order first, as the next scan
// would: paid, the payment is recorded, the wallet holds what it took, the checkout stays
// open on the new change and the next OK gives the whole note back; not paid, the cash
// pays; still unknown, nothing closes.
TEST_F(CheckoutUnknownPaymentTest, OkSettlesAnUnknownPaymentBeforeTheOtherTendersPay)
{
    enum Outcome { Paid, NotPaid, StillUnknown };
    struct Case
    {
        const char *why;
        Tender wallet;
        Outcome outcome;
        std::function<HttpPeerAnswer(const Call &)> query;
    } cases[] = {
        {"Alipay paid", Tender::Alipay, Paid,
            [](const Call &call) { return alipayPaid("alipay_trade_query_response", call.tradeNo, "30.00"); }},
        {"Alipay closed", Tender::Alipay, NotPaid, [](const Call &) { return alipayQueried("TRADE_CLOSED"); }},
        {"Alipay still waiting", Tender::Alipay, StillUnknown,
            [](const Call &) { return alipayQueried("WAIT_BUYER_PAY"); }},
        {"Alipay answer lost", Tender::Alipay, StillUnknown,
            [](const Call &) { return HttpPeerAnswer::connectionReset(); }},
        {"WeChat Pay paid", Tender::WeiXin, Paid, [](const Call &call) { return wxQueried("SUCCESS", call.tradeNo); }},
        {"WeChat Pay not paid", Tender::WeiXin, NotPaid, [](const Call &) { return wxQueried("NOTPAY"); }},
        {"WeChat Pay still paying", Tender::WeiXin, StillUnknown, [](const Call &) { return wxQueried("USERPAYING"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        gateway.clearRequests();
        session.sql.clearTexts();
        const QString first = number(g_tradeNoDigits);
        script(unknownInWindow);
        bool stayedOpen = false;
        bool stillKept = false;
        QString shownAmount;
        const int result = checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, c.wallet, "28001");
            ASSERT_TRUE(co->unknownPayment());
            co->row(c.wallet).img->click();
            if (!co->model().state(Tender::Cash).selected)
                co->row(Tender::Cash).img->click();
            QLineEdit *cash = co->row(Tender::Cash).amount;
            cash->setFocus();
            cash->selectAll();
            QTest::keyClicks(cash, "50");
            gateway.clearRequests();
            boxes.clear();
            script(c.query);
            co->btnOk->click();
            stayedOpen = co->isVisible();
            stillKept = bool(co->unknownPayment());
            shownAmount = co->row(c.wallet).amount->text();
            // Found paid with the note typed: the cashier checks the new change, then OK.
            if (c.outcome == Paid && stayedOpen)
                co->btnOk->click();
        });
        const QString query = c.wallet == Tender::Alipay ? QStringLiteral("query ") : QStringLiteral("orderquery ");
        EXPECT_EQ(calls(), QStringList {query + first}) << "one query of the kept order";
        const QStringList recorded
            = session.sql.plainTexts().filter(QRegularExpression(QStringLiteral("^insert into T_L_")));
        const CheckoutResult r = CheckoutResult::readFrom(*Params);
        const Fen wallet = c.wallet == Tender::Alipay ? r.ALIPAYCOST : r.WXPAYCOST;
        switch (c.outcome) {
        case Paid:
            EXPECT_TRUE(stayedOpen) << "the change the cashier saw no longer holds";
            EXPECT_EQ(warningBoxes(),
                QStringList {QStringLiteral("上一笔支付已确认成功（订单号：") + first
                    + QStringLiteral("），已收款30元，请核对找零后再确定！")});
            EXPECT_EQ(result, mrOk);
            ASSERT_EQ(recorded.size(), 1);
            EXPECT_TRUE(recorded[0].contains(QuotedStr(first))) << s(recorded[0]);
            EXPECT_EQ(s(shownAmount), "30");
            EXPECT_EQ(r.TRADENO, first);
            EXPECT_EQ(wallet, 3000);
            EXPECT_EQ(r.CASHCOST, 5000);
            EXPECT_EQ(r.ZHAOLING, 5000) << "the note goes back whole, as the second OK showed";
            EXPECT_EQ(r.ACTUALAMT, 3000);
            break;
        case NotPaid:
            EXPECT_EQ(result, mrOk);
            EXPECT_TRUE(recorded.isEmpty());
            EXPECT_EQ(r.TRADENO, QString());
            EXPECT_EQ(wallet, 0);
            EXPECT_EQ(r.CASHCOST, 5000);
            EXPECT_EQ(r.ZHAOLING, 2000);
            break;
        case StillUnknown:
            EXPECT_TRUE(stayedOpen);
            EXPECT_TRUE(stillKept);
            EXPECT_EQ(result, mrCancel);
            EXPECT_TRUE(recorded.isEmpty());
            EXPECT_EQ(warningBoxes(),
                QStringList {QStringLiteral("上一笔支付结果未知（订单号：") + first
                    + QStringLiteral("），请稍后再试或到支付记录中查询！")});
            EXPECT_EQ(boxes.messages().first().caption, QStringLiteral("提示"));
            break;
        }
    }
}

// OK while a relay payment of unknown outcome is kept: the operator is asked as before a
// scan; Cancel keeps the checkout open with the order kept, OK forgets it and the cash pays.
TEST_F(CheckoutUnknownPaymentTest, OkAsksAboutAnUnknownRelayPaymentFirst)
{
    const QString first = number(g_tradeNoDigits);
    script([](const Call &) { return HttpPeerAnswer::connectionReset(); });
    const QString question = QStringLiteral("上一笔云POS支付结果未知（订单号：") + first
        + QStringLiteral("），请在商户后台核实顾客是否已付款。确认顾客未付款并重新收款？");
    const int result = checkout([&](TfrmF_CostCash_Sale *co) {
        scan(co, Tender::Oskel, "2801");
        ASSERT_TRUE(co->unknownPayment());
        co->row(Tender::Oskel).img->click();
        if (!co->model().state(Tender::Cash).selected)
            co->row(Tender::Cash).img->click();
        QLineEdit *cash = co->row(Tender::Cash).amount;
        cash->setFocus();
        cash->selectAll();
        QTest::keyClicks(cash, "50");
        boxes.clear();
        boxes.script({MessageButton::Cancel});
        co->btnOk->click();
        EXPECT_TRUE(co->isVisible()) << "Cancel keeps the checkout open";
        EXPECT_TRUE(co->unknownPayment());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
        EXPECT_EQ(s(boxes.last().caption), "提示");
        EXPECT_EQ(s(boxes.last().text), s(question));
        boxes.script({MessageButton::Ok});
        co->btnOk->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(relay.requestCount(), 1) << "the relay is not asked again";
    const CheckoutResult r = CheckoutResult::readFrom(*Params);
    EXPECT_EQ(r.OSKELCOST, 0);
    EXPECT_EQ(r.CASHCOST, 5000);
    EXPECT_EQ(r.ZHAOLING, 2000);
    EXPECT_EQ(r.TRADENO, QString());
}

// Closing the checkout while a payment's outcome is unknown asks first, whichever way it is
// closed; only OK closes it. Once the order is settled nothing is asked.
TEST_F(CheckoutUnknownPaymentTest, ClosingWithAnUnknownPaymentAsksFirst)
{
    struct Case
    {
        const char *why;
        std::function<void(TfrmF_CostCash_Sale *)> close;
    } cases[] = {
        {"取消", [](TfrmF_CostCash_Sale *co) { co->btnCancel->click(); }},
        {"Esc", [](TfrmF_CostCash_Sale *co) { QTest::keyClick(co->row(Tender::Alipay).second, Qt::Key_Escape); }},
        {"the close box", [](TfrmF_CostCash_Sale *co) { co->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString first = number(g_tradeNoDigits);
        script(unknownInWindow);
        const QString question = QStringLiteral("上一笔支付结果未知（订单号：") + first
            + QStringLiteral("），顾客可能已付款，确定取消结账？");
        const int result = checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, Tender::Alipay, "28001");
            boxes.clear();
            boxes.script({MessageButton::Cancel});
            c.close(co);
            EXPECT_TRUE(co->isVisible()) << "Cancel keeps the checkout open";
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
            EXPECT_EQ(s(boxes.last().text), s(question));
            boxes.script({MessageButton::Ok});
            c.close(co);
            EXPECT_FALSE(co->isVisible());
        });
        EXPECT_EQ(result, mrCancel);
    }
    // Settled as not paid: closing asks nothing.
    boxes.clear();
    script(unknownInWindow);
    checkout([&](TfrmF_CostCash_Sale *co) {
        scan(co, Tender::Alipay, "28001");
        script([](const Call &call) {
            return call.name == QLatin1String("query") ? alipayQueried("TRADE_CLOSED") : HttpPeerAnswer::error(500);
        });
        scan(co, Tender::Alipay, "28002");
        boxes.clear();
        co->btnCancel->click();
        EXPECT_FALSE(co->isVisible());
        EXPECT_EQ(boxes.count(), 0);
    });
}

// A pay request that hangs gives up after its own time-out, which leaves the window's
// minute room to ask for the order before it ends unknown.
TEST_F(CheckoutUnknownPaymentTest, AHangingPayRequestStillLeavesTimeForQueries)
{
    for (Tender wallet : {Tender::Alipay, Tender::WeiXin}) {
        SCOPED_TRACE(wallet == Tender::Alipay ? "Alipay" : "WeChat Pay");
        gateway.clearRequests();
        const QString first = number(g_tradeNoDigits);
        script([this](const Call &call) {
            if (call.name == QLatin1String("pay") || call.name == QLatin1String("micropay")) {
                // The request hangs until the program gives it up.
                clock.advance(PayRequestTimeoutMs());
                return HttpPeerAnswer::connectionReset();
            }
            return call.name == QLatin1String("query") ? alipayQueried("WAIT_BUYER_PAY") : wxQueried("USERPAYING");
        });
        checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, wallet, "28001");
            EXPECT_TRUE(co->isVisible());
        });
        const QString query = wallet == Tender::Alipay ? QStringLiteral("query ") : QStringLiteral("orderquery ");
        EXPECT_GE(calls().filter(query + first).size(), 5) << s(calls().join(QLatin1Char('\n')));
        EXPECT_TRUE(errorLog().contains(QStringLiteral("支付结果未知（订单号：") + first));
    }
    EXPECT_EQ(PayRequestTimeoutMs(), 20000) << "TimeoutSeconds is not set";
}
