/*
 * Starts the real main window on the SQL double and opens the three payment reports through their
 * menu actions, as a user would. SetUp only registers the forms and lays down the answers for the
 * menu, the modules and the Alipay data; each test calls start() itself, after which main can be
 * used. The tests then look at the page that became current, or save a picture of it.
 */
#include "dictionary/BaseReport.h"
#include "dictionary/DictionaryForms.h"
#include "payments/PaymentsForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldDef;
using platform::FieldType;

namespace {

// The three payment reports as menu rows of the real main window.
class PayReportScenarioTest : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        // The menu rows name their windows by class name in FormClass, so the classes must be
        // registered before a row is triggered.
        RegisterDictionaryForms();
        RegisterPaymentsForms();
        DictionaryFixture::load(sql);
        // PAY is the parent at level 1 and has HAVENEXT 1; the three reports point to it through
        // PARENT. Mod is in lower case here while the modules below are in upper case, and the
        // report is expected to end up with the upper-case name.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"PAY", "移动支付", 1, "", 1, "", "", "", 1},
                {"ALIPAYRPT", "支付宝交易明细", 2, "PAY", 2, "MDILIST", "TfrmF_RPT_Alipay", "rpt_alipay_detail", 0},
                {"WXPAYRPT", "微信交易明细", 2, "PAY", 3, "MDILIST", "TfrmF_RPT_WXpay", "rpt_wxpay_detail", 0},
                {"OSKELRPT", "移动支付交易明细", 2, "PAY", 4, "MDILIST", "TfrmF_RPT_OskelPay", "rpt_oskelpay_detail",
                    0}});
        sql.on(QStringLiteral("select * from ") + DictionaryFixture::ModTable)
            .rows(DictionaryFixture::TextFields({"MOD", "LBL", "RPTSQL"}),
                {{"RPT_ALIPAY_DETAIL", "支付宝交易明细", "select * from VIW_RPT_ALIPAY"},
                    {"RPT_WXPAY_DETAIL", "微信交易明细", "select * from VIW_RPT_WXPAY"},
                    {"RPT_OSKELPAY_DETAIL", "移动支付交易明细", "select * from VIW_RPT_OSKELPAY"}});
        // One row back means that the stored procedure PRO_DELETE_ plus the module name exists.
        for (const char *module : {"RPT_ALIPAY_DETAIL", "RPT_WXPAY_DETAIL", "RPT_OSKELPAY_DETAIL"})
            sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_%1'").arg(module))
                .rows({{"X", FieldType::Integer, 0}}, {{1}});
        // Only the Alipay report gets columns and rows here, which the picture shows. For the
        // other two the tests look at class, module, title and button, not at data.
        DictionaryFixture::answerModule(sql, QStringLiteral("RPT_ALIPAY_DETAIL"),
            {{"ID", "ID"}, {"trade_no", "支付宝交易号"}, {"out_trade_no", "商户订单号"}, {"total_amount", "金额"},
                {"BILLCODE", "单据编号"}, {"IsReturn", "已退款", "INT"}});
        sql.on(QStringLiteral("select * from VIW_RPT_ALIPAY"))
            .rows(DictionaryFixture::TextFields({"ID", "trade_no", "out_trade_no", "total_amount", "BILLCODE"})
                    + QList<FieldDef> {{"IsReturn", FieldType::Integer, 0}},
                {{"A1", "2026121522001400001", "T2026001", "88.80", "XS001", 0},
                    {"A2", "2026121522001400002", "T2026002", "12.50", "XS002", 1}});
    }
};

} // namespace

TEST_F(PayReportScenarioTest, EachReportOpensFromItsMenuRowWithTheRefundCommand)
{
    start();
    const struct
    {
        const char *row;
        const char *className;
        const char *module;
        const char *page;
    } cases[] = {
        {"ALIPAYRPT", "TfrmF_RPT_Alipay", "RPT_ALIPAY_DETAIL", "【支付宝交易明细】"},
        {"WXPAYRPT", "TfrmF_RPT_WXpay", "RPT_WXPAY_DETAIL", "【微信交易明细】"},
        {"OSKELRPT", "TfrmF_RPT_OskelPay", "RPT_OSKELPAY_DETAIL", "【移动支付交易明细】"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // The action's object name is "btn" plus the row's CODE, such as btnALIPAYRPT.
        main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(c.row))->trigger();
        QWidget *page = main->pages()->currentWidget();
        ASSERT_TRUE(page);
        auto *report = page->findChild<TfrmBaseReport *>();
        ASSERT_TRUE(report);
        // findChild also accepts a plain TfrmBaseReport, so the exact class is checked separately.
        EXPECT_EQ(s(QString::fromLatin1(report->metaObject()->className())), c.className);
        EXPECT_EQ(s(report->ModName), c.module);
        EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), c.page);
        EXPECT_EQ(s(report->btnDelete->text()), "退款[&C]");
        // isVisibleTo asks whether the button would show if the report did, so the result doesn't
        // depend on the main window being on screen.
        EXPECT_TRUE(report->btnDelete->isVisibleTo(report));
    }
    // Three pages come from the loop and one does not, so each report got a page of its own
    // instead of replacing the one before.
    EXPECT_EQ(main->pages()->count(), 4);
    EXPECT_FALSE(errorLog().contains(QStringLiteral("TfrmF_RPT_"))) << s(errorLog());
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the Alipay
// report in its page of the main window is saved there as a picture.
TEST_F(PayReportScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    main->resize(1100, 560);
    main->findChild<QAction *>(QStringLiteral("btnALIPAYRPT"))->trigger();
    // Keeps the event loop running for 300 ms so that layout and painting can take place before
    // the picture is taken.
    QTest::qWait(300);
    EXPECT_TRUE(main->grab().save(target));
}
