#pragma once

#include "foundation/WebUtils.h"
#include "payments/F_CostCash.h"
#include "payments/F_CostCash1.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

// The tabbed checkouts against the SQL double and the real payment windows, whose
// Alipay gateway and WeChat Pay API are one HTTPS peer (paths /gateway.do and /pay/...).
// The tables of both wallets exist unless a test says otherwise; order numbers are
// made at a fixed time.
class CostCashTabsTest : public MobilePayTest
{
protected:
    void SetUp() override
    {
        MobilePayTest::SetUp();
        ASSERT_TRUE(peer.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
        payConfig(QLatin1String("AlipayGateway=") + peer.url(QStringLiteral("/gateway.do"))
                + QLatin1String("\r\nWXPayHost=") + peer.url(QString()) + QLatin1String("\r\n"),
            peer);
        AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
        AccOpt->Insert(QStringLiteral("APPKey"), key.privatePem());
        AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
        AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
        AccOpt->Insert(QStringLiteral("WXSecret"), QStringLiteral("MerchantKey0123456789abcdefABCDEF"));
        SetTradeNoClock([] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0)); });
        SetTradeNoRandom([] { return 7; });
        table("T_L_ALIPAY");
        table("T_L_WXPAY");
    }
    void TearDown() override
    {
        SetTradeNoClock(nullptr);
        SetTradeNoRandom(nullptr);
        MobilePayTest::TearDown();
    }
    QStringList secrets() const override { return {QStringLiteral("MerchantKey0123456789abcdefABCDEF")}; }

    static inline const QString TradeNo = FormatTradeNo(QDateTime(QDate(2026, 12, 15), QTime(8, 0)), 7);

    // The database has the table, view or function.
    void table(const char *name)
    {
        session.sql.on(QLatin1String("select 1 from [sysobjects] where name='") + QLatin1String(name) + "'")
            .rows({{"COLUMN1", platform::FieldType::Integer}}, {{1}});
    }
    void member(const char *callType, double due, double balance = 0, int points = 0)
    {
        Params->Insert(QStringLiteral("CallType"), QString::fromLatin1(callType));
        Params->Insert(QStringLiteral("CostAmt"), due);
        Params->Insert(QStringLiteral("ClientID"), QStringLiteral("C1"));
        Params->Insert(QStringLiteral("ClientName"), QStringLiteral("王五"));
        Params->Insert(QStringLiteral("ClientPassword"), QStringLiteral("ABC"));
        Params->Insert(QStringLiteral("AMT"), balance);
        Params->Insert(QStringLiteral("JF"), points);
        Params->Insert(QStringLiteral("Title"), QStringLiteral("【业务：结账 | 会员：王五】"));
    }

    // A dialog shown as the operator sees it, active so that focus moves.
    template <class Form> std::unique_ptr<Form> show()
    {
        auto dialog = std::make_unique<Form>();
        dialog->setReleasedByCaller(true);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }

    template <class T = QLineEdit> static T *find(QWidget *dialog, const char *name)
    {
        T *w = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    static void click(QWidget *dialog, const char *name)
    {
        auto *button = find<QAbstractButton>(dialog, name);
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    static void press(QWidget *target, Qt::Key k) { QTest::keyClick(target, k); }
    // Types into an amount or text box as the operator does: entering it, then typing.
    static void type(QWidget *dialog, const char *name, const QString &text)
    {
        QLineEdit *edit = find(dialog, name);
        if (!edit)
            return;
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        TypeText(edit, text);
    }
    static QString text(QWidget *dialog, const char *name) { return find(dialog, name)->text(); }

    static QByteArray alipayReply(const char *method, const QJsonObject &response)
    {
        return QJsonDocument(QJsonObject {{QLatin1String(method), response}, {"sign", "c2lnbg=="}})
            .toJson(QJsonDocument::Compact);
    }
    static QJsonObject alipayPaid(const char *amount)
    {
        return {{"code", "10000"}, {"msg", "Success"}, {"trade_no", "2026121522001400001"}, {"out_trade_no", TradeNo},
            {"buyer_logon_id", "159****5620"}, {"total_amount", amount}, {"receipt_amount", amount},
            {"gmt_payment", "2026-12-15 08:01:02"}, {"trade_status", "TRADE_SUCCESS"}};
    }
    static QByteArray wxReply(const QList<QPair<const char *, const char *>> &fields)
    {
        QByteArray xml = "<xml>\n";
        for (const auto &[n, v] : fields)
            xml += QByteArray("<") + n + "><![CDATA[" + v + "]]></" + n + ">\n";
        return xml + "</xml>";
    }
    // The biz_content of each Alipay request, by method.
    QList<QJsonObject> alipayBiz(const char *method) const
    {
        QList<QJsonObject> out;
        for (const HttpPeerRequest &request : peer.requests()) {
            const auto fields = FormFields(request.body);
            QMap<QString, QString> map;
            for (const auto &[name, value] : fields)
                map.insert(name, value);
            if (map.value("method") == QLatin1String(method))
                out << QJsonDocument::fromJson(map.value("biz_content").toUtf8()).object();
        }
        return out;
    }

    HttpPeer peer {HttpPeerTls {}};
    OpensslKey key;
};
