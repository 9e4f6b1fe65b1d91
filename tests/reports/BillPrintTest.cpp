/*
 * Checks automatic, requested and previewed bill printing against scripted SQL answers and a fake
 * printer that counts jobs and dialogs. SetupBillPrint picks a view from the form's name and binds
 * master and detail sets to the report; the print calls then fetch the template, the shop's
 * variables and the bill's rows through the session before they print. AccOpt is shared state that
 * decides whether and how often an automatic print happens. Answers must be scripted before a
 * print call, and the recorded statements cleared before those of one call are compared.
 */
#include "reports/BillPrint.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPrintJob.h"
#include "reports/WtReportPreview.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempProgramDir.h"

#include "platform/GbkCodec.h"
#include "tests/support/RunProgram.h"

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using platform::FieldType;

// A receipt: the member's name, the amount and the amount in capitals, one line per detail row.
QByteArray receiptTemplate()
{
    // M: cells take master columns and D: cells detail columns, while `:CORPNAME is filled from
    // the T_F_CORP rows. The last M:AMT cell sets the capitals flag, so 123.45 also prints as
    // 壹佰贰拾叁元肆角伍分.
    RunTimeTemplate tpl;
    tpl.t.IsNewTable = false;
    tpl.line("标题", {"收款小票", "`:CORPNAME"});
    tpl.cells("表头", {{"M:NAME"}, {"M:AMT"}, {"M:AMT", IsText, "", true}});
    tpl.line("内容", {"D:GOODS", "D:QTY"});
    return tpl.bytes();
}

// Holds a charge form that is already set up for printing. The members are built before the
// constructor body runs, so the session and the measurer are in place when SetupBillPrint is
// called.
class BillPrintTest : public ::testing::Test
{
protected:
    BillPrintTest()
    {
        // The name has to be set before SetupBillPrint, which derives the view from it and
        // overwrites the "unused" PrintMod with VIW_PRINT_CHARGE.
        form.setObjectName("frmF_Charge");
        data.PrintMod = "unused";
        SetupBillPrint(&form, data, report);
    }

    // Scripts the answers for printing bill B'1 from the given view, with key as the column that
    // selects the bill. The quote in the id makes each expected statement show the doubling: B'1
    // becomes 'B''1'. A statement built without it would not match the script.
    void scriptBill(const QString &view = "VIW_PRINT_CHARGE", const QString &key = "ID")
    {
        // Two rows come back as default templates and the second holds bytes that are no template,
        // so the job counts in the tests rest on the first row being used.
        session.sql.on("select * from T_F_PRINT where BDEFAULT=1 and MOD='" + view + "'")
            .rows({{"MOD", FieldType::String, 40}, {"BDEFAULT", FieldType::Integer, 0}, {"data", FieldType::Blob, 0}},
                {{view, 1, receiptTemplate()}, {view, 1, QByteArray("not a template")}});
        session.sql.on("select * from T_F_CORP")
            .rows({{"NAME", FieldType::String, 20}, {"VALUE", FieldType::String, 40}},
                {{"CorpName", "泰斯马会员店"}, {"TEL", "123"}});
        session.sql.on("select * from " + view + " where " + key + "='B''1'")
            .rows({{"NAME", FieldType::String, 20}, {"AMT", FieldType::Float, 0}}, {{"张三", 123.45}});
        session.sql.on("select GETDATE()")
            .rows({{"COLUMN1", FieldType::DateTime, 0}}, {{QDateTime::currentDateTime()}});
        // One row here tells the caller that the detail view, named after the master view plus D,
        // exists and can be selected from.
        session.sql.on("select 1 from sysobjects where name='" + view + "D'")
            .rows({{"COLUMN1", FieldType::Integer, 0}}, {{1}});
        session.sql.on("select * from " + view + "D where " + key + "='B''1'")
            .rows({{"GOODS", FieldType::String, 20}, {"QTY", FieldType::Float, 0}}, {{"洗车", 1.0}, {"打蜡", 2.0}});
    }

    DirectSession session;
    MessageRecorder boxes;
    FakeMeasurerScope measurer {10, 20};
    QObject form;
    TParvelReportStyle report;
    BillPrintData data;
    FakeJobPrinter printer;
};

TEST(BillPrintViewTest, FormNamesPickTheirViews)
{
    struct Case
    {
        QString form, printMod, view;
    };
    // An empty printMod lets the form's name decide, and frmF_T_L_GOODS_OUT shares the view of
    // goods in. A printMod without the VIW_PRINT_ prefix gets it, and one that has it stays as it
    // is. The last row shows that form names are matched by case: frmf_sale is not frmF_Sale, so
    // its printMod is kept.
    const Case cases[] = {
        {"frmF_Sale", "", "VIW_PRINT_GOODSCOST"},
        {"frmF_JSCost_Room", "", "VIW_PRINT_JSCOST"},
        {"frmF_T_L_GOODS_OUT", "", "VIW_PRINT_T_L_GOODS_IN"},
        {"frmF_BillList", "T_B_P_BILL", "VIW_PRINT_T_B_P_BILL"},
        {"frmT_B_P_BILL", "VIW_PRINT_T_B_P_BILL", "VIW_PRINT_T_B_P_BILL"},
        {"frmf_sale", "keep", "keep"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillPrintView(c.form, c.printMod), c.view) << c.form.toStdString();
}

TEST_F(BillPrintTest, SetupBindsTheFormsOwnDataSets)
{
    // The fixture started with PrintMod "unused", so this value can only come from the form's
    // name.
    EXPECT_EQ(data.PrintMod, "VIW_PRINT_CHARGE");
    EXPECT_EQ(report.MasterSource(), data.pPrint->qry);
    EXPECT_EQ(report.DataSource(), data.pPrintD->qry);

    // A second form (a deposit opened from the sale) does not touch the first one's sets.
    QObject deposit;
    deposit.setObjectName("frmF_T_L_GOODS_IN");
    TParvelReportStyle depositReport;
    BillPrintData depositData;
    SetupBillPrint(&deposit, depositData, depositReport);
    EXPECT_EQ(depositData.PrintMod, DepositPrintView);
    EXPECT_EQ(report.MasterSource(), data.pPrint->qry);
    EXPECT_NE(depositData.pPrint.get(), data.pPrint.get());
}

TEST_F(BillPrintTest, StatementsInOrderAndCopiesFromTheOptions)
{
    // An invalid QVariant means that the option is not inserted at all, which differs from an
    // empty or zero value.
    struct Case
    {
        const char *why;
        QVariant on, times, dialog;
        int jobs, dialogs;
    };
    // The option named after the view must equal 1, so 2 does not switch printing on. The view's
    // name plus TIMES gives the copies, also when stored as the text "2", and a missing count
    // means none. With PrintDialog on, two copies ask twice.
    const Case cases[] = {
        {"on, two copies", 1, 2, QVariant(), 2, 0},
        {"on, copies with the dialog each", 1, "2", 1, 2, 2},
        {"on, no copies", 1, 0, QVariant(), 0, 0},
        {"on, copies missing", 1, QVariant(), QVariant(), 0, 0},
        {"2 is not on", 2, 1, QVariant(), 0, 0},
        {"empty is not on", "", 1, QVariant(), 0, 0},
        {"missing is not on", QVariant(), 1, QVariant(), 0, 0},
    };
    scriptBill();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The options outlive a case, so a leftover TIMES or PrintDialog would change the next
        // one.
        AccOpt->Clear();
        if (c.on.isValid())
            AccOpt->Insert("VIW_PRINT_CHARGE", c.on);
        if (c.times.isValid())
            AccOpt->Insert("VIW_PRINT_CHARGETIMES", c.times);
        if (c.dialog.isValid())
            AccOpt->Insert("PrintDialog", c.dialog);
        session.sql.clearTexts();
        FakeJobPrinter job;
        AutoPrintBill("B'1", data.PrintMod, report, data, &job);
        EXPECT_EQ(job.jobs, c.jobs);
        EXPECT_EQ(job.dialogsShown, c.dialogs);
        // The switch alone decides whether statements are sent: a bill with zero or missing copies
        // is still loaded in full, and one that is switched off sends nothing. The order is
        // template, shop, master, time, probe, detail.
        const QStringList expected = c.on == 1 ? QStringList {"select * from T_F_PRINT where BDEFAULT=1 and "
                                                              "MOD='VIW_PRINT_CHARGE'",
                                         "select * from T_F_CORP", "select * from VIW_PRINT_CHARGE where ID='B''1'",
                                         "select GETDATE()", "select 1 from sysobjects where name='VIW_PRINT_CHARGED'",
                                         "select * from VIW_PRINT_CHARGED where ID='B''1'"}
                                               : QStringList {};
        EXPECT_EQ(session.sql.plainTexts(), expected);
    }
    EXPECT_EQ(boxes.count(), 0) << "bill printing shows nothing of its own";
    // Four of the cases loaded the two T_F_CORP rows, so a size of 2 shows that the list is
    // replaced on each load; appending would give 8. The name CorpName is stored in capitals,
    // which is how the template refers to it.
    ASSERT_EQ(report.VarList().size(), 2);
    EXPECT_EQ(report.VarList().at(0).strVarName, "CORPNAME");
    EXPECT_EQ(report.VarList().at(0).strVarValue, "泰斯马会员店");
}

TEST_F(BillPrintTest, FailedSelectsPrintNothing)
{
    AccOpt->Insert("VIW_PRINT_CHARGE", 1);
    AccOpt->Insert("VIW_PRINT_CHARGETIMES", 1);
    scriptBill();
    // The previous customer's rows are still in the sets: they must not be printed.
    AutoPrintBill("B'1", data.PrintMod, report, data, &printer);
    // This has to be a real print, since it is what leaves rows behind in both sets for the
    // failing calls to find.
    ASSERT_EQ(printer.jobs, 1);
    for (const char *failing :
        {"select * from VIW_PRINT_CHARGE where ID='X'", "select * from VIW_PRINT_CHARGED where ID='X'"}) {
        SCOPED_TRACE(failing);
        session.sql.on("select 1 from sysobjects where name='VIW_PRINT_CHARGED'")
            .rows({{"COLUMN1", FieldType::Integer, 0}}, {{1}});
        session.sql.on(failing).error("连接已断开");
        FakeJobPrinter job;
        AutoPrintBill("X", data.PrintMod, report, data, &job);
        EXPECT_EQ(job.jobs, 0);
        // The server's message is kept in LastErrMsg and also written to the log. The log is in
        // GBK, so the text is converted before the bytes are searched.
        EXPECT_EQ(LastErrMsg, "连接已断开");
        EXPECT_TRUE(session.dir.readFile("ErrorLog.txt").contains(platform::ToGbk("连接已断开")));
    }
}

TEST_F(BillPrintTest, DepositsByGuidDocumentsByBillId)
{
    struct Case
    {
        const char *why;
        QString view, key;
        bool byBillId;
        QString lastDetail;
    };
    // The lookup column depends on the kind of bill: GUID for deposits, BILLID for stock
    // documents, ID for the charge bills above. The last statement sent is the detail select, so
    // it shows both the D view and the key that was chosen.
    const Case cases[] = {
        {"deposits are keyed by GUID", DepositPrintView, "GUID", false,
            "select * from VIW_PRINT_T_L_GOODS_IND where GUID='B''1'"},
        {"stock documents by BILLID, no probe", "VIW_PRINT_T_B_P_BILL", "BILLID", true,
            "select * from VIW_PRINT_T_B_P_BILLD where BILLID='B''1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AccOpt->Insert(c.view, 1);
        AccOpt->Insert(c.view + "TIMES", 1);
        scriptBill(c.view, c.key);
        session.sql.clearTexts();
        FakeJobPrinter job;
        if (c.byBillId)
            AutoPrintBillByID("B'1", c.view, report, data, &job);
        else
            AutoPrintBill("B'1", c.view, report, data, &job);
        EXPECT_EQ(job.jobs, 1);
        EXPECT_EQ(session.sql.plainTexts().last(), c.lastDetail);
        // AutoPrintBill asks sysobjects whether the detail view exists, once for the bill;
        // AutoPrintBillByID selects from it without asking.
        EXPECT_EQ(session.sql.plainTexts().filter("sysobjects").size(), c.byBillId ? 0 : 1);
    }
}

TEST_F(BillPrintTest, PrintOnRequestUsesTheViewForBothSets)
{
    scriptBill("VIW_PRINT_T_B_S_BILL", "BILLID");
    // The same statement is scripted again with master and detail columns side by side, because
    // here one view answers for both sets.
    session.sql.on("select * from VIW_PRINT_T_B_S_BILL where BILLID='B''1'")
        .rows({{"NAME", FieldType::String, 20}, {"AMT", FieldType::Float, 0}, {"GOODS", FieldType::String, 20},
                  {"QTY", FieldType::Float, 0}},
            {{"张三", 5.0, "洗车", 1.0}});
    session.sql.clearTexts();
    PrintBillByID("B'1", "VIW_PRINT_T_B_S_BILL", report, data, &printer);
    EXPECT_EQ(printer.jobs, 1) << "no option needed";
    EXPECT_EQ(printer.dialogsShown, 0);
    // The two selects are the master set and the detail set, each reading the same view by BILLID.
    EXPECT_EQ(session.sql.plainTexts().filter("where BILLID").size(), 2);
    EXPECT_EQ(session.sql.plainTexts().filter("VIW_PRINT_T_B_S_BILLD").size(), 0);

    // A view name that is not a plain identifier is not sent.
    session.sql.clearTexts();
    // The name would be pasted into the statement as an identifier, where quoting the id does not
    // help, so the call has to stop before the template is looked up. The job count stays at the 1
    // from the print above.
    PrintBillByID("1", "VIW_PRINT_X;drop table T", report, data, &printer);
    EXPECT_EQ(session.sql.plainTexts(), QStringList {});
    EXPECT_EQ(printer.jobs, 1);
}

TEST_F(BillPrintTest, PreviewOnRequestShowsTheDocument)
{
    TempProgramDir home;
    scriptBill("VIW_PRINT_T_B_S_BILL", "BILLID");
    session.sql.on("select * from VIW_PRINT_T_B_S_BILL where BILLID='B''1'")
        .rows({{"NAME", FieldType::String, 20}, {"AMT", FieldType::Float, 0}, {"GOODS", FieldType::String, 20},
                  {"QTY", FieldType::Float, 0}},
            {{"张三", 5.0, "洗车", 1.0}});
    session.sql.clearTexts();
    QStringList shown;
    // PreviewBillByID blocks while the preview is open, so the driver must be set up first. Its
    // callback collects the cell texts and must close the form, or the call would not return. The
    // reference cast throws if some other dialog turns up.
    ModalDriver driver([&](QWidget *dialog) {
        auto &form = dynamic_cast<TWtReportPreviewForm &>(*dialog);
        for (const TReportLine *line : form.ParvelReport1->LineList())
            for (const TReportCell *cell : line->Cells())
                shown << cell->CellText();
        form.close();
    });
    PreviewBillByID("B'1", "VIW_PRINT_T_B_S_BILL", report, data);
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(shown.contains("张三")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("洗车"));
    EXPECT_EQ(session.sql.plainTexts().filter("where BILLID").size(), 2) << "master and detail from the view";
    EXPECT_FALSE(report.allprint);
    EXPECT_EQ(printer.jobs, 0) << "a preview prints nothing by itself";

    // Without a template nothing shows.
    ModalDriver none([](QWidget *dialog) { dialog->close(); }, 300);
    // No template is scripted for this view, and the driver's callback must not have run by the
    // time the call returns.
    PreviewBillByID("B'1", "VIW_PRINT_NONE", report, data);
    EXPECT_FALSE(none.ran());
}

// The receipt on real fonts, printed to a PDF file and read back with poppler.
TEST(BillPrintPdfTest, ReceiptReadsBack)
{
    // The check needs the external pdftotext, so a machine without it skips the test and does not
    // fail it.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    // This test stands outside the fixture because the fixture's fake measurer would replace the
    // real font metrics.
    DirectSession session;
    MessageRecorder boxes;
    QObject form;
    form.setObjectName("frmF_Charge");
    TParvelReportStyle report;
    BillPrintData data;
    SetupBillPrint(&form, data, report);
    AccOpt->Insert("VIW_PRINT_CHARGE", 1);
    AccOpt->Insert("VIW_PRINT_CHARGETIMES", 1);
    session.sql.on("select * from T_F_PRINT where BDEFAULT=1 and MOD='VIW_PRINT_CHARGE'")
        .rows({{"data", FieldType::Blob, 0}}, {{receiptTemplate()}});
    session.sql.on("select * from T_F_CORP")
        .rows({{"NAME", FieldType::String, 20}, {"VALUE", FieldType::String, 40}}, {{"CorpName", "泰斯马会员店"}});
    session.sql.on("select * from VIW_PRINT_CHARGE where ID='7'")
        .rows({{"NAME", FieldType::String, 20}, {"AMT", FieldType::Float, 0}}, {{"张三", 123.45}});
    session.sql.on("select * from VIW_PRINT_CHARGED where ID='7'")
        .rows({{"GOODS", FieldType::String, 20}, {"QTY", FieldType::Float, 0}}, {{"洗车", 1.0}});
    session.sql.on("select 1 from sysobjects where name='VIW_PRINT_CHARGED'")
        .rows({{"COLUMN1", FieldType::Integer, 0}}, {{1}});

    const QString pdf = session.dir.filePath("receipt.pdf");
    QtJobPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});
    AutoPrintBill("7", data.PrintMod, report, data, &printer);
    EXPECT_EQ(boxes.count(), 0);
    bool ok = false;
    // The dash makes pdftotext write to its standard output, which runProgram returns.
    const QString text = runProgram("pdftotext", {pdf, "-"}, &ok);
    ASSERT_TRUE(ok);
    // The capitals may wrap inside their cell.
    const QString joined = QString(text).remove(QRegularExpression("\\s"));
    for (const char *expected : {"收款小票", "泰斯马会员店", "张三", "123.45", "壹佰贰拾叁元肆角伍分", "洗车"})
        EXPECT_TRUE(joined.contains(QString::fromUtf8(expected))) << expected << " in:\n" << text.toStdString();
    // With the variable set, the same PDF is also rendered to a picture for viewing. The outcome
    // of that run is not checked.
    if (const QByteArray png = qgetenv("TESMAR_RECEIPT_PNG"); !png.isEmpty())
        runProgram("pdftoppm", {"-r", "96", "-png", "-singlefile", pdf, QString::fromLocal8Bit(png)}, &ok);
}

} // namespace
