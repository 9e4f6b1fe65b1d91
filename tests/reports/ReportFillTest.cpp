/*
 * Checks what text or picture each report cell ends up with when a template is laid out over a
 * data set. A test fills the detail set, builds a template, calls layOut and compares the
 * resulting pages, lines and cells. The later tests lay the same report out repeatedly, because
 * texts kept from an earlier row or printing must not show once the value, row order, format or
 * data has changed. Cell hooks matter there too, as they can change the report in the middle of a
 * layout.
 */
#include "reports/PictureBlob.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/support/RunTimeReport.h"
#include "tests/support/MessageRecorder.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

namespace {

using platform::FieldType;
using Dump = QList<QList<QStringList>>;

// oneRecord has to run before filled, which lays out a single cell over the record. The Dump it
// reads is nested as pages, then lines, then cell texts.
class ReportFillTest : public RunTimeReportTest
{
protected:
    // One detail record of every kind of field the cells show.
    void oneRecord(double amount = 1234.5)
    {
        // The order of the fields must match the order of the values appended below.
        detail.setFields({{"AMT", FieldType::Float, 0}, {"taxrate", FieldType::Float, 0},
            {"DAY", FieldType::DateTime, 0}, {"NAME", FieldType::String, 20}, {"QTY", FieldType::Integer, 0},
            {"PIC", FieldType::Blob, 0}, {"PRICE", FieldType::Currency, 0}});
        // Unequal sides make a swapped width and height show up in the size check.
        QImage red(4, 3, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "BMP");
        // As a double, 0.1 + 0.2 is 0.30000000000000004. Giving that to the currency field shows
        // whether its value is brought back to a decimal.
        detail.appendLoaded({amount, 0.17, QDateTime(QDate(2024, 5, 1), QTime(9, 30)), "O'Brien", 3,
            MakePictureBlob("TBitmap", bmp), 0.1 + 0.2});
        detail.open();
    }

    // The text of the one cell of a content line over the one record.
    QString filled(const RunTimeCell &cell)
    {
        // The chained value(0) calls give an empty text when there is no page, line or cell, so a
        // failed layout ends in a failed comparison rather than an index out of range.
        RunTimeTemplate tpl;
        tpl.cells("内容", {cell});
        const Dump pages = layOut(tpl);
        EXPECT_TRUE(ok) << errorText.toStdString();
        return pages.value(0).value(0).value(0);
    }
};

// After its text a cell takes a type, a pattern, a flag for capitals and a flag for formatting the
// value. Field references start with "D:" and formulas with "&:".
TEST_F(ReportFillTest, FieldsAndFormulasOfAContentLine)
{
    struct Case
    {
        const char *why;
        RunTimeCell cell;
        const char *expected;
    };
    // A bare field keeps its shortest text, "1234.5", while a formula without a pattern gets two
    // decimals: 1234.5 * 2 shows "2469.00". The pattern "String" puts the field's value into the
    // formula text without working it out, so QTY + 1 stays "3+1". The PRICE * 3 case has a
    // pattern long enough to show the float error if the currency value were not a decimal.
    const Case cases[] = {
        {"a number's display text", {"D:AMT"}, "1234.5"},
        {"a number in capitals", {"D:AMT", IsText, "", true}, "壹仟贰佰叁拾肆元伍角整"},
        {"a number pattern", {"D:AMT", IsText, "#,##0.00"}, "1,234.50"},
        {"a number pattern on the value", {"D:AMT", IsText, "#,##0.00", false, true}, "1,234.50"},
        {"a money cell shows the value, not the pattern", {"D:AMT", IsMoney, "#,##0.00"}, "1234.5"},
        {"an integer field", {"D:QTY", IsText, "0.00"}, "3.00"},
        {"a rate field shows a percent sign on the unscaled value", {"D:taxrate"}, "0.17%"},
        {"a date pattern", {"D:DAY", IsText, "yyyy年mm月dd日 hh:nn"}, "2024年05月01日 09:30"},
        {"a text field", {"D:NAME"}, "O'Brien"},
        {"a currency value is a decimal", {"D:PRICE"}, "0.3"},
        {"a formula reads a currency value as a decimal", {"&:D.PRICE*3", IsText, "0.################"}, "0.9"},
        {"a plain text is copied", {"合计"}, "合计"},
        {"a formula over the record", {"&:D.AMT*2"}, "2469.00"},
        {"a formula in capitals", {"&:D.AMT+0.01", IsText, "", true}, "壹仟贰佰叁拾肆元伍角壹分"},
        {"a formula in a money cell", {"&:D.AMT/3", IsMoney}, "411.50"},
        {"a formula with a pattern", {"&:D.QTY*1000", IsText, "#,##0"}, "3,000"},
        {"a formula kept as text", {"&:D.QTY+1", IsText, "String"}, "3+1"},
        {"a formula that does not parse shows 0", {"&:D.AMT*"}, "0.00"},
        {"a running sum in a content line is the row's value", {"&:求和(D.AMT)"}, "1234.50"},
    };
    for (const Case &c : cases) {
        // The record is set up again for each case, so that none depends on what the layout before
        // it did.
        oneRecord();
        EXPECT_EQ(filled(c.cell), QString::fromUtf8(c.expected)) << c.why;
    }
}

// A float field prints the decimal it stands for, 15 significant digits, in every kind of
// cell that shows the value as text.
TEST_F(ReportFillTest, FloatFieldsPrintFifteenSignificantDigits)
{
    struct Case
    {
        const char *why;
        RunTimeCell cell;
        const char *expected;
    };
    // 0.1 + 0.2 needs 17 digits to be written exactly as a double, 0.30000000000000004. Cut to 15
    // digits the tail is all zeros and drops away, leaving "0.3".
    const Case cases[] = {
        {"a plain cell", {"D:AMT"}, "0.3"},
        {"a value-or-text cell", {"D:AMT", IsText, "", false, true}, "0.3"},
        {"a money cell", {"D:AMT", IsMoney}, "0.3"},
        {"a money cell with a pattern it ignores", {"D:AMT", IsMoney, "#,##0.00", false, true}, "0.3"},
    };
    for (const Case &c : cases) {
        oneRecord(0.1 + 0.2);
        EXPECT_EQ(filled(c.cell), QString::fromUtf8(c.expected)) << c.why;
    }
}

// The rows of a money grid round as the report's "0.00" does (halves away from zero on the
// decimal), so that the digits of the rows add up to the digits of the printed total.
TEST_F(ReportFillTest, MoneyGridRowsAddUpToThePrintedTotal)
{
    // The rows round to 1.01, 2.68 and 0.13, which add up to 3.82. Adding first would give 3.805
    // and a printed 3.81. As doubles, 1.005 and 2.675 lie just below the half, so rounding their
    // binary values would give 1.00 and 2.67.
    FillKeyAmounts(detail, {{"A", 1.005}, {"A", 2.675}, {"A", 0.125}});
    RunTimeTemplate tpl;
    tpl.cells("内容", {{"D:AMT", IsMoney}}).cells("表尾", {{"&:求和(D.AMT)", IsMoney}});
    const Dump pages = layOut(tpl);
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages.front().size(), 4);
    // MoneyDigits drops the decimal point but keeps the zero before it, so 0.13 gives "013". The
    // fourth entry is the footer line with the total.
    QStringList digits;
    for (const QStringList &line : pages.front())
        digits << MoneyDigits(line.value(0));
    EXPECT_EQ(digits, QStringList({"101", "268", "013", "382"}));
}

// "O'Brien" is no number, so the formula works out 0 + 1. The layout itself still succeeds, as
// filled checks, and the failure is left in CalculateError.
TEST_F(ReportFillTest, FieldOfAFormulaThatCannotBeReadCountsAsZero)
{
    oneRecord();
    EXPECT_EQ(filled({"&:D.NAME+1"}), QStringLiteral("1.00"));
    EXPECT_EQ(report.CalculateError(), QStringLiteral("Exception"));
}

TEST_F(ReportFillTest, PictureFieldMakesAPictureCell)
{
    oneRecord();
    // Called for the layout alone; its text is ignored, and the cell is read from the report's
    // pages instead. The template cell is not declared as a picture: the blob field turns it into
    // one.
    filled({"D:PIC"});
    const TReportCell *cell = report.Pages().front()->lines().at(0)->Cells().at(0);
    EXPECT_EQ(cell->CellType(), IsBmp);
    EXPECT_EQ(cell->CellBmp().size(), QSize(4, 3));
    EXPECT_EQ(cell->CellBmp().pixelColor(0, 0), QColor(Qt::red));
}

// 1e13 is past the largest amount that can be written in capitals. Each of the three rows shows
// the message in place of an amount, but the message box appears once for the layout, not once per
// row.
TEST_F(ReportFillTest, CapitalsOverflowIsSaidOnceAndNeverCut)
{
    MessageRecorder boxes;
    FillCounting(detail, 3);
    detail.first();
    for (int i = 0; i < 3; ++i) {
        // Record numbers count from zero here. The value is set between edit and post.
        detail.setRecNo(i);
        detail.edit();
        detail.setValue("AMT", 1e13);
        detail.post();
    }
    RunTimeTemplate tpl;
    tpl.cells("内容", {{"D:AMT", IsText, "", true}});
    const Dump pages = layOut(tpl);
    EXPECT_EQ(pages, (Dump {{{"超过仟亿的数据"}, {"超过仟亿的数据"}, {"超过仟亿的数据"}}}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("超过仟亿的数据"));
}

// In a money cell each 0.005 becomes 0.01 before it is added, so three rows give 0.03. In a text
// cell the unrounded values add up to 0.015, which is rounded once, to 0.02.
TEST_F(ReportFillTest, RunningSumsOfMoneyAddEachRowRoundedToTheFen)
{
    struct Case
    {
        const char *why;
        TCellType contentType;
        const char *sum;
    };
    const Case cases[] = {
        {"a money field adds 0.01 three times", IsMoney, "0.03"},
        {"any other field adds 0.005 three times", IsText, "0.02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        FillKeyAmounts(detail, {{"A", 0.005}, {"A", 0.005}, {"A", 0.005}});
        RunTimeTemplate tpl;
        tpl.cells("内容", {{"D:AMT", c.contentType}}).line("表尾", {"&:求和(D.AMT)"});
        const Dump pages = layOut(tpl);
        EXPECT_EQ(pages.size(), 1);
        // EXPECT does not stop the test, and calling last() on an empty page would not be valid.
        if (pages.empty() || pages.front().isEmpty())
            continue;
        EXPECT_EQ(pages.front().last(), QStringList {QString::fromLatin1(c.sum)});
    }
}

// "`:" shows a variable's current value and "^:" its value once the data has been read to its end.
// An unknown name gives an empty text.
TEST_F(ReportFillTest, VariablesAndLastPageVariables)
{
    FillCounting(detail, 25);
    report.SetVarValue("shopname", "old");
    // Names match whatever their case, so this replaces the value set above and the list keeps one
    // entry.
    report.SetVarValue("SHOPNAME", "东门店");
    ASSERT_EQ(report.VarList().size(), 1);
    RunTimeTemplate tpl;
    tpl.line("页首", {"`:PAGENUM", "`:shopname", "^:PAGENUM", "`:NOSUCH"})
        .line("内容", {"D:AMT"})
        .line("表尾", {"^:ROWCOUNT"});
    const Dump pages = layOut(tpl);
    ASSERT_EQ(pages.size(), 3);
    // Looks at the second page, so that the page number is seen to have moved on from its first
    // value.
    EXPECT_EQ(pages.at(1).first(), (QStringList {"页次：2", "东门店", "", ""}))
        << "a last-page variable before the data is read shows nothing";
    EXPECT_EQ(pages.at(0).last(), QStringList {""});
    EXPECT_EQ(pages.at(1).last(), QStringList {""});
    EXPECT_EQ(pages.at(2).last(), QStringList {"25"}) << "shown once the data is at its end";
}

// No layout has run, so the page count is still 0. The requests mix upper and lower case because
// names match in either. The clock values are checked by shape, and the plain date is expected to
// end in a space.
TEST_F(ReportFillTest, SystemVariableTexts)
{
    EXPECT_EQ(report.GetSystemVarText("pagecount"), QStringLiteral("第1页 , 共 0页"));
    EXPECT_EQ(report.GetSystemVarText("GroupTableNum/GroupTableCount"), QStringLiteral("0/0"));
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d $").match(report.GetSystemVarText("date")).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(report.GetSystemVarText("TIME")).hasMatch());
    EXPECT_TRUE(QRegularExpression("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(report.GetSystemVarText("DateTime"))
                    .hasMatch());
    // A variable set by the caller goes before the built-in one of the same name.
    report.SetVarValue("PAGENUM", "by the caller");
    EXPECT_EQ(report.GetSystemVarText("PageNum"), QStringLiteral("by the caller"));
}

TEST_F(ReportFillTest, FieldAttributesSetDecimalsAndMasks)
{
    FillKeyAmounts(detail, {{"A", 1.25}, {"A", 1000.25}});
    // An entry holds the field name, its decimals, whether to mask it with "***" and whether to
    // group thousands. AMT gets one decimal and grouping, KEY gets the mask.
    report.FieldAttributeList = {{"AMT", 1, false, true}, {"KEY", -1, true, false}};
    RunTimeTemplate tpl;
    // The third cell is a formula over AMT, which has to follow the attributes of the field it
    // reads. Rounding after the sum would give 1,001.5 in the summary line instead of 1,001.6.
    tpl.line("内容", {"D:AMT", "D:KEY", "&:D.AMT"}).line("总结", {"&:求和(D.AMT)"});
    const Dump pages = layOut(tpl);
    ASSERT_EQ(pages.size(), 1);
    // Each value is rounded to one decimal before it is summed: 1.3 + 1000.3.
    EXPECT_EQ(pages.front(), (QList<QStringList> {{"1.3", "***", "1.3"}, {"1,000.3", "***", "1,000.3"}, {"1,001.6"}}));
}

// The hook runs again for each data row: two title cells plus two cells for each of three rows
// make 8 calls. It is handed the report being laid out.
TEST_F(ReportFillTest, CellPropertyEventBeforeEveryTemplateCell)
{
    FillCounting(detail, 3);
    int calls = 0;
    report.SetCellProperty = [&calls, this](TParvelReportStyle *sender) {
        EXPECT_EQ(sender, &report);
        ++calls;
    };
    RunTimeTemplate tpl;
    tpl.line("标题", {"T", "U"}).line("内容", {"D:AMT", "D:KEY"});
    layOut(tpl);
    EXPECT_EQ(calls, 2 + 3 * 2);
}

// The fields are looked up once per layout, but a cell hook may change the report between
// rows: what it sets shows from the next cell on.
TEST_F(ReportFillTest, CellHookChangesAreSeenByTheNextRows)
{
    FillKeyAmounts(detail, {{"A", 1.25}, {"B", 2.25}, {"C", 3.25}});
    // Reads the key of the record the layout stands on. The call comes before the cell is filled,
    // so the amount of row B already shows one decimal (2.25 becomes "2.3"), and row C is back to
    // "3.25". Attributes looked up before a hook call therefore cannot be reused after it.
    report.SetCellProperty = [this](TParvelReportStyle *) {
        if (detail.value(QStringLiteral("KEY")).toString() == u"B")
            report.FieldAttributeList = {{"AMT", 1, false, false}};
        else
            report.FieldAttributeList.clear();
    };
    RunTimeTemplate tpl;
    tpl.line("内容", {"D:AMT", "D:KEY"});
    const Dump pages = layOut(tpl);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.front(), (QList<QStringList> {{"1.25", "A"}, {"2.3", "B"}, {"3.25", "C"}}));
}

// A number shown again in the same cell shows the same text as the first time, in every kind
// of cell, past the number of texts a cell keeps, and for values that differ only in their
// sign or kind. A cell hook makes every text be worked out afresh: both layouts agree.
TEST_F(ReportFillTest, RepeatedNumbersShowTheirOwnTexts)
{
    MessageRecorder boxes; // 1e20 is too large for capitals
    detail.setFields({{"N", FieldType::Integer, 0}, {"F", FieldType::Float, 0}, {"C", FieldType::Currency, 0}});
    // Holds pairs that are easily taken for one another: minus zero and zero compare equal, and 3
    // is also a value of the integer column.
    const double floats[] = {2.5, -0.0, 0.0, 0.1 + 0.2, 3, 1e20, -7.125};
    for (int i = 0; i < 1500; ++i) {
        // The first 1200 rows all differ; then they come round again.
        const int n = i < 1200 ? i : i - 1200;
        // Rows 0 to 1199 hold n + 0.5 in F, all different. The last 300 rows start N again at 0
        // and cycle F through the seven floats, while C goes round nine values, 0 to 2 in
        // quarters, over the whole set.
        detail.appendLoaded({n, i < 1200 ? n + 0.5 : floats[i % 7], double(i % 9) / 4});
    }
    detail.open();
    RunTimeTemplate tpl;
    tpl.cells("内容",
        {RunTimeCell("D:N"), RunTimeCell("D:F"), RunTimeCell("D:F", IsText, "#,##0.00"),
            RunTimeCell("D:F", IsText, "", true), RunTimeCell("D:C", IsMoney), RunTimeCell("D:C")});
    const Dump kept = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    // The hook does nothing; having one at all is what turns off the reuse of texts for the second
    // layout.
    report.SetCellProperty = [](TParvelReportStyle *) {};
    const Dump afresh = layOut(tpl);
    ASSERT_TRUE(ok) << errorText.toStdString();
    EXPECT_EQ(kept, afresh);
    // Joins the pages so that row i of the list is record i wherever the page breaks fall.
    QList<QStringList> rows;
    for (const QList<QStringList> &page : kept)
        rows += page;
    ASSERT_EQ(rows.size(), 1500);
    EXPECT_EQ(rows[1].mid(0, 3), (QStringList {"1", "1.5", "1.50"}));
    // Row i of the repeats shows floats[i % 7].
    EXPECT_EQ(rows[1201].mid(0, 3), (QStringList {"1", "3", "3.00"}));
    // 1204 is a multiple of 7, so this row starts a new round at floats[0]. The rows after it
    // follow in the order of the array, up to floats[5], 1e20, in row 1209.
    EXPECT_EQ(rows[1204].mid(0, 3), (QStringList {"4", "2.5", "2.50"}));
    EXPECT_EQ(rows[1205].mid(1, 2), (QStringList {"0", "0.00"})) << "minus zero";
    EXPECT_EQ(rows[1206].mid(1, 2), (QStringList {"0", "0.00"}));
    EXPECT_EQ(rows[1207][1], QStringLiteral("0.3"));
    EXPECT_EQ(rows[1209][1], QStringLiteral("100000000000000000000"));
    EXPECT_EQ(rows[2][4], QStringLiteral("0.5"));
    // Rows 2 and 11 both give i % 9 = 2, which is 0.5 in the currency column.
    EXPECT_EQ(rows[11][4], rows[2][4]);
}

// A number column whose values hardly repeat keeps each row's text between printings: a
// changed value, another row order and another format of the cell each show afresh.
TEST_F(ReportFillTest, SerialNumbersPrintedAgainShowTheirRowsAsTheyAreNow)
{
    detail.setFields({{"N", FieldType::Integer, 0}, {"F", FieldType::Float, 0}});
    for (int i = 0; i < 600; ++i)
        detail.appendLoaded({1000 + i, i + 0.25});
    detail.open();
    // Lays out the same report and data with a new template each time; the format of the second
    // cell is the one thing that differs between calls.
    auto rows = [&](const QString &format) {
        RunTimeTemplate tpl;
        tpl.cells("内容", {RunTimeCell("D:N"), RunTimeCell("D:F", IsText, format)});
        QList<QStringList> out;
        for (const QList<QStringList> &page : layOut(tpl))
            out += page;
        EXPECT_TRUE(ok) << errorText.toStdString();
        return out;
    };
    const QList<QStringList> first = rows(QStringLiteral("0.00"));
    ASSERT_EQ(first.size(), 600);
    EXPECT_EQ(first[500], (QStringList {"1500", "500.25"}));
    EXPECT_EQ(rows(QStringLiteral("0.00")), first);
    // Changes the record at index 500 in both columns, from 1500 and 500.25 to 7 and 1.5. The row
    // before it must keep its text.
    detail.setRecNo(500);
    ASSERT_TRUE(detail.edit());
    ASSERT_TRUE(detail.setValue(0, platform::Value(7)));
    ASSERT_TRUE(detail.setValue(1, platform::Value(1.5)));
    ASSERT_TRUE(detail.post());
    const QList<QStringList> edited = rows(QStringLiteral("0.00"));
    EXPECT_EQ(edited[500], (QStringList {"7", "1.50"}));
    EXPECT_EQ(edited[499], first[499]);
    // Sorting by N moves the edited record, now 7, from index 500 to the front and pushes the old
    // first record to index 1. A text kept by row position would now show in the wrong row.
    ASSERT_TRUE(detail.setIndexFieldNames(QStringLiteral("N")));
    const QList<QStringList> sorted = rows(QStringLiteral("0.00"));
    EXPECT_EQ(sorted[0], (QStringList {"7", "1.50"}));
    EXPECT_EQ(sorted[1], first[0]);
    // The value 0.25 is an exact half at one decimal and goes up to "0.3". A text kept from the
    // "0.00" printing would still read "0.25".
    EXPECT_EQ(rows(QStringLiteral("0.0"))[1], (QStringList {"1000", "0.3"}));
}

// A text field shows each row's text as it stands when it is printed: printed again after a
// row was changed, after the rows were sorted, and from another data set in the same place.
TEST_F(ReportFillTest, TextFieldsPrintedAgainShowTheirRowsAsTheyAreNow)
{
    // Starts with a byte order mark, which has to come through as part of the text and not be
    // dropped.
    const QString withMark = QString(QChar(0xFEFF)) + QStringLiteral("甲");
    auto load = [&](platform::MemDataSet &set, const QStringList &names) {
        set.setFields({{"NAME", FieldType::String, 20}});
        for (const QString &name : names)
            set.appendLoaded({name});
        set.open();
    };
    load(detail, {QStringLiteral("乙"), withMark, QStringLiteral("丙")});
    RunTimeTemplate tpl;
    tpl.cells("内容", {RunTimeCell("D:NAME")});
    auto texts = [&] {
        QStringList out;
        for (const QList<QStringList> &page : layOut(tpl)) {
            for (const QStringList &row : page)
                out << row.value(0);
        }
        EXPECT_TRUE(ok) << errorText.toStdString();
        return out;
    };
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("乙"), withMark, QStringLiteral("丙")}));
    // Nothing has changed since the first printing, so the same texts must come back.
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("乙"), withMark, QStringLiteral("丙")}));
    detail.first();
    ASSERT_TRUE(detail.edit());
    ASSERT_TRUE(detail.setValue(0, platform::Value(QStringLiteral("龙"))));
    ASSERT_TRUE(detail.post());
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("龙"), withMark, QStringLiteral("丙")}));
    ASSERT_TRUE(detail.setIndexFieldNames(QStringLiteral("NAME")));
    // The expected order is taken from the sorted set itself, which keeps the test free of the
    // collation in use. The ASSERT_NE below makes sure that the sort really moved the first row;
    // otherwise the comparison would prove little.
    QStringList sorted;
    for (int row = 0; row < detail.recordCount(); ++row)
        sorted << detail.valueAt(row, 0).toString();
    ASSERT_NE(sorted.first(), QStringLiteral("龙"));
    EXPECT_EQ(texts(), sorted) << "the order the set reads its rows in";
    detail.close();
    // The same data set object gets new names, again three of them, so a text kept for a row
    // position would be found and shown if it were not dropped.
    load(detail, {QStringLiteral("戊"), QStringLiteral("己"), QStringLiteral("庚")});
    EXPECT_EQ(texts(), (QStringList {QStringLiteral("戊"), QStringLiteral("己"), QStringLiteral("庚")}));
}

} // namespace
