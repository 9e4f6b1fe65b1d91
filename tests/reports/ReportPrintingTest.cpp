/*
 * Follows a laid-out report from its page files to a fake printer, and checks what the user is
 * asked, what is printed and what is left on disk. The printing tests load a template of three
 * pages, call Print, PrintBill, the preview or PrintPageFiles, then look at the sheets, titles and
 * dialogs the job printer recorded and the messages shown. The page file tests write lines to
 * bytes and read them back, including damaged bytes. The last test uses a real QtJobPrinter that
 * writes a PDF.
 */
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPageFile.h"
#include "reports/ReportPrintJob.h"
#include "reports/ReportPrinting.h"
#include "reports/WtReportPreview.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempProgramDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Counts sheets that show something, so that a job with the right number of blank sheets does not
// pass. Every second pixel in both directions is looked at, and a sheet is done at its first dark
// one.
int inkedSheets(const QList<QImage> &sheets)
{
    int n = 0;
    for (const QImage &sheet : sheets) {
        const QImage gray = sheet.convertToFormat(QImage::Format_Grayscale8);
        bool ink = false;
        for (int y = 0; y < gray.height() && !ink; y += 2)
            for (int x = 0; x < gray.width() && !ink; x += 2)
                ink = qGray(gray.pixel(x, y)) < 128;
        n += ink ? 1 : 0;
    }
    return n;
}

class ReportPrintingTest : public RunTimeReportTest
{
protected:
    // 25 rows of ten a page: three pages.
    void loadThreePages(const QString &cell = "D:AMT")
    {
        FillCounting(detail, 25);
        RunTimeTemplate tpl;
        tpl.t.IsNewTable = false;
        tpl.line("内容", {cell});
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever the
        // report held.
        ASSERT_TRUE(tpl.loadInto(report));
        report.setDataSource(&detail);
    }

    // The no-printer flag is the surfaces' own global.
    void TearDown() override { NoPrinter = false; }

    // The folder is set up before the printer and outlives it, as members are destroyed in reverse
    // order.
    TempProgramDir home;
    MessageRecorder boxes;
    FakeJobPrinter jobPrinter;
};

TEST_F(ReportPrintingTest, PageRangeDialogAndCleanUp)
{
    struct Case
    {
        const char *why;
        bool dialog;
        bool accept;
        int from, to;
        int sheets;
    };
    // Without a dialog, accept only says that Print must return true, and the zeros for from and
    // to are not a page range: all three pages come out.
    const Case cases[] = {
        {"the dialog's range 2-3 prints two sheets", true, true, 2, 3, 2},
        {"without the dialog every page prints", false, true, 0, 0, 3},
        {"cancelling the dialog prints nothing", true, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FakeJobPrinter job;
        job.acceptDialog = c.accept;
        job.chosenFrom = c.from;
        job.chosenTo = c.to;
        loadThreePages();
        EXPECT_EQ(Print(report, c.dialog, &job), c.accept);
        EXPECT_EQ(job.dialogsShown, c.dialog ? 1 : 0);
        if (c.dialog) {
            // The range offered must be the real one, 1 to 3, which means the pages are laid out
            // before the dialog opens.
            EXPECT_EQ(job.lastRange, std::make_pair(1, 3)) << "the dialog offers every page";
        }
        EXPECT_EQ(job.sheets.size(), c.sheets);
        // As many sheets with ink as sheets, so none of them is blank.
        EXPECT_EQ(inkedSheets(job.sheets), c.sheets);
        if (c.sheets) {
            EXPECT_EQ(job.jobTitles, QStringList {"会员报表"});
        }
        EXPECT_EQ(filesUnderTemp(home), QStringList {}) << "page files removed";
        EXPECT_EQ(boxes.count(), 0);
    }
}

// The printer that prints takes the loaded template's paper and orientation before the job
// begins, whichever way the report prints: a landscape template gives landscape sheets, not
// the printer's default sheet with the page shrunk onto it.
TEST_F(ReportPrintingTest, PrinterTakesTheTemplatesPaperBeforeTheJob)
{
    FakeReportPrinter surface;
    struct Case
    {
        const char *why;
        std::function<bool(FakeJobPrinter &)> print;
    };
    const Case cases[] = {
        {"Print", [this](FakeJobPrinter &job) { return Print(report, true, &job); }},
        {"PrintBill", [this](FakeJobPrinter &job) { return PrintBill(report, &job); }},
        {"the preview's 全打",
            [&](FakeJobPrinter &job) {
                // Set up before the preview is opened, because its callback has to act while the
                // dialog is showing. It closes the form so that the call below can return.
                ModalDriver driver([](QWidget *dialog) {
                    auto &form = dynamic_cast<TWtReportPreviewForm &>(*dialog);
                    form.btnPrintClick();
                    form.close();
                });
                PrintWtReportPreview(report, true, nullptr, nullptr, {&job, &surface});
                // Says only that the dialog came up. Whether it printed is checked by the asserts
                // on papers and sheets that all three ways share.
                return driver.ran();
            }},
    };
    const ReportPaper landscape {9, 2100, 2970, 2};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FillCounting(detail, 5);
        RunTimeTemplate tpl;
        tpl.t.Paper = landscape;
        tpl.line("内容", {"D:AMT"});
        ASSERT_TRUE(tpl.loadInto(report));
        report.setDataSource(&detail);
        // A new printer for each way of printing, so the counts of one paper and one sheet belong
        // to this job alone.
        FakeJobPrinter job;
        ASSERT_TRUE(c.print(job));
        ASSERT_EQ(job.papers.size(), 1);
        EXPECT_EQ(job.papers.first(), landscape);
        ASSERT_EQ(job.sheets.size(), 1);
        EXPECT_EQ(job.sheets.first().size(), QSize(1123, 794)) << "an A4 sheet lying on its side";
        detail.close();
    }
}

// Every layout starts from the same state: rows per page left by an earlier layout do not
// cut the tables of the next, so a reprint gives the same pages.
TEST_F(ReportPrintingTest, EveryLayoutStartsWithoutRowsPerPage)
{
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "Print");
        loadThreePages();
        // Set after the template is loaded, so only the layout itself can undo it. If the 4 still
        // counted, 25 rows would need seven pages instead of three.
        report.setRowsPerPage(4);
        int pages = 0;
        if (preview) {
            FakeReportPrinter surface;
            ModalDriver driver([&](QWidget *dialog) {
                // The page count is read while the preview is open, and only then is the dialog
                // closed.
                pages = dynamic_cast<TWtReportPreviewForm &>(*dialog).PageCount;
                dialog->close();
            });
            PrintWtReportPreview(report, true, nullptr, nullptr, {&jobPrinter, &surface});
        } else {
            FakeJobPrinter job;
            ASSERT_TRUE(Print(report, false, &job));
            pages = int(job.sheets.size());
        }
        EXPECT_EQ(pages, 3);
        detail.close();
    }
}

TEST_F(ReportPrintingTest, BillAlwaysAsksAndNamesItsJob)
{
    loadThreePages();
    // PrintBill takes no dialog flag, so the dialog must show without being asked for. Its job
    // title differs from the one Print gives.
    EXPECT_TRUE(PrintBill(report, &jobPrinter));
    EXPECT_EQ(jobPrinter.dialogsShown, 1);
    EXPECT_EQ(jobPrinter.jobTitles, QStringList {"Oskel报表"});
}

TEST_F(ReportPrintingTest, LayoutErrorPrintsNothing)
{
    loadThreePages("D:NOPE");
    // The dialog is allowed but must not appear: the layout comes first, and its error ends the
    // print with one message from Print.
    EXPECT_FALSE(Print(report, true, &jobPrinter));
    EXPECT_EQ(jobPrinter.jobs, 0);
    EXPECT_EQ(jobPrinter.dialogsShown, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("报表格式错误"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(filesUnderTemp(home), QStringList {});
}

// Cancelprint stops only the job of its own report, and only while one runs.
TEST_F(ReportPrintingTest, CancelprintStopsItsOwnRunningJob)
{
    EXPECT_TRUE(Cancelprint(report)) << "nothing to stop";
    TParvelReportStyle other {&printer};
    loadThreePages();
    // Called after each sheet while this report is printing. Cancelling the other report succeeds
    // but must not touch this job, so all three sheets come out.
    jobPrinter.afterSheet = [&] { EXPECT_TRUE(Cancelprint(other)); };
    EXPECT_TRUE(Print(report, false, &jobPrinter));
    EXPECT_EQ(jobPrinter.sheets.size(), 3);
    EXPECT_EQ(jobPrinter.abortCalls, 0);

    FakeJobPrinter job;
    // Cancelling from within the job stops it after the first sheet: one abort, Print returns
    // false, and no message, since the user asked for it.
    job.afterSheet = [&] { EXPECT_TRUE(Cancelprint(report)); };
    EXPECT_FALSE(Print(report, false, &job));
    EXPECT_EQ(job.sheets.size(), 1);
    EXPECT_EQ(job.abortCalls, 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(filesUnderTemp(home), QStringList {});
    EXPECT_TRUE(Cancelprint(report)) << "the job is over";
    // Still one, so the call after the end did not reach the finished printer.
    EXPECT_EQ(job.abortCalls, 1);
}

TEST_F(ReportPrintingTest, NoPrinterIsSaid)
{
    FakeJobPrinter none(false);
    loadThreePages();
    EXPECT_FALSE(Print(report, false, &none));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("未安装打印机"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    // The flag is global and stays set after the print, which is why TearDown puts it back for the
    // next test.
    EXPECT_TRUE(NoPrinter);
    EXPECT_EQ(none.jobs, 0);
}

TEST_F(ReportPrintingTest, MissingPageFileIsNamedAndSkipped)
{
    loadThreePages();
    QString error;
    auto pages = LayOutToPageFiles(report, false, &error);
    ASSERT_TRUE(pages) << error.toStdString();
    ASSERT_EQ(pages->pageCount(), 3);
    // File names end in the report's time stamp and the page number, counted from 1.
    EXPECT_TRUE(pages->pagePath(2).endsWith(report.FDateTime.toString("yyMMddhhmmss") + "-2.Tmp"));
    // Compared for equality, not tested bit by bit, so any right given to the group or to others
    // fails the test.
    EXPECT_TRUE(QFileInfo(pages->folder()).permissions()
        == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
            | QFile::ExeUser))
        << "the page folder is the owner's";
    ASSERT_TRUE(QFile::remove(pages->pagePath(2)));
    // The range still covers the lost page 2. The job goes on and counts as printed, with two
    // sheets and one message that names the file.
    EXPECT_TRUE(PrintPageFiles(*pages, 1, 3, jobPrinter, ReportJobTitle));
    EXPECT_EQ(jobPrinter.sheets.size(), 2);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("报表信息"));
    EXPECT_EQ(boxes.last().text,
        QStringLiteral("文件 \"") + QDir::toNativeSeparators(pages->pagePath(2)) + QStringLiteral(" \" 不存在"));
    // Letting go of the pages is what removes their files, so it has to come before the folder is
    // looked at.
    pages.reset();
    EXPECT_EQ(filesUnderTemp(home), QStringList {});
}

// Two lines: a picture cell and a cell that owns the one below it.
TEST(ReportPageFileTest, RoundTripKeepsPicturesAndMerges)
{
    QList<TReportLine *> page;
    for (int l = 0; l < 2; ++l) {
        auto *line = new TReportLine;
        line->CreateLine(10, 2, 200);
        line->setLineTop(10 + 30 * l);
        page << line;
    }
    TReportCell *picture = page[0]->Cells()[0];
    picture->setCellType(IsBmp);
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(200, 10, 30));
    picture->setCellBmp(image);
    TReportCell *owner = page[0]->Cells()[1];
    owner->setCellText(QStringLiteral("合并 ￥12.50"));
    owner->AddOwnedCell(page[1]->Cells()[1]);
    page[1]->Cells()[0]->setCellType(IsBarCode);
    page[1]->Cells()[0]->setBarCodeStep(3);

    ReportPageHeader header;
    header.Width = 300;
    header.Height = 400;
    header.MarginPixels = {1, 2, 3, 4};
    header.DataLine = 9;
    QByteArray bytes;
    ASSERT_TRUE(WriteReportPageFile(header, page, &bytes));
    // The cast is needed because char may be signed, and 0xAA would then compare as a negative
    // number.
    EXPECT_EQ(quint8(bytes[0]), 0x5C);
    EXPECT_EQ(quint8(bytes[1]), 0xAA);

    ReportPageHeader back;
    QList<TReportLine *> read;
    QString error;
    ASSERT_TRUE(ReadReportPageFile(bytes, &back, &read, &error)) << error.toStdString();
    EXPECT_EQ(back.Width, 300);
    EXPECT_EQ(back.MarginPixels, (ReportRect {1, 2, 3, 4}));
    EXPECT_EQ(back.DataLine, 9);
    ASSERT_EQ(read.size(), 2);
    // The middle pixel of the 7 by 5 picture.
    EXPECT_EQ(read[0]->Cells()[0]->CellBmp().pixelColor(3, 2), QColor(200, 10, 30));
    EXPECT_EQ(read[0]->Cells()[1]->CellText(), owner->CellText());
    // The merge has to be rebuilt between the cells just read, in both directions, and not lead
    // back to the cells that were written.
    EXPECT_EQ(read[1]->Cells()[1]->OwnerCell(), read[0]->Cells()[1]);
    EXPECT_TRUE(read[0]->Cells()[1]->IsCellOwned(read[1]->Cells()[1]));
    EXPECT_EQ(read[1]->Cells()[0]->BarCodeStep(), 3);
    EXPECT_EQ(read[1]->PrevLineRect(), page[1]->PrevLineRect());

    struct Damage
    {
        const char *why;
        QByteArray bytes;
    };
    QByteArray template_ = bytes;
    // Only the first byte changes, from 0x5C to 0x5D, so the version word alone must be enough to
    // refuse the bytes.
    template_[0] = char(0x5D);
    const Damage damaged[] = {
        {"a template's version word", template_},
        {"cut off in the last cell", bytes.left(bytes.size() - 10)},
        {"empty", QByteArray()},
    };
    for (const Damage &d : damaged) {
        SCOPED_TRACE(d.why);
        // Starts with the lines already read. A failed read must neither delete nor replace them,
        // as they are freed once, through read, at the end.
        QList<TReportLine *> kept = read;
        EXPECT_FALSE(ReadReportPageFile(d.bytes, &back, &kept, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("打开Oskel报表临时文件错误!"))) << error.toStdString();
        EXPECT_EQ(kept, read) << "the lines stay as they were";
    }
    qDeleteAll(read);
    qDeleteAll(page);
}

TEST(ReportPageFileTest, OverlongTextIsRefusedOnWriting)
{
    auto *line = new TReportLine;
    line->CreateLine(10, 1, 200);
    // Header and line are otherwise ordinary, so the 2501 characters are the reason for the
    // refusal, and the error must say something.
    line->Cells()[0]->setCellText(QString(2501, QChar(0x4E2D)));
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(WriteReportPageFile({}, {line}, &bytes, &error));
    EXPECT_FALSE(error.isEmpty());
    delete line;
}

} // namespace

// A PDF file cannot abort its job: the job stays whole and can still be finished.
TEST(QtJobPrinterTest, PdfJobIsNotAbortedAndGoesOn)
{
    TempProgramDir home;
    const QString pdf = home.filePath("job.pdf");
    QtJobPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});
    QString error;
    ASSERT_TRUE(printer.beginJob("会员报表", &error)) << error.toStdString();
    // The refusal must leave the painter usable: the text, the new sheet and the end of the job
    // below all follow it.
    EXPECT_FALSE(printer.abortJob());
    printer.painter().drawText(100, 100, "甲");
    printer.newSheet();
    EXPECT_TRUE(printer.endJob());
    // Checked after endJob, when the file has been finished.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}
