/*
 * Drives two sales screens, opened from menu rows of the real main window, against an SQL double
 * that answers canned rows and records the statements it is sent. Each test opens a form by
 * triggering its menu action, works its buttons, and then compares the recorded SQL and message
 * boxes with the expected text. Answers a form reads while opening are registered before the
 * window starts. Handlers for modal dialogs are registered before the click that opens them, since
 * that click does not return until the dialog closes. The SQL record is cleared between steps so
 * that counts cover one action.
 */
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "dictionary/BaseReport.h"
#include "dictionary/DictionaryForms.h"
#include "dictionary/F_BillList.h"
#include "reports/ReportPrintJob.h"
#include "reports/WtReportPreview.h"
#include "sales/F_CancelBillRemark.h"
#include "sales/SalesForms.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TypeText.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldDef;
using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

// Shortens the field lists below: the result is joined with + to typed fields, so the column order
// is the order in which the parts are added and each canned row must follow it.
QList<FieldDef> texts(std::initializer_list<const char *> names)
{
    return DictionaryFixture::TextFields(names);
}

// The goods-sale report and the delivery-note list as menu rows of the real main window,
// over the dictionary fixture: the report cancels its bills through the cancel-remark
// dialog, the bill list previews its bills and prints them from the preview.
class ReportScenarioTest : public SignedInMain
{
protected:
    // The forms are registered and the shared dictionary answers loaded first; the menu and the
    // sales tables are then added on top for these tests. The window itself is not started here,
    // so a test can still add answers before it calls start().
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterDictionaryForms();
        RegisterSalesForms();
        DictionaryFixture::load(sql);
        // One parent row and two children. CODE is what open() uses to find the action, FormClass
        // names the form to create and Mod the module it shows, so GOODSSALE leads to a
        // TfrmBaseReport on rpt_goodssale.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"RPT", "报表", 1, "", 1, "", "", "", 1},
                {"GOODSSALE", "商品销售", 2, "RPT", 2, "MDILIST", "TfrmBaseReport", "rpt_goodssale", 0},
                {"OUTBILLS", "出库单", 2, "RPT", 3, "MDILIST", "TfrmF_BillList", "T_B_S_BILL", 0}});
        // Schema probes: one row back means the column, or below it the delete procedure, exists.
        sql.on(QStringLiteral("select 1 from [syscolumns] where id=object_id('T_DD_MOD_TABLE') and name='PRINTMOD'"))
            .rows({{"X", FieldType::Integer, 0}}, {{1}});
        sql.on(QStringLiteral("select 1 from sysobjects where xtype='P' and name='PRO_DELETE_RPT_GOODSSALE'"))
            .rows({{"X", FieldType::Integer, 0}}, {{1}});
        // Matched by pattern because the where clause changes with the filters. The double does
        // not apply them: both rows come back whatever dates are sent, so the filter itself is
        // tested on the statement's text.
        sql.onPattern(QStringLiteral("^select \\* from VIW_RPT_GOODSSALE "))
            .rows(texts({"ID", "BILLCODE", "NAME"})
                    + QList<FieldDef> {{"QTY", FieldType::Float, 0}, {"AMT", FieldType::Float, 0},
                        {"CREATEDATE", FieldType::DateTime, 0}}
                    + texts({"CREATEUSER", "T_L_SHOP_ID"}),
                {{"R1", "XS001", QStringLiteral("可乐"), 2.0, 7.0, QDateTime(QDate(2026, 3, 1), QTime(8, 30)), "-1",
                     "S1"},
                    {"R2", "XS002", QStringLiteral("雪碧"), 1.0, 3.0, QDateTime(QDate(2026, 3, 1), QTime(8, 45)), "-1",
                        "S1"}});
        // The bill's AMT agrees with its two detail lines below: 7.0 + 22.5 = 29.5.
        sql.onPattern(QStringLiteral("^select \\* from T_B_S_BILL where"))
            .rows(texts({"BILLID", "BILLCODE"})
                    + QList<FieldDef> {{"AMT", FieldType::Float, 0}, {"CREATEDATE", FieldType::DateTime, 0}}
                    + texts({"T_L_SHOP_ID"}),
                {{"B1", "CK001", 29.5, QDateTime(QDate(2026, 3, 1), QTime(8, 0)), "S1"}});
        sql.on(QStringLiteral("select * from T_B_S_BILLD"))
            .rows(texts({"ID", "BILLID", "T_L_GOODS_ID"})
                    + QList<FieldDef> {{"QTY", FieldType::Float, 0}, {"AMT", FieldType::Float, 0}},
                {{"L1", "B1", "G1", 2.0, 7.0}, {"L2", "B1", "G2", 3.0, 22.5}});
    }

    // The action's name is "btn" plus the menu row's CODE, so "GOODSSALE" triggers btnGOODSSALE.
    // The form is then looked up inside the page that became current. The result is null when
    // there is no page or it holds another form class, so callers assert it before use.
    template <typename Form> Form *open(const char *row)
    {
        main->findChild<QAction *>(QStringLiteral("btn") + QLatin1String(row))->trigger();
        QWidget *page = main->pages()->currentWidget();
        return page ? page->findChild<Form *>() : nullptr;
    }
    // Searches what was sent since the last clearTexts(). The pattern may match anywhere in a
    // statement unless it is anchored with ^.
    QStringList sentMatching(const char *pattern) const
    {
        return sql.plainTexts().filter(QRegularExpression(QLatin1String(pattern)));
    }
};

TEST_F(ReportScenarioTest, ReportFromItsMenuRowRunsAndCancelsABillWithTheTypedReason)
{
    start();
    auto *report = open<TfrmBaseReport>("GOODSSALE");
    ASSERT_TRUE(report);
    EXPECT_EQ(s(main->pages()->tabText(1)), "【商品销售汇总】");
    EXPECT_EQ(s(report->ModName), "RPT_GOODSSALE");
    EXPECT_TRUE(sentMatching("^select \\* from VIW_RPT_").isEmpty()) << "the report waits for its find button";

    // The end date is exclusive in the SQL: 2026-03-01 to 2026-03-02 covers the single day of
    // March 1.
    report->findChild<controls::DateEdit *>(QStringLiteral("edtCREATEDATE_B"))->setValue(Value(QDate(2026, 3, 1)));
    report->findChild<controls::DateEdit *>(QStringLiteral("edtCREATEDATE_E"))->setValue(Value(QDate(2026, 3, 2)));
    report->btnFind->click();
    ASSERT_EQ(sentMatching("^select \\* from VIW_RPT_").size(), 1);
    EXPECT_TRUE(sentMatching("^select \\* from VIW_RPT_")[0].startsWith(
        QStringLiteral("select * from VIW_RPT_GOODSSALE where CREATEDATE>='2026-03-01' and CREATEDATE<'2026-03-02'")));
    ASSERT_EQ(report->pData->qry->recordCount(), 2);

    // The creator's shift closed after the bill was made: refused before anything is asked.
    const QString shift
        = QStringLiteral("select 1 from T_L_JBSUM where enddate>='2026-03-01 08:30:00.000' and CREATEUSER='-1'");
    sql.on(shift).rows({{"X", FieldType::Integer, 0}}, {{1}});
    report->btnDelete->click();
    EXPECT_EQ(s(boxes.last().text), "已交班结账，不能撤销单据！");
    EXPECT_TRUE(sentMatching("^exec PRO_DELETE_").isEmpty());

    // Shift still open: confirmed, the reason typed into the cancel-remark dialog.
    sql.on(shift).rows({{"X", FieldType::Integer, 0}});
    // A reason left over from an earlier cancel. The dialog must still open with an empty edit, or
    // the old reason could be logged for this bill.
    Params->Insert(QStringLiteral("CancelRemark"), QStringLiteral("上一张的原因"));
    boxes.clear();
    boxes.script({MessageButton::Ok});
    // Forgets the first opening of the report and the refused attempt, so the single select
    // counted at the end can only be the reload after the cancel.
    sql.clearTexts();
    bool asked = false;
    // An ASSERT inside the handler leaves the handler, not the test, and a handler that never runs
    // fails nothing. The asked flag, checked after the click, proves that the dialog appeared and
    // was of the right class.
    RunOnNextModal([&](QWidget *dialog) {
        auto *remark = qobject_cast<TfrmF_CancelBillRemark *>(dialog);
        ASSERT_TRUE(remark);
        asked = true;
        EXPECT_EQ(s(remark->edtRemark->text()), "");
        // The window is made active and the edit focused before typing, since key input goes to
        // the focused widget of the active window.
        QApplication::setActiveWindow(remark);
        remark->edtRemark->setFocus();
        TypeText(remark->edtRemark, QStringLiteral("顾客退货"));
        remark->btnOK->click();
    });
    report->btnDelete->click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(sentMatching("^exec PRO_DELETE_"), QStringList({"exec PRO_DELETE_RPT_GOODSSALE 'R1'"}));
    // One log line carries both the bill's code, XS001, and the typed reason, while the procedure
    // above was given the record's ID, R1.
    const QStringList log = sentMatching("^insert into T_L_LOG");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("'用户撤销了单据，单据编号为【XS001】，原因是【顾客退货】'")))
        << s(log[0]);
    EXPECT_EQ(s(boxes.last().text), "单据撤销成功！");
    EXPECT_EQ(sentMatching("^select \\* from VIW_RPT_").size(), 1) << "the report re-opens after the cancel";

    report->btnExit->click();
    // Polled rather than compared at once, because the page may go only when events are processed.
    // One page remains, the one that was there before the report opened as page 1.
    QTRY_COMPARE(main->pages()->count(), 1);
}

// Follows a bill from the list through the preview to a PDF. The SQL part is checked on each run;
// the printed text only where pdftotext is installed.
TEST_F(ReportScenarioTest, BillListFromItsMenuRowPreviewsABillAndPrintsItToPdf)
{
    // A small template built in memory and handed back as the blob of the default T_F_PRINT row.
    // Its M: fields name columns of the master record, its D: fields columns of the detail lines,
    // and CORPNAME is answered from the T_F_CORP row below.
    RunTimeTemplate note;
    note.line("标题", {"出库单", "`:CORPNAME"});
    note.cells("表头", {{"M:BILLCODE"}, {"M:SHOPNAME"}});
    note.line("内容", {"D:GOODS", "D:QTY"});
    sql.on(QStringLiteral("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_T_B_S_BILL'"))
        .rows({{"data", FieldType::Blob, 0}}, {{note.bytes()}});
    sql.on(QStringLiteral("select * from T_F_CORP"))
        .rows(texts({"NAME", "VALUE"}), {{"CorpName", QStringLiteral("泰斯马会员店")}});
    // One row per goods line, with the bill's own fields repeated on each. The same result
    // therefore serves as master, for BILLCODE and SHOPNAME, and as detail, for GOODS and QTY.
    sql.on(QStringLiteral("select * from VIW_PRINT_T_B_S_BILL where BILLID='B1'"))
        .rows(texts({"BILLCODE", "SHOPNAME", "GOODS"}) + QList<FieldDef> {{"QTY", FieldType::Float, 0}},
            {{"CK001", QStringLiteral("总店"), QStringLiteral("可乐"), 2.0},
                {"CK001", QStringLiteral("总店"), QStringLiteral("洗车液"), 3.0}});

    start();
    auto *bills = open<TfrmF_BillList>("OUTBILLS");
    ASSERT_TRUE(bills);
    EXPECT_EQ(s(main->pages()->tabText(1)), "【出库单】");
    ASSERT_EQ(bills->pData->qry->recordCount(), 1);
    EXPECT_EQ(s(bills->PrintMod), "VIW_PRINT_T_B_S_BILL");
    bills->mnuExpand->trigger();

    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    // The form is handed the address of this local object, so the printing has to be done before
    // the test body ends. It writes to a file in the test's directory, which is what makes the
    // output readable below.
    QtJobPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});
    bills->BillPrinters.job = &printer;
    bool previewed = false;
    RunOnNextModal([&](QWidget *dialog) {
        auto *preview = dynamic_cast<TWtReportPreviewForm *>(dialog);
        ASSERT_TRUE(preview);
        previewed = true;
        EXPECT_EQ(s(preview->windowTitle()), "打印预览");
        // The print is started from inside the preview, then the preview is closed; without the
        // second click the trigger below would not return.
        preview->btnPrint->click();
        preview->btnClose->click();
    });
    sql.clearTexts();
    bills->btnPrintPreview->trigger();
    ASSERT_TRUE(previewed);
    // The order matters too: first the template is found by module name, then the print view is
    // read twice for the same bill.
    EXPECT_EQ(sentMatching("VIW_PRINT_T_B_S_BILL"),
        QStringList({"select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_T_B_S_BILL'",
            "select * from VIW_PRINT_T_B_S_BILL where BILLID='B1'",
            "select * from VIW_PRINT_T_B_S_BILL where BILLID='B1'"}))
        << "master and detail both read the print view by BILLID";

    // Placed after the SQL checks, so a machine without the tool still tests those and skips only
    // the reading of the PDF.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    QProcess text;
    // The "-" makes pdftotext write to standard output instead of a file beside the PDF.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // One text from each source: the template's literal title, the company name, the master fields
    // and a detail line. The goods named is the second line's, so finding it shows that the detail
    // band went past its first record.
    for (const QString &expected : {QStringLiteral("出库单"), QStringLiteral("泰斯马会员店"), QStringLiteral("CK001"),
             QStringLiteral("总店"), QStringLiteral("洗车液")})
        EXPECT_TRUE(printed.contains(expected)) << s(expected) << " in " << s(printed);
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the report in its
// page of the main window with the cancel-remark dialog over it, a reason typed, is saved
// there as a picture of the screen.
TEST_F(ReportScenarioTest, CancelRemarkScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // Saved styles make the report's columns visible.
    QList<QList<Value>> styles;
    // The number serves as the style's ID and as its SEQ. A braced list is evaluated left to
    // right, so ++seq runs before seq is read again: NAME gets ID "1" and SEQ 1, QTY 2 and AMT 3.
    int seq = 0;
    for (const auto &[col, lbl] : {std::pair {"NAME", "商品名称"}, {"QTY", "数量"}, {"AMT", "金额"}})
        styles.append({QString::number(++seq), "RPT_GOODSSALE", col, lbl, 120, 0, seq, 0, 0});
    // Answered before start() so that the styles are in place when the report opens and builds its
    // columns.
    sql.on(DictionaryFixture::StyleSQL(QStringLiteral("RPT_GOODSSALE")))
        .rows(texts({"ID", "MOD", "COL", "LBL"})
                + QList<FieldDef> {{"WIDTH", FieldType::Integer, 0}, {"HIDE", FieldType::Integer, 0},
                    {"SEQ", FieldType::Integer, 0}, {"FIX", FieldType::Integer, 0},
                    {"FINDFIELD", FieldType::Integer, 0}},
            styles);
    start();
    main->resize(1100, 600);
    auto *report = open<TfrmBaseReport>("GOODSSALE");
    ASSERT_TRUE(report);
    report->btnFind->click();
    boxes.script({MessageButton::Ok});
    RunOnNextModal([&](QWidget *dialog) {
        auto *remark = qobject_cast<TfrmF_CancelBillRemark *>(dialog);
        ASSERT_TRUE(remark);
        QApplication::setActiveWindow(remark);
        remark->edtRemark->setFocus();
        TypeText(remark->edtRemark, QStringLiteral("顾客退货"));
        // Lets the dialog and the typed text be painted before the screen is grabbed.
        QTest::qWait(400);
        // Window 0 stands for the whole screen, so the main window behind the dialog is in the
        // picture as well.
        EXPECT_TRUE(remark->screen()->grabWindow(0).save(target));
        remark->btnOK->click();
    });
    report->btnDelete->click();
}

} // namespace
