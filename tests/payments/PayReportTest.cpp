/*
 * Presses the refund button of the three payment reports and follows the refund through the
 * question, the reason dialog, the payment window, the marked row, the cancelled bill, the log
 * entry and the last box. openReport() builds a report on its last row and forgets earlier
 * statements and boxes; refund() then answers the dialogs, and the tests read what was sent and
 * shown. Some tests replace the payment window by a recorder, others let the real one talk to a
 * local peer. Rows whose refund is paid but unmarked, or unknown, are remembered beyond the life
 * of a report form, so the order of presses within a test matters.
 */
#include "dictionary/BaseReport.h"
#include "dictionary/DDPackage.h"
#include "foundation/SecretOptions.h"
#include "foundation/UserMessages.h"
#include "platform/FormRegistry.h"
#include "sales/F_CancelBillRemark.h"
#include "payments/PayRecord.h"
#include "tests/payments/MobilePayFixture.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/OpensslKey.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <optional>

using platform::FieldDef;
using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;
using platform::Value;

namespace {

QList<FieldDef> texts(std::initializer_list<const char *> names)
{
    return DictionaryFixture::TextFields(names);
}

// The three payment modules as the menu names them, each listing two payments; the
// second row's ID holds a quote.
struct Report
{
    // The class name openReport() passes to the form registry.
    const char *form;
    // Goes into Params as ModName and is also the tail of the PRO_DELETE_ procedure that cancels a
    // bill.
    const char *module;
    // The source of the report's list; reads() counts how often it was selected.
    const char *view;
    // The payment window that carries out the refund, opened by class name.
    const char *window;
    // Holds IsReturn, which is checked before a refund and set after it.
    const char *table;
};
// Tests tell the reports apart by address, as in &c.report == &WXpay, so their case tables have to
// hold references to these objects; a copy would match none of them.
const Report Alipay = {"TfrmF_RPT_Alipay", "RPT_ALIPAY_DETAIL", "VIW_RPT_ALIPAY", "TfrmF_Alipay", "T_L_ALIPAY"};
const Report WXpay = {"TfrmF_RPT_WXpay", "RPT_WXPAY_DETAIL", "VIW_RPT_WXPAY", "TfrmF_WXPay", "T_L_WXPAY"};
const Report Relay
    = {"TfrmF_RPT_OskelPay", "RPT_OSKELPAY_DETAIL", "VIW_RPT_OSKELPAY", "TfrmF_OskelPay", "T_L_OSKELPAY"};

// The id goes in as it stands, so a caller must double its quotes first: A'2 is passed as A''2. A
// row with IsReturn null counts as unrefunded, and an empty result means that the refund is
// refused.
QString checkSql(const Report &r, const QString &id)
{
    return QStringLiteral("select 1 from %1 where ID='%2' and isnull(IsReturn,0)=0").arg(r.table, id);
}

const char AlipayQuestion[] = "确定要执行支付宝退款及单据删除操作？\r\n\r\n"
                              "此操作会撤销单据生成之时的所有操作，可能带来的影响包括：\r\n\r\n"
                              "1.会员余额变化，甚至可能为负值。\r\n"
                              "2.交易金额发生变化，现金收款之类的。\r\n"
                              "3.会员积分变化，甚至可能变为负值。\r\n"
                              "4.交班数据变化。\r\n"
                              "5.充值或消费类单据消失。\r\n"
                              "6.支付宝收款账户余额发生变化。\r\n"
                              "7.其它未提及的影响……";

// The reports over the SQL double with the real payment windows and the real reason
// dialog; each payment row is still unrefunded unless a test says otherwise.
class PayReportTest : public MobilePayTest
{
protected:
    void SetUp() override
    {
        // Runs before the rest because it clears AccOpt and sets the user U1, whose ID appears in
        // the UPDATE statements the tests expect.
        MobilePayTest::SetUp();
        // The refund opens the reason dialog by class name, so the class must be in the registry
        // for refund() to meet a real one.
        platform::RegisterFormClass<TfrmF_CancelBillRemark>(QStringLiteral("TfrmF_CancelBillRemark"));
        DictionaryFixture::setDictionaryNames(AppInfo);
        SqlDouble &sql = session.sql;
        sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
            .rows(texts({"MOD", "LBL", "RPTSQL"}),
                {{Alipay.module, "支付宝交易明细", "select * from VIW_RPT_ALIPAY"},
                    {WXpay.module, "微信交易明细", "select * from VIW_RPT_WXPAY"},
                    {Relay.module, "移动支付交易明细", "select * from VIW_RPT_OSKELPAY"}});
        DictionaryFixture::answerModule(sql, Alipay.module,
            {{"ID", "ID"}, {"trade_no", "支付宝交易号"}, {"total_amount", "金额"}, {"BILLCODE", "单据编号"}});
        DictionaryFixture::answerModule(sql, WXpay.module,
            {{"ID", "ID"}, {"transaction_id", "微信交易号"}, {"total_fee", "金额", "FLOAT"}, {"BILLCODE", "单据编号"}});
        DictionaryFixture::answerModule(sql, Relay.module,
            {{"ID", "ID"}, {"transaction_id", "交易号"}, {"amt", "金额", "FLOAT"}, {"BILLCODE", "单据编号"}});
        // Alipay amounts are texts and keep their two decimals, so 12.50 reaches the window as
        // "12.50". The other two reports deliver floats, where the same amount reads 12.5.
        sql.on(QStringLiteral("select * from VIW_RPT_ALIPAY"))
            .rows(texts({"ID", "trade_no", "total_amount", "BILLCODE"}),
                {{"A1", "2026121522001400001", "88.80", "XS001"}, {"A'2", "2026121522001400002", "12.50", "XS002"}});
        const QList<FieldDef> yuan = {{"ID", FieldType::WideString, 0}, {"transaction_id", FieldType::WideString, 0},
            {"total_fee", FieldType::Float, 0}, {"BILLCODE", FieldType::WideString, 0}};
        sql.on(QStringLiteral("select * from VIW_RPT_WXPAY"))
            .rows(yuan, {{"W1", "4200001", 30.0, "XS011"}, {"W'2", "4200002", 12.5, "XS012"}});
        QList<FieldDef> relayFields = yuan;
        // Index 2 is the amount column: the relay's view calls it amt while its other columns
        // match those of the WeChat Pay view.
        relayFields[2].name = QStringLiteral("amt");
        sql.on(QStringLiteral("select * from VIW_RPT_OSKELPAY"))
            .rows(relayFields, {{"O1", "OS2026", 5.0, "XS021"}, {"O'2", "OS2027", 0.29, "XS022"}});
        for (const Report &r : {Alipay, WXpay, Relay}) {
            // The procedure is reported as existing for the relay module too. That its bill is
            // never cancelled is therefore the report's own choice and not the result of an absent
            // procedure.
            sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_%1'").arg(r.module))
                .rows({{"X", FieldType::Integer, 0}}, {{1}});
            // Every table gets all six ids, though only two belong to it. The quotes are doubled
            // because these are texts inside a statement.
            for (const char *id : {"A1", "A''2", "W1", "W''2", "O1", "O''2"})
                sql.on(checkSql(r, QLatin1String(id))).rows({{"X", FieldType::Integer, 0}}, {{1}});
        }
        // Called last, so that any statement it sends finds the answers above in place.
        LoadDDMod();
    }
    void TearDown() override
    {
        // A watcher left by a test that stopped halfway must not act on a dialog that is opened
        // later.
        CancelModalWatchers();
        // The report goes before the base takes away the pay clock and the options. The QPointer
        // turns null when the form is deleted, so this does nothing after a test that deleted the
        // report itself.
        delete report.data();
        MobilePayTest::TearDown();
    }

    // Opens the report as its menu row does, on its last row.
    void openReport(const Report &r)
    {
        delete report.data();
        Params->Insert(QStringLiteral("ModName"), QLatin1String(r.module));
        report = qobject_cast<TfrmBaseReport *>(platform::CreateFormByName(QLatin1String(r.form), nullptr));
        ASSERT_TRUE(report);
        // The fixture owns the form and deletes it through the QPointer, here on the next opening
        // or in TearDown.
        report->setReleasedByCaller(true);
        report->show();
        // The last row is the one whose ID holds a quote, so every test that stays on it also
        // covers the quoting.
        report->pData->GetDS()->last();
        // Drops what opening the report sent. From here on the statements and boxes belong to the
        // press alone, which is why reads() of 1 means that the list was read again.
        session.sql.clearTexts();
        boxes.clear();
    }
    // Confirms the question and types the reason into the reason dialog; an empty
    // reason closes the dialog without confirming.
    void refund(const QString &reason = QStringLiteral("顾客退货"))
    {
        boxes.script({MessageButton::Ok});
        // Must be set up before the click: click() returns only when the whole refund is over, so
        // the reason dialog has to be served from within its own modal loop.
        RunOnNextModal([reason](QWidget *dialog) {
            auto *remark = qobject_cast<TfrmF_CancelBillRemark *>(dialog);
            ASSERT_TRUE(remark) << "the reason dialog comes first";
            if (reason.isEmpty()) {
                remark->reject();
                return;
            }
            // The edit takes the keyboard focus only in the active window; without this the typed
            // text might not reach it.
            QApplication::setActiveWindow(remark);
            remark->edtRemark->setFocus();
            TypeText(remark->edtRemark, reason);
            remark->btnOK->click();
        });
        report->btnDelete->click();
        // If the refund stopped before the reason dialog, the watcher is still waiting and would
        // seize the next modal window.
        CancelModalWatchers();
    }
    QStringList sentMatching(const QString &pattern) const
    {
        return session.sql.plainTexts().filter(QRegularExpression(pattern));
    }
    QStringList logTexts() const { return sentMatching(QStringLiteral("^insert into T_L_LOG")); }
    // Counts statements equal to the bare select, so the row's check and other reads don't add to
    // it.
    int reads(const Report &r) const
    {
        return int(session.sql.plainTexts().count(QStringLiteral("select * from ") + QLatin1String(r.view)));
    }

    QPointer<TfrmBaseReport> report;
};

} // namespace

// Every report hands its window the values of the row under the cursor, as the window
// reads them; the windows here confirm.
TEST_F(PayReportTest, EachReportPassesItsRowToItsWindowAndFinishesAsItsKindSays)
{
    // The cases differ where the reports do. Alipay and WeChat Pay pass AlipayID and cancel the
    // bill; the relay passes OskelPayID and lets the bill stand. Only Alipay fills refund_amount,
    // with the text from the list.
    const struct
    {
        const Report &report;
        QMap<QString, QString> params; // key -> Params text seen by the window
        const char *cancel; // the bill's cancel, or "" when the bill stands
        const char *log;
        const char *info;
    } cases[] = {
        {Alipay,
            {{"bAlipayReturn", "True"}, {"Title", "支付宝申请交易退款"}, {"TradeNo", "2026121522001400002"},
                {"Amt", "12.5"}, {"refund_amount", "12.50"}, {"AlipayID", "A'2"}},
            "exec PRO_DELETE_RPT_ALIPAY_DETAIL 'A''2'",
            "用户申请支付宝退款并撤销了单据，单据编号为【XS002】，原因是【顾客退货】", "单据撤销成功！"},
        {WXpay,
            {{"bAlipayReturn", "True"}, {"Title", "微信申请交易退款"}, {"TradeNo", "4200002"}, {"Amt", "12.5"},
                {"refund_amount", ""}, {"AlipayID", "W'2"}},
            "exec PRO_DELETE_RPT_WXPAY_DETAIL 'W''2'",
            "用户申请微信退款并撤销了单据，单据编号为【XS012】，原因是【顾客退货】", "单据撤销成功！"},
        {Relay,
            {{"bAlipayReturn", "True"}, {"Title", "移动支付申请交易退款"}, {"TradeNo", "OS2027"}, {"Amt", "0.29"},
                {"refund_amount", ""}, {"OskelPayID", "O'2"}, {"AlipayID", ""}},
            "", "用户申请移动支付退款，单据编号为【XS022】，原因是【顾客退货】", "退款成功，单据未撤销！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report.form);
        // Empties Params so that keys of the case before cannot remain. Otherwise the relay case
        // would find the AlipayID of the WeChat Pay case where it expects nothing.
        Params->Clear();
        FormRecorder windows({QLatin1String(c.report.window)});
        QMap<QString, QString> seen;
        // Params is read at the moment the window is created, since that is what the window would
        // get to see; reading it after the refund could show later changes.
        windows.onCreate(QLatin1String(c.report.window), [&] {
            for (auto it = c.params.begin(); it != c.params.end(); ++it)
                seen.insert(it.key(), Params->GetString(it.key()));
        });
        openReport(c.report);
        EXPECT_EQ(s(report->btnDelete->text()), "退款[&C]");
        EXPECT_EQ(s(report->btnDelete->toolTip()), "退款[C]");

        refund();
        EXPECT_EQ(windows.opened(), QStringList({QLatin1String(c.report.window)}));
        for (auto it = c.params.begin(); it != c.params.end(); ++it)
            EXPECT_EQ(s(seen.value(it.key())), s(it.value())) << s(it.key());
        // An empty cancel text stands for an empty list: no procedure may be run at all for the
        // relay.
        EXPECT_EQ(sentMatching(QStringLiteral("^exec PRO_DELETE_")),
            *c.cancel ? QStringList({QString::fromUtf8(c.cancel)}) : QStringList());
        ASSERT_EQ(logTexts().size(), 1);
        EXPECT_TRUE(logTexts()[0].contains(QStringLiteral("VALUES(newid(),3,")));
        // The quotes on both sides belong to the search, so the log text must match as a whole
        // value and not just in part.
        EXPECT_TRUE(logTexts()[0].contains(QLatin1Char('\'') + QString::fromUtf8(c.log) + QLatin1Char('\'')))
            << s(logTexts()[0]);
        EXPECT_EQ(s(boxes.last().text), c.info);
        EXPECT_EQ(boxes.last().kind, MessageKind::Information);
        EXPECT_EQ(reads(c.report), 1) << "the report is read again";
    }
}

// The refusals in their order: each stops before everything after it. Each case's
// answers hold for one call only, so the next case meets the report as it was.
TEST_F(PayReportTest, RefusalsComeInOrderAndStopBeforeTheWindow)
{
    // A row in T_L_PRI puts the command under control, and U1 is then refused. The other cases
    // give no such row, and U1 gets as far as the check or the question.
    const QString rightRow = QStringLiteral("select * from T_L_PRI where PRI='RPT_ALIPAY_DETAIL_DELETE'");
    const auto controlled = [rightRow](SqlDouble &sql) {
        sql.on(rightRow).rows(texts({"PRI"}), {{"RPT_ALIPAY_DETAIL_DELETE"}}).times(1);
    };
    const struct
    {
        const char *why;
        const char *userId;
        std::function<void(SqlDouble &)> arrange;
        const char *box; // "" = nothing shown
        MessageKind kind;
        bool checked; // the row's check was sent
    } cases[] = {
        {"a user without the right", "U1", controlled, "您无权限执行此操作！", MessageKind::Warning, false},
        {"an empty report says nothing", "U1",
            [](SqlDouble &sql) { sql.on(QStringLiteral("select * from VIW_RPT_ALIPAY")).rows(texts({"ID"})).times(1); },
            "", MessageKind::Information, false},
        {"the check cannot be read", "U1",
            [](SqlDouble &sql) { sql.on(checkSql(Alipay, "A''2")).error(QStringLiteral("连接已断开")).times(1); },
            "数据读取失败，请联系管理员！", MessageKind::Error, true},
        {"a row refunded already", "U1",
            [](SqlDouble &sql) {
                sql.on(checkSql(Alipay, "A''2")).rows({{"X", FieldType::Integer, 0}}).times(1);
            },
            "该笔交易不存在或者已被退款！", MessageKind::Warning, true},
        {"Cancel on the question", "U1", [](SqlDouble &) {}, AlipayQuestion, MessageKind::Warning, true},
        {"the built-in administrator needs no right: asked", "-1", controlled, AlipayQuestion, MessageKind::Warning,
            true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        FormRecorder dialogs({QStringLiteral("TfrmF_CancelBillRemark"), QStringLiteral("TfrmF_Alipay")});
        AppInfo->Insert(BagKey::UserID, QLatin1String(c.userId));
        c.arrange(session.sql);
        openReport(Alipay);
        // No answer is scripted and refund() isn't used, so the press ends at the first box.
        report->btnDelete->click(); // a question is left at its default: Cancel

        EXPECT_TRUE(dialogs.opened().isEmpty());
        EXPECT_TRUE(sentMatching(QStringLiteral("^(exec|UPDATE|insert)")).isEmpty());
        // The number of checks shows where the press stopped: none for the absent right and the
        // empty report, one for everything that comes later.
        EXPECT_EQ(sentMatching(QStringLiteral("^select 1 from T_L_ALIPAY")).size(), c.checked ? 1 : 0);
        if (!*c.box) {
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(s(boxes.last().text), c.box);
        EXPECT_EQ(boxes.last().kind, c.kind);
        EXPECT_EQ(s(boxes.last().caption), c.kind == MessageKind::Error ? "错误" : "提示");
        // Compares addresses, not text. It works because the two cases that expect the question
        // store this very array in box; a literal with the same words would skip the button
        // checks.
        if (c.box == AlipayQuestion) {
            EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
            EXPECT_EQ(boxes.last().defaultButton, MessageButton::Cancel);
        }
    }
}

// The Alipay report against the gateway's peer: a refund the gateway refuses changes
// nothing; the next one returns the money, marks the row, cancels the bill and reads
// the report again.
TEST_F(PayReportTest, AlipayRefundThroughTheGatewayCancelsTheBill)
{
    // A TLS peer with a certificate of its own; payConfig() names that certificate as CAFile so
    // that the window accepts the connection.
    HttpPeer peer {HttpPeerTls {}};
    OpensslKey key;
    ASSERT_TRUE(peer.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
    payConfig(QLatin1String("AlipayGateway=") + peer.url(QStringLiteral("/gateway.do")) + QLatin1String("\r\n"), peer);
    AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
    AccOpt->Insert(QStringLiteral("APPKey"), key.privatePem());
    // Takes no argument, so APPKey has to be in AccOpt before the call.
    WriteAppKeyFile();
    const auto answer = [](const QJsonObject &response) {
        return HttpPeerAnswer::json(QJsonDocument(
            QJsonObject {{"alipay_trade_refund_response", response},
                {"sign", "c2lnbg=="}}).toJson(QJsonDocument::Compact));
    };
    openReport(Alipay);

    // A definite refusal: the gateway's sub_msg ends up in the box, and the row stays free, which
    // is why the second refund() below can go out from the same open report.
    peer.enqueue(answer({{"code", "40004"}, {"sub_code", "ACQ.TRADE_NOT_EXIST"}, {"sub_msg", "交易不存在"}}));
    refund();
    EXPECT_EQ(s(boxes.last().text), "操作失败，原因：交易不存在");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(sentMatching(QStringLiteral("^(UPDATE|exec|insert)")).isEmpty());
    EXPECT_EQ(reads(Alipay), 0);

    // The report stays open, so what openReport() would forget is cleared by hand, together with
    // the peer's requests. The counts below then cover the second refund only.
    boxes.clear();
    session.sql.clearTexts();
    peer.clearRequests();
    peer.enqueue(answer({{"code", "10000"}, {"trade_no", "2026121522001400002"}, {"refund_fee", "12.50"}}));
    refund(QStringLiteral("重复扣款"));
    ASSERT_EQ(peer.requestCount(), 1);
    const QList<QPair<QString, QString>> fields = FormFields(peer.lastRequest().body);
    QString content;
    for (const auto &[name, value] : fields) {
        if (name == QLatin1String("biz_content"))
            content = value;
    }
    // The amount refunded is the amount the report shows, as its text.
    EXPECT_EQ(QJsonDocument::fromJson(content.toUtf8()).object(),
        (QJsonObject {{"trade_no", "2026121522001400002"}, {"refund_amount", "12.50"}}));
    // The order is part of the check: the row is marked before the bill is cancelled, so a cancel
    // that fails still leaves the refund recorded.
    EXPECT_EQ(sentMatching(QStringLiteral("^(UPDATE|exec)")),
        QStringList({"UPDATE T_L_ALIPAY SET IsReturn=1,ReturnAmt=total_amount,ReturnEmploy='U1',"
                     "RETURNDATE=GETDATE() WHERE ID='A''2'",
            "exec PRO_DELETE_RPT_ALIPAY_DETAIL 'A''2'"}));
    ASSERT_EQ(logTexts().size(), 1);
    EXPECT_TRUE(logTexts()[0].contains(QStringLiteral("单据编号为【XS002】，原因是【重复扣款】")));
    EXPECT_EQ(s(boxes.last().text), "单据撤销成功！");
    EXPECT_EQ(reads(Alipay), 1);
}

// The WeChat Pay report against its peer: the money goes back, but the bill's cancel
// fails: the cashier learns which bill to cancel by hand; nothing is logged as done.
TEST_F(PayReportTest, WXPayRefundWhoseBillCancelFailsNamesTheBill)
{
    // The peer asks for a client certificate, so the configuration below has to give the window a
    // certificate file and its password.
    HttpPeer peer {HttpPeerTls {.askClientCert = true}};
    ASSERT_TRUE(peer.isReady()) << "openssl could not make the test's certificates";
    payConfig(QLatin1String("WXPayHost=") + peer.url(QString()) + QLatin1String("\r\nWXCertFile=")
            + peer.clientCertFile() + QLatin1String("\r\nWXCertPassword=") + HttpPeer::clientCertPassword()
            + QLatin1String("\r\n"),
        peer);
    AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
    AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
    QString sealed;
    // WXSecret is stored sealed, as the relay's access_token is, so the plain value must go
    // through ProtectOption first.
    ASSERT_TRUE(ProtectOption(QStringLiteral("MerchantKey0123456789abcdefABCDEF"), &sealed));
    AccOpt->Insert(QStringLiteral("WXSecret"), sealed);
    // The failure is tied to the procedure alone; the UPDATE that marks the row still succeeds.
    session.sql.onPattern(QStringLiteral("^exec PRO_DELETE_RPT_WXPAY_DETAIL"))
        .error(QStringLiteral("已交班，不能撤销！"));
    openReport(WXpay);

    peer.enqueue(HttpPeerAnswer::text(
        "<xml><return_code><![CDATA[SUCCESS]]></return_code><result_code><![CDATA[SUCCESS]]></result_code>"
        "<refund_id><![CDATA[5000]]></refund_id></xml>",
        "text/xml"));
    refund();
    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(peer.lastRequest().path, "/secapi/pay/refund");
    // The list shows 12.5 yuan, and the request carries it as 1250 fen.
    EXPECT_TRUE(peer.lastRequest().body.contains("<refund_fee>1250</refund_fee>")) << peer.lastRequest().body.data();
    // Both statements were sent: the mark stands although the cancel failed, because the money has
    // gone back.
    EXPECT_EQ(sentMatching(QStringLiteral("^(UPDATE|exec)")),
        QStringList({"UPDATE T_L_WXPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy='U1',RETURNDATE=GETDATE() "
                     "WHERE ID='W''2'",
            "exec PRO_DELETE_RPT_WXPAY_DETAIL 'W''2'"}));
    EXPECT_EQ(s(boxes.last().text),
        "单据撤销失败，请联系管理员！\r\n\r\n款项已退回，单据【XS012】未撤销，请手工撤销该单据。");
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(logTexts().isEmpty());
}

// The relay report against the relay's peer: only the payment goes back. The reason
// dialog closed without OK does not stop it, and an earlier reason is not logged.
TEST_F(PayReportTest, RelayRefundLeavesTheBillStanding)
{
    HttpPeer peer;
    session.dir.writeFile(QStringLiteral("Config.ini"),
        (QLatin1String("[Pay]\r\nOskelPayURL=") + peer.url(QStringLiteral("/?"))).toUtf8());
    AccOpt->Insert(QStringLiteral("ShopID"), QStringLiteral("M100"));
    AccOpt->Insert(QStringLiteral("terminal_id"), QStringLiteral("T01"));
    QString sealed;
    ASSERT_TRUE(ProtectOption(QStringLiteral("tok-5f1c9e2a7b"), &sealed));
    AccOpt->Insert(QStringLiteral("access_token"), sealed);
    openReport(Relay);
    // Set after the report is open, as a leftover from an earlier refund. The dialog is closed
    // without confirming, so only a report that drops the old value itself can log the empty 【】
    // expected below.
    Params->Insert(QStringLiteral("CancelRemark"), QStringLiteral("上一笔的原因"));

    peer.enqueue(HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"R1"})"));
    refund(QString());
    // The question is the first box and the outcome the last, so each is looked up from its own
    // end.
    EXPECT_EQ(s(boxes.messages().first().text), "确定要执行移动支付退款及单据删除操作（只退款，单据不撤销）？");
    ASSERT_EQ(peer.requestCount(), 1);
    // 0.29 yuan is 29 fen; cutting off 0.29 * 100 as a double would give 28.
    EXPECT_EQ(peer.lastRequest().param("refund_fee"), "29");
    EXPECT_EQ(peer.lastRequest().param("out_trade_no"), "OS2027");
    // No exec follows the mark, although SetUp reports the relay's PRO_DELETE_ procedure as
    // existing.
    EXPECT_EQ(sentMatching(QStringLiteral("^(UPDATE|exec)")),
        QStringList({"UPDATE T_L_OSKELPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy='U1',"
                     "RETURNDATE=GETDATE() WHERE ID='O''2'"}));
    ASSERT_EQ(logTexts().size(), 1);
    EXPECT_TRUE(logTexts()[0].contains(QStringLiteral("'用户申请移动支付退款，单据编号为【XS022】，原因是【】'")))
        << s(logTexts()[0]);
    EXPECT_EQ(s(boxes.last().text), "退款成功，单据未撤销！");
    EXPECT_EQ(reads(Relay), 1);
}

// A relay refund that went through while its mark failed: the row still reads unrefunded,
// so the report keeps its ID for the run and refuses a second refund before its check;
// ErrorLog.txt names the row.
TEST_F(PayReportTest, RelayRefundWhoseMarkFailedIsNotPaidTwice)
{
    HttpPeer peer;
    session.dir.writeFile(QStringLiteral("Config.ini"),
        (QLatin1String("[Pay]\r\nOskelPayURL=") + peer.url(QStringLiteral("/?"))).toUtf8());
    AccOpt->Insert(QStringLiteral("ShopID"), QStringLiteral("M100"));
    AccOpt->Insert(QStringLiteral("terminal_id"), QStringLiteral("T01"));
    QString sealed;
    ASSERT_TRUE(ProtectOption(QStringLiteral("tok-5f1c9e2a7b"), &sealed));
    AccOpt->Insert(QStringLiteral("access_token"), sealed);
    // Fails one UPDATE only, so the other row at the end of the test can be marked normally.
    session.sql.onPattern(QStringLiteral("^UPDATE T_L_OSKELPAY")).error(QStringLiteral("连接已断开")).times(1);
    openReport(Relay);

    // A default answer serves any number of requests. A second refund would therefore be answered
    // and counted instead of failing for lack of a queued answer.
    peer.setDefaultAnswer(HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"R1"})"));
    refund();
    ASSERT_EQ(peer.requestCount(), 1);
    // The warning need not be the last box, so all of them are searched. The ID appears with its
    // single quote, as the row holds it, not doubled as in SQL.
    EXPECT_TRUE(std::any_of(boxes.messages().begin(), boxes.messages().end(), [](const auto &m) {
        return m.text.contains(QStringLiteral("记录ID：O'2"));
    })) << "the warning names the row";
    const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("移动支付退款已成功"));
    ASSERT_EQ(lines.size(), 1) << s(errorLog());
    EXPECT_TRUE(lines[0].contains(QStringLiteral("记录ID：O'2"))) << s(lines[0]);

    // The check would pass again (the row reads unrefunded): the press is refused first.
    for (int press = 0; press < 2; ++press) {
        // Builds a new form each time, which shows that the remembered ID doesn't live in the
        // report that made the refund. The boxes are cleared as well, so the count of one below
        // belongs to this press.
        openReport(Relay);
        report->btnDelete->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(s(boxes.last().text), "该笔交易已退款，但退款记录保存失败，请联系管理员补录！");
        EXPECT_TRUE(sentMatching(QStringLiteral("^select 1 from T_L_OSKELPAY")).isEmpty());
        EXPECT_EQ(peer.requestCount(), 1);
    }

    // Another row of the report is refunded and marked as before.
    openReport(Relay);
    // openReport() stops on the last row, O'2, which is refused; O1 is the first row and was never
    // refunded.
    report->pData->GetDS()->first();
    refund();
    // One request for O'2 and one for O1; the two refused presses added none.
    EXPECT_EQ(peer.requestCount(), 2);
    EXPECT_EQ(sentMatching(QStringLiteral("^UPDATE T_L_OSKELPAY")),
        QStringList({"UPDATE T_L_OSKELPAY SET IsReturn=1,ReturnAmt=total_fee,ReturnEmploy='U1',"
                     "RETURNDATE=GETDATE() WHERE ID='O1'"}));
    EXPECT_EQ(s(boxes.last().text), "退款成功，单据未撤销！");
}

namespace {

// A refund whose answer is lost (the gateway resets the connection after taking it) may
// have been paid out: the box says the result is unknown, ErrorLog.txt names the trade and
// the amount, nothing is marked, and the row is refused for another refund for the rest of
// the run before anything is sent.
TEST_F(PayReportTest, RefundWhoseAnswerIsLostIsUnknownAndNotSentAgain)
{
    // The trade number and the amount are what the single log line must contain. The amount is in
    // the form the report holds it: the text 12.50 for Alipay, the float 12.5 for WeChat Pay.
    struct Case
    {
        const char *why;
        const Report &report;
        const char *tradeNo, *amount;
    };
    const Case cases[] = {
        {"Alipay", Alipay, "2026121522001400002", "12.50"},
        {"WeChat Pay", WXpay, "4200002", "12.5"},
        {"relay", Relay, "OS2027", "0.29"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The relay is reached over plain HTTP and the two gateways over TLS. The optional stays
        // empty for the relay, and the reference below then falls back to plainPeer.
        std::optional<HttpPeer> tlsPeer;
        if (&c.report != &Relay)
            tlsPeer.emplace(HttpPeerTls {.askClientCert = &c.report == &WXpay});
        HttpPeer plainPeer;
        OpensslKey key;
        HttpPeer &peer = tlsPeer ? *tlsPeer : plainPeer;
        if (&c.report == &WXpay) {
            ASSERT_TRUE(peer.isReady()) << "openssl could not make the test's certificates";
            payConfig(QLatin1String("WXPayHost=") + peer.url(QString()) + QLatin1String("\r\nWXCertFile=")
                    + peer.clientCertFile() + QLatin1String("\r\nWXCertPassword=") + HttpPeer::clientCertPassword()
                    + QLatin1String("\r\n"),
                peer);
            AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
            AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
            QString sealed;
            ASSERT_TRUE(ProtectOption(QStringLiteral("MerchantKey0123456789abcdefABCDEF"), &sealed));
            AccOpt->Insert(QStringLiteral("WXSecret"), sealed);
        } else if (&c.report == &Alipay) {
            ASSERT_TRUE(peer.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
            payConfig(QLatin1String("AlipayGateway=") + peer.url(QStringLiteral("/gateway.do")) + QLatin1String("\r\n"),
                peer);
            AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
            AccOpt->Insert(QStringLiteral("APPKey"), key.privatePem());
            WriteAppKeyFile();
        } else {
            // Replaces the Config.ini of the case before, so only the relay's address is left in
            // it.
            session.dir.writeFile(QStringLiteral("Config.ini"),
                (QLatin1String("[Pay]\r\nOskelPayURL=") + peer.url(QStringLiteral("/?"))).toUtf8());
            AccOpt->Insert(QStringLiteral("ShopID"), QStringLiteral("M100"));
            AccOpt->Insert(QStringLiteral("terminal_id"), QStringLiteral("T01"));
            QString sealed;
            ASSERT_TRUE(ProtectOption(QStringLiteral("tok-5f1c9e2a7b"), &sealed));
            AccOpt->Insert(QStringLiteral("access_token"), sealed);
        }
        // Exactly one unknown-result line is expected for each case, so the lines of earlier cases
        // have to go.
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        // Holds for every request, so a resend would reach the peer and raise the count above one.
        peer.setDefaultAnswer(HttpPeerAnswer::connectionReset());
        openReport(c.report);
        refund();
        ASSERT_EQ(peer.requestCount(), 1);
        // An unknown result is a Warning, while a refund that surely failed is an Error; the next
        // test relies on the same distinction.
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(s(boxes.last().text), "退款结果未知，请在支付记录中查询后再退款！");
        // Neither the mark nor the cancel may follow, since nobody knows yet whether the money
        // went back.
        EXPECT_TRUE(sentMatching(QStringLiteral("^(UPDATE|exec)")).isEmpty());
        EXPECT_TRUE(logTexts().isEmpty());
        const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("退款结果未知"));
        ASSERT_EQ(lines.size(), 1) << s(errorLog());
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.tradeNo))) << s(lines[0]);
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.amount))) << s(lines[0]);

        // The next press of the same row is refused before its check; nothing is sent.
        openReport(c.report);
        // Clicked directly because no question or reason dialog may appear; the refusal is the
        // only box.
        report->btnDelete->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
        EXPECT_EQ(s(boxes.last().text), "退款结果未知，请在支付记录中查询后再退款！");
        EXPECT_TRUE(sentMatching(QStringLiteral("^select 1 from ")).isEmpty());
        EXPECT_EQ(peer.requestCount(), 1);
        // Deletes the form while this case's peer and key still exist, as both end with the loop
        // body.
        delete report.data();
    }
}

} // namespace

// A refund that never left the shop (the gateway's port closed, or for WeChat Pay a
// wrong certificate password) is a plain failure: the box says why, nothing is marked or
// kept, and the same row's refund goes out at once when the line is back, reaching the
// gateway once.
TEST_F(PayReportTest, ARefundThatNeverLeftMayBeSentAgainAtOnce)
{
    // The port of a peer that is destroyed at the end of the block, so a connection to it is
    // refused and no request can get through.
    int closedPort = 0;
    {
        HttpPeer gone;
        closedPort = gone.port();
    }
    struct Case
    {
        const char *why;
        const Report &report;
        // With true the address stays correct and only the certificate's password is wrong, so the
        // request fails on the shop's side.
        bool wrongPassword; // else the gateway's port is closed
        // Only the reason; the box puts its own opening words before it.
        const char *failure;
        // What the gateway answers once the line is back, in the format of the gateway in
        // question.
        HttpPeerAnswer done;
        const char *info;
    };
    const HttpPeerAnswer alipayDone = HttpPeerAnswer::json(
        R"({"alipay_trade_refund_response":{"code":"10000","trade_no":"2026121522001400002"},"sign":"c2lnbg=="})");
    const HttpPeerAnswer wxDone = HttpPeerAnswer::text(
        "<xml><return_code><![CDATA[SUCCESS]]></return_code><result_code><![CDATA[SUCCESS]]></result_code>"
        "<refund_id><![CDATA[5000]]></refund_id></xml>",
        "text/xml");
    const Case cases[] = {
        {"Alipay, port closed", Alipay, false, "请求异常，请检查网络连接！", alipayDone, "单据撤销成功！"},
        {"WeChat Pay, port closed", WXpay, false, "请求异常，请检查网络连接！", wxDone, "单据撤销成功！"},
        {"WeChat Pay, wrong certificate password", WXpay, true, "请求异常，请检查网络连接！", wxDone, "单据撤销成功！"},
        {"relay, port closed", Relay, false, "数据处理失败，请联系管理员！",
            HttpPeerAnswer::json(R"({"ErrCode":"0","ResponseData":"R1"})"), "退款成功，单据未撤销！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::optional<HttpPeer> tlsPeer;
        if (&c.report != &Relay)
            tlsPeer.emplace(HttpPeerTls {.askClientCert = &c.report == &WXpay});
        HttpPeer plainPeer;
        OpensslKey key;
        HttpPeer &peer = tlsPeer ? *tlsPeer : plainPeer;
        ASSERT_TRUE(peer.isReady() && key.ready()) << "openssl could not make the test's certificates";
        // Switches the line by rewriting Config.ini, so the peer itself keeps running and can show
        // that nothing reached it. When down, the address points to the closed port, with https
        // for the two gateways and http for the relay; in the password case only the password
        // changes.
        const auto setLine = [&](bool down) {
            const QString host = down && !c.wrongPassword
                ? QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(tlsPeer ? "https" : "http")).arg(closedPort)
                : peer.url(QString());
            if (&c.report == &Relay) {
                session.dir.writeFile(QStringLiteral("Config.ini"),
                    (QLatin1String("[Pay]\r\nOskelPayURL=") + host + QLatin1String("/?")).toUtf8());
            } else if (&c.report == &WXpay) {
                payConfig(QLatin1String("WXPayHost=") + host + QLatin1String("\r\nWXCertFile=") + peer.clientCertFile()
                        + QLatin1String("\r\nWXCertPassword=")
                        + (down && c.wrongPassword ? QStringLiteral("wrong") : HttpPeer::clientCertPassword())
                        + QLatin1String("\r\n"),
                    peer);
            } else {
                payConfig(QLatin1String("AlipayGateway=") + host + QLatin1String("/gateway.do\r\n"), peer);
            }
        };
        // The options for all three windows are set in each case, whichever report it uses; the
        // cases differ only in Config.ini and in the answer.
        AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
        AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
        QString sealed;
        ASSERT_TRUE(ProtectOption(QStringLiteral("MerchantKey0123456789abcdefABCDEF"), &sealed));
        AccOpt->Insert(QStringLiteral("WXSecret"), sealed);
        AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
        AccOpt->Insert(QStringLiteral("APPKey"), key.privatePem());
        WriteAppKeyFile();
        AccOpt->Insert(QStringLiteral("ShopID"), QStringLiteral("M100"));
        AccOpt->Insert(QStringLiteral("terminal_id"), QStringLiteral("T01"));
        ASSERT_TRUE(ProtectOption(QStringLiteral("tok-5f1c9e2a7b"), &sealed));
        AccOpt->Insert(QStringLiteral("access_token"), sealed);
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());

        setLine(true);
        openReport(c.report);
        refund();
        // Zero requests is what separates this from a lost answer: nothing arrived, so nothing can
        // have been paid out.
        EXPECT_EQ(peer.requestCount(), 0);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(s(boxes.last().text), "操作失败，原因：" + std::string(c.failure));
        EXPECT_TRUE(sentMatching(QStringLiteral("^(UPDATE|exec)")).isEmpty());
        // The unknown-result line goes with a remembered row. Here it must be absent, as the row
        // has to stay free.
        EXPECT_FALSE(errorLog().contains(QStringLiteral("退款结果未知"))) << s(errorLog());

        setLine(false);
        // Queued once, for the one request expected after the line is back.
        peer.enqueue(c.done);
        openReport(c.report);
        // Goes through the question and the reason dialog again, which a remembered row would not
        // reach.
        refund();
        EXPECT_EQ(peer.requestCount(), 1) << "the same row's refund, once";
        // openReport() cleared the statements, so this is the mark of the second attempt alone.
        EXPECT_EQ(sentMatching(QStringLiteral("^UPDATE ")).size(), 1);
        EXPECT_EQ(s(boxes.last().text), c.info);
        delete report.data();
    }
}

// A WeChat Pay refund answered SYSTEMERROR goes out again at once, and the answer does not
// say the first request paid nothing out. A resend that never leaves the shop (the line
// down after the answer) leaves that refund unknown: the row is refused for the rest of the
// run before anything is sent. SYSTEMERROR to every resend until the minute is over is the
// failure it says, and a resend answered is taken as answered; the row stays free after both.
TEST_F(PayReportTest, AWeChatRefundResentAfterSystemErrorThatNeverLeftIsUnknown)
{
    // Obtained from a peer that ends with the block, so nothing listens on the port when the line
    // is meant to be down.
    int closedPort = 0;
    {
        HttpPeer gone;
        closedPort = gone.port();
    }
    // return_code is SUCCESS in every answer built here; whether the refund worked is told by the
    // result_code in the fields passed in.
    const auto wx = [](const char *fields) {
        return HttpPeerAnswer::text(
            QByteArray("<xml><return_code><![CDATA[SUCCESS]]></return_code>") + fields + "</xml>", "text/xml");
    };
    const HttpPeerAnswer systemError = wx("<result_code><![CDATA[FAIL]]></result_code><err_code><![CDATA["
                                          "SYSTEMERROR]]></err_code><err_code_des><![CDATA[系统繁忙]]></err_code_des>");
    const HttpPeerAnswer refunded
        = wx("<result_code><![CDATA[SUCCESS]]></result_code><refund_id><![CDATA[5000]]></refund_id>");
    enum After { LineDown, SystemErrorToTheEnd, Refunded };
    struct Case
    {
        const char *why;
        After after;
        int requests;
        MessageKind kind;
        const char *box;
    };
    // The 12 follows from the clock. Each request advances it by 5 s, so requests start at 0, 5
    // and so on up to 55 s, and after the twelfth the minute is over. With the line down only the
    // first request arrives, and in the last case the second one is answered with the refund.
    const Case cases[] = {
        {"SYSTEMERROR, then the line down", LineDown, 1, MessageKind::Warning,
            "退款结果未知，请在支付记录中查询后再退款！"},
        // At 0, 5, ... 55 s.
        {"SYSTEMERROR to every resend", SystemErrorToTheEnd, 12, MessageKind::Error,
            "操作失败，原因：请求失败，原因：系统繁忙"},
        {"SYSTEMERROR, then the resend refunded", Refunded, 2, MessageKind::Information, "单据撤销成功！"},
    };
    // Keeps the fixture's own pump, which collects the status texts, so that the cases can call it
    // from theirs and put it back afterwards.
    const auto showStatus = clock.onPump;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // All cases use the row W'2. The first leaves it remembered as unknown, and without this
        // call the following cases would be refused before sending anything.
        ForgetUnmarkedRefunds(); // each case a run of its own
        HttpPeer peer {HttpPeerTls {.askClientCert = true}};
        ASSERT_TRUE(peer.isReady()) << "openssl could not make the test's certificates";
        const auto setLine = [&](bool down) {
            const QString host = down ? QStringLiteral("https://127.0.0.1:%1").arg(closedPort) : peer.url(QString());
            payConfig(QLatin1String("WXPayHost=") + host + QLatin1String("\r\nWXCertFile=") + peer.clientCertFile()
                    + QLatin1String("\r\nWXCertPassword=") + HttpPeer::clientCertPassword() + QLatin1String("\r\n"),
                peer);
        };
        AccOpt->Insert(QStringLiteral("WXAppID"), QStringLiteral("wx100"));
        AccOpt->Insert(QStringLiteral("WXSHOPID"), QStringLiteral("1900"));
        QString sealed;
        ASSERT_TRUE(ProtectOption(QStringLiteral("MerchantKey0123456789abcdefABCDEF"), &sealed));
        AccOpt->Insert(QStringLiteral("WXSecret"), sealed);
        session.dir.writeFile(QStringLiteral("ErrorLog.txt"), QByteArray());
        setLine(false);
        // Queued answers are used up before the handler is asked, so this case gets one
        // SYSTEMERROR and then the refund, two requests in all.
        if (c.after == Refunded) {
            peer.enqueue(systemError);
            peer.enqueue(refunded);
        }
        // Each request takes 5 s.
        peer.setHandler([&](const HttpPeerRequest &) {
            clock.advance(5000);
            return systemError;
        });
        // Makes the switch happen once, at the first pump after the peer has taken a request.
        bool down = false;
        clock.onPump = [&] {
            showStatus();
            // Waits until the first request has arrived, so that SYSTEMERROR is its answer and
            // only the resend meets the closed port. setLine() changes nothing but Config.ini, so
            // the resend has to take its address from there again.
            if (c.after == LineDown && !down && peer.requestCount() > 0) {
                setLine(true);
                down = true;
            }
        };
        openReport(WXpay);
        refund();
        // The case's pump refers to locals of this loop body and must be gone before they are. It
        // also must not take the line down during the second press.
        clock.onPump = showStatus;
        EXPECT_EQ(peer.requestCount(), c.requests);
        // Guards the calls of last() below, which need at least one box.
        ASSERT_FALSE(boxes.messages().isEmpty());
        EXPECT_EQ(boxes.last().kind, c.kind);
        EXPECT_EQ(s(boxes.last().text), c.box);
        // Only a refund answered as done marks the row, for the unknown result as well as for the
        // failure there is no UPDATE.
        EXPECT_EQ(sentMatching(QStringLiteral("^UPDATE ")).size(), c.after == Refunded ? 1 : 0);
        const QStringList lines = errorLog().split(QStringLiteral("\r\n")).filter(QStringLiteral("退款结果未知"));
        EXPECT_EQ(lines.size(), c.after == LineDown ? 1 : 0) << s(errorLog());
        // The row is refunded here, so there is nothing to press a second time.
        if (c.after == Refunded) {
            delete report.data();
            continue;
        }

        // The line back, the same row's refund is pressed again.
        setLine(false);
        // The counts below start from zero and cover the second press only.
        peer.clearRequests();
        // Taken before the handler's SYSTEMERROR if a request arrives. In the LineDown case it
        // stays in the queue, because the press is refused first.
        peer.enqueue(refunded);
        openReport(WXpay);
        if (c.after == LineDown) {
            // A bare click is enough, as the remembered row is refused before the question.
            report->btnDelete->click();
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(s(boxes.last().text), "退款结果未知，请在支付记录中查询后再退款！");
            EXPECT_TRUE(sentMatching(QStringLiteral("^select 1 from ")).isEmpty());
            EXPECT_EQ(peer.requestCount(), 0) << "nothing sent";
        } else {
            // The failure left nothing behind, so the whole way through the question and the
            // dialog is open again and one request brings the refund.
            refund();
            EXPECT_EQ(peer.requestCount(), 1) << "the row is free";
            EXPECT_EQ(s(boxes.last().text), "单据撤销成功！");
        }
        delete report.data();
    }
}
