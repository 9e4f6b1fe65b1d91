/*
 * Drives a sale paid by Alipay from the main window's menu to the saving statements, then checks
 * that the label, the gateway request and the SQL agree. The fixture scripts the database answers,
 * a simulated card reader and a pay clock, while a local HTTPS peer plays the gateway. Each test
 * starts the program itself with settings that point at that peer, then adds the app ID and the
 * sealed key to the options. The sale and checkout windows are modal, so the steps for each are
 * queued before the click that opens it. The program's own order number, read back from the
 * gateway request, links the payment record to the bill.
 */
#include "foundation/ReadCard.h"
#include "foundation/SecretOptions.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "payments/AppKeyFile.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/PaymentsForms.h"
#include "sales/F_Sale.h"
#include "sales/SalesForms.h"
#include "foundation/SqlText.h"
#include "tests/support/GridTyping.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/ManualPayClock.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/OpensslKey.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using platform::FieldType;

namespace {

// The biz_content of a gateway request's form body.
QJsonObject bizContent(const QByteArray &body)
{
    // A plus sign stands for a space in a form body and is replaced before percent-decoding; done
    // afterwards, it would also turn a real plus, sent as %2B, into a space. The 12 skipped
    // characters are "biz_content=" itself.
    for (const QByteArray &pair : body.split('&')) {
        if (pair.startsWith("biz_content="))
            return QJsonDocument::fromJson(QByteArray::fromPercentEncoding(pair.mid(12).replace('+', ' '))).object();
    }
    // A body without the field gives an empty object, whose values read as empty strings and fail
    // the checks of the callers.
    return {};
}

// A sale paid by the customer's Alipay payment code, from the main window's menu to
// the saved bill: the real checkout, the real Alipay window, the gateway an HTTPS peer.
class MobilePayScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        SaleFixture::Load(sql);
        // The second row puts the sale under the SALES menu: its code SALE is the end of the
        // action name btnSALE that the tests trigger, and its FormClass is the window they expect.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"SALES", "销售", 1, "", 1, "", "", "", 1},
                {"SALE", "前台销售", 2, "SALES", 2, "MODAL", "TfrmF_Sale", "", 0}});
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        // Answers that the saving procedure has a @TRADENO parameter; the tests expect the bill's
        // statement to end with the order number, the Alipay amount and 0.
        sql.on(QStringLiteral(
                   "select 1 from [syscolumns] where id=object_id('PRO_SAVECOSTGOODSAMT') and name='@TRADENO'"))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        // 28 zeros and the card number make 32 hex digits, a block of 16 bytes. The number is the
        // one the card look-up above answers with member C1.
        reader.setBlockHex(CardNoBlock, QByteArray(28, '0') + "8001");
        SetPayClock(&payClock);
    }
    void TearDown() override
    {
        // The clock is a member of this fixture, so the pointer to it is withdrawn before the
        // fixture is destroyed.
        SetPayClock(nullptr);
        SignedInMain::TearDown();
    }

    SimulatedCardReader reader;
    HttpPeer gateway {HttpPeerTls {}};
    OpensslKey key;
    ManualPayClock payClock;
};

} // namespace

TEST_F(MobilePayScenarioTest, ScannedAlipayCodePaysTheSaleAndTheBillCarriesTheTradeNumber)
{
    ASSERT_TRUE(gateway.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
    // CAFile names the peer's own certificate, which lets the program verify its HTTPS connection
    // to the peer. The address is known only at run time, so the settings are put together here.
    start(("[Version]\r\nbSingle=1\r\n[Pay]\r\nAlipayGateway=" + gateway.url(QStringLiteral("/gateway.do"))
        + "\r\nCAFile=" + gateway.certFile() + "\r\n")
              .toUtf8());
    SaleFixture::Prepare();
    AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
    QString sealedKey; // the merchant key as the settings form stores it
    ASSERT_TRUE(ProtectOption(key.privatePem(), &sealedKey));
    AccOpt->Insert(QStringLiteral("APPKey"), sealedKey);
    // The gateway takes the payment at once and answers with the order it was sent.
    gateway.setHandler([](const HttpPeerRequest &request) {
        // The order number and amount are echoed from the request, so the answer matches whatever
        // the program sent; the trade number, buyer and time are fixed and are looked for in the
        // SQL below.
        const QJsonObject biz = bizContent(request.body);
        const QJsonObject response {{"code", "10000"}, {"trade_no", "2026121522001400009"},
            {"out_trade_no", biz.value("out_trade_no")}, {"total_amount", biz.value("total_amount")},
            {"buyer_logon_id", "159****5620"}, {"gmt_payment", "2026-12-15 08:30:02"}};
        return HttpPeerAnswer::json(
            QJsonDocument(QJsonObject {{"alipay_trade_pay_response", response}}).toJson(QJsonDocument::Compact));
    });

    // An ASSERT inside the lambda leaves only the lambda, so this flag tells the test body that
    // the sale window really opened.
    bool ran = false;
    RunOnNextModal([&](QWidget *dialog) {
        auto *sale = qobject_cast<TfrmF_Sale *>(dialog);
        ASSERT_TRUE(sale);
        ran = true;
        sale->btnClient->click();
        for (const char *goods : {"G1", "G2"}) {
            sale->edtBarcode->setText(QString::fromLatin1(goods));
            QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        }
        // The member's prices add up to this: 2.7 for G1 and 27 for G2.
        ASSERT_EQ(s(sale->lblSumAmt->text()), "¥29.7");
        // Queued before the checkout button is clicked, because that click does not return until
        // the modal checkout is done.
        RunOnNextModal([](QWidget *dialog) {
            auto *checkout = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
            ASSERT_TRUE(checkout);
            checkout->row(Tender::Alipay).img->click();
            QLineEdit *scan = checkout->row(Tender::Alipay).second;
            ASSERT_TRUE(scan->isEnabled());
            // Choosing the tender puts the whole amount due on Alipay, with nothing typed.
            EXPECT_EQ(s(checkout->row(Tender::Alipay).amount->text()), "29.7");
            scan->setText(QStringLiteral("284019283746"));
            QTest::keyClick(scan, Qt::Key_Return);
        });
        sale->btnJieZhang->click();
    });
    main->findChild<QAction *>(QStringLiteral("btnSALE"))->trigger();
    ASSERT_TRUE(ran);

    // One payment means one request; a second would be a repeated charge.
    ASSERT_EQ(gateway.requestCount(), 1);
    const QJsonObject biz = bizContent(gateway.lastRequest().body);
    EXPECT_EQ(s(biz.value("auth_code").toString()), "284019283746");
    EXPECT_EQ(s(biz.value("total_amount").toString()), "29.7");
    EXPECT_TRUE(biz.value("subject").toString().contains(QStringLiteral("前台销售")));
    const QString tradeNo = biz.value("out_trade_no").toString();
    // The program makes this number up, so it can only be learned from the request. An empty one
    // would let the comparisons with the SQL below pass without linking anything.
    ASSERT_FALSE(tradeNo.isEmpty());

    const QStringList inserts = sql.plainTexts().filter(QStringLiteral("insert into T_L_ALIPAY"));
    ASSERT_EQ(inserts.size(), 1);
    // The gateway's trade number comes first, then the program's order number; the buyer, the
    // amount and the payment time follow from the answer, and the app ID set above closes the
    // list.
    EXPECT_TRUE(inserts[0].contains("values('2026121522001400009'," + QuotedStr(tradeNo)
        + ",NULL,'159****5620',"
          "'29.7',NULL,NULL,NULL,'2026-12-15 08:30:02',NULL,'-1','S1','2016001')"))
        << s(inserts[0]);
    // The amount charged, saved with the payment and carried by the bill is one figure.
    const QStringList execs
        = sql.plainTexts().filter(QRegularExpression(QStringLiteral("^exec PRO_SAVECOSTGOODSAMT ")));
    ASSERT_EQ(execs.size(), 1);
    // The bill's total, an empty remark and the amount actually paid, followed by zeros.
    EXPECT_TRUE(execs[0].contains(",29.7,'',29.7,0,0,0,0,0,''")) << s(execs[0]);
    EXPECT_TRUE(execs[0].endsWith("," + QuotedStr(tradeNo) + ",29.7,0")) << s(execs[0]);
}

// The figure the sale shows is the figure charged, paid at the gateway, recorded with the
// payment and saved with the bill, whatever the decimals of the lines: each total is
// typed as one line's amount (the quantity follows it) and paid by a scanned Alipay code.
TEST_F(MobilePayScenarioTest, TheTotalShownIsChargedPaidAndSaved)
{
    ASSERT_TRUE(gateway.isReady() && key.ready()) << "openssl could not make the test's key and certificate";
    start(("[Version]\r\nbSingle=1\r\n[Pay]\r\nAlipayGateway=" + gateway.url(QStringLiteral("/gateway.do"))
        + "\r\nCAFile=" + gateway.certFile() + "\r\n")
              .toUtf8());
    SaleFixture::Prepare();
    AccOpt->Insert(QStringLiteral("APAppID"), QStringLiteral("2016001"));
    // Makes an amount typed into the line change its quantity, so each case can set the bill's
    // total directly.
    AccOpt->Insert(QStringLiteral("AmtToQty"), 1);
    QString sealedKey;
    ASSERT_TRUE(ProtectOption(key.privatePem(), &sealedKey));
    AccOpt->Insert(QStringLiteral("APPKey"), sealedKey);
    gateway.setHandler([](const HttpPeerRequest &request) {
        const QJsonObject biz = bizContent(request.body);
        const QJsonObject response {{"code", "10000"}, {"trade_no", "2026121522001400009"},
            {"out_trade_no", biz.value("out_trade_no")}, {"total_amount", biz.value("total_amount")},
            {"buyer_logon_id", "159****5620"}, {"gmt_payment", "2026-12-15 08:30:02"}};
        return HttpPeerAnswer::json(
            QJsonDocument(QJsonObject {{"alipay_trade_pay_response", response}}).toJson(QJsonDocument::Compact));
    });

    // The amounts ending in a half fen must round up: 2.825 gives 2.83 and 3.365 gives 3.37, where
    // rounding half to even would give 2.82 and 3.36. A binary double cannot hold such halves
    // exactly, so rounding the raw value could also fall short. The label and the amount due group
    // thousands with commas; the charged figure has none, as it goes into JSON and SQL.
    const struct
    {
        const char *typed; // the line's amount, the bill's total
        const char *label; // the sale's total label
        const char *due; // the checkout's amount due
        const char *charged; // sent to the gateway, recorded, saved as ACTUALAMT and ALIPAYCOST
    } cases[] = {
        {"30", "¥30", "30", "30"},
        {"12.5", "¥12.5", "12.5", "12.5"},
        {"12.34", "¥12.34", "12.34", "12.34"},
        {"2.815", "¥2.82", "2.82", "2.82"},
        {"2.825", "¥2.83", "2.83", "2.83"},
        {"3.365", "¥3.37", "3.37", "3.37"},
        {"123456.785", "¥123,456.79", "123,456.79", "123456.79"},
        {"98765432.1", "¥98,765,432.1", "98,765,432.1", "98765432.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one database double and one gateway: the statements are cleared so that
        // each case finds a single insert and a single save, while the request count is remembered
        // and compared.
        sql.clearTexts();
        const int requests = gateway.requestCount();
        QString shownDue;
        RunOnNextModal([&](QWidget *dialog) {
            auto *sale = qobject_cast<TfrmF_Sale *>(dialog);
            ASSERT_TRUE(sale);
            sale->edtBarcode->setText(QStringLiteral("G1"));
            QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
            QWidget *cell = TypeIntoCell(sale->grdData, 0, QStringLiteral("AMT"), QString::fromLatin1(c.typed));
            ASSERT_TRUE(cell);
            QTest::keyClick(cell, Qt::Key_Return);
            QTest::qWait(0); // the delegate commits Enter through a queued call
            EXPECT_EQ(s(sale->lblSumAmt->text()), c.label);
            RunOnNextModal([&](QWidget *dialog) {
                auto *checkout = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
                ASSERT_TRUE(checkout);
                // Copied while the checkout is open, to be compared after both windows are done.
                shownDue = checkout->findChild<QLineEdit *>(QStringLiteral("edtCOSTAMT"))->text();
                checkout->row(Tender::Alipay).img->click();
                QLineEdit *scan = checkout->row(Tender::Alipay).second;
                scan->setText(QStringLiteral("284019283746"));
                QTest::keyClick(scan, Qt::Key_Return);
            });
            sale->btnJieZhang->click();
        });
        main->findChild<QAction *>(QStringLiteral("btnSALE"))->trigger();

        EXPECT_EQ(s(shownDue), c.due);
        // Stops here if this case sent nothing, since lastRequest() would then still hold the
        // previous case's payment.
        ASSERT_EQ(gateway.requestCount(), requests + 1);
        const QJsonObject biz = bizContent(gateway.lastRequest().body);
        EXPECT_EQ(s(biz.value("total_amount").toString()), c.charged);
        const QString tradeNo = biz.value("out_trade_no").toString();
        const QStringList inserts = sql.plainTexts().filter(QStringLiteral("insert into T_L_ALIPAY"));
        ASSERT_EQ(inserts.size(), 1);
        // The buyer's ID before the figure pins it to the amount's place in the statement.
        EXPECT_TRUE(inserts[0].contains(QStringLiteral(",'159****5620','%1',").arg(c.charged))) << s(inserts[0]);
        // The pattern starts at exec and ends in a space, which leaves out the parameter look-up
        // that also names this procedure.
        const QStringList execs
            = sql.plainTexts().filter(QRegularExpression(QStringLiteral("^exec PRO_SAVECOSTGOODSAMT ")));
        ASSERT_EQ(execs.size(), 1);
        // The total is saved as typed and the amount paid as rounded: for 2.815 the text is
        // ",2.815,'',2.82,0,0,0,0,0,''".
        EXPECT_TRUE(execs[0].contains(QStringLiteral(",%1,'',%2,0,0,0,0,0,''").arg(c.typed, c.charged))) << s(execs[0]);
        // The Alipay share after the order number is the rounded figure again, the same one the
        // gateway was sent.
        EXPECT_TRUE(execs[0].endsWith("," + QuotedStr(tradeNo) + "," + c.charged + ",0")) << s(execs[0]);
    }
}
