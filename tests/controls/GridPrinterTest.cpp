#include "controls/GridModel.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "tests/controls/GridFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace controls;
using platform::FieldType;
using platform::Value;

namespace {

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
    for (int i = 1; i <= 120; ++i)
        rows.push_back({i, QStringLiteral("商品%1").arg(i), i % 2 ? Value(1) : Value(0)});
    auto set
        = makeDataSet({{"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"SEL", FieldType::Integer}}, rows);
    GridView grid;
    grid.setDataSet(set.get());
    GridColumn id;
    id.fieldName = QStringLiteral("ID");
    id.caption = QStringLiteral("编号");
    id.summary = SummaryKind::Count;
    id.footerFormat = QStringLiteral("记录数：0");
    grid.addColumn(id);
    GridColumn name;
    name.fieldName = QStringLiteral("NAME");
    name.caption = QStringLiteral("名称");
    grid.addColumn(name);
    GridColumn sel;
    sel.fieldName = QStringLiteral("SEL");
    sel.caption = QStringLiteral("选择");
    sel.editor = EditorKind::Check;
    grid.addColumn(sel);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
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
