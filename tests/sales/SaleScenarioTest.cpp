/*
 * Plays whole sales through the user interface, from the menu action to the saved bill, and then
 * checks what left the program: SQL texts, an HTTP request and a printed PDF. The fixture scripts
 * the database answers first, startShop then signs in and sets the options, and runSale opens the
 * sale window and hands it to the test's step. The windows are modal, so the code that operates
 * one is queued before the click that opens it. Results are checked after runSale returns, when
 * the sale window has closed.
 */
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "foundation/ReadCard.h"
#include "members/CardInputRules.h"
#include "members/MembersForms.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/PaymentsForms.h"
#include "reports/ReportPrintJob.h"
#include "sales/F_SelGoods_New.h"
#include "sales/SalesForms.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SaleFixture.h"
#include "tests/support/GridTyping.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>

using platform::FieldType;

namespace {

// The typical sale through the real program: the signed-in main window opens the sale
// from its menu row; the member comes from a card on the simulated reader; one goods is
// scanned, one picked; the real checkout takes balance and cash; the saved bill is
// logged, noticed by SMS at the HTTP peer and printed as a receipt into a PDF file.
class SaleScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        RegisterPaymentsForms();
        RegisterSalesForms();
        SaleFixture::Load(sql);
        // The sale row's CODE and FormClass tie in with runSale, which looks for an action named
        // btnSALE and expects a TfrmF_Sale; change them together.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"SALES", "销售", 1, "", 1, "", "", "", 1},
                {"SALE", "前台销售", 2, "SALES", 2, "MODAL", "TfrmF_Sale", "", 0}});
        // The card number read from the simulated card leads to member C1, whose ID the saved bill
        // must carry.
        sql.on(CardInputSql(QStringLiteral("8001"))).rows({{"ID", FieldType::String}}, {{"C1"}});
        // The names in brackets are columns of the bill row scripted next.
        sql.on(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD='VIW_PRINT_GOODSCOST'"))
            .rows({{"CONTENT", FieldType::WideString}}, {{QStringLiteral("[CLIENTNAME]您好，本次消费[AMT]元")}});
        // The bill ID is not known beforehand, so the text is matched up to the opening quote. The
        // blank after the view name keeps this pattern from also catching VIW_PRINT_GOODSCOSTD.
        sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_GOODSCOST where ID='"))
            .rows({{"CLIENTNAME", FieldType::WideString}, {"MOBILE", FieldType::String}, {"AMT", FieldType::Float}},
                {{QStringLiteral("张三"), "13900000001", 29.7}});
        sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_GOODSCOSTD where ID='"))
            .rows({{"GOODS", FieldType::WideString}, {"QTY", FieldType::Float}},
                {{QStringLiteral("可乐"), 1.0}, {QStringLiteral("洗车"), 1.0}});
        sql.on(QStringLiteral("select 1 from sysobjects where name='VIW_PRINT_GOODSCOSTD'"))
            .rows({{"COLUMN1", FieldType::Integer}}, {{1}});
        sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_GOODSCOST'"))
            .rows({{"data", FieldType::Blob}}, {{receiptTemplate()}});
        sql.on(QStringLiteral("select * from T_F_CORP"))
            .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::WideString}},
                {{"CorpName", QStringLiteral("泰斯马会员店")}});
        // 28 zeros and the four digits make 32 hex digits, a full block of 16 bytes with the card
        // number at its end.
        reader.setBlockHex(CardNoBlock, QByteArray(28, '0') + "8001");
    }

    static QByteArray receiptTemplate()
    {
        // The M: names are columns of the bill row and the D: names columns of its goods rows, as
        // scripted in SetUp. A renamed column has to be changed in both places.
        RunTimeTemplate tpl;
        tpl.t.IsNewTable = false;
        tpl.line("标题", {"销售小票", "`:CORPNAME"});
        tpl.cells("表头", {{"M:CLIENTNAME"}, {"M:AMT"}});
        tpl.line("内容", {"D:GOODS", "D:QTY"});
        return tpl.bytes();
    }

    void startShop()
    {
        // The peer's address goes into the configuration before the program starts, so that
        // messages reach the test and no real service.
        start(("[Version]\r\nbSingle=1\r\n[MsgConfig]\r\nSendMsgURL=" + peer.url(QStringLiteral("/tx/")) + "\r\n")
                  .toUtf8());
        SaleFixture::Prepare();
        for (const char *option : {"SMSCOST", "VIW_PRINT_GOODSCOST", "VIW_PRINT_GOODSCOSTTIMES"})
            AccOpt->Insert(QString::fromLatin1(option), 1);
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
        AccOpt->Insert(QStringLiteral("SmsPassword"), QStringLiteral("pw"));
    }

    // Opens the sale from its menu row and runs step on it while it is open.
    void runSale(const std::function<void(TfrmF_Sale *)> &step)
    {
        // An assertion that fails inside the callback leaves just the callback. Without this flag,
        // a sale window that never opened would skip the whole step and the test could still pass.
        bool ran = false;
        RunOnNextModal([&](QWidget *dialog) {
            auto *sale = qobject_cast<TfrmF_Sale *>(dialog);
            ASSERT_TRUE(sale);
            ran = true;
            step(sale);
        });
        // trigger() returns once the modal window is closed, so the callback and the locals it
        // holds by reference are used while this function is still running.
        main->findChild<QAction *>(QStringLiteral("btnSALE"))->trigger();
        EXPECT_TRUE(ran);
    }

    SimulatedCardReader reader;
    HttpPeer peer;
};

TEST_F(SaleScenarioTest, CardScanPickerCheckoutLogSmsAndReceipt)
{
    startShop();
    // The reply has to be waiting before the bill is saved, because the message is sent during the
    // sale.
    peer.enqueue(HttpPeerAnswer::text("100"));
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    // Declared outside the step, so that it outlives the window, which holds just a pointer to it.
    QtJobPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});
    runSale([&](TfrmF_Sale *sale) {
        sale->ReceiptPrinter = &printer;
        EXPECT_EQ(s(sale->windowTitle()), "前台销售");
        sale->btnClient->click();
        ASSERT_EQ(s(sale->ClientID()), "C1");
        EXPECT_EQ(s(sale->lblNAME->text()), "张三");

        // A scanner acts as a keyboard: it types the code and ends with Return.
        sale->edtBarcode->setText(QStringLiteral("G1"));
        QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        // Takes over all goods offered by the picker. Together with the scanned G1 the sale must
        // then hold exactly two lines.
        RunOnNextModal([](QWidget *dialog) {
            auto *picker = qobject_cast<TfrmF_SelGoods_New *>(dialog);
            ASSERT_TRUE(picker);
            picker->btnAllR->click();
            picker->btnOK->click();
        });
        sale->btnSelGoods->trigger();
        ASSERT_EQ(sale->pDataD->qry->recordCount(), 2);
        // Member rate 0.9 on both goods: 3 x 0.9 = 2.7 and 30 x 0.9 = 27, together 29.7.
        EXPECT_EQ(s(sale->lblSumAmt->text()), "¥29.7");

        RunOnNextModal([](QWidget *dialog) {
            auto *checkout = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
            ASSERT_TRUE(checkout);
            // The balance covers 20 of the 29.7, and cash has to make up the remaining 9.7.
            checkout->row(Tender::Card).amount->setText(QStringLiteral("20"));
            // The model is asked first, so the click comes only if cash is not selected yet.
            if (!checkout->model().state(Tender::Cash).selected)
                checkout->row(Tender::Cash).img->click();
            checkout->row(Tender::Cash).amount->setText(QStringLiteral("9.7"));
            checkout->btnOk->click();
        });
        sale->btnJieZhang->click();
    });

    // The SQL log also holds every other statement of the session; the prefix leaves the saving
    // calls, and exactly one proves that the bill was not saved twice.
    const QStringList execs
        = sql.plainTexts().filter(QRegularExpression(QStringLiteral("^exec PRO_SAVECOSTGOODSAMT ")));
    ASSERT_EQ(execs.size(), 1);
    EXPECT_TRUE(execs[0].contains(QStringLiteral("','C1','S1','-1','','")));
    // The goods lines travel inside a quoted SQL string, hence the doubled quotes. The numbers are
    // list price, rate, quantity, price and amount.
    EXPECT_TRUE(execs[0].contains(QStringLiteral("''G1'',3,0.9,1,2.7,2.7")));
    EXPECT_TRUE(execs[0].contains(QStringLiteral("''G2'',30,0.9,1,27,27")));
    // The split payment as saved: 29.7 to pay, 20 from the balance and 9.7 in cash.
    EXPECT_TRUE(execs[0].contains(QStringLiteral(",29.7,'',29.7,20,0,0,9.7,0,'',0,'',0"))) << s(execs[0]);
    EXPECT_TRUE(sent(QStringLiteral("用户进行了[前台销售]操作，会员卡号为：[8001]")));

    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(peer.lastRequest().param("mobile"), "13900000001");

    // Skips just the look into the PDF. The checks above have already run, and a failure among
    // them still fails the test.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    QProcess text;
    // The dash as output name makes pdftotext write to standard output, where it is read below.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("泰斯马会员店"))) << s(printed);
    // This is the second goods row, so finding it shows that the receipt goes on past the first.
    EXPECT_TRUE(printed.contains(QStringLiteral("洗车"))) << s(printed);
}

// A quantity typed into the grid and not yet committed is what the checkout collects and
// what the bill saves, whether the checkout comes by Space or by a mouse click on 结账:
// the button takes no focus, so the cell editor is still open when either arrives.
TEST_F(SaleScenarioTest, TypedQuantityIsCheckedOutBySpaceOrByClick)
{
    startShop();
    // Both rounds run in one signed-in program, so the SQL log of the second still holds the bill
    // of the first.
    for (const bool bySpace : {true, false}) {
        SCOPED_TRACE(bySpace ? "Space" : "click");
        double handed = 0;
        QString shown;
        runSale([&](TfrmF_Sale *sale) {
            sale->btnClient->click();
            sale->edtBarcode->setText(QStringLiteral("G1"));
            QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
            ASSERT_EQ(sale->pDataD->qry->recordCount(), 1);
            // Leaves the cell editor open with 5 typed in; the line itself still has quantity 1
            // until something commits it.
            QWidget *editor = TypeIntoCell(sale->grdData, 0, QStringLiteral("QTY"), QStringLiteral("5"));
            ASSERT_TRUE(editor);

            bool paid = false;
            RunOnNextModal([&](QWidget *dialog) {
                auto *checkout = qobject_cast<TfrmF_CostCash_Sale *>(dialog);
                ASSERT_TRUE(checkout);
                paid = true;
                // 5 x 2.7 = 13.5. Had the open editor been ignored, the checkout would have been
                // given 2.7 for one unit.
                handed = Params->GetFloat(QStringLiteral("CostAmt"));
                shown = checkout->edtCOSTAMT->text();
                checkout->row(Tender::Card).amount->setText(QStringLiteral("13.5"));
                checkout->btnOk->click();
            });
            // The key goes to the open editor, because that is where a real key press would land.
            if (bySpace)
                QTest::keyClick(editor, Qt::Key_Space);
            else
                QTest::mouseClick(sale->btnJieZhang, Qt::LeftButton);
            // Keeps the event loop running until the checkout has been operated, in case it opens
            // after the key or click returns.
            QTRY_VERIFY(paid);
        });
        EXPECT_EQ(handed, 13.5);
        EXPECT_EQ(s(shown), "13.5");
        const QStringList execs
            = sql.plainTexts().filter(QRegularExpression(QStringLiteral("^exec PRO_SAVECOSTGOODSAMT ")));
        ASSERT_FALSE(execs.isEmpty());
        // The newest bill belongs to this round. Its line must hold the typed quantity and the
        // amount that follows from it.
        EXPECT_TRUE(execs.last().contains(QStringLiteral("''G1'',3,0.9,5,2.7,13.5"))) << s(execs.last());
        EXPECT_TRUE(execs.last().contains(QStringLiteral(",13.5,'',13.5,13.5,0,0,0,0,'',0,'',0"))) << s(execs.last());
    }
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the sale
// window with a member and two lines is saved there as a picture.
TEST_F(SaleScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    startShop();
    runSale([&](TfrmF_Sale *sale) {
        sale->btnClient->click();
        for (const char *goods : {"G1", "G2"}) {
            sale->edtBarcode->setText(QString::fromLatin1(goods));
            QTest::keyClick(sale->edtBarcode, Qt::Key_Return);
        }
        sale->edtREMARK->setText(QStringLiteral("周末活动"));
        // Gives pending layout and paint events time to run before the picture is taken.
        QTest::qWait(500);
        EXPECT_TRUE(sale->grab().save(target));
        // Nothing is checked out here, so the window has to be closed by hand for runSale to
        // return.
        sale->close();
    });
}

} // namespace
