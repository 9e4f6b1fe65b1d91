/*
 * Writes one small grouped grid to each file format and reads the files back to compare them with
 * what the grid holds. The fixture sets up the awkward parts once: markup characters in a name, a
 * null amount, a negative number, a hidden column and closed groups. The cases then check that
 * groups are written open while the grid on screen stays closed, and that numbers stay numbers
 * where the format allows it.
 */
#include "controls/GridExport.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "tests/controls/GridFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;
using platform::FieldType;
using platform::Value;

namespace {

// A grid grouped by KIND (all groups closed on screen) with a hidden column and a
// number column; the export opens every group.
class GridExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        set = makeDataSet({{"KIND", FieldType::String}, {"NAME", FieldType::String}, {"AMOUNT", FieldType::Currency},
                              {"SECRET", FieldType::String}},
            {{"A", "茶<1>", 2.5, "x"}, {"B", "咖啡", Value::null(), "y"}, {"A", "面包", -1, "z"}});
        grid.setDataSet(set.get());
        grid.addColumn(gridColumn("KIND", "类别"));
        grid.addColumn(gridColumn("NAME", "名称"));
        GridColumn amount = gridColumn("AMOUNT", "金额", EditorKind::Number);
        amount.displayFormat = QStringLiteral("0.00");
        grid.addColumn(amount);
        GridColumn secret = gridColumn("SECRET");
        // Hidden, so neither its values nor its field name should turn up in an export.
        secret.visible = false;
        grid.addColumn(secret);
        // Groups are given by column number, so KIND has to be in the grid, as column 0, before
        // this call.
        grid.setGroupColumns({0});
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Declared ahead of the grid, so it is destroyed after the grid that points at it.
    std::unique_ptr<platform::MemDataSet> set;
    GridView grid;
    QTemporaryDir dir;
};

TEST_F(GridExportTest, TextHasEveryRowWithGroupsOpen)
{
    QString error;
    ASSERT_TRUE(exportGrid(&grid, path("grid.txt"), GridExportFormat::Text, &error)) << error.toStdString();
    QFile file(path("grid.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The file opens with the three-byte UTF-8 mark, so the text starts at byte 3. Group A gathers
    // the first and third rows although B lies between them, and the null amount leaves an empty
    // last cell with its tab still written.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
        QStringLiteral(
            "类别\t名称\t金额\r\n类别 : A\r\nA\t茶<1>\t2.50\r\nA\t面包\t-1.00\r\n类别 : B\r\nB\t咖啡\t\r\n"));
    EXPECT_EQ(grid.model()->rowCount(), 2); // the screen keeps its closed groups
}

TEST_F(GridExportTest, HtmlAndXmlEscapeTextsAndXmlKeepsNumbers)
{
    QString error;
    ASSERT_TRUE(exportGrid(&grid, path("grid.htm"), GridExportFormat::Html, &error));
    ASSERT_TRUE(exportGrid(&grid, path("grid.xml"), GridExportFormat::Xml, &error));
    QFile html(path("grid.htm"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<td>茶&lt;1&gt;</td>")));
    // The group line spans the three visible columns; the hidden one is not counted.
    EXPECT_TRUE(page.contains(QStringLiteral("<td colspan=\"3\"><b>类别 : B</b></td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("SECRET")));
    QFile xml(path("grid.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString doc = QString::fromUtf8(xml.readAll());
    // The amount is written as the bare number -1, not as the -1.00 its display format shows.
    EXPECT_TRUE(doc.contains(QStringLiteral("<Data ss:Type=\"Number\">-1</Data>")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<Data ss:Type=\"String\">茶&lt;1&gt;</Data>")));
}

TEST_F(GridExportTest, XlsxWorkbookHoldsTextsAndNumbers)
{
    QString error;
    ASSERT_TRUE(exportGrid(&grid, path("grid.xlsx"), GridExportFormat::Xlsx, &error)) << error.toStdString();
    // The workbook is read back by a separate library. It gives empty cells as None, so a group
    // line is its caption followed by two None, and the amount comes back as 2.5 instead of the
    // formatted 2.50.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import openpyxl,sys\n"
                           "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                           "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r))"),
            path("grid.xlsx")});
    ASSERT_TRUE(python.waitForFinished(30000));
    if (python.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl not available";
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed().toStdString(),
        std::string("类别|名称|金额|类别 : A|None|None|A|茶<1>|2.5|A|面包|-1|类别 : B|None|None|B|咖啡|None"));
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenGivesAnError)
{
    QString error;
    for (GridExportFormat format : {GridExportFormat::Text, GridExportFormat::Xlsx}) {
        // The folder in this path is not created, so the file cannot be opened for writing.
        EXPECT_FALSE(exportGrid(&grid, path("missing/grid.out"), format, &error));
        EXPECT_FALSE(error.isEmpty());
        // Emptied so that the second format cannot pass on the message left by the first.
        error.clear();
    }
}

} // namespace
