#pragma once

// The checkouts against the gateways: the real checkout opened by class name, the real
// Alipay, WeChat Pay and relay windows, the Alipay gateway and the WeChat Pay API an HTTPS
// peer, the relay a plain one, answering through a script; the payment windows' pace on a
// manual clock.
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

namespace checkout_gateway {

using platform::MessageButton;
using platform::MessageKind;

// One request as the gateway saw it: the call and the merchant order number it names.
struct Call
{
    QString name; // "pay", "query" (Alipay), "micropay", "orderquery" (WeChat Pay), "relay"
    QString tradeNo;

    QString text() const { return name + QLatin1Char(' ') + tradeNo; }
};

inline QString xmlElement(const QByteArray &xml, const char *name)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(name))
            return reader.readElementText();
    }
    return {};
}

inline Call callOf(const HttpPeerRequest &request)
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

inline HttpPeerAnswer alipay(const char *member, QJsonObject response)
{
    return HttpPeerAnswer::json(QJsonDocument(
        QJsonObject {{QLatin1String(member), response},
            {"sign", "c2lnbg=="}}).toJson(QJsonDocument::Compact));
}

inline HttpPeerAnswer alipayPaid(const char *member, const QString &tradeNo, const char *amount)
{
    return alipay(member,
        {{"code", "10000"}, {"msg", "Success"}, {"trade_no", "2026121522001400001"}, {"out_trade_no", tradeNo},
            {"buyer_logon_id", "159****5620"}, {"total_amount", amount}, {"trade_status", "TRADE_SUCCESS"},
            {"gmt_payment", "2026-12-15 08:30:02"}});
}

inline HttpPeerAnswer alipayQueried(const char *status)
{
    return alipay("alipay_trade_query_response", {{"code", "10000"}, {"msg", "Success"}, {"trade_status", status}});
}

inline HttpPeerAnswer alipayNotFound()
{
    return alipay("alipay_trade_query_response",
        {{"code", "40004"}, {"msg", "Business Failed"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"},
            {"sub_msg", "交易不存在"}});
}

inline HttpPeerAnswer wx(const QList<QPair<const char *, QString>> &fields)
{
    QByteArray xml = "<xml>";
    for (const auto &[n, v] : fields)
        xml += QByteArray("<") + n + "><![CDATA[" + v.toUtf8() + "]]></" + n + ">";
    return HttpPeerAnswer::text(xml + "</xml>", "text/xml; charset=utf-8");
}

inline HttpPeerAnswer wxUserPaying()
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
        {"err_code_des", "需要用户输入支付密码"}});
}

inline HttpPeerAnswer wxQueried(const char *state, const QString &tradeNo = {}, const char *fee = "3000")
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"appid", "wx100"}, {"mch_id", "1900"},
        {"openid", "oUpF8uMuA"}, {"total_fee", QString::fromLatin1(fee)}, {"transaction_id", "4200001"},
        {"out_trade_no", tradeNo}, {"time_end", "20261215083004"}, {"trade_state", QString::fromLatin1(state)}});
}

inline HttpPeerAnswer wxPaid(const QString &tradeNo)
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"appid", "wx100"}, {"mch_id", "1900"},
        {"openid", "oUpF8uMuA"}, {"total_fee", "3000"}, {"transaction_id", "4200002"}, {"out_trade_no", tradeNo},
        {"time_end", "20261215083104"}});
}

inline HttpPeerAnswer wxNotExist()
{
    return wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "ORDERNOTEXIST"},
        {"err_code_des", "此交易订单号不存在"}});
}

inline int g_tradeNoDigits = 0;

class CheckoutGatewayTest : public MobilePayTest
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
                if (co->unknownPayment() || co->model().hasCollected())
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
inline HttpPeerAnswer unknownInWindow(const Call &c)
{
    if (c.name == QLatin1String("pay"))
        return HttpPeerAnswer::connectionReset();
    if (c.name == QLatin1String("query"))
        return alipayQueried("WAIT_BUYER_PAY");
    return c.name == QLatin1String("micropay") ? wxUserPaying() : wxQueried("USERPAYING");
}

} // namespace checkout_gateway
