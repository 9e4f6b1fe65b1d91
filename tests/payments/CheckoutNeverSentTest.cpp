// A payment request that never left the shop (the gateway's port closed, its name not
// resolved, its certificate not trusted) is a plain failure: the payment window says so at
// once, the checkout keeps nothing as unknown and takes the customer's cash. A request
// the gateway may have read stays unknown, and so does every query about such a payment.
// The real checkouts opened by class name against the gateway peers.
#include "payments/CostCashTabs.h"
#include "tests/payments/CheckoutGatewayFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QTabWidget>

using namespace checkout_gateway;

namespace {

enum class Line {
    Refused, // nothing listens on the gateways' port
    Unresolved, // the gateways' names are under .invalid
    Untrusted, // the CA file does not hold the gateway's certificate
    LostAfterRequest, // the gateway reads the request and resets the connection
};

const char *lineName(Line line)
{
    switch (line) {
    case Line::Refused:
        return "port closed";
    case Line::Unresolved:
        return "name not resolved";
    case Line::Untrusted:
        return "certificate not trusted";
    case Line::LostAfterRequest:
        break;
    }
    return "reply lost after the request";
}

class CheckoutNeverSentTest : public CheckoutGatewayTest
{
protected:
    void SetUp() override
    {
        CheckoutGatewayTest::SetUp();
        ASSERT_TRUE(stranger.isReady());
        {
            HttpPeer gone;
            m_closedPort = gone.port();
        }
        for (const char *table : {"T_L_ALIPAY", "T_L_WXPAY"})
            session.sql.on(QLatin1String("select 1 from [sysobjects] where name='") + QLatin1String(table) + "'")
                .rows({{"COLUMN1", platform::FieldType::Integer}}, {{1}});
    }

    // Config.ini [Pay] for the line.
    void setLine(Line line)
    {
        QString https = gateway.url(QString());
        QString http = relay.url(QString());
        if (line == Line::Refused) {
            https = QStringLiteral("https://127.0.0.1:%1").arg(m_closedPort);
            http = QStringLiteral("http://127.0.0.1:%1").arg(m_closedPort);
        } else if (line == Line::Unresolved) {
            https = QStringLiteral("https://gateway.invalid");
            http = QStringLiteral("http://relay.invalid");
        }
        payConfig(QLatin1String("AlipayGateway=") + https + QLatin1String("/gateway.do\r\nWXPayHost=") + https
                + QLatin1String("\r\nOskelPayURL=") + http + QLatin1String("/?\r\n"),
            line == Line::Untrusted ? stranger : gateway);
    }
    void lineBack() { setLine(Line::LostAfterRequest); }

    static QString failureText(Tender t)
    {
        return t == Tender::Oskel ? QStringLiteral("数据处理失败，请联系管理员！")
                                  : QStringLiteral("请求异常，请检查网络连接！");
    }
    // The gateway reads every pay request and resets; queries find the order still open.
    static HttpPeerAnswer lostAfterRequest(const Call &c)
    {
        if (c.name == QLatin1String("query"))
            return alipayQueried("WAIT_BUYER_PAY");
        if (c.name == QLatin1String("orderquery"))
            return wxQueried("USERPAYING");
        return HttpPeerAnswer::connectionReset();
    }
    qint64 elapsedMs(const QDateTime &since) const { return since.msecsTo(clock.now()); }

    HttpPeer stranger {HttpPeerTls {}}; // its certificate is the CA file of Line::Untrusted

private:
    int m_closedPort = 0;
};

} // namespace

// The single checkout: the scan fails at once with the window's text, only the scan box
// is emptied, and cash typed then closes with the figures shown; a reply lost after the
// gateway read the request keeps the order unknown as before.
TEST_F(CheckoutNeverSentTest, TheSingleCheckoutTakesCashAfterAPayThatNeverLeft)
{
    for (Line line : {Line::Refused, Line::Unresolved, Line::Untrusted, Line::LostAfterRequest}) {
        for (Tender t : {Tender::Alipay, Tender::WeiXin, Tender::Oskel}) {
            if (line == Line::Untrusted && t == Tender::Oskel)
                continue; // the relay speaks plain http
            SCOPED_TRACE(std::string(lineName(line)) + ", tender " + std::to_string(int(t)));
            const bool sent = line == Line::LostAfterRequest;
            gateway.clearRequests();
            relay.clearRequests();
            boxes.clear();
            setLine(line);
            script(lostAfterRequest);
            QString changeShown;
            qint64 tookMs = 0;
            const int result = checkout([&](TfrmF_CostCash_Sale *co) {
                const QDateTime start = clock.now();
                scan(co, t, "28001");
                tookMs = elapsedMs(start);
                EXPECT_EQ(Params->GetBool(QStringLiteral("PayResultUnknown")), sent);
                EXPECT_EQ(bool(co->unknownPayment()), sent);
                if (sent)
                    return;
                EXPECT_EQ(s(LastErrMsg), s(failureText(t)));
                EXPECT_EQ(s(statuses.last()), s(failureText(t))) << "the window's own text";
                EXPECT_TRUE(co->row(t).second->text().isEmpty()) << "the scan box emptied";
                EXPECT_TRUE(co->model().state(t).selected) << "the tender stays as it was";
                co->row(t).img->click();
                co->row(Tender::Cash).img->click();
                QLineEdit *cash = co->row(Tender::Cash).amount;
                cash->setFocus();
                cash->selectAll();
                QTest::keyClicks(cash, "50");
                changeShown = co->lblZhaoLing->toolTip();
                co->btnOk->click();
            });
            if (sent) {
                EXPECT_EQ(count(t == Tender::Alipay     ? QStringLiteral("pay ")
                                  : t == Tender::WeiXin ? QStringLiteral("micropay ")
                                                        : QStringLiteral("relay")),
                    1);
                continue;
            }
            EXPECT_LT(tookMs, 10000) << "no minute of queries";
            EXPECT_TRUE(calls().isEmpty()) << s(calls().join('\n'));
            EXPECT_TRUE(warningBoxes().isEmpty()) << s(warningBoxes().join('\n'));
            EXPECT_EQ(result, mrOk);
            const CheckoutResult r = CheckoutResult::readFrom(*Params);
            EXPECT_EQ(r.CASHCOST, 5000);
            EXPECT_EQ(r.ZHAOLING, 2000);
            EXPECT_EQ(FenToText(r.ZHAOLING), changeShown);
            EXPECT_EQ(r.ALIPAYCOST + r.WXPAYCOST + r.OSKELCOST, 0);
            EXPECT_TRUE(r.TRADENO.isEmpty());
        }
    }
}

// Both tabbed checkouts: the wallet tab says the scan failed, nothing is kept, and the
// cashier unticks the wallet and takes cash on the first tab.
TEST_F(CheckoutNeverSentTest, TheTabbedCheckoutsTakeCashAfterAPayThatNeverLeft)
{
    for (const char *form : {"TfrmF_CostCash", "TfrmF_CostCash1"}) {
        const bool charge = QLatin1String(form) == QLatin1String("TfrmF_CostCash1");
        Params->Insert(QStringLiteral("CallType"), QString::fromLatin1(charge ? "CZCZ" : "SPXF"));
        for (Line line : {Line::Refused, Line::Unresolved, Line::Untrusted, Line::LostAfterRequest}) {
            for (Wallet w : {Wallet::Alipay, Wallet::WeiXin}) {
                SCOPED_TRACE(
                    std::string(form) + ", " + lineName(line) + (w == Wallet::Alipay ? ", Alipay" : ", WeChat Pay"));
                const bool sent = line == Line::LostAfterRequest;
                gateway.clearRequests();
                boxes.clear();
                Params->Insert(QStringLiteral("CostAmt"), 30.0);
                setLine(line);
                script(lostAfterRequest);
                QString changeShown;
                qint64 tookMs = 0;
                bool ran = false;
                RunOnNextModal([&](QWidget *dialog) {
                    auto *d = qobject_cast<TfrmCostCashTabs *>(dialog);
                    ASSERT_TRUE(d);
                    ran = true;
                    const auto &row = d->walletRow(w);
                    d->pgcCost->setCurrentIndex(w == Wallet::Alipay ? 1 : 2);
                    row.scan->setText(QStringLiteral("28001"));
                    const QDateTime start = clock.now();
                    QTest::keyClick(row.scan, Qt::Key_Return);
                    tookMs = elapsedMs(start);
                    EXPECT_EQ(Params->GetBool(QStringLiteral("PayResultUnknown")), sent);
                    EXPECT_EQ(bool(d->unknownPayment()), sent);
                    if (sent) {
                        boxes.script({MessageButton::Ok});
                        d->btnCancel->click();
                        return;
                    }
                    EXPECT_EQ(s(row.info->text()), "支付失败，原因：请求异常，请检查网络连接！");
                    EXPECT_TRUE(d->walletRow(otherWallet(w)).info->text().isEmpty());
                    row.chk->click();
                    d->pgcCost->setCurrentIndex(0);
                    QCheckBox *cashChk = d->row(CashBox::Cash).chk;
                    if (!cashChk->isChecked())
                        cashChk->click();
                    QLineEdit *cash = d->row(CashBox::Cash).amount;
                    cash->setFocus();
                    cash->selectAll();
                    QTest::keyClicks(cash, "50");
                    changeShown = d->lblZhaoLing->toolTip();
                    boxes.script({MessageButton::Ok});
                    d->btnOK->click();
                    // A checkout that did not close is closed, the question answered.
                    if (d->isVisible()) {
                        boxes.script({MessageButton::Ok});
                        d->btnCancel->click();
                    }
                });
                EXPECT_TRUE(ShowModalByName(QLatin1String(form)));
                EXPECT_TRUE(ran);
                if (sent) {
                    EXPECT_EQ(count(w == Wallet::Alipay ? QStringLiteral("pay ") : QStringLiteral("micropay ")), 1);
                    continue;
                }
                EXPECT_LT(tookMs, 10000) << "no minute of queries";
                EXPECT_TRUE(calls().isEmpty()) << s(calls().join('\n'));
                EXPECT_TRUE(warningBoxes().isEmpty()) << s(warningBoxes().join('\n'));
                EXPECT_EQ(Params->GetInteger(BagKey::ModalResult), mrOk);
                const CheckoutResult r = CheckoutResult::readFrom(*Params);
                EXPECT_EQ(r.CASHCOST, 5000);
                EXPECT_EQ(r.ZHAOLING, 2000);
                EXPECT_EQ(FenToText(r.ZHAOLING), changeShown);
                EXPECT_EQ(r.ALIPAYCOST + r.WXPAYCOST, 0);
                EXPECT_TRUE(r.TRADENO.isEmpty());
            }
        }
    }
}

// The gateway read the pay request and the line went down before its answer: the window's
// queries never leave, yet the order stays unknown; so it does at OK while the line is
// still down, and only the query after the line is back settles it.
TEST_F(CheckoutNeverSentTest, AnUnknownPaymentStaysUnknownWhileItsQueriesCannotLeave)
{
    for (Tender t : {Tender::Alipay, Tender::WeiXin}) {
        SCOPED_TRACE(t == Tender::Alipay ? "Alipay" : "WeChat Pay");
        gateway.clearRequests();
        boxes.clear();
        lineBack();
        const QString order = number(g_tradeNoDigits);
        script([this](const Call &) {
            // The request arrived; the answer and every later request are lost.
            setLine(Line::Refused);
            return HttpPeerAnswer::connectionReset();
        });
        const int result = checkout([&](TfrmF_CostCash_Sale *co) {
            scan(co, t, "28001");
            ASSERT_TRUE(co->unknownPayment());
            EXPECT_TRUE(Params->GetBool(QStringLiteral("PayResultUnknown")));
            EXPECT_EQ(calls().size(), 1);
            co->row(t).img->click();
            co->row(Tender::Cash).img->click();
            boxes.clear();
            co->btnOk->click();
            EXPECT_TRUE(co->isVisible());
            EXPECT_EQ(warningBoxes(),
                QStringList {QStringLiteral("上一笔支付结果未知（订单号：") + order
                    + QStringLiteral("），请稍后再试或到支付记录中查询！")});
            EXPECT_TRUE(co->unknownPayment()) << "still kept";
            lineBack();
            script([](const Call &c) {
                return c.name == QLatin1String("query") ? alipayQueried("TRADE_CLOSED") : wxQueried("CLOSED");
            });
            co->btnOk->click();
        });
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(calls().size(), 2) << "the pay, then one query once the line is back";
        EXPECT_EQ(CheckoutResult::readFrom(*Params).CASHCOST, 3000);
    }
}

// A query that cannot write its request file never leaves, like one whose line is down:
// after a pay the gateway read, the order stays unknown. The window asks for its minute,
// ends unknown with the order number and logs it; the checkout keeps the order, and the
// next scan asks about it, once the file can be written, before any second order. A pay
// whose own file cannot be written sent nothing: a plain failure.
TEST_F(CheckoutNeverSentTest, AQueryWhoseRequestFileCannotBeWrittenLeavesTheOrderUnknown)
{
    // A folder where the request file goes: the file cannot be opened for writing.
    const auto refuse = [this](const char *file) {
        const QString path = session.dir.filePath(QLatin1String(file));
        QFile::remove(path);
        return QDir().mkpath(path);
    };
    const auto allow = [this](const char *file) { return QDir().rmdir(session.dir.filePath(QLatin1String(file))); };
    struct Case
    {
        const char *why;
        HttpPeerAnswer pay;
    } cases[] = {
        {"the pay answered USERPAYING",
            wx({{"return_code", "SUCCESS"}, {"result_code", "FAIL"}, {"err_code", "USERPAYING"},
                {"err_code_des", "需要用户输入支付密码"}})},
        {"the pay's answer lost", HttpPeerAnswer::connectionReset()},
    };
    lineBack();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        gateway.clearRequests();
        session.sql.clearTexts();
        boxes.clear();
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        const QString order = number(g_tradeNoDigits);
        const QString unknown = QStringLiteral("支付结果未知（订单号：") + order
            + QStringLiteral("），顾客可能已付款，请在商户后台核实后再收款！");
        ASSERT_TRUE(refuse("weixinquery.xml"));
        script([&](const Call &call) {
            return call.name == QLatin1String("micropay") ? c.pay : wxQueried("SUCCESS", call.tradeNo);
        });
        checkout([&](TfrmF_CostCash_Sale *co) {
            const QDateTime start = clock.now();
            scan(co, Tender::WeiXin, "28001");
            EXPECT_GE(elapsedMs(start), 60000) << "asked for the window's minute";
            EXPECT_EQ(s(LastErrMsg), s(unknown));
            EXPECT_TRUE(Params->GetBool(QStringLiteral("PayResultUnknown")));
            ASSERT_TRUE(co->unknownPayment());
            EXPECT_EQ(co->unknownPayment()->tradeNo, order);
            EXPECT_TRUE(errorLog().contains(unknown)) << s(errorLog());
            EXPECT_EQ(calls(), QStringList {QStringLiteral("micropay ") + order}) << "no query left";
            // The next scan, the file writable again: the kept order is asked about first
            // and found paid; no second order is sent.
            ASSERT_TRUE(allow("weixinquery.xml"));
            boxes.clear();
            scan(co, Tender::WeiXin, "28002");
            EXPECT_EQ(
                calls(), (QStringList {QStringLiteral("micropay ") + order, QStringLiteral("orderquery ") + order}));
        });
        EXPECT_EQ(count(QStringLiteral("micropay ")), 1) << "no second order";
        EXPECT_EQ(sentLike(QStringLiteral("insert into T_L_WXPAY")).size(), 1) << "the kept order recorded once";
    }

    // The pay's own file refused: nothing left the shop, nothing is kept.
    gateway.clearRequests();
    boxes.clear();
    ASSERT_TRUE(refuse("weixinpay.xml"));
    checkout([&](TfrmF_CostCash_Sale *co) {
        const QDateTime start = clock.now();
        scan(co, Tender::WeiXin, "28001");
        EXPECT_LT(elapsedMs(start), 10000) << "no minute of queries";
        EXPECT_EQ(s(LastErrMsg), "请求异常，请检查网络连接！");
        EXPECT_FALSE(Params->GetBool(QStringLiteral("PayResultUnknown")));
        EXPECT_FALSE(co->unknownPayment());
        EXPECT_TRUE(co->row(Tender::WeiXin).second->text().isEmpty()) << "the scan box emptied";
    });
    EXPECT_TRUE(calls().isEmpty()) << s(calls().join('\n'));
    EXPECT_TRUE(allow("weixinpay.xml"));
}
