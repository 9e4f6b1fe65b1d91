/*
 * Drives a GridView with simulated clicks and keys and with direct calls on its data set, then
 * checks that the grid, its model and the data set agree. The fixture chains a MemDataSet, a
 * DataSource and a GridView: cursor moves and posted edits travel along it to the model, clicks
 * and typed values travel back. Footer cases build a second model or add up the rows themselves as
 * a reference. Row numbers come in two kinds, display rows in the table and data rows in the set;
 * dataRowAt and displayRowOf convert between them once a sort, filter, group or open detail makes
 * them differ.
 */
#include "controls/GridCellEditor.h"
#include "controls/GridModel.h"
#include "controls/GridParts.h"
#include "controls/GridView.h"
#include "platform/DataSource.h"
#include "tests/controls/GridFixture.h"
#include "tests/support/TestText.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using controls::EditorKind;
using controls::GridColumn;
using controls::GridModel;
using controls::GridView;
using controls::SummaryKind;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// The caption stays empty, and a group row then names the column by its field, as in "KIND : A". A
// case that needs a caption sets it on the result.
GridColumn col(const char *field, EditorKind editor = EditorKind::Text)
{
    return gridColumn(field, "", editor);
}

// ID, NAME, KIND, AMOUNT: five rows in load order.
std::unique_ptr<MemDataSet> goods()
{
    // Data rows 0 to 4 hold IDs 1 to 5. The amounts add up to 10.5 - 3.25 + 4 + 0.1 = 11.35 over
    // four values, since Coffee's is NULL; several cases below rest on these figures.
    return makeDataSet({{"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"KIND", FieldType::String},
                           {"AMOUNT", FieldType::Currency}},
        {
            {1, "Tea", "A", 10.5},
            {2, "Coffee", "B", Value::null()},
            {3, "Apple", "A", -3.25},
            {4, "zhou", "C", 4},
            {5, "Bread", "B", 0.1},
        });
}

class GridViewTest : public ::testing::Test
{
protected:
    // The columns take indexes 0 to 3 for ID, NAME, KIND and AMOUNT, and the cases address them by
    // those numbers. A case whose set has other fields calls clearColumns and adds its own. The
    // grid is sized and shown because the simulated clicks need laid-out cells to land on.
    void build(std::unique_ptr<MemDataSet> set)
    {
        data = std::move(set);
        source = std::make_unique<platform::DataSource>(data.get());
        grid = std::make_unique<GridView>();
        grid->setDataSource(source.get());
        grid->addColumn(col("ID", EditorKind::Number));
        grid->addColumn(col("NAME"));
        grid->addColumn(col("KIND"));
        grid->addColumn(col("AMOUNT", EditorKind::Number));
        grid->resize(600, 300);
        grid->show();
    }
    QTableView *table() const { return grid->table(); }
    int currentDisplayRow() const { return table()->currentIndex().row(); }
    QPoint cellCenter(int displayRow, int column) const
    {
        return table()->visualRect(grid->model()->index(displayRow, column)).center();
    }
    void clickRow(int displayRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cellCenter(displayRow, 1));
    }

    // Members are destroyed in reverse order: the grid goes first, then the source it was given,
    // then the data set the source points at.
    std::unique_ptr<MemDataSet> data;
    std::unique_ptr<platform::DataSource> source;
    std::unique_ptr<GridView> grid;
};

TEST_F(GridViewTest, CursorFollowsBothWaysAfterSortAndFilter)
{
    build(goods());
    grid->sortBy(1); // NAME: Apple, Bread, Coffee, Tea, zhou
    // Apple is data row 2. The whole display order, in data rows, is 2, 4, 1, 0, 3, which the
    // steps below rely on.
    EXPECT_EQ(grid->model()->dataRowAt(0), 2);

    // One action with the state expected after it. The steps run in sequence on the same grid, so
    // a step starts from the sort, filter and cursor left by the one before.
    struct Step
    {
        const char *why;
        std::function<void()> act;
        int recNo;
        int displayRow;
    };
    // Tea, data row 0, is fourth by name, hence display row 3. Display row 1 is Bread, data row 4.
    // With KIND C filtered out the names read Apple, Bread, Coffee, Tea, so Coffee is record 1 at
    // display row 2.
    const Step steps[] = {
        {"the data set moves: the grid follows", [&] { data->setRecNo(0); }, 0, 3},
        {"a click moves the data set", [&] { clickRow(1); }, 4, 1},
        {"a filter of the data set: the grid keeps the cursor's row",
            [&] {
                data->setFilter(QStringLiteral("KIND in('A','B')"));
                data->setFiltered(true);
                data->locate(QStringLiteral("ID"), 2);
            },
            1, 2},
        {"the filter row narrows the grid; a click still moves the data set",
            [&] {
                grid->setFilterRowVisible(true);
                QTest::keyClicks(grid->filterRow()->editorAt(1), "O");
                clickRow(0);
            },
            1, 0},
    };
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(data->recNo(), step.recNo) << step.why;
        EXPECT_EQ(currentDisplayRow(), step.displayRow) << step.why;
        EXPECT_EQ(grid->currentDataRow(), data->recNo()) << step.why;
    }
    // Coffee: the only row of A and B whose name has an "o", letter case ignored.
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(GridViewTest, FooterSummariesOverNullsAndAnEmptySet)
{
    // The figures are taken over the values that are not NULL: 10.5 - 3.25 = 7.25, divided by 2
    // and not by 3, gives 3.625. With no value at all the sum and the count read 0, but the
    // average is blank, as there is nothing to divide by. In plain doubles 0.1 + 0.2 is
    // 0.30000000000000004, and no such tail may reach the footer.
    struct Case
    {
        const char *why;
        std::vector<std::vector<Value>> rows;
        const char *sum;
        const char *average;
        const char *count;
    } cases[] = {
        {"a NULL counts for nothing", {{1, 10.5}, {2, Value::null()}, {3, -3.25}}, "7.25", "3.625", "记录数：2"},
        {"money sums exactly", {{1, 0.1}, {2, 0.2}}, "0.3", "0.15", "记录数：2"},
        {"empty set", {}, "0", "", "记录数：0"},
        {"only NULLs", {{1, Value::null()}}, "0", "", "记录数：0"},
    };
    for (const Case &c : cases) {
        data = makeDataSet({{"ID", FieldType::Integer}, {"AMOUNT", FieldType::Currency}}, c.rows);
        // The view is local and takes the set directly, without a data source. It is destroyed at
        // the end of the round, before the next round replaces the set it reads.
        GridView view;
        view.setDataSet(data.get());
        GridColumn sum = col("AMOUNT", EditorKind::Number);
        sum.summary = SummaryKind::Sum;
        GridColumn average = sum;
        average.summary = SummaryKind::Average;
        GridColumn count = sum;
        count.summary = SummaryKind::Count;
        // The 0 in the footer format marks the place of the number: two values print as 记录数：2.
        count.footerFormat = QStringLiteral("记录数：0");
        view.addColumn(sum);
        view.addColumn(average);
        view.addColumn(count);
        EXPECT_EQ(view.footerText(0), QString::fromUtf8(c.sum)) << c.why;
        EXPECT_EQ(view.footerText(1), QString::fromUtf8(c.average)) << c.why;
        EXPECT_EQ(view.footerText(2), QString::fromUtf8(c.count)) << c.why;
    }
}

TEST_F(GridViewTest, FooterFollowsAnEditedRow)
{
    build(goods());
    GridColumn sum = grid->column(3);
    sum.summary = SummaryKind::Sum;
    grid->setColumn(3, sum);
    EXPECT_EQ(grid->footerText(3), QStringLiteral("11.35"));
    data->setRecNo(1);
    data->edit();
    data->setValue(QStringLiteral("AMOUNT"), 1);
    data->post();
    EXPECT_EQ(grid->footerText(3), QStringLiteral("12.35"));
}

// The footers kept across edits read as a grid built afresh over the same rows does.
TEST_F(GridViewTest, KeptFootersMatchARecountAfterEachEdit)
{
    build(goods());
    // The three summary columns over AMOUNT land at indexes 4, 5 and 6, after the four that build
    // adds, so the footer loops below run from 4 to 6.
    for (SummaryKind kind : {SummaryKind::Sum, SummaryKind::Average, SummaryKind::Count}) {
        GridColumn c = col("AMOUNT", EditorKind::Number);
        c.summary = kind;
        grid->addColumn(c);
    }
    // Changes one amount and then posts or cancels. A cancelled edit has to leave the kept figures
    // as they were before it.
    auto edit = [&](int row, const Value &value, bool post = true) {
        data->setRecNo(row);
        data->edit();
        data->setValue(QStringLiteral("AMOUNT"), value);
        if (post)
            data->post();
        else
            data->cancel();
    };
    // The steps pile up on one grid and one data set. After the first four the amounts read NULL,
    // 2.5, -3.25, 8.25 and 0.1, a sum of 7.6 over four values.
    struct Step
    {
        const char *why;
        std::function<void()> act;
    } steps[] = {
        {"a NULL becomes a value", [&] { edit(1, 2.5); }},
        {"a value becomes NULL", [&] { edit(0, Value::null()); }},
        {"an edit given up", [&] { edit(2, 100, false); }},
        {"two values typed before the post",
            [&] {
                // The post must move the sum by 8.25 - 4 = 4.25, measured from the amount stored
                // before the edit. Measuring from the 7 typed in between would leave the kept sum
                // wrong.
                data->setRecNo(3);
                data->edit();
                data->setValue(QStringLiteral("AMOUNT"), 7);
                data->setValue(QStringLiteral("AMOUNT"), 8.25);
                data->post();
            }},
        {"typed into the grid's cell", [&] { grid->model()->setData(grid->model()->index(4, 3), 0.7); }},
        {"sorted, with a row the filter row hides edited",
            [&] {
                // Filtering KIND on A leaves Tea and Apple. Data row 1 is Coffee, hidden, so its
                // 40 must stay out of the footer, while Apple's 1.05 replaces -3.25 and goes in.
                grid->sortBy(1, Qt::DescendingOrder);
                grid->model()->setFilterText(2, QStringLiteral("A"));
                // Reading a footer now has the filtered figures counted before the two edits.
                // Without it they could be counted for the first time afterwards, and the step
                // would say nothing about keeping them.
                grid->footerText(4);
                edit(1, 40);
                edit(2, 1.05);
            }},
        {"a row edited, then the cursor moved away (the move posts)",
            [&] {
                // No post is called: moving to row 2 posts the 6 for Tea. The filter on A is still
                // set, so with Apple's 1.05 the shown sum becomes 7.05 over two values.
                data->setRecNo(0);
                data->edit();
                data->setValue(QStringLiteral("AMOUNT"), 6);
                data->setRecNo(2);
            }},
    };
    for (int c = 4; c < 7; ++c)
        grid->footerText(c); // counted once: every step below moves the kept figures
    for (const Step &step : steps) {
        step.act();
        // The reference is a new model over the same set, so it has no kept figures and must
        // count. Columns go in first, because the sort and the filter texts copied after them are
        // given by column index.
        GridModel recount;
        recount.setDataSet(data.get());
        for (int c = 0; c < grid->columnCount(); ++c)
            recount.addColumn(grid->model()->column(c));
        if (grid->model()->sortColumn() >= 0)
            recount.sortBy(grid->model()->sortColumn(), grid->model()->sortOrder());
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (!grid->model()->filterText(c).isEmpty())
                recount.setFilterText(c, grid->model()->filterText(c));
        }
        for (int c = 4; c < 7; ++c)
            EXPECT_EQ(grid->footerText(c), recount.footerText(c)) << step.why << ", column " << c;
    }
}

// A freshly opened set hands its number totals to the grid; they stand for the footer
// only while the grid shows every row of the set.
TEST_F(GridViewTest, FootersOverAFreshSetMatchTheShownRows)
{
    struct Case
    {
        const char *why;
        std::function<void(MemDataSet &, GridView &)> act;
    };
    // Worked sums: the filter on A leaves 10.5 - 3.25 = 7.25 over two values, the key B leaves 0.1
    // over one, as Coffee is NULL, and the set's own filter on B and C leaves 4 + 0.1 = 4.1 over
    // two.
    const Case cases[] = {
        {"every row", [](MemDataSet &, GridView &) {}},
        {"sorted", [](MemDataSet &, GridView &g) { g.sortBy(1, Qt::DescendingOrder); }},
        {"grouped", [](MemDataSet &, GridView &g) { g.model()->setGroupColumns({2}); }},
        {"the filter row narrows the grid", [](MemDataSet &, GridView &g) { g.model()->setFilterText(2, "A"); }},
        {"a detail grid's key", [](MemDataSet &, GridView &g) { g.model()->setKeyFilter("KIND", "B"); }},
        {"the data set filtered under the grid",
            [](MemDataSet &set, GridView &) {
                set.setFilter(QStringLiteral("KIND in('B','C')"));
                set.setFiltered(true);
            }},
        {"the data set reloaded with another row",
            [](MemDataSet &set, GridView &) {
                // The extra row is appended while the set is closed, so it comes in as loaded data
                // and not as an edit. takeContent then fills the set the grid already holds, and
                // the totals must become 11.35 + 100.125 = 111.475 over five values.
                auto other = goods();
                other->close();
                other->appendLoaded({6, "Milk", "C", 100.125});
                other->open();
                set.takeContent(*other);
            }},
        {"a row removed", [](MemDataSet &set, GridView &) { set.remove(); }},
    };
    for (const Case &c : cases) {
        build(goods());
        for (SummaryKind kind : {SummaryKind::Sum, SummaryKind::Average, SummaryKind::Count}) {
            GridColumn amount = col("AMOUNT", EditorKind::Number);
            amount.summary = kind;
            grid->addColumn(amount);
        }
        grid->footerText(4); // the figures as the set opened
        c.act(*data, *grid);
        GridModel *model = grid->model();
        // The expected figures are added up from the shown data rows without asking the model for
        // a summary. A NULL adds neither to the sum nor to the count.
        double sum = 0;
        int values = 0;
        for (int i = 0; i < model->shownRowCount(); ++i) {
            const Value v = data->valueAt(model->shownRowAt(i), data->findField("AMOUNT"));
            if (v.hasValue()) {
                sum += v.toDouble();
                ++values;
            }
        }
        // Doubles added in a different order may differ in the last bits, hence the tolerance; the
        // count is compared exactly.
        EXPECT_NEAR(model->summaryValue(4), sum, 1e-9) << c.why;
        EXPECT_NEAR(model->summaryValue(5), values ? sum / values : 0.0, 1e-9) << c.why;
        EXPECT_EQ(model->summaryValue(6), values) << c.why;
    }
}

// A sum over a text field reads each text as its value reads as a number: the footers
// of the text field are those of a number field holding what each text reads as.
TEST(GridTextFooters, ReadEachTextAsItsValueReads)
{
    // The texts mix plain figures, signs, exponents, padding, grouping commas, half-numbers,
    // words, full-width digits, byte order marks and broken UTF-8. The two built from runs of
    // zeros are 64 and 71 characters long. The literal that ends in 8 is split because \xBF8 would
    // be read as one hex escape.
    const std::vector<Value> texts {"12.5", " 7 ", "\t3\r\n", "+2", "-1.25", "1e2", "1E-2", ".5", "5.", "-0", "1,000",
        "007.50", "99999.99", "-12345678901.2345", "1234567890.123456", "0.000000000000001", "+-1", "1.2.3", "--1",
        "0.1", "-0.0005", "0x10", "12abc", "1 2", "abc", "Tea", "1%", "$5", "5;", "1e5x", "M012345-3", "", "  ",
        Value::null(), QStringLiteral("１２"), QStringLiteral("\u00A04\u00A0"), QStringLiteral("\uFEFF5"),
        QByteArray("\xEF\xBB\xBF"
                   "8"),
        QByteArray("1\xFF"), QByteArray("6\xC3"), QString(63, QLatin1Char('0')) + QLatin1Char('9'),
        QString(70, QLatin1Char('0')) + QLatin1Char('3'), QStringLiteral("会员 1")};
    // The figures the texts read as, put into the number field as posted edits.
    const auto readAsNumbers = [](MemDataSet &set) {
        // Column 0 is the text and column 1 the number. A text that does not read as a number is
        // stored as NULL and not as 0, since a 0 would be counted and change the average; "-0" is
        // a real zero and does count.
        for (int row = 0; row < set.recordCount(); ++row) {
            const Value text = set.valueAt(row, 0);
            bool ok = false;
            const double v = text.toDouble(&ok);
            set.setRecNo(row);
            set.edit();
            set.setValue(1, ok && text.hasValue() ? Value(v) : Value::null());
            set.post();
        }
    };
    const auto footers = [](GridModel &model, MemDataSet &set) {
        model.setDataSet(&set);
        // The nesting gives columns 0 and 1 for the sum and average of TEXT and 2 and 3 for those
        // of NUM, the layout expectSame depends on when it pairs c with c + 2. The format rounds
        // the compared figures to four decimals.
        for (const char *field : {"TEXT", "NUM"}) {
            for (SummaryKind kind : {SummaryKind::Sum, SummaryKind::Average}) {
                GridColumn c = col(field);
                c.summary = kind;
                c.footerFormat = QStringLiteral("#,##0.0000");
                model.addColumn(c);
            }
        }
    };
    const auto expectSame = [](const GridModel &model, const QString &why) {
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(model.footerText(c), model.footerText(c + 2)) << qPrintable(why) << ", column " << c;
    };
    const QList<platform::FieldDef> fields {{"TEXT", FieldType::String, 100}, {"NUM", FieldType::Float}};
    // One text per set first, so a misread text shows up under its own index and cannot be
    // cancelled out by another. The number column is filled before the model is attached, so the
    // model counts finished rows.
    for (size_t i = 0; i < texts.size(); ++i) {
        auto one = makeDataSet(fields, {{texts[i], Value::null()}});
        readAsNumbers(*one);
        GridModel model;
        footers(model, *one);
        expectSame(model, QStringLiteral("text %1 (%2)").arg(i).arg(one->valueAt(0, 0).toString()));
    }

    std::vector<std::vector<Value>> rows;
    for (const Value &text : texts)
        rows.push_back({text, Value::null()});
    auto all = makeDataSet(fields, rows);
    readAsNumbers(*all);
    GridModel model;
    footers(model, *all);
    expectSame(model, QStringLiteral("every text"));
    // Two blank footers would also pass expectSame, so one figure is stated outright.
    // -12345678901.2345 + 1234567890.123456 gives -11111111011.111044, and the smaller texts bring
    // it to the expected sum.
    EXPECT_EQ(model.footerText(0), QStringLiteral("-11,111,010,858.7615")) << "the figures are there";
    // An edited text moves the kept footers by what the old and the new text read as.
    for (const auto &[row, text] : {std::pair {0, " 40.25"}, std::pair {14, "汉字"}, std::pair {17, "3"}}) {
        // Row 0 goes from 12.5 to 40.25, which adds 27.75. Row 14 turns from 1234567890.123456
        // into a word, so its value leaves both sum and count; row 17 turns from 1.2.3, which is
        // no number, into 3 and joins them.
        all->setRecNo(row);
        all->edit();
        all->setValue(0, QString::fromUtf8(text));
        all->post();
    }
    readAsNumbers(*all);
    expectSame(model, QStringLiteral("texts edited"));
}

TEST_F(GridViewTest, GroupingMakesOneGroupRowPerValueWithItsSummary)
{
    build(
        makeDataSet({{"KIND", FieldType::String}, {"AMOUNT", FieldType::Currency}}, {{"A", 2}, {"B", -7.5}, {"A", 3}}));
    grid->clearColumns();
    grid->addColumn(col("KIND"));
    GridColumn amount = col("AMOUNT", EditorKind::Number);
    amount.caption = QStringLiteral("金额");
    amount.summary = SummaryKind::Sum;
    // The section before the semicolon formats positive sums and the one after it negative sums,
    // writing the minus itself: 5 gives 金额:5 and -7.5 gives 金额:-7.5.
    amount.groupFormat = QStringLiteral("金额:#.######;金额:-#.######");
    grid->addColumn(amount);
    grid->setGroupColumns({0});

    GridModel *model = grid->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->rowKind(0), GridModel::RowKind::Group);
    EXPECT_TRUE(model->data(model->index(0, 0)).toString().contains(QStringLiteral("KIND : A (金额:5)")));
    EXPECT_TRUE(model->data(model->index(1, 0)).toString().contains(QStringLiteral("KIND : B (金额:-7.5)")));

    // A click opens the group: its rows follow it in the table's order.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(0, 0));
    // Both groups started closed. A opens to data rows 0 and 2, whose 2 + 3 made the 5 above, so
    // B's group row shifts from display row 1 to 3.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->dataRowAt(1), 0);
    EXPECT_EQ(model->dataRowAt(2), 2);
    EXPECT_EQ(model->rowKind(3), GridModel::RowKind::Group);

    // Moving the data set into a closed group opens it.
    data->setRecNo(1);
    // Data row 1 belongs to B, so the table now has two group rows and three data rows.
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(grid->currentDataRow(), 1);
}

TEST_F(GridViewTest, GroupingByTwoColumnsNestsTheGroups)
{
    build(goods());
    grid->setGroupColumns({2, 1}); // KIND, then NAME
    GridModel *model = grid->model();
    ASSERT_EQ(model->rowCount(), 3); // A, B, C
    // Opening A shows its NAME groups, themselves still closed, in name order: Apple comes before
    // Tea, though Tea was loaded first.
    model->setGroupExpanded(0, true);
    ASSERT_EQ(model->rowCount(), 5); // A, Apple, Tea, B, C
    EXPECT_EQ(model->groupLevel(1), 1);
    EXPECT_TRUE(model->data(model->index(1, 0)).toString().contains(QStringLiteral("NAME : Apple")));
    model->setAllGroupsExpanded(true);
    // Three KIND groups, five NAME groups, since no name occurs twice, and five data rows.
    EXPECT_EQ(model->rowCount(), 3 + 5 + 5);
}

TEST_F(GridViewTest, SelectionKeepsItsOrderAndTheTableOrderThroughASort)
{
    build(goods());
    grid->setMultiSelect(true);
    // A plain click starts the selection and Ctrl adds to it. Display rows 3, 0 and 2 are IDs 4, 1
    // and 3, so the click order cannot be mistaken for the order of the rows.
    clickRow(3);
    clickRow(0, Qt::ControlModifier);
    clickRow(2, Qt::ControlModifier);
    const QStringList picked {QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("3")};
    EXPECT_EQ(grid->selectedValues(QStringLiteral("ID")), picked);

    grid->sortBy(1, Qt::DescendingOrder);
    EXPECT_EQ(grid->selectedValues(QStringLiteral("ID")), picked);
    // With true the values come in the order of the data set and not of the screen: the descending
    // sort shows 4, 1, 3 from the top, yet 1, 3, 4 is expected. The lower-case id also checks that
    // field names ignore case.
    EXPECT_EQ(grid->selectedValues(QStringLiteral("id"), true),
        QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(table()->selectionModel()->selectedRows().size(), 3);

    // Ctrl+click on a selected row drops it; the data set's cursor walking the rows
    // does not touch the selection.
    clickRow(grid->model()->displayRowOf(0), Qt::ControlModifier);
    data->first();
    data->last();
    EXPECT_EQ(grid->selectedValues(QStringLiteral("ID")), QStringList({QStringLiteral("4"), QStringLiteral("3")}));
}

TEST_F(GridViewTest, CheckColumnStoresOneAndZeroAndShowsNullUnchecked)
{
    build(makeDataSet({{"ID", FieldType::Integer}, {"SEL", FieldType::Integer}}, {{1, 1}, {2, Value::null()}, {3, 0}}));
    grid->clearColumns();
    grid->addColumn(col("ID"));
    const int sel = grid->addColumn(col("SEL", EditorKind::Check));
    GridModel *model = grid->model();
    auto state = [&](int row) { return model->data(model->index(row, sel), Qt::CheckStateRole).toInt(); };
    EXPECT_EQ(state(0), Qt::Checked);
    EXPECT_EQ(state(1), Qt::Unchecked);
    EXPECT_EQ(model->displayText(1, sel), QStringLiteral("否"));
    EXPECT_EQ(model->displayText(0, sel), QStringLiteral("是"));

    // Clicks the middle of the check box itself. initFrom fills the rect with the widget's own, so
    // the cell's rect is set after it; without HasCheckIndicator the style would have no box to
    // measure.
    auto clickCheck = [&](int row) {
        QStyleOptionViewItem option;
        option.initFrom(table());
        option.rect = table()->visualRect(model->index(row, sel));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = table()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table());
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    };
    // The cases build on one another: the first two click row 0 off and on again, from 1 to 0 to
    // 1. Row 1 goes from NULL to 1, so a NULL toggles as a 0 does.
    struct Case
    {
        int row;
        int stored;
    } cases[] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (const Case &c : cases) {
        clickCheck(c.row);
        data->setRecNo(c.row);
        EXPECT_EQ(data->fieldByName(QStringLiteral("SEL")).value(), Value(c.stored)) << "row " << c.row;
    }
}

TEST_F(GridViewTest, LookupColumnShowsTheNameAndFollowsARefreshedLookupSet)
{
    auto cards
        = makeDataSet({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"01", "金卡"}, {"02", "银卡"}});
    // The codes cover two hits, a NULL and a code the lookup set lacks; the last two are expected
    // to show as blank.
    build(makeDataSet({{"CARDTYPE", FieldType::String}}, {{"02"}, {"01"}, {Value::null()}, {"09"}}));
    grid->clearColumns();
    GridColumn lookup = col("CARDTYPE", EditorKind::Lookup);
    lookup.lookupSet = cards.get();
    lookup.lookupListField = QStringLiteral("name");
    grid->addColumn(lookup);
    GridModel *model = grid->model();
    const QStringList before {
        model->displayText(0, 0), model->displayText(1, 0), model->displayText(2, 0), model->displayText(3, 0)};
    EXPECT_EQ(before, QStringList({QStringLiteral("银卡"), QStringLiteral("金卡"), QString(), QString()}));

    auto fresh
        = makeDataSet({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"01", "钻石卡"}, {"09", "员工卡"}});
    // takeContent refills the same object, so lookupSet still points at the set in use. The new
    // content has 09 and no 02, which is why row 3 gains a name and row 0 loses its own.
    cards->takeContent(*fresh);
    EXPECT_EQ(model->displayText(1, 0), QStringLiteral("钻石卡"));
    EXPECT_EQ(model->displayText(3, 0), QStringLiteral("员工卡"));
    EXPECT_EQ(model->displayText(0, 0), QString());

    // Sorting a lookup column goes by the shown names.
    grid->sortBy(0);
    // The shown names are two blanks, 员工卡 and 钻石卡, so code 01 ends up last. Sorting by the stored
    // codes would have put 09 there.
    EXPECT_EQ(model->displayText(model->dataRowAt(3), 0), QStringLiteral("钻石卡"));
}

TEST_F(GridViewTest, LookupFieldColumnShowsTheLookedUpValueAndHiddenFieldsStartHidden)
{
    auto cards
        = makeDataSet({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"01", "金卡"}, {"02", "银卡"}});
    build(makeDataSet({{"CARDTYPE", FieldType::String}}, {{"02"}, {"01"}, {"09"}}));
    ASSERT_TRUE(data->addLookupField({"CARDNAME", FieldType::String, 0, "CARDTYPE", cards.get(), "ID", "NAME"}));
    // Set before the columns are added, because a column takes its starting visibility from its
    // field.
    data->setFieldVisible("CARDTYPE", false);
    grid->clearColumns();
    grid->addColumn(col("CARDTYPE"));
    grid->addColumn(col("CARDNAME"));
    EXPECT_FALSE(grid->isColumnVisible(0));
    EXPECT_TRUE(grid->isColumnVisible(1));
    GridModel *model = grid->model();
    EXPECT_EQ(model->displayText(0, 1), QStringLiteral("银卡"));
    EXPECT_EQ(model->displayText(2, 1), QString());
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable) << "lookup values are not typed in";
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    grid->sortBy(1);
    EXPECT_EQ(model->displayText(model->dataRowAt(1), 1), QStringLiteral("金卡"));
    EXPECT_EQ(model->displayText(model->dataRowAt(2), 1), QStringLiteral("银卡"));
    model->setFilterText(1, QStringLiteral("金"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->displayText(model->dataRowAt(0), 0), QStringLiteral("01"));

    // A renamed lookup row repaints the shown cells.
    QSignalSpy repaint(model, &GridModel::dataChanged);
    cards->setRecNo(0);
    ASSERT_TRUE(cards->edit());
    ASSERT_TRUE(cards->setValue("NAME", "钻石卡"));
    ASSERT_TRUE(cards->post());
    EXPECT_FALSE(repaint.isEmpty());
    // 钻石卡 no longer contains the filter text 金, yet the row is still expected at display row 0: a
    // post in the lookup set repaints the cells without filtering the rows again.
    EXPECT_EQ(model->displayText(model->dataRowAt(0), 1), QStringLiteral("钻石卡"));
}

TEST_F(GridViewTest, UrlColumnOpensWebAndMailAddressesOnASingleClick)
{
    build(makeDataSet({{"URL", FieldType::String}},
        {{"https://example.com/shop"}, {"file:///etc/passwd"}, {"mailto:shop@example.com"}, {"/etc/passwd"}}));
    grid->clearColumns();
    grid->addColumn(col("URL", EditorKind::Url));
    QList<QUrl> opened;
    // The opener records the address, so no browser starts. It captures the list by reference, so
    // the list has to outlive the clicks.
    grid->setUrlOpener([&opened](const QUrl &url) { opened << url; });
    QSignalSpy refused(grid.get(), &GridView::urlRefused);
    // Rows 0 and 2 carry https and mailto and are opened. The file URL and the bare path must be
    // refused, with one signal apiece.
    for (int row = 0; row < 4; ++row)
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(row, 0));
    EXPECT_EQ(opened,
        QList<QUrl>(
            {QUrl(QStringLiteral("https://example.com/shop")), QUrl(QStringLiteral("mailto:shop@example.com"))}));
    EXPECT_EQ(refused.count(), 2);
}

TEST_F(GridViewTest, TypingSearchesTheFocusedColumnIgnoringCase)
{
    build(goods());
    grid->setReadOnly(true);
    table()->setFocus();
    table()->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClicks(table(), "ZH");
    EXPECT_EQ(data->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("zhou"));
    // Keys typed within the input interval add up to one search text. Waiting a little longer
    // starts a new one; otherwise the text would be ZHco and Coffee would not be found.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(table(), "co");
    EXPECT_EQ(data->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Coffee"));
}

TEST_F(GridViewTest, NewItemRowAppendsARowAndReportsAValueThatDoesNotFit)
{
    build(goods());
    grid->setNewItemRowVisible(true);
    QLineEdit *id = grid->newItemRow()->editorAt(0);
    QLineEdit *name = grid->newItemRow()->editorAt(1);
    ASSERT_TRUE(id && name && id->isVisible());
    id->setText(QStringLiteral("6"));
    name->setText(QStringLiteral("Milk"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(data->recordCount(), 6);
    EXPECT_TRUE(data->locate(QStringLiteral("ID"), 6));
    EXPECT_EQ(data->fieldByName(QStringLiteral("NAME")).asString(), QStringLiteral("Milk"));
    EXPECT_TRUE(name->text().isEmpty());

    QSignalSpy failed(grid.get(), &GridView::newItemFailed);
    // seven is no integer, so the append has to be given up as a whole: the record count stays at
    // 6, the set is back in Browse and one signal goes out.
    id->setText(QStringLiteral("seven"));
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(data->recordCount(), 6);
    EXPECT_EQ(data->state(), platform::DataSetState::Browse);
    EXPECT_EQ(id->text(), QStringLiteral("seven")); // nothing typed is lost
}

TEST_F(GridViewTest, ColumnLayoutCanBeReadAndSetAndSurvivesASort)
{
    build(goods());
    GridColumn hidden = col("NAME");
    hidden.caption = QStringLiteral("名称");
    hidden.visible = false;
    hidden.width = 140;
    grid->setColumn(1, hidden);
    EXPECT_FALSE(grid->isColumnVisible(1));
    // A hidden column has no visible index, hence -1, but it keeps its width of 140 for when it is
    // shown again.
    EXPECT_EQ(grid->visibleIndex(1), -1);
    EXPECT_EQ(grid->columnWidth(1), 140);

    grid->setColumnVisible(1, true);
    // Position and index are different things. Moving NAME to position 3 gives the order ID, KIND,
    // AMOUNT, NAME, while the calls below still reach NAME as column 1 and KIND as column 2.
    grid->setColumnPosition(1, 3);
    grid->setColumnWidth(2, 77);
    grid->sortBy(0, Qt::DescendingOrder);
    EXPECT_TRUE(grid->isColumnVisible(1));
    EXPECT_EQ(grid->columnPosition(1), 3);
    EXPECT_EQ(grid->visibleIndex(1), 3);
    EXPECT_EQ(grid->column(1).width, 140);
    EXPECT_EQ(grid->column(1).caption, QStringLiteral("名称"));
    EXPECT_EQ(grid->columnWidth(2), 77);
    EXPECT_EQ(grid->findColumn(QStringLiteral("kind")), 2);
}

TEST_F(GridViewTest, MasterRowOpensIntoItsDetailRows)
{
    build(makeDataSet({{"BILLID", FieldType::String}}, {{"B1"}, {"B2"}}));
    grid->clearColumns();
    grid->addColumn(col("BILLID"));
    auto lines = makeDataSet(
        {{"BILLID", FieldType::String}, {"GOODS", FieldType::String}}, {{"B1", "茶"}, {"B2", "咖啡"}, {"B1", "面包"}});
    grid->setDetail(lines.get(), QStringLiteral("BILLID"), QStringLiteral("BILLID"), {col("GOODS")});

    QTest::mouseClick(table()->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(5, table()->rowViewportPosition(0) + 3));
    GridView *detail = grid->detailGrid(0);
    ASSERT_TRUE(detail);
    // An open master adds one table row to hold its detail grid, so 2 becomes 3. The detail lists
    // data rows 0 and 2 of lines, the ones with B1.
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(detail->model()->rowCount(), 2);
    EXPECT_EQ(detail->model()->displayText(detail->model()->dataRowAt(1), 0), QStringLiteral("面包"));
    EXPECT_TRUE(detail->isVisible());

    grid->setAllMastersExpanded(true);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    // detailGrid takes the master's data row: B2 is 1, though with the first detail open it stands
    // at display row 2.
    ASSERT_TRUE(grid->detailGrid(1));
    EXPECT_EQ(grid->detailGrid(1)->model()->rowCount(), 1);
    grid->setAllMastersExpanded(false);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_FALSE(grid->detailGrid(0));
}

// A grid shown as a window of its own (a pop-up, say) is deleted while it shows, with a
// master row open: its children signal as they are hidden and deleted, and the grid must
// not answer them then. Built with the sanitizers, a slot run on the half-destroyed grid
// fails the case.
TEST(GridViewTeardown, AShownGridWithAnOpenMasterRowIsDeleted)
{
    auto bills = makeDataSet({{"BILLID", FieldType::String}}, {{"B1"}, {"B2"}});
    auto lines = makeDataSet({{"BILLID", FieldType::String}, {"GOODS", FieldType::String}}, {{"B1", "茶"}});
    platform::DataSource source(bills.get());
    auto *grid = new GridView;
    grid->setDataSource(&source);
    grid->addColumn(col("BILLID"));
    grid->setDetail(lines.get(), QStringLiteral("BILLID"), QStringLiteral("BILLID"), {col("GOODS")});
    grid->resize(400, 300);
    grid->show();
    grid->setMasterExpanded(0, true);
    // QPointer turns null when its object is destroyed, which lets the last check tell a deleted
    // detail grid from a leaked one.
    const QPointer<GridView> detail = grid->detailGrid(0);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isVisible());

    delete grid;
    EXPECT_FALSE(detail) << "the detail grid goes with its master";
}

} // namespace

namespace {

TEST_F(GridViewTest, FittedColumnsShareTheWidthAndKeepTheirStyleWidths)
{
    build(goods());
    // With column 2 hidden the widths to share are 50, 150 and 100, so the columns get 1/6, 3/6
    // and 2/6 of the viewport: 100, 300 and 200 if it were 600 pixels wide.
    grid->setColumnWidth(0, 50);
    grid->setColumnWidth(1, 150);
    grid->setColumnWidth(2, 100);
    grid->setColumnWidth(3, 100);
    grid->setColumnVisible(2, false);
    grid->setColumnAutoWidth(true);
    QHeaderView *header = table()->horizontalHeader();
    // The sizes have to add up to the viewport exactly, while the ratios get 2 pixels of slack
    // because section sizes are whole numbers.
    const auto edgesFlush = [&] {
        const int width = table()->viewport()->width();
        EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(3), width);
        EXPECT_NEAR(header->sectionSize(1), 3 * header->sectionSize(0), 2); // 50 : 150 : 100
        EXPECT_NEAR(header->sectionSize(3), 2 * header->sectionSize(0), 2);
    };
    edgesFlush();
    grid->resize(900, 300);
    QApplication::processEvents();
    edgesFlush();
    EXPECT_EQ(grid->columnWidth(1), 150); // what a saved style writes stays the design width

    grid->setColumnAutoWidth(false);
    EXPECT_EQ(header->sectionSize(1), 150);
}

} // namespace

namespace {

// A number cell keeps its value as it stands: opening it and leaving without typing
// changes nothing, whatever decimals it holds, and a typed value keeps every decimal.
// Each row is left both ways: by clicking another row and by a command committing it.
TEST_F(GridViewTest, NumberCellEditorKeepsTheValueAsItStands)
{
    // typed separates two cases that look alike: nullptr touches nothing and the stored value must
    // survive, while an empty string clears the cell to NULL.
    struct Case
    {
        const char *name;
        double stored;
        const char *typed; // null: the cell is opened and left
        Value expected;
    };
    // 10.0 / 3 shows in fifteen digits as 3.33333333333333, which does not read back as the same
    // double. Leaving an untouched editor therefore must not write its text to the cell.
    const Case cases[] = {
        {"a third is not cut to 3.33", 10.0 / 3, nullptr, Value(10.0 / 3)},
        {"three decimals are not cut to two", 9.995, nullptr, Value(9.995)},
        {"a typed third decimal is kept", 1, "0.855", Value(0.855)},
        {"1.125 is not 1.13", 1, "1.125", Value(1.125)},
        {"a cleared cell is empty", 2.5, "", Value::null()},
    };
    for (const bool byCommand : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byCommand ? ", committed" : ", left by a click"));
            data = makeDataSet({{"ID", FieldType::Integer}, {"QTY", FieldType::Float}}, {{1, c.stored}, {2, 0.0}});
            source = std::make_unique<platform::DataSource>(data.get());
            grid = std::make_unique<GridView>();
            grid->setDataSource(source.get());
            grid->addColumn(col("ID", EditorKind::Number));
            grid->addColumn(col("QTY", EditorKind::Number));
            grid->resize(400, 200);
            grid->show();
            table()->setFocus();
            table()->setCurrentIndex(grid->model()->index(0, 1));
            QTest::keyClick(table(), Qt::Key_F2);
            auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(table()->currentIndex()));
            ASSERT_TRUE(editor);
            if (c.typed) {
                editor->selectAll();
                QTest::keyClick(editor, Qt::Key_Backspace);
                QTest::keyClicks(editor, c.typed);
            }
            if (byCommand)
                grid->commitEdit();
            else
                QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellCenter(1, 0));
            EXPECT_FALSE(table()->indexWidget(grid->model()->index(0, 1))) << "the editor is closed";
            EXPECT_EQ(data->state(), platform::DataSetState::Browse);
            const Value now = data->valueAt(0, 1);
            EXPECT_EQ(now.hasValue(), c.expected.hasValue());
            if (c.expected.hasValue()) {
                EXPECT_EQ(now.toDouble(), c.expected.toDouble()) << now.toString().toStdString();
            }
        }
    }
}

// Columns built as plain text (as the dictionary builds them) edit a number field with the
// number editor; the field's type, not the value, says whether decimals may be typed, so
// an empty integer cell refuses the point too.
TEST_F(GridViewTest, TextColumnOverANumberFieldEditsTheNumber)
{
    struct Case
    {
        const char *name;
        FieldType type;
        Value stored;
        const char *typed;
        bool numberEditor;
        const char *shown; // the editor's text after typing
    };
    // In the integer cell the point of 2.5 is refused and both digits pass, which leaves 25. The
    // String field takes 1.5 as typed and must not get the number editor.
    const Case cases[] = {
        {"float", FieldType::Float, 1.0, "1.125", true, "1.125"},
        {"currency", FieldType::Currency, Value::null(), "654.255", true, "654.255"},
        {"bcd", FieldType::Bcd, 2.0, "0.875", true, "0.875"},
        {"empty integer", FieldType::Integer, Value::null(), "2.5", true, "25"},
        {"text", FieldType::String, "a", "1.5", false, "1.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data = makeDataSet({{"ID", FieldType::Integer}, {"V", c.type}}, {{1, c.stored}});
        source = std::make_unique<platform::DataSource>(data.get());
        grid = std::make_unique<GridView>();
        grid->setDataSource(source.get());
        grid->addColumn(col("ID"));
        grid->addColumn(col("V"));
        grid->resize(400, 200);
        grid->show();
        table()->setFocus();
        table()->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(table(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(table()->currentIndex()));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->objectName() == QLatin1String("numberCellEditor"), c.numberEditor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, c.typed);
        EXPECT_EQ(editor->text().toStdString(), c.shown);
        grid->commitEdit();
        EXPECT_EQ(data->valueAt(0, 1).toString().toStdString(), c.shown);
    }
}

// A whole number typed into an integer cell that its field cannot hold leaves the cell as it
// was, whether the field's own range refuses it or the number has more digits than 64 bits
// hold; one that fits is taken.
TEST_F(GridViewTest, IntegerCellKeepsItsValueWhenTheTypedNumberDoesNotFit)
{
    struct Case
    {
        const char *name;
        FieldType type;
        const char *typed;
        qlonglong expected;
    };
    // 70000 is past 32767, the top of 16 bits, and 3000000000 is past 2147483647, the top of 32.
    // The 20-digit figures overflow 64 bits. The largest 64-bit value has to pass whole; a detour
    // through double would round it to 9223372036854775808.
    const Case cases[] = {
        {"small integer beyond its range", FieldType::SmallInt, "70000", 7},
        {"integer beyond its range", FieldType::Integer, "3000000000", 7},
        {"20 digits into a large integer", FieldType::LargeInt, "12345678901234567890", 7},
        {"20 digits into an integer", FieldType::Integer, "99999999999999999999", 7},
        {"a negative 20 digits", FieldType::LargeInt, "-12345678901234567890", 7},
        {"the largest large integer", FieldType::LargeInt, "9223372036854775807", 9223372036854775807LL},
        {"a number that fits", FieldType::Integer, "42", 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data = makeDataSet({{"ID", FieldType::Integer}, {"V", c.type}}, {{1, 7}});
        source = std::make_unique<platform::DataSource>(data.get());
        grid = std::make_unique<GridView>();
        grid->setDataSource(source.get());
        grid->addColumn(col("ID"));
        grid->addColumn(col("V"));
        grid->resize(400, 200);
        grid->show();
        table()->setFocus();
        table()->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(table(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(table()->currentIndex()));
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, c.typed);
        grid->commitEdit();
        const Value stored = data->valueAt(0, 1);
        // Checked apart from the number, so a cell that the refusal emptied is reported as empty.
        EXPECT_TRUE(stored.hasValue());
        EXPECT_EQ(stored.toInt(), c.expected);
    }
}

// A number no field of the cell's type holds (310 digits are beyond a double and beyond 64
// bits) leaves the cell its value, without a box, as for a number beyond an integer
// field's range; an emptied cell is cleared.
TEST_F(GridViewTest, NumberCellKeepsItsValueWhenTheTypedNumberIsBeyondItsType)
{
    // 1 followed by 309 zeros is 1e309, above the largest double of about 1.8e308.
    const QString digits310 = QStringLiteral("1") + QString(309, QLatin1Char('0'));
    struct Case
    {
        const char *name;
        FieldType type;
        Value stored;
        QString typed;
        Value expected;
    };
    // The 15-digit figure is the counter-check: a double holds it exactly, so it has to be taken.
    // An empty typed text sends no keys after the Backspace and leaves the cell cleared.
    const Case cases[] = {
        {"float", FieldType::Float, 5.5, digits310, 5.5},
        {"currency", FieldType::Currency, 5.5, digits310, 5.5},
        {"bcd", FieldType::Bcd, 5.5, digits310, 5.5},
        {"integer", FieldType::Integer, 5, digits310, 5},
        {"large integer, negative", FieldType::LargeInt, 5, QStringLiteral("-") + digits310, 5},
        {"float, a figure that fits", FieldType::Float, 5.5, QStringLiteral("922337203685477"), 922337203685477.0},
        {"float, emptied", FieldType::Float, 5.5, QString(), Value::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data = makeDataSet({{"ID", FieldType::Integer}, {"V", c.type}}, {{1, c.stored}});
        source = std::make_unique<platform::DataSource>(data.get());
        grid = std::make_unique<GridView>();
        grid->setDataSource(source.get());
        grid->addColumn(col("ID"));
        grid->addColumn(col("V"));
        grid->resize(400, 200);
        grid->show();
        table()->setFocus();
        table()->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(table(), Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(table()->indexWidget(table()->currentIndex()));
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, c.typed);
        grid->commitEdit();
        const Value stored = data->valueAt(0, 1);
        EXPECT_EQ(stored.hasValue(), c.expected.hasValue());
        EXPECT_EQ(stored.toDouble(), c.expected.toDouble());
    }
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is 0.30000000000000004
// and prints as 0.3, and 10.0 / 3 stops after fourteen 3s behind the point. Small and large values
// are written out, so 1e-7 becomes 0.0000001 and 1e16 takes seventeen digits. An invalid QVariant
// gives an empty text.
TEST(NumberCellText, FifteenDigitsWithoutExponent)
{
    const struct
    {
        QVariant value;
        const char *text;
    } cases[] = {
        {10.0 / 3, "3.33333333333333"},
        {0.1 + 0.2, "0.3"},
        {0.855, "0.855"},
        {-2.5, "-2.5"},
        {1e-7, "0.0000001"},
        {1e16, "10000000000000000"},
        {qlonglong(42), "42"},
        {QVariant(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(controls::NumberCellText(c.value).toStdString(), c.text) << c.value.toString().toStdString();
}

} // namespace
