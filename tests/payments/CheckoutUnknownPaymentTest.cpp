// The checkout against the gateways when a scanned payment ends without its outcome:
// the real checkout opened by class name, the real Alipay, WeChat Pay and relay windows,
// the Alipay gateway and the WeChat Pay API an HTTPS peer, the relay a plain one, the
// payment windows' pace on a manual clock.
#include "foundation/SecretOptions.h"
#include "foundation/SqlText.h"
#include "foundation/WebUtils.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/PaySettings.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <functional>

using platform::MessageButton;
using platform::MessageKind;

namespace {

// One request as the gateway saw it: the call and the merchant order number it names.
struct Call
{
    QString name; // "pay", "query" (Alipay), "micropay", "orderquery" (WeChat Pay), "relay"
    QString tradeNo;

    QString text() const { return name + QLatin1Char(' ') + tradeNo; }
};

QString xmlElement(const QByteArray &xml, const char *name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(name))
            return reader.readElementText();
    }
    return {};
}

Call callOf(const HttpPeerRequest &request)
{
    if (request.path == "/gateway.do") {
        QMap<QString, QString> fields;
        for (const auto &[name, value] : FormFields(request.body))
            fields.insert(name, value);
        const QJsonObject biz = QJsonDocument::fromJson(fields.value("biz_content").toUtf8()).object();
        const QString method = fields.value("method");
        return {method == QLatin1String("alipay.trade.pay") ? QStringLiteral("pay") : QStringLiteral("query"),
            biz.value("out_trade_no").toString()};
    }
    if (request.path == "/pay/micropay" || request.path == "/pay/orderquery")
        return {QString::fromLatin1(request.path.mid(5)), xmlElement(request.body, "out_trade_no")};
    return {QStringLiteral("relay"), QString()};
}

HttpPeerAnswer alipay(const char *member, QJsonObject response)
{
    return HttpPeerAnswer::json(QJsonDocument(
        QJsonObject {{QLatin1String(member), response},
            {"sign", "c2lnbg=="}}).toJson(QJsonDocument::Compact));
}

HttpPeerAnswer alipayPaid(const char *member, const QString &tradeNo, const char *amount)
{
    return alipay(member,
        {{"code", "10000"}, {"msg", "Success"}, {"trade_no", "2026121522001400001"}, {"out_trade_no", tradeNo},
            {"buyer_logon_id", "159****5620"}, {"total_amount", amount}, {"trade_status", "TRADE_SUCCESS"},
            {"gmt_payment", "2026-12-15 08:30:02"}});
}

HttpPeerAnswer alipayQueried(const char *status)
{
    return alipay("alipay_trade_query_response", {{"code", "10000"}, {"msg", "Success"}, {"trade_status", status}});
}

HttpPeerAnswer alipayNotFound()
{
    return alipay("alipay_trade_query_response",
        {{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"},
            {"sub_msg", "交易不存在"}});
}

HttpPeerAnswer wx(const QList<QPair<const char *, QString>> &fields)
{
    QByteArray xml = "<xml>";
    for (const auto &[n, v] : fields)
        xml += QByteArray("<") + n + "><![CDATA[" + v.toUtf8() + "]]></" + n + ">";
    return HttpPeerAnswer::text(xml + "</xml>", "text/xml; charset=utf-8");
}

HttpPeerAnswer wxUserPaying()
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
        {"err_code_des", "需要用户输入支付密码"}});
}

HttpPeerAnswer wxQueried(const char *state, const QString &tradeNo = {}, const char *fee = "3000")
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"appid", "wx100"}, {"mch_id", "1900"},
        {"openid", "oUpF8uMuA"}, {"total_fee", QString::fromLatin1(fee)}, {"transaction_id", "4200001"},
        {"out_trade_no", tradeNo}, {"time_end", "20261215083004"}, {"trade_state", QString::fromLatin1(state)}});
}

HttpPeerAnswer wxPaid(const QString &tradeNo)
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"appid", "wx100"}, {"mch_id", "1900"},
        {"openid", "oUpF8uMuA"}, {"total_fee", "3000"}, {"transaction_id", "4200002"}, {"out_trade_no", tradeNo},
        {"time_end", "20261215083104"}});
}

HttpPeerAnswer wxNotExist()
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"},
        {"err_code_des", "此交易订单号不存在"}});
}

int g_tradeNoDigits = 0;

class CheckoutUnknownPaymentTest : public MobilePayTest
{
protected:
    void SetUp() override
    {
        MobilePayTest::SetUp();
        ASSERT_TRUE(gateway.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
        payConfig(QLatin1String("AlipayGateway=") + gateway.url(QStringLiteral("/gateway.do"))
                + QLatin1String("\r\nWXPayHost=") + gateway.url(QString()) + QLatin1String("\r\nOskelPayURL=")
                + relay.url(QStringLiteral("/?")) + QLatin1String("\r\n"),
            gateway);
        AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
        AccOpt->Insert(QStringLiteral("APPKey"), key.privatePem());
        AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
        AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
        QString sealed;
        ASSERT_TRUE(ProtectOption(QStringLiteral("MerchantKey0123456789abcdefABCDEF"), &sealed));
        AccOpt->Insert(QStringLiteral("WXSecret"), sealed);
        AccOpt->Insert(QStringLiteral("ShopID"), QStringLiteral("M100"));
        AccOpt->Insert(QStringLiteral("terminal_id"), QStringLiteral("T01"));
        AccOpt->Insert(QStringLiteral("access_token"), QStringLiteral("tok-1"));
        // Every attempt gets a number of its own.
        g_tradeNoDigits = 10;
        SetTradeNoClock([] { return QDateTime(QDate(2026, 12, 15), QTime(8, 30)); });
        SetTradeNoRandom([] { return g_tradeNoDigits++; });
        gateway.setHandler([this](const HttpPeerRequest &request) { return answer(callOf(request)); });
        relay.setHandler([this](const HttpPeerRequest &request) { return answer(callOf(request)); });
        // A walk-in customer's goods sale of 30.
        Params->Insert(QStringLiteral("CallType"), QStringLiteral("SPXF"));
        Params->Insert(QStringLiteral("CostAmt"), 30.0);
        Params->Insert(QStringLiteral("ClientID"), QStringLiteral("-1"));
        Params->Insert(QStringLiteral("ClientName"), QStringLiteral("散客"));
        Params->Insert(QStringLiteral("Title"), QStringLiteral("【业务：前台销售 | 会员：散客】"));
    }
    void TearDown() override
    {
        CancelModalWatchers();
        SetTradeNoClock(nullptr);
        SetTradeNoRandom(nullptr);
        MobilePayTest::TearDown();
    }

    // The peers answer through the script the test sets (on their own threads).
    void script(std::function<HttpPeerAnswer(const Call &)> answers)
    {
        QMutexLocker locker(&m_mutex);
        m_script = std::move(answers);
    }
    HttpPeerAnswer answer(const Call &call)
    {
        QMutexLocker locker(&m_mutex);
        return m_script ? m_script(call) : HttpPeerAnswer::connectionReset();
    }
    static QString number(int digits) { return FormatTradeNo(QDateTime(QDate(2026, 12, 15), QTime(8, 30)), digits); }

    // Every request both peers saw, in order, as "call number".
    QStringList calls() const
    {
        QStringList all;
        for (const HttpPeerRequest &request : gateway.requests() + relay.requests())
            all << callOf(request).text();
        return all;
    }
    int count(const QString &call) const { return int(calls().filter(call).size()); }

    // Opens the checkout by its class name as the callers do and runs the operator's
    // steps in it; the modal result it left.
    int checkout(const std::function<void(TfrmF_CostCash_Sale *)> &steps)
    {
        bool ran = false;
        RunOnNextModal([&](QWidget *dialog) {
            auto *co = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
            ASSERT_TRUE(co);
            ran = true;
            steps(co);
            // A dialog a case leaves open is closed, the question answered.
            if (co->isVisible()) {
                if (co->unknownPayment())
                    boxes.script({MessageButton::Ok});
                co->btnCancel->click();
            }
        });
        EXPECT_TRUE(ShowModalByName(QStringLiteral("TfrmF_CostCash_Sale")));
        EXPECT_TRUE(ran);
        return Params->GetInteger(BagKey::ModalResult);
    }
    // The payment code scanned into the tender's box (the tender chosen first when it is not).
    static void scan(TfrmF_CostCash_Sale *co, Tender t, const char *code)
    {
        if (!co->model().state(t).selected)
            co->row(t).img->click();
        QLineEdit *box = co->row(t).second;
        box->setText(QString::fromLatin1(code));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The warnings shown, questions left out.
    QStringList warningBoxes() const
    {
        QStringList texts;
        for (const auto &m : boxes.messages())
            if (m.kind == MessageKind::Warning && m.buttons == platform::OkOnly)
                texts << m.text;
        return texts;
    }

    HttpPeer gateway {HttpPeerTls {}};
    HttpPeer relay;
    OpensslKey key;

private:
    QMutex m_mutex;
    std::function<HttpPeerAnswer(const Call &)> m_script;
};

// The first attempt's answer is lost and every query the window makes finds the order
// still waiting: the window ends "支付结果未知".
HttpPeerAnswer unknownInWindow(const Call &c)
{
    if (c.name == QLatin1String("pay"))
        return HttpPeerAnswer::connectionReset();
    if (c.name == QLatin1String("query"))
        return alipayQueried("WAIT_BUYER_PAY");
    return c.name == QLatin1String("micropay") ? wxUserPaying() : wxQueried("USERPAYING");
}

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
// would: paid, the payment is recorded, the wallet holds what it took and the whole note
// goes back as change; not paid, the cash pays; still unknown, nothing closes.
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
        });
        const QString query = c.wallet == Tender::Alipay ? QStringLiteral("query ") : QStringLiteral("orderquery ");
        EXPECT_EQ(calls(), QStringList {query + first}) << "one query of the kept order";
        const QStringList recorded
            = session.sql.plainTexts().filter(QRegularExpression(QStringLiteral("^insert into T_L_")));
        const CheckoutResult r = CheckoutResult::readFrom(*Params);
        const Fen wallet = c.wallet == Tender::Alipay ? r.ALIPAYCOST : r.WXPAYCOST;
        switch (c.outcome) {
        case Paid:
            EXPECT_EQ(result, mrOk);
            ASSERT_EQ(recorded.size(), 1);
            EXPECT_TRUE(recorded[0].contains(QuotedStr(first))) << s(recorded[0]);
            EXPECT_EQ(s(shownAmount), "30");
            EXPECT_EQ(r.TRADENO, first);
            EXPECT_EQ(wallet, 3000);
            EXPECT_EQ(r.CASHCOST, 5000);
            EXPECT_EQ(r.ZHAOLING, 5000) << "the note goes back whole";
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
