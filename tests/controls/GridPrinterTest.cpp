/*
 * Renders a 120-row grid to a PDF through GridPrinter and reads the file back with poppler's
 * command-line tools. The rows go from a data set into a GridView, the printer object paints that
 * view, and the page count it returns is held against what pdfinfo and pdftotext report. The grid
 * must be set up before painting, and paint must have returned before the tools open the file.
 */
#include "controls/GridModel.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "tests/controls/GridFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The cases use controls names unqualified; the directive stays in this unit's own namespace,
// apart from the other units a unity build compiles with it.
namespace grid_printer_test {
using namespace controls;

using platform::FieldType;
using platform::Value;

namespace {

// Waits up to 30 seconds and returns standard output decoded as UTF-8. A program that cannot start
// yields an empty string, so the caller's checks on the text fail instead of this helper.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(GridPrinter, PrintsCaptionsRowsAndSummariesOnA4Pages)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    std::vector<std::vector<Value>> rows;
    // i % 2 gives odd rows 1 and even rows 0, so the check column has to print both 是 and 否.
    for (int i = 1; i <= 120; ++i)
        rows.push_back({i, QStringLiteral("商品%1").arg(i), i % 2 ? Value(1) : Value(0)});
    auto set
        = makeDataSet({{"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"SEL", FieldType::Integer}}, rows);
    GridView grid;
    grid.setDataSet(set.get());
    GridColumn id = gridColumn("ID", "编号");
    id.summary = SummaryKind::Count;
    id.footerFormat = QStringLiteral("记录数：0");
    grid.addColumn(id);
    grid.addColumn(gridColumn("NAME", "名称"));
    grid.addColumn(gridColumn("SEL", "选择", EditorKind::Check));

    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("TESMAR_PRINT_PDF"); // keep the file to look at it
    const QString pdf = kept.isEmpty() ? dir.filePath(QStringLiteral("grid.pdf")) : kept;
    GridPrinter printer(&grid);
    printer.printer().setOutputFormat(QPrinter::PdfFormat);
    printer.printer().setOutputFileName(pdf);
    const int pages = printer.paint(&printer.printer());
    EXPECT_GE(pages, 2);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +595 x 842 pts \\(A4\\)"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(pages))));
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_EQ(text.count(QStringLiteral("名称")), pages); // captions on every page
    EXPECT_TRUE(text.contains(QStringLiteral("商品120")));
    EXPECT_TRUE(text.contains(QStringLiteral("记录数：120")));
    EXPECT_TRUE(text.contains(QStringLiteral("是")));
    EXPECT_TRUE(text.contains(QStringLiteral("否")));
}

} // namespace

} // namespace grid_printer_test
