/*
 * Prints report surfaces through a QtReportPrinter that writes to PDF files in a temporary
 * directory, so no physical printer is needed. One test sends paper settings through save, load
 * and save again between two surfaces. The other builds a three-row table, lays it out, prints it,
 * and reads the file back with two external programs: one gives the text, the other a raster whose
 * dark pixels are counted. The raster has the same 96 dots per inch as the page, so the layout's
 * rectangles serve directly as image coordinates.
 */
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/reports/ReportTestTable.h"
#include "tests/support/RunProgram.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts pixels with a grey value below 128. Both edges of a QRect are inclusive, so QRect(x, y,
// 20, 3) visits exactly 60 pixels. The rectangle has to lie inside the image, as nothing here
// clips it.
int darkPixels(const QImage &image, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

// The paper of a template survives load and save on a real printer, also when it is wider
// than long: a custom 297 x 210 mm sheet, and the paper a template saved without a printer
// carries (orientation 0).
TEST(PrintPdfTest, PaperFieldsSurviveLoadAndSave)
{
    QTemporaryDir dir;
    const ReportPaper papers[] = {
        {256, 2970, 2100, 1},
        {256, 2970, 2100, 0},
        {256, 2970, 2100, 2},
        {9, 2100, 2970, 2},
    };
    for (const ReportPaper &paper : papers) {
        SCOPED_TRACE(testing::Message() << paper.PaperSize << " " << paper.PaperWidth << "x" << paper.PaperLength
                                        << " orientation " << paper.Orientation);
        QtReportPrinter first(dir.filePath(QStringLiteral("a.pdf")), paper);
        TParvelReport source(nullptr, &first);
        // The stream is null when saving fails. The checks up to here only record a failure, and
        // the continue below keeps the null from being dereferenced while the remaining papers
        // still run.
        std::unique_ptr<QBuffer> saved = source.SaveToStream();
        EXPECT_TRUE(saved);
        EXPECT_EQ(source.Paper(), paper) << "the first save";
        if (!saved)
            continue;

        // The second printer starts with another paper than each case, so a match after the load
        // can only come from the stream. The last case differs from it in the orientation alone, 2
        // against 1.
        QtReportPrinter second(dir.filePath(QStringLiteral("b.pdf")), ReportPaper {9, 2100, 2970, 1});
        TParvelReport copy(nullptr, &second);
        // Loading has to start at the first byte, wherever the save left the buffer's position.
        saved->seek(0);
        EXPECT_TRUE(copy.LoadFromStream(*saved));
        EXPECT_EQ(copy.Paper(), paper) << "after the load";
        std::unique_ptr<QBuffer> again = copy.SaveToStream();
        EXPECT_TRUE(again);
        EXPECT_EQ(copy.Paper(), paper) << "the next save";
        if (again) {
            // Only the 16 bytes from offset 6 on, bytes 6 to 21, are compared; a difference
            // elsewhere in the two streams does not fail the test.
            EXPECT_EQ(again->data().mid(6, 16), saved->data().mid(6, 16));
        }
    }
}

// One page printed to a PDF file with the real fonts and metrics, then read back
// with poppler: the texts are there and the raster shows borders and ink.
TEST(PrintPdfTest, PagePrintsToPdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    QtReportPrinter printer(pdf, ReportPaper {9, 2100, 2970, 1});
    TParvelReport surface(nullptr, &printer);
    // 210 mm / 25.4 * 96 is 793.7, hence 794 with one pixel of room for rounding.
    ASSERT_NEAR(surface.PageWidth(), 794, 1) << "A4 at 96 dots per inch";

    BuildTable(surface, 3,
        {{QStringLiteral("会员卡号"), QStringLiteral("姓名"), QStringLiteral("Balance")},
            {QStringLiteral("TESMAR-01"), QStringLiteral("张三"), QStringLiteral("微软雅黑字体")},
            {QStringLiteral("AB12"), QStringLiteral("有 空格"), QStringLiteral("4567.8")}});
    TReportLine *last = surface.LineList().at(2);
    // Both bar-code cells are needed: AB12 passes the bar-code check and becomes bars, while the
    // text with a blank fails it and is printed as text behind 错码.
    last->Cells().at(0)->setCellType(IsBarCode);
    last->Cells().at(1)->setCellType(IsBarCode);
    last->Cells().at(2)->setCellType(IsMoney);
    LogFontW yahei = DefaultCellFont();
    yahei.setFaceName(QStringLiteral("微软雅黑"));
    surface.LineList().at(1)->Cells().at(2)->setLogFont(yahei);
    for (TReportLine *line : surface.LineList())
        line->setLineHeight(40);
    // Types, font and row heights are set before this layout, because the raster checks below read
    // the cell rectangles it leaves behind.
    surface.UpdateLines(true);

    QString error;
    ASSERT_TRUE(surface.PrintIt(&error)) << error.toStdString();

    bool ok = false;
    // The "-" makes pdftotext write to standard output, which is what runProgram returns. 4567.8
    // is not among the expected texts, since a money cell shows its digits in a grid.
    const QString text = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ok);
    ASSERT_TRUE(ok);
    for (const QString &expected :
        {QStringLiteral("会员卡号"), QStringLiteral("姓名"), QStringLiteral("Balance"), QStringLiteral("TESMAR-01"),
            QStringLiteral("张三"), QStringLiteral("微软雅黑字体"), QStringLiteral("错码有 空格")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in:\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("AB12"))) << "a valid bar code shows bars, not its text";

    // At 96 dots per inch the raster is in page pixels again.
    const QString png = dir.filePath(QStringLiteral("page"));
    // With -singlefile the program adds no page number to the name, so the prefix "page" becomes
    // page.png, the file opened below.
    runProgram(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png},
        &ok);
    ASSERT_TRUE(ok);
    const QImage image(png + QStringLiteral(".png"));
    ASSERT_FALSE(image.isNull());
    ASSERT_NEAR(image.width(), 794, 1);

    const TReportCell *title = surface.LineList().at(0)->Cells().at(0);
    const ReportRect r = title->CellRect();
    const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
    // The strip of 20 by 3 pixels lies across the border at its middle, away from the corners. A
    // border one pixel thick darkens up to 20 of the 60, so a limit of 10 tolerates a shift of one
    // pixel.
    EXPECT_GT(darkPixels(image, QRect(midX - 10, r.Top - 1, 20, 3)), 10) << "top border";
    EXPECT_GT(darkPixels(image, QRect(r.Left - 1, midY - 10, 3, 20)), 10) << "left border";
    EXPECT_GT(darkPixels(image, title->TextRect().toQRect()), 20) << "the text is inked";
    const ReportRect bar = last->Cells().at(0)->CellRect();
    // The probe covers 60 * 20 = 1200 pixels, of which more than a quarter must be dark; a line of
    // plain text would hardly reach that.
    EXPECT_GT(darkPixels(image, QRect(bar.Left + 2, bar.Top + 5, 60, 20)), 300) << "bars";
    EXPECT_EQ(darkPixels(image, QRect(10, 10, 60, 60)), 0) << "no page frame or margin marks on paper";
    // The three rows were set to 40 pixels each, 120 in all, so the table ends far above y = 600.
    EXPECT_EQ(darkPixels(image, QRect(100, 600, 500, 300)), 0) << "below the table the page is blank";
}

} // namespace
