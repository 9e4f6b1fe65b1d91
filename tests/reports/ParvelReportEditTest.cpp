/*
 * Drives the report editing surface first through its methods and then through simulated mouse
 * events, and reads back the rows, cells, merges, selection and editing state. A typical test
 * builds a table with NewTable, selects cells, runs one operation on the selection and looks the
 * cells up again by row and column. Merging links an upper cell to the cells it covers below, so
 * operations on rows and cells have to keep both ends of that link right. CurrentCell and
 * LastSelectedCell are not reached through the surface, yet they must follow its selection and
 * drop cells that are freed. The mouse fixture extends the first one and starts with a shown
 * surface, a table and no selection.
 */
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"
#include "tests/support/FakeReportPrinter.h"
#include "tests/support/FakeTextMeasurer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TypeText.h"

#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A surface without a printer: a 768 × 1058 page with margins of 77 pixels,
// so 614 pixels between them.
class SurfaceEditTest : public ::testing::Test
{
protected:
    // Row and column are positions at the time of the call. After a merge, insert or delete the
    // same pair can name another cell, so tests keep a pointer where they need to follow one cell.
    TReportCell *cell(int row, int col) const { return m_surface.LineList().at(row)->Cells().at(col); }
    int rowCount() const { return int(m_surface.LineList().size()); }
    int cellCount(int row) const { return int(m_surface.LineList().at(row)->Cells().size()); }
    // Replaces the selection instead of adding to it. The cells are added in the order listed,
    // which matters where SelectCells() is compared with a list.
    void select(std::initializer_list<std::pair<int, int>> cells)
    {
        m_surface.RemoveAllSelectedCell();
        for (auto [r, c] : cells)
            m_surface.AddSelectedCell(cell(r, c));
    }
    // Rows and columns beyond the given texts are left as they are. The lines are updated once at
    // the end, after all the texts are in.
    void setTexts(const QList<QStringList> &rows)
    {
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                cell(r, c)->setCellText(rows.at(r).at(c));
        m_surface.UpdateLines(true);
    }

    FakeMeasurerScope m_measurer {10, 20};
    MessageRecorder m_boxes;
    FakeReportPrinter m_none {false};
    // Declared last, so it is built after the measurer, the recorder and the printer and destroyed
    // before them. It holds a pointer to m_none, which has to outlive it.
    TParvelReport m_surface {nullptr, &m_none};
};

// NewTable takes columns first, then rows. With three columns the rounding gives 3 * 205 = 615,
// one pixel more than the 614 between the margins.
TEST_F(SurfaceEditTest, NewTableDividesTheWidthBetweenTheMargins)
{
    m_surface.NewTable(3, 2);
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(m_surface.LineList().at(0)->LineTop(), 77);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(cellCount(r), 3);
        EXPECT_EQ(m_surface.LineList().at(r)->BandPrintProPerty(), "Var");
        for (int c = 0; c < 3; ++c) {
            // trunc(614 / 3 + 0.5)
            EXPECT_EQ(cell(r, c)->CellWidth(), 205);
            EXPECT_EQ(cell(r, c)->CellLeft(), 77 + c * 205);
        }
    }
    // Rows stack without a gap: the second starts where the first ends.
    EXPECT_EQ(m_surface.LineList().at(1)->LineTop(),
        m_surface.LineList().at(0)->LineTop() + m_surface.LineList().at(0)->LineHeight());
    EXPECT_TRUE(m_surface.Editing());
    EXPECT_EQ(m_boxes.count(), 0);

    // A second table needs the first one closed.
    m_surface.NewTable(1, 1);
    // The refused call leaves the two rows alone and reports through a message box.
    EXPECT_EQ(rowCount(), 2);
    ASSERT_EQ(m_boxes.count(), 1);
    EXPECT_EQ(m_boxes.last().text, "关闭正在编辑的文件后，才能建立新表格。");
    EXPECT_EQ(m_boxes.last().caption, "警告");
}

TEST_F(SurfaceEditTest, AddLineCopiesTheLastRowWithoutContent)
{
    m_surface.NewTable(2, 1);
    setTexts({{"a", "b"}});
    // Turned off so that the copy can show that it takes over formatting while its text stays
    // empty.
    cell(0, 1)->setRightLine(false);
    select({{0, 0}, {0, 1}});
    m_surface.AddLine();
    EXPECT_EQ(rowCount(), 1) << "two selected cells: nothing added";

    // With nothing selected AddLine works on the last row and appends the copy below it.
    m_surface.RemoveAllSelectedCell();
    m_surface.AddLine();
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(cell(1, 0)->CellText(), "");
    EXPECT_EQ(cell(1, 1)->CellText(), "");
    EXPECT_FALSE(cell(1, 1)->RightLine());
    EXPECT_EQ(m_surface.LineList().at(1)->Index(), 1);
}

// Two steps show in the result: each row first becomes one cell of 307 + 307 = 614 pixels, then
// the upper cell takes the lower one as an owned cell. The lower cell stays in its own row, so
// both rows still hold one cell.
TEST_F(SurfaceEditTest, CombineTwoByTwoBlock)
{
    m_surface.NewTable(2, 2);
    setTexts({{"a", "b"}, {"c", "d"}});
    select({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    m_surface.CombineCell();

    ASSERT_EQ(cellCount(0), 1);
    ASSERT_EQ(cellCount(1), 1);
    TReportCell *top = cell(0, 0);
    EXPECT_EQ(top->CellWidth(), 614);
    EXPECT_EQ(cell(1, 0)->CellWidth(), 614);
    ASSERT_EQ(top->OwnedCellCount(), 1);
    EXPECT_EQ(top->CellsList().first(), cell(1, 0));
    EXPECT_EQ(cell(1, 0)->OwnerCell(), top);
    // The right-hand texts are gone; the lower-left one joins the upper-left.
    EXPECT_EQ(top->CellText(), "ac");
    EXPECT_EQ(cell(1, 0)->CellText(), "");
    // The selection shrinks to the owner, so a following operation can act on the merged cell
    // without a new select().
    EXPECT_EQ(m_surface.SelectCells(), QList<TReportCell *> {top});
    EXPECT_EQ(CurrentCell, top);
    // The owner's rectangle reaches down to the bottom of the last row it covers, not just to that
    // of its own row.
    EXPECT_EQ(top->CellRect().Bottom, m_surface.LineList().at(1)->LineTop() + m_surface.LineList().at(1)->LineHeight());
}

// The selection spans 77 to 691 in the first row but 77 to 384 in the second, so it is no
// rectangle. The refusal must leave cells, texts and selection as they were.
TEST_F(SurfaceEditTest, CombineRefusesRowsOfDifferentExtent)
{
    m_surface.NewTable(2, 2);
    setTexts({{"a", "b"}, {"c", "d"}});
    select({{0, 0}, {0, 1}, {1, 0}});
    m_surface.CombineCell();
    EXPECT_EQ(cellCount(0), 2);
    EXPECT_EQ(cellCount(1), 2);
    EXPECT_EQ(cell(0, 0)->OwnedCellCount(), 0);
    EXPECT_EQ(cell(0, 0)->CellText(), "a");
    EXPECT_EQ(m_surface.SelectCells(), (QList<TReportCell *> {cell(0, 0), cell(0, 1), cell(1, 0)}));
}

// The number of pieces is capped by the width, then the width is divided: 30 pixels allow 3 pieces
// of trunc(30 / 3 + 0.5) = 10. Rounding can lose a pixel, as 3 * 33 = 99 of 100 shows.
TEST_F(SurfaceEditTest, VSplitCellIsLimitedByTheWidth)
{
    struct Case
    {
        const char *why;
        int width;
        int number;
        int cells;
        int each;
    };
    const Case cases[] = {
        {"three of trunc(100 / 3 + 0.5)", 100, 3, 3, 33},
        {"a 30-pixel cell holds at most trunc(30 / 12 + 0.5) = 3", 30, 9, 3, 10},
        {"one piece leaves the cell as it is", 100, 1, 1, 100},
        {"a number below 1 does nothing", 100, 0, 1, 100},
    };
    for (const Case &c : cases) {
        // NewTable refuses to run while a table is open, so the one from the previous case has to
        // go first.
        m_surface.FreeAllLines();
        m_surface.NewTable(1, 1);
        cell(0, 0)->setCellWidth(c.width);
        select({{0, 0}});
        m_surface.VSplitCell(c.number);
        ASSERT_EQ(cellCount(0), c.cells) << c.why;
        for (int i = 0; i < c.cells; ++i)
            EXPECT_EQ(cell(0, i)->CellWidth(), c.each) << c.why;
    }
}

// The owner is split into two pieces of 307 pixels, and the cell it covers below is split the same
// way. Each upper piece must then own the lower piece under it, or the merge would cross columns.
TEST_F(SurfaceEditTest, VSplitOfAMergedCellSplitsEveryMergedRow)
{
    m_surface.NewTable(1, 2);
    select({{0, 0}, {1, 0}});
    m_surface.CombineCell();
    m_surface.VSplitCell(2);
    ASSERT_EQ(cellCount(0), 2);
    ASSERT_EQ(cellCount(1), 2);
    EXPECT_EQ(cell(0, 0)->CellsList(), QList<TReportCell *> {cell(1, 0)});
    EXPECT_EQ(cell(0, 1)->CellsList(), QList<TReportCell *> {cell(1, 1)});
    EXPECT_EQ(cell(1, 1)->OwnerCell(), cell(0, 1));
    EXPECT_EQ(cell(1, 1)->CellWidth(), 307);
    EXPECT_EQ(cell(1, 1)->CellLeft(), 77 + 307);
}

// The new row goes in above the selected one, between the two rows of the merge, so the merge must
// grow from two rows to three.
TEST_F(SurfaceEditTest, InsertLineInsideAMergeLengthensIt)
{
    m_surface.NewTable(2, 3);
    select({{0, 0}, {1, 0}});
    m_surface.CombineCell();
    TReportCell *owner = cell(0, 0);
    // The binding, the missing bottom line and the money type are set on the row about to be
    // copied, to show which of them the copy keeps.
    cell(1, 1)->SetCellContain(CellBinding::Detail, "QTY", "[数量]", "0.00", &m_surface);
    cell(1, 1)->setBottomLine(false);
    cell(1, 1)->setCellType(IsMoney);

    select({{1, 1}});
    m_surface.InsertLine();
    ASSERT_EQ(rowCount(), 4);
    // The copy of the owned cell joins the block just before the cell it copies.
    EXPECT_EQ(owner->CellsList(), (QList<TReportCell *> {cell(1, 0), cell(2, 0)}));
    EXPECT_EQ(cell(1, 0)->OwnerCell(), owner);
    // Row 2 is the original second row, pushed down by the insert and now the last one the merge
    // covers.
    const TReportLine *last = m_surface.LineList().at(2);
    EXPECT_EQ(owner->CellRect().Bottom, last->LineTop() + last->LineHeight());
    // Formatting stays; text and binding do not.
    EXPECT_FALSE(cell(1, 1)->BottomLine());
    EXPECT_EQ(cell(1, 1)->CellType(), IsMoney);
    EXPECT_EQ(cell(1, 1)->CellText(), "");
    EXPECT_EQ(cell(1, 1)->CellPrintProperty(), CellBinding::None);
    EXPECT_EQ(cell(1, 1)->CellPrintContain(), "");
    // The original cell moved down a row with its text intact.
    EXPECT_EQ(cell(2, 1)->CellText(), "[数量]");
}

// The copied cell only tells which row to copy: CopyCell is cell (0, 1), yet both "a" and "b"
// arrive. The paste lands above the selected row, so "c" moves to row 2.
TEST_F(SurfaceEditTest, PasteLineCopiesTheCopiedCellsRowWithContent)
{
    m_surface.NewTable(2, 2);
    setTexts({{"a", "b"}, {"c", "d"}});
    select({{1, 0}});
    m_surface.PasteLine();
    EXPECT_EQ(rowCount(), 2) << "nothing copied";
    m_surface.CopyCell = cell(0, 1);
    m_surface.PasteLine();
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(cell(1, 0)->CellText(), "a");
    EXPECT_EQ(cell(1, 1)->CellText(), "b");
    EXPECT_EQ(cell(2, 0)->CellText(), "c");
}

// Deleting a row frees its cells, so whatever points at them must be cleared or moved: the merge
// owner's list, CopyCell and CurrentCell.
TEST_F(SurfaceEditTest, DeleteLineReleasesMergesAndForgetsFreedCells)
{
    m_surface.NewTable(2, 3);
    setTexts({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    select({{0, 0}, {1, 0}});
    m_surface.CombineCell();
    TReportCell *owner = cell(0, 0);
    // Placed in the row about to be deleted, where the pointer would be left dangling if the
    // surface did not clear it.
    m_surface.CopyCell = cell(1, 1);

    select({{1, 1}});
    m_surface.DeleteLine();
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(owner->OwnedCellCount(), 0);
    EXPECT_EQ(m_surface.CopyCell, nullptr);
    // The current cell moves to the row that took the deleted row's place, the one that began with
    // "e".
    EXPECT_EQ(CurrentCell, cell(1, 0));
    EXPECT_EQ(cell(1, 0)->CellText(), "e");
    EXPECT_TRUE(m_surface.Editing());

    // Deleting every row leaves nothing to save.
    select({{0, 1}, {1, 0}});
    // One selected cell per row is enough to delete both rows, whichever column it is in.
    m_surface.DeleteLine();
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(CurrentCell, nullptr);
    EXPECT_EQ(LastSelectedCell, nullptr);
    EXPECT_FALSE(m_surface.Editing());
    EXPECT_TRUE(m_surface.SelectCells().isEmpty());
}

TEST_F(SurfaceEditTest, AddInsertAndDeleteCells)
{
    m_surface.NewTable(2, 2);
    setTexts({{"a", "b"}, {"c", "d"}});
    select({{0, 0}});
    m_surface.AddCell();
    ASSERT_EQ(cellCount(0), 3);
    // The added cell starts at 691, the right end of the full row; the existing cells are not
    // narrowed to make room.
    EXPECT_EQ(cell(0, 2)->CellLeft(), 77 + 614);
    EXPECT_EQ(cell(0, 2)->CellText(), "");

    m_surface.InsertCell();
    ASSERT_EQ(cellCount(0), 4);
    EXPECT_EQ(cell(0, 0)->CellText(), "");
    // The empty cell goes in before the selected "a" and pushes it right by 307 pixels.
    EXPECT_EQ(cell(0, 1)->CellText(), "a");
    EXPECT_EQ(cell(0, 1)->CellLeft(), 77 + 307);

    // Deleting a merged cell takes the merged cells with it; a row left empty goes too.
    m_surface.FreeAllLines();
    m_surface.NewTable(1, 3);
    select({{0, 0}, {1, 0}});
    m_surface.CombineCell();
    // The merge covers rows 0 and 1 of a one-column table, so both rows end up empty and are
    // removed, and the third remains.
    m_surface.DeleteCell();
    EXPECT_EQ(rowCount(), 1);
    EXPECT_TRUE(m_surface.SelectCells().isEmpty());
    EXPECT_EQ(CurrentCell, nullptr);
}

// The widths add up to 181, and 181 / 3 is not whole: two cells get 60 and the last takes the
// remaining 61.
TEST_F(SurfaceEditTest, ShareAlikeKeepsTheSum)
{
    m_surface.NewTable(3, 1);
    cell(0, 0)->setCellWidth(50);
    cell(0, 1)->setCellWidth(60);
    cell(0, 2)->setCellWidth(71);
    select({{0, 0}, {0, 1}, {0, 2}});
    m_surface.ShareAlikeCell();
    EXPECT_EQ(cell(0, 0)->CellWidth(), 60);
    EXPECT_EQ(cell(0, 1)->CellWidth(), 60);
    EXPECT_EQ(cell(0, 2)->CellWidth(), 61);
}

TEST_F(SurfaceEditTest, SplitReleasesTheMergedCells)
{
    m_surface.NewTable(1, 2);
    select({{0, 0}, {1, 0}});
    m_surface.CombineCell();
    EXPECT_TRUE(m_surface.CanSplit());
    // The owner is still selected after the merge. Both ends of the link are cleared: the owner's
    // list and the lower cell's owner pointer.
    m_surface.SplitCell();
    EXPECT_EQ(cell(0, 0)->OwnedCellCount(), 0);
    EXPECT_EQ(cell(1, 0)->OwnerCell(), nullptr);
    EXPECT_FALSE(m_surface.CanSplit());
}

TEST_F(SurfaceEditTest, FormattingAppliesToEverySelectedCell)
{
    m_surface.NewTable(3, 1);
    // NewTable turned editing on. It is turned off here so that the check below shows that
    // formatting turns it on again.
    m_surface.setEditing(false);
    select({{0, 0}, {0, 2}});
    m_surface.SetCellColor(0x0000FF, 0x00FF00);
    m_surface.SetCellAlign(2, 0);
    m_surface.SetCellDiagonal(CellDiagonal::TopLeftToBottomRight);
    m_surface.SetCellLines(false, true, false, true, 0, 1, 0, 1);
    LogFontW font = DefaultCellFont();
    font.lfWeight = 700;
    m_surface.SetCellFont(font);
    for (int c : {0, 2}) {
        EXPECT_EQ(cell(0, c)->TextColor(), 0x0000FFu);
        EXPECT_EQ(cell(0, c)->BkColor(), 0x00FF00u);
        EXPECT_EQ(cell(0, c)->HorzAlign(), 2);
        EXPECT_EQ(cell(0, c)->VertAlign(), 0);
        EXPECT_EQ(cell(0, c)->Diagonal(), CellDiagonal::TopLeftToBottomRight);
        EXPECT_FALSE(cell(0, c)->LeftLine());
        EXPECT_EQ(cell(0, c)->LogFont().lfWeight, 700);
    }
    // The middle cell was not selected and serves as the control: it must keep its defaults.
    EXPECT_EQ(cell(0, 1)->BkColor(), NoFillColor);
    EXPECT_TRUE(cell(0, 1)->LeftLine());
    EXPECT_TRUE(m_surface.Editing());
    ASSERT_TRUE(m_surface.getcellfont().has_value());
    EXPECT_TRUE(m_surface.getcellfont()->bold());

    // Works on the cell passed in, not on the selection; cell (0, 1) is not selected here.
    m_surface.SetIsBarCode(cell(0, 1), 3);
    EXPECT_EQ(cell(0, 1)->CellType(), IsBarCode);
    EXPECT_EQ(cell(0, 1)->BarCodeStep(), 3);
}

// A failed load has to fill the error text and leave the cell a text cell.
TEST_F(SurfaceEditTest, LoadBmpRefusesWhatIsNoPicture)
{
    m_surface.NewTable(1, 1);
    QString error;
    EXPECT_FALSE(m_surface.LoadBmp(cell(0, 0), QStringLiteral("/nonexistent/none.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(cell(0, 0)->CellType(), IsText);
}

} // namespace

namespace {

// The mouse at scale 100 (page pixels are widget pixels).
class SurfaceMouseTest : public SurfaceEditTest
{
protected:
    void SetUp() override
    {
        m_surface.show();
        m_surface.NewTable(3, 2);
        // Clears the selection, since several tests depend on which cells are selected when a drag
        // starts.
        m_surface.RemoveAllSelectedCell();
    }
    QPoint middle(int row, int col) const { return cell(row, col)->CellRect().toQRect().center(); }
    // Sends a stop halfway, so the surface sees movement before the end point. The modifiers go
    // with the press and the release, not with the moves.
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(&m_surface, Qt::LeftButton, mods, from);
        QTest::mouseMove(&m_surface, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(&m_surface, to);
        QTest::mouseRelease(&m_surface, Qt::LeftButton, mods, to);
    }
};

TEST_F(SurfaceMouseTest, BandSelectsTheCellsItMeets)
{
    drag(middle(0, 0), middle(1, 1));
    EXPECT_EQ(m_surface.SelectCells().size(), 4);
    for (auto [r, c] : {std::pair {0, 0}, {0, 1}, {1, 0}, {1, 1}})
        EXPECT_TRUE(m_surface.IsCellSelected(cell(r, c))) << r << "," << c;
    EXPECT_FALSE(m_surface.IsMouseCaptured());

    // Shift keeps what was selected; a plain click starts again.
    QTest::mouseClick(&m_surface, Qt::LeftButton, Qt::ShiftModifier, middle(0, 2));
    EXPECT_EQ(m_surface.SelectCells().size(), 5);
    // With Control added to Shift the five selected cells are dropped and the clicked one alone
    // remains.
    QTest::mouseClick(&m_surface, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, middle(1, 2));
    EXPECT_EQ(m_surface.SelectCells(), QList<TReportCell *> {cell(1, 2)});
    EXPECT_EQ(CurrentCell, cell(1, 2));

    // A band that shrinks back unselects the cells it left.
    drag(middle(0, 0), middle(0, 1));
    EXPECT_EQ(m_surface.SelectCells().size(), 2);
}

TEST_F(SurfaceMouseTest, RowBorderDragStopsFiveBelowTheRowTop)
{
    const TReportLine *row = m_surface.LineList().at(0);
    const int top = row->LineTop();
    const int bottom = cell(0, 0)->CellRect().Bottom;
    const int x = middle(0, 0).x();
    // The press is one pixel inside the cell, near enough to catch the border. The border then
    // lands on the release point itself, with no offset for that pixel.
    drag(QPoint(x, bottom - 1), QPoint(x, bottom + 30));
    EXPECT_EQ(row->LineHeight(), bottom + 30 - top);
    EXPECT_EQ(m_surface.LineList().at(1)->LineTop(), bottom + 30);

    // Dragged above its top the row keeps 5 pixels (its text still needs its measured height).
    drag(QPoint(x, cell(0, 0)->CellRect().Bottom - 1), QPoint(x, top - 40));
    // The dragged height and the shown height are separate: the drag stores 5, while the row is
    // still laid out at its minimum height.
    EXPECT_EQ(row->DragHeight(), 5);
    EXPECT_EQ(row->LineHeight(), row->MinHeight());
    EXPECT_TRUE(m_surface.SelectCells().isEmpty()) << "a border drag selects nothing";
}

TEST_F(SurfaceMouseTest, ColumnBorderDragMovesTheNeighbourWithinLimits)
{
    const int edge = cell(0, 0)->CellRect().Right;
    const int y = middle(0, 0).y();
    // The edge is at 77 + 205 = 282 and goes to 322. The first cell gains the 40 pixels that its
    // neighbour loses, 245 against 165.
    drag(QPoint(edge - 1, y), QPoint(edge + 40, y));
    // Nothing selected: the border moves in every row.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(cell(r, 0)->CellWidth(), 205 + 40);
        EXPECT_EQ(cell(r, 1)->CellWidth(), 205 - 40);
        EXPECT_EQ(cell(r, 1)->CellLeft(), 77 + 205 + 40);
    }
    // Not nearer than 10 pixels to the neighbour's right edge.
    const int neighbourRight = cell(0, 1)->CellRect().Right;
    // The edges are read again because the first drag moved them. The neighbour ends at 487, so
    // the border stops at 477 however far the mouse goes.
    drag(QPoint(cell(0, 0)->CellRect().Right - 1, y), QPoint(neighbourRight + 100, y));
    EXPECT_EQ(cell(0, 0)->CellRect().Right, neighbourRight - 10);
    EXPECT_EQ(cell(0, 1)->CellWidth(), 10);
}

TEST_F(SurfaceMouseTest, ColumnDragThatWouldCutAMergedNeighbourIsRefused)
{
    // Merges the second column over both rows. Moving its left edge in the first row alone would
    // put it out of line with cell (1, 0) below, so the drag must change nothing.
    select({{0, 1}, {1, 1}});
    m_surface.CombineCell();
    // Only the first row's border moves (its cell is selected), and its neighbour reaches
    // into the second row.
    select({{0, 0}});
    const int edge = cell(0, 0)->CellRect().Right;
    const int y = middle(0, 0).y();
    drag(QPoint(edge - 1, y), QPoint(edge + 30, y));
    EXPECT_EQ(cell(0, 0)->CellWidth(), 205);
    EXPECT_EQ(cell(0, 1)->CellWidth(), 205);
    EXPECT_EQ(cell(1, 0)->CellWidth(), 205);
}

TEST_F(SurfaceMouseTest, DoubleClickOpensTheEditorThatWritesThrough)
{
    QTest::mouseDClick(&m_surface, Qt::LeftButton, {}, middle(0, 1));
    ASSERT_NE(m_surface.Editor(), nullptr);
    EXPECT_EQ(m_surface.EditCell(), cell(0, 1));
    TypeText(m_surface.Editor(), QStringLiteral("合计"));
    EXPECT_EQ(cell(0, 1)->CellText(), "合计");

    // The editor holds 3000 characters; more is refused and the text stays.
    m_surface.Editor()->setPlainText(QString(3000, u'x'));
    // Exactly 3000 characters are still accepted, which sets the text that the two refused ones
    // below must leave in place.
    EXPECT_EQ(cell(0, 1)->CellText().size(), 3000);
    m_surface.Editor()->setPlainText(QString(3001, u'x'));
    EXPECT_EQ(cell(0, 1)->CellText().size(), 3000);
    // ... and 5000 bytes in the template's code page.
    m_surface.Editor()->setPlainText(QString(2501, u'汉'));
    // 2501 characters are below the 3000 limit, but at two bytes each they make 5002 bytes, so the
    // byte limit refuses them.
    EXPECT_EQ(cell(0, 1)->CellText().size(), 3000);

    // The next press closes it.
    QTest::mouseClick(&m_surface, Qt::LeftButton, {}, middle(1, 0));
    EXPECT_EQ(m_surface.Editor(), nullptr);
    EXPECT_EQ(m_surface.EditCell(), nullptr);

    // No editor on a cell of 10 pixels.
    cell(1, 2)->setCellWidth(10);
    // Brings the layout up to date with the new width before middle() reads the cell's rectangle
    // for the click.
    m_surface.UpdateLines(true);
    QTest::mouseDClick(&m_surface, Qt::LeftButton, {}, middle(1, 2));
    EXPECT_EQ(m_surface.Editor(), nullptr);
}

// At 50 percent the 768-pixel page is 384 wide, and widget points no longer match page pixels. The
// press is used up by going back to 100, so the cell under it is not selected.
TEST_F(SurfaceMouseTest, PressAtAnotherScaleOnlyReturnsToFullSize)
{
    m_surface.SetScale(50);
    EXPECT_EQ(m_surface.width(), 384);
    QTest::mouseClick(&m_surface, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(m_surface.ReportScale(), 100);
    EXPECT_TRUE(m_surface.SelectCells().isEmpty());
}

} // namespace
