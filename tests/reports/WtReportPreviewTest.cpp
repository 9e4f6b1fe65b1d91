/*
 * Drives the report preview window through its modal entry point, PrintWtReportPreview, and checks
 * what it shows, prints and leaves on disk. The fixture loads a counting report, a ModalDriver
 * runs a callback while the window is up, and the page files are counted during and after the
 * call. Printing goes to fakes, one for the whole job and one for the single page printed from the
 * design surface. A report needs its template and data source before the preview opens. One test
 * leaves the window out and loads page files straight into a surface.
 */
#include "reports/WtReportPreview.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "reports/ReportPageFiles.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempProgramDir.h"

#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Empty lists are ruled out before first() is called, and give an empty string. In the counting
// reports this text is the row number, so it tells which page is showing: page 3 starts with "21".
QString firstText(const TParvelReport &surface)
{
    if (surface.LineList().isEmpty() || surface.LineList().first()->Cells().isEmpty())
        return {};
    return surface.LineList().first()->Cells().first()->CellText();
}

class WtReportPreviewTest : public RunTimeReportTest
{
protected:
    // Ten rows a page, one line a row.
    void loadPages(int rows)
    {
        FillCounting(detail, rows);
        RunTimeTemplate tpl;
        // The first cell takes its text from the row's AMT field, which firstText reads back; the
        // second is fixed text.
        tpl.line("内容", {"D:AMT", "第一行"});
        ASSERT_TRUE(tpl.loadInto(report));
        report.setDataSource(&detail);
    }

    // Shows the preview and runs act on the window while it is open; the window is closed
    // afterwards unless act closed it.
    bool preview(const std::function<void(TWtReportPreviewForm &)> &act)
    {
        // The driver has to exist before PrintWtReportPreview is called, because that call returns
        // only after the window has closed.
        ModalDriver driver([&](QWidget *dialog) {
            auto *form = dynamic_cast<TWtReportPreviewForm *>(dialog);
            ASSERT_NE(form, nullptr);
            // Counted while the window is open, since the page files are gone once it has closed.
            shownPages = filesUnderTemp(home).size();
            act(*form);
            if (form->isVisible())
                form->close();
        });
        const bool shown = PrintWtReportPreview(report, true, nullptr, nullptr, {&jobPrinter, &surfacePrinter});
        // Without this check a window that never opened would skip every expectation inside act
        // and the test could still pass.
        EXPECT_TRUE(driver.ran());
        return shown;
    }

    // Put back after each test, so that a value set during one cannot reach the next.
    void TearDown() override { NoPrinter = false; }

    TempProgramDir home;
    MessageRecorder boxes;
    FakeJobPrinter jobPrinter;
    FakeReportPrinter surfacePrinter;
    // Page files found while the window was open; stays 0 if the callback never ran.
    qsizetype shownPages = 0;
};

// Three rows fit on one page of ten, so there is nowhere to go and all four navigation buttons
// must be off.
TEST_F(WtReportPreviewTest, OnePageHasNoNavigation)
{
    loadPages(3);
    EXPECT_TRUE(preview([](TWtReportPreviewForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("打印预览"));
        EXPECT_EQ(form.PageCount, 1);
        EXPECT_EQ(form.PageLabel->text(), QStringLiteral("第 1 页 ,  共 1 页"));
        for (QPushButton *b : {form.btnFirst, form.btnPrior, form.btnNext, form.btnLast})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_EQ(firstText(*form.ParvelReport1), "1");
        EXPECT_TRUE(form.ParvelReport1->IsWtReportPreview());
        // Stop is off before a print has started. After a job that runs to its end it stays on, as
        // the print-all cases expect.
        EXPECT_FALSE(form.btnStop->isEnabled());
        EXPECT_FALSE(form.Panel1->isVisible());
    }));
    EXPECT_EQ(shownPages, 1);
    EXPECT_EQ(filesUnderTemp(home), QStringList {}) << "page files removed after the window closed";
    EXPECT_FALSE(report.PrintForWtReportPreview);
    EXPECT_EQ(boxes.count(), 0);
}

// 35 rows at ten a page make four pages, the last with five rows. The walk runs for both values of
// EnableEdit, because only the surface's enabled state may follow it; paging and zoom must not.
TEST_F(WtReportPreviewTest, NavigationShowsEachPageAtTheChosenZoom)
{
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "EnableEdit" : "read only");
        loadPages(35);
        report.EnableEdit = editable;
        preview([&](TWtReportPreviewForm &form) {
            // One click and the state expected after it. The steps build on each other, so their
            // order matters: Prior on page 1 and Next on page 4 must leave the page where it is.
            struct Step
            {
                void (TWtReportPreviewForm::*click)();
                int page;
                bool backward, forward;
            };
            const Step steps[] = {
                {&TWtReportPreviewForm::btnPriorClick, 1, false, true},
                {&TWtReportPreviewForm::btnNextClick, 2, true, true},
                {&TWtReportPreviewForm::btnLastClick, 4, true, false},
                {&TWtReportPreviewForm::btnNextClick, 4, true, false},
                {&TWtReportPreviewForm::btnPriorClick, 3, true, true},
                {&TWtReportPreviewForm::btnFirstClick, 1, false, true},
                {&TWtReportPreviewForm::btnNextClick, 2, true, true},
                {&TWtReportPreviewForm::btnPriorClick, 1, false, true},
            };
            EXPECT_EQ(form.PageCount, 4);
            EXPECT_EQ(form.PageLabel->text(), QStringLiteral("第 1 页 ,  共 4 页"));
            EXPECT_TRUE(form.btnNext->isEnabled());
            // Takes the zoom from 100 to 110 before the walk, so a page that came up at the
            // default scale would be noticed.
            form.btnEnlargeClick();
            for (const Step &s : steps) {
                (form.*s.click)();
                SCOPED_TRACE(s.page);
                EXPECT_EQ(form.CurrentPage, s.page);
                EXPECT_EQ(form.PageLabel->text(), TWtReportPreviewForm::PageLabelText(s.page, 4));
                EXPECT_EQ(form.btnFirst->isEnabled(), s.backward);
                EXPECT_EQ(form.btnPrior->isEnabled(), s.backward);
                EXPECT_EQ(form.btnNext->isEnabled(), s.forward);
                EXPECT_EQ(form.btnLast->isEnabled(), s.forward);
                // The first row of a page is ten times the pages before it plus one: page 4 starts
                // with 10 * 3 + 1 = 31.
                EXPECT_EQ(firstText(*form.ParvelReport1), QString::number(10 * (s.page - 1) + 1));
                EXPECT_EQ(form.ParvelReport1->ReportScale(), 110) << "the zoom stays across pages";
                EXPECT_EQ(form.ParvelReport1->isEnabled(), editable);
            }
        });
        EXPECT_EQ(shownPages, 4);
        EXPECT_EQ(filesUnderTemp(home), QStringList {});
    }
}

// Two values are followed here: zoom() belongs to the buttons, ReportScale() to the surface.
// Printing one page sets the surface to 100 but leaves zoom() at 120, so the next enlargement
// gives 130 and not 110.
TEST_F(WtReportPreviewTest, ZoomStaysWithinBoundsAndSinglePagePrintsAtFullSize)
{
    loadPages(3);
    preview([&](TWtReportPreviewForm &form) {
        form.btnEnlargeClick();
        form.btnEnlargeClick();
        EXPECT_EQ(form.zoom(), 120);
        EXPECT_EQ(form.ParvelReport1->ReportScale(), 120);
        // Width at 120, kept to show that the surface really shrinks when its scale goes back to
        // 100.
        const int wide = form.ParvelReport1->width();

        form.btnPrintOneClick();
        EXPECT_EQ(surfacePrinter.jobs, 1);
        EXPECT_EQ(surfacePrinter.dialogsShown, 1);
        EXPECT_EQ(form.ParvelReport1->ReportScale(), 100) << "printed and shown at full size";
        EXPECT_LT(form.ParvelReport1->width(), wide);
        EXPECT_EQ(form.zoom(), 120);
        form.btnEnlargeClick();
        EXPECT_EQ(form.ParvelReport1->ReportScale(), 130) << "the buttons go on from their own zoom";

        // From 130, twelve steps of 10 reach the lower bound of 10; the other eighteen presses
        // must change nothing.
        for (int i = 0; i < 30; ++i)
            form.btnReduceClick();
        EXPECT_EQ(form.zoom(), 10);
        EXPECT_EQ(form.ParvelReport1->ReportScale(), 10);
        EXPECT_GT(form.ParvelReport1->width(), 0);
        // From 10, nineteen steps reach the upper bound of 200, and the remaining eleven presses
        // must leave it there.
        for (int i = 0; i < 30; ++i)
            form.btnEnlargeClick();
        EXPECT_EQ(form.zoom(), 200);
    });
}

TEST_F(WtReportPreviewTest, PageIsCentredWhenItFits)
{
    loadPages(3);
    preview([&](TWtReportPreviewForm &form) {
        form.resize(1200, 800);
        // Lets the event loop deliver the resize before positions are read.
        QTest::qWait(20);
        const int width = form.ParvelReport1->width();
        // The centring formula applies only while the page and 10 pixels on each side fit, so this
        // is checked first.
        ASSERT_LT(width + 20, form.width());
        EXPECT_EQ(form.ParvelReport1->x(), (form.width() - width) / 2);
        // Ten steps double the scale to 200, so the page no longer fits. Its left edge must then
        // stay at 10; centring a page of 1300 in a window of 1200 would put it at -50.
        for (int i = 0; i < 10; ++i)
            form.btnEnlargeClick();
        ASSERT_GE(form.ParvelReport1->width() + 20, form.width());
        EXPECT_EQ(form.ParvelReport1->x(), 10);
    });
}

TEST_F(WtReportPreviewTest, PrintAllUsesThePreviewsPagesAndCanBeStopped)
{
    // What the printer does and what must come of it. When the abort works, the job ends with one
    // sheet and one abort call. When it fails, Stop does not end the job: all four sheets come
    // out, three abort calls are counted and Stop is still enabled.
    struct Case
    {
        const char *why;
        bool stop;
        bool abortSucceeds;
        int sheets;
        int aborts;
        bool stopEnabledAfter;
    };
    const Case cases[] = {
        {"every page prints", false, true, 4, 0, true},
        {"stopped after the first sheet", true, true, 1, 1, false},
        {"the printer cannot abort: the job goes on", true, false, 4, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // A new printer for each case, so that sheets and abort calls count from zero.
        FakeJobPrinter job;
        job.abortSucceeds = c.abortSucceeds;
        loadPages(35);
        ModalDriver driver([&](QWidget *dialog) {
            auto &form = dynamic_cast<TWtReportPreviewForm &>(*dialog);
            const QStringList pages = filesUnderTemp(home);
            // Page files are tied to FDateTime, which ReportPageFiles is built from. An unchanged
            // stamp and file list show that printing used the pages already there.
            const QDateTime stamp = report.FDateTime;
            // Presses Stop from inside the running job, the only moment when there is something to
            // abort.
            if (c.stop)
                job.afterSheet = [&form] { form.btnStopClick(); };
            form.btnPrintClick();
            EXPECT_EQ(job.dialogsShown, 1);
            EXPECT_EQ(job.lastRange, std::make_pair(1, 4));
            EXPECT_EQ(job.sheets.size(), c.sheets);
            EXPECT_EQ(job.abortCalls, c.aborts);
            EXPECT_EQ(form.btnStop->isEnabled(), c.stopEnabledAfter);
            EXPECT_EQ(report.FDateTime, stamp) << "not laid out again";
            EXPECT_EQ(filesUnderTemp(home), pages) << "the preview's pages stay while it is open";
            form.close();
        });
        PrintWtReportPreview(report, true, nullptr, nullptr, {&job, &surfacePrinter});
        EXPECT_TRUE(driver.ran());
        EXPECT_EQ(filesUnderTemp(home), QStringList {});
        EXPECT_EQ(boxes.count(), 0) << "a stopped job is not reported as a failure";
    }
}

TEST_F(WtReportPreviewTest, EscapeClosesAndAProgressWindowIsHidden)
{
    loadPages(3);
    QWidget progress;
    progress.show();
    ModalDriver driver([&](QWidget *dialog) {
        EXPECT_FALSE(progress.isVisible());
        // Sent straight to the dialog, so the test does not depend on keyboard focus. sendEvent
        // returns after the event is handled, so the checks can follow at once.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &esc);
        EXPECT_TRUE(esc.isAccepted());
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(PrintWtReportPreview(report, true, &progress, nullptr, {&jobPrinter, &surfacePrinter}));
    EXPECT_TRUE(driver.ran());
}

TEST_F(WtReportPreviewTest, LayoutErrorShowsNoWindow)
{
    FillCounting(detail, 3);
    RunTimeTemplate tpl;
    // No field of this name is in the data. The template itself still loads, and the error appears
    // only when the preview lays the report out.
    tpl.line("内容", {"D:NOPE"});
    ASSERT_TRUE(tpl.loadInto(report));
    report.setDataSource(&detail);
    // No window is expected. If one did open, the driver would close it, and the test would fail
    // at ran() instead of hanging.
    ModalDriver driver([](QWidget *dialog) { dialog->close(); }, 300);
    EXPECT_FALSE(PrintWtReportPreview(report, true, nullptr, nullptr, {&jobPrinter, &surfacePrinter}));
    EXPECT_FALSE(driver.ran());
    // An assertion rather than an expectation, because last() below needs a recorded box.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("报表格式错误"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(filesUnderTemp(home), QStringList {});
}

// The page files of a layout shown on a design surface: the page's lines and size; anything
// but a page file leaves the surface as it was.
TEST_F(WtReportPreviewTest, SurfaceLoadsPageFilesOnly)
{
    loadPages(3);
    // The layout has to come first: the stamp and the pages used below are its results.
    ASSERT_TRUE(report.PreparePrint(false));
    ReportPageFiles pages(report.FDateTime);
    ASSERT_TRUE(pages.write(1, PageHeaderOf(report), report.Pages().at(0)->lines(), nullptr));
    TParvelReport surface(nullptr, &surfacePrinter);
    // Any scale other than 100 would do; it makes the later check prove that loading sets the
    // scale back.
    surface.SetScale(150);
    ASSERT_TRUE(surface.LoadTempFile(pages.pagePath(1)));
    EXPECT_EQ(surface.LineList().size(), 3);
    EXPECT_EQ(surface.LineList().at(2)->Cells().at(1)->CellText(), "第一行");
    EXPECT_EQ(surface.LineList().at(0)->ParvelReport(), &surface);
    EXPECT_EQ(surface.ReportScale(), 100);
    EXPECT_EQ(surface.PageWidth(), report.PageWidth());
    EXPECT_EQ(LastPageHeight, report.PageHeight());
    EXPECT_EQ(surface.TopMargin(), report.MarginPixels().Top);

    const QByteArray page = home.readFile(QDir(home.path()).relativeFilePath(pages.pagePath(1)));
    ASSERT_FALSE(page.isEmpty());
    // box tells whether the refusal also shows a message. A page file cut in half is refused with
    // the error text alone, while a template or an empty file brings up the box too.
    struct Case
    {
        const char *why;
        QByteArray bytes;
        bool box;
    };
    const Case cases[] = {
        {"a template", RunTimeTemplate().bytes(), true},
        {"cut off", page.left(page.size() / 2), false},
        {"empty", QByteArray(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        EXPECT_TRUE(home.writeFile("other.tmp", c.bytes));
        QString error;
        EXPECT_FALSE(surface.LoadTempFile(home.filePath("other.tmp"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(boxes.count(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("打开临时文件错误!!!"));
        }
        EXPECT_EQ(surface.LineList().size(), 3) << "the surface keeps its page";
    }
}

// Runs only when the environment variable names an image file to write; otherwise it is skipped.
TEST_F(WtReportPreviewTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    loadPages(35);
    preview([&](TWtReportPreviewForm &form) {
        form.showNormal();
        form.resize(1000, 700);
        form.btnNextClick();
        QTest::qWait(200);
        EXPECT_TRUE(form.grab().save(target));
    });
}

} // namespace
