/*
 * Checks the three report exports (spreadsheet, RTF and pictures) by running them on small reports
 * and inspecting the files they leave. The fixture fills the data set and loads a template; an
 * export then lays the report out itself, writes its file and must clear away its page files. The
 * spreadsheet is compared byte by byte with records built here and is also read back through
 * Python. The preview case differs, since there the pages belong to the open preview and must
 * outlive the exports.
 */
#include "reports/ReportExport.h"
#include "reports/ReportPrinting.h"
#include "reports/ReportLine.h"
#include "reports/ReportCell.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/FakeJobPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/PythonReader.h"
#include "tests/support/TempProgramDir.h"

#include "platform/GbkCodec.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Gives the low byte first, so 0x0204 becomes 04 02. Building each byte with a count of one keeps
// zero bytes in the array.
QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

// Builds one text cell record: type, payload length, row, column, a zero field, text length, then
// the text. The 8 counts the four 16-bit fields ahead of the text. Lengths are in GBK bytes, not
// characters: "乙" takes two bytes, so its payload length is 10 and its text length 2.
QByteArray label(int row, int col, const QString &text)
{
    const QByteArray bytes = platform::ToGbk(text);
    return le16(0x0204) + le16(8 + int(bytes.size())) + le16(row) + le16(col) + le16(0) + le16(int(bytes.size()))
        + bytes;
}

// A file that cannot be opened gives an empty array, so a missing export shows up as a failed
// comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks for a first pixel darker than mid-grey, which tells a page with drawn text from a blank
// white one.
bool hasInk(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            if (qGray(gray.pixel(x, y)) < 128)
                return true;
    return false;
}

// Adds a scratch program folder and a message recorder to the report and data set of the base
// fixture. With ten rows a page, the tests that load 15 rows get two pages, the second one half
// full.
class ReportExportTest : public RunTimeReportTest
{
protected:
    // A line per detail row: its key and a fixed Chinese text; ten rows a page.
    void loadRows(const QStringList &keys)
    {
        // The amount 1.0 is filler: the template prints the key and the fixed text, not the
        // amount.
        QList<std::pair<QString, double>> rows;
        for (const QString &k : keys)
            rows.append({k, 1.0});
        FillKeyAmounts(detail, rows);
        RunTimeTemplate tpl;
        tpl.line("内容", {"D:KEY", "乙"});
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the data source being set.
        ASSERT_TRUE(tpl.loadInto(report));
        report.setDataSource(&detail);
    }

    // Lists the files at any depth below the scratch folder's Temp. An empty list after an export
    // means that its page files were removed.
    QStringList pageFilesLeft() const
    {
        QStringList out;
        QDirIterator it(home.filePath("Temp"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }

    TempProgramDir home;
    MessageRecorder boxes;
};

TEST_F(ReportExportTest, SpreadsheetOfOnePageHasOneLabelPerCell)
{
    loadRows({"a", "b", "c"});
    const QString file = home.filePath("out.xls");
    // The temporary QFile creates an empty file and closes it at the end of the statement, so the
    // export finds the name already taken.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)) << "an existing file is replaced";
    QString error;
    ASSERT_TRUE(SaveToExcelFile(report, file, &error)) << error.toStdString();

    // The length 8 has to be given, because the literal begins with a zero byte and would
    // otherwise end there.
    QByteArray expected = le16(0x0809) + le16(8) + QByteArray("\x00\x00\x10\x00\x00\x00\x00\x00", 8);
    expected += label(0, 0, "a") + label(0, 1, "乙");
    expected += label(1, 0, "b") + label(1, 1, "乙");
    expected += label(2, 0, "c") + label(2, 1, "乙");
    // The closing record has no payload, hence its length of zero.
    expected += le16(0x000A) + le16(0);
    EXPECT_EQ(readAll(file).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(pageFilesLeft(), QStringList {});
    EXPECT_EQ(boxes.count(), 0);
}

// xlrd reads the file only when told the code page: it carries no code-page record.
TEST_F(ReportExportTest, SpreadsheetOfTwoPagesReadsBackInGbk)
{
    QStringList keys;
    for (int i = 1; i <= 15; ++i)
        keys << QStringLiteral("甲%1").arg(i);
    loadRows(keys);
    // No page exists yet, so the pages checked below come from the layout that the export runs
    // itself.
    ASSERT_EQ(report.PageNum(), 0);
    const QString file = home.filePath("两页.xls");
    ASSERT_TRUE(SaveToExcelFile(report, file));
    ASSERT_EQ(report.Pages().size(), 2u);
    // Read from the report so that the expected row numbers follow the real page break.
    const int firstPageLines = int(report.Pages().at(0)->lines().size());

    // Prints row, column and value of each non-empty cell, row by row. The blank rows between
    // pages drop out, so the cell at index i belongs to record i / 2 and column i % 2.
    const QString script = QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], encoding_override="gbk")
sh = book.sheet_by_index(0)
print(json.dumps([[r, c, sh.cell_value(r, c)] for r in range(sh.nrows) for c in range(sh.ncols)
                  if sh.cell_type(r, c) != xlrd.XL_CELL_EMPTY]))
)");
    QString error;
    const QJsonDocument doc = RunPythonJson(script, {file}, &error);
    ASSERT_FALSE(doc.isNull()) << error.toStdString();
    const QJsonArray cells = doc.array();
    ASSERT_EQ(cells.size(), 30);
    auto cell = [&](int i) { return cells.at(i).toArray(); };
    EXPECT_EQ(cell(0), QJsonArray({0, 0, "甲1"}));
    EXPECT_EQ(cell(1), QJsonArray({0, 1, "乙"}));
    // Three empty rows after the first page.
    EXPECT_EQ(
        cell(2 * firstPageLines), QJsonArray({firstPageLines + 3, 0, QStringLiteral("甲%1").arg(firstPageLines + 1)}));
    // Cell 29 is the second cell of the fifteenth record. With ten lines on the first page it sits
    // in sheet row 10 + 3 + 4 = 17, counted from zero.
    EXPECT_EQ(cell(29), QJsonArray({firstPageLines + 3 + 4, 1, "乙"}));
}

// Braces and backslashes have a meaning in RTF and need a backslash before them. A Chinese
// character becomes one hex escape per GBK byte, so "宋" gives two, while plain letters around it
// stay as they are.
TEST(RtfEscapeTest, EscapesBracesBackslashesAndDoubleByteCharacters)
{
    struct Case
    {
        QString text;
        QByteArray rtf;
    };
    const Case cases[] = {
        {"a{b}", "a\\{b\\}"},
        {"c:\\x", "c:\\\\x"},
        {"宋", "\\'CB\\'CE"},
        {"A宋体Z", "A\\'CB\\'CE\\'CC\\'E5Z"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfEscape(c.text), c.rtf) << c.text.toStdString();
}

TEST_F(ReportExportTest, RtfHasOneParagraphPerLineWithFontsAndPageBreaks)
{
    QList<std::pair<QString, double>> rows;
    // The braces are in the first row alone, so the exact comparison of that row's line also
    // proves that the export escapes cell text.
    for (int i = 1; i <= 12; ++i)
        rows.append({i == 1 ? QStringLiteral("a{b}") : QStringLiteral("k"), 1.0});
    FillKeyAmounts(detail, rows);
    RunTimeTemplate tpl;
    tpl.cells("内容", {{"D:KEY"}, {"粗"}, {"D:AMT", IsMoney}});
    // Different heights for the two cells, and bold italic on the second alone, show that each
    // cell carries its own font settings into its run of text.
    tpl.t.Lines[0].Cells[0].Fields.LogFont.lfHeight = -12;
    tpl.t.Lines[0].Cells[1].Fields.LogFont.lfHeight = -16;
    tpl.t.Lines[0].Cells[1].Fields.LogFont.lfWeight = 700;
    tpl.t.Lines[0].Cells[1].Fields.LogFont.lfItalic = 1;
    ASSERT_TRUE(tpl.loadInto(report));
    report.setDataSource(&detail);
    const QString file = home.filePath("out.rtf");
    ASSERT_TRUE(SaveToWordFile(report, file));

    // Splitting at the line feed leaves a carriage return on each piece and an empty piece after
    // the last line end. The closing brace is therefore the last piece but one.
    const QList<QByteArray> lines = readAll(file).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), RtfHeader + "\r");
    EXPECT_EQ(lines.at(lines.size() - 2), "}\r");
    EXPECT_EQ(lines.last(), "") << "every line ends in CR LF";
    EXPECT_EQ(lines.count("{\\page }\r"), 1) << "two pages";

    const QList<TReportLine *> &first = report.Pages().at(0)->lines();
    // RTF measures in twips, 1440 to the inch, which is 15 per pixel at 96 dots per inch. A cell
    // starting at pixel 100 gets its tab stop at 15 * 100 + 20 = 1520.
    const int tab0 = qRound(15.0 * first.at(0)->Cells().at(0)->TextRect().Left) + 20;
    const int tab1 = qRound(15.0 * first.at(0)->Cells().at(1)->TextRect().Left) + 20;
    EXPECT_EQ(lines.at(1),
        "\\pard\\plain\\tql\\tx" + QByteArray::number(tab0) + "\\tql\\tx" + QByteArray::number(tab1) + "\r");
    // -12 at 96 dots per inch is 9 points (\fs18), -16 is 12 points; the money cell is left out.
    EXPECT_EQ(
        lines.at(2), "{\\plain\\tab\\plain\\f0\\fs18 a\\{b\\}\\tab\\plain\\f0\\fs24\\b\\i \\'B4\\'D6{\\fs1\\par}}\r");
}

// File names are the given prefix, the page number counted from 1, and the suffix of the picture
// type: type 1 gives "p1.jpg" and "p2.jpg", types 0 and 2 give ".Bmp" files.
TEST_F(ReportExportTest, PicturesOnePerPage)
{
    struct Case
    {
        int type;
        const char *suffix;
        const char *format;
    };
    const Case cases[] = {{1, ".jpg", "JPG"}, {0, ".Bmp", "BMP"}, {2, ".Bmp", "BMP"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix);
        QStringList keys;
        for (int i = 0; i < 15; ++i)
            keys << "x";
        loadRows(keys);
        const QString out = home.filePath(QStringLiteral("pic%1/p").arg(c.type));
        // Types 0 and 2 write the same names, so each type gets its own folder; otherwise one case
        // could pass on files left by another. The folder has to exist before the export.
        QDir().mkpath(home.filePath(QStringLiteral("pic%1").arg(c.type)));
        QString error;
        EXPECT_TRUE(SaveToBitmap(report, out, c.type, &error)) << error.toStdString();
        for (int page = 1; page <= 2; ++page) {
            QImage image;
            EXPECT_TRUE(image.load(out + QString::number(page) + c.suffix, c.format)) << page;
            EXPECT_EQ(image.size(), QSize(report.PageWidth(), report.PageHeight()));
            EXPECT_TRUE(hasInk(image));
        }
        EXPECT_FALSE(QFile::exists(out + "3" + c.suffix));
        EXPECT_EQ(pageFilesLeft(), QStringList {});
    }
}

// While a preview prints from its pages, the exports read those same pages and leave them
// to the preview.
TEST_F(ReportExportTest, ExportsDuringAPreviewUseItsPages)
{
    QStringList keys;
    for (int i = 0; i < 15; ++i)
        keys << "x";
    loadRows(keys);
    FakeJobPrinter job;
    // Runs while the preview dialog is open. It has to close the dialog, as the preview call below
    // returns after that.
    ModalDriver driver([&](QWidget *dialog) {
        const QStringList pages = pageFilesLeft();
        ASSERT_EQ(pages.size(), 2);
        // Taken before the three exports and compared after them: a new layout would be expected
        // to change the stamp.
        const QDateTime stamp = report.FDateTime;
        EXPECT_TRUE(report.PrintForWtReportPreview);
        EXPECT_TRUE(SaveToExcelFile(report, home.filePath("p.xls")));
        EXPECT_TRUE(SaveToWordFile(report, home.filePath("p.rtf")));
        EXPECT_TRUE(SaveToBitmap(report, home.filePath("p"), 0));
        EXPECT_EQ(report.FDateTime, stamp) << "not laid out again";
        // Outside a preview the same exports leave no page files; here the two files must still be
        // there, under the same names.
        EXPECT_EQ(pageFilesLeft(), pages);
        dialog->close();
    });
    PrintWtReportPreview(report, true, nullptr, nullptr, {&job, &printer});
    // Without this check the test could pass with none of the handler's expectations ever run.
    EXPECT_TRUE(driver.ran());
    EXPECT_TRUE(QFile::exists(home.filePath("p2.Bmp")));
    EXPECT_EQ(readAll(home.filePath("p.rtf")).count("{\\page }"), 1);
    // Once the dialog is closed the preview removes the pages that the exports had left to it.
    EXPECT_EQ(pageFilesLeft(), QStringList {});
}

// Each export must return false and leave no page files, whether the layout fails or the target
// cannot be written.
TEST_F(ReportExportTest, FailuresAreReported)
{
    // A field the data does not have: the layout fails, nothing is written.
    FillCounting(detail, 3);
    RunTimeTemplate tpl;
    tpl.line("内容", {"D:NOPE"});
    ASSERT_TRUE(tpl.loadInto(report));
    report.setDataSource(&detail);
    QString error;
    EXPECT_FALSE(SaveToExcelFile(report, home.filePath("x.xls"), &error));
    EXPECT_EQ(error, QStringLiteral("报表格式错误"));
    EXPECT_FALSE(QFile::exists(home.filePath("x.xls")));

    // A folder that does not exist.
    loadRows({"a"});
    EXPECT_FALSE(SaveToWordFile(report, home.filePath("none/x.rtf"), &error));
    // Looks for the folder name alone, which leaves the wording of the message free.
    EXPECT_TRUE(error.contains("none")) << error.toStdString();
    EXPECT_FALSE(SaveToBitmap(report, home.filePath("none/p"), 1, &error));
    EXPECT_EQ(pageFilesLeft(), QStringList {});
}

} // namespace
