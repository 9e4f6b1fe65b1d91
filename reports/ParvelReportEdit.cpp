// Editing of the design surface: the selection, the row and cell operations and
// the formatting the designer's commands apply to the selected cells.
#include "reports/ParvelReport.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <map>

// The neighbour is found by position in the row's cell list, not by coordinates. A cell without a
// row, or the last one in its row, has none and gives null.
TReportCell *TParvelReport::rightNeighbour(const TReportCell *cell)
{
    const TReportLine *line = cell->OwnerLine();
    if (!line)
        return nullptr;
    const qsizetype i = line->Cells().indexOf(cell);
    return i >= 0 && i + 1 < line->Cells().size() ? line->Cells().at(i + 1) : nullptr;
}

// Page to widget coordinates at a zoom in percent. Truncation can lose part of a pixel at both
// ends, so one is added to each size: at 150, Left 11 and width 21 give 16 and 31 + 1 = 32, which
// still reaches the true right edge at 48.
QRect TParvelReport::toWidget(const ReportRect &r) const
{
    const double zoom = m_reportScale / 100.0;
    return QRect(int(r.Left * zoom), int(r.Top * zoom), int(r.width() * zoom) + 1, int(r.height() * zoom) + 1);
}

// Reverse of toWidget for a mouse position, but rounded to the nearest unit: at 150, widget x 100
// is 66.67 and becomes page x 67.
QPoint TParvelReport::toPage(const QPoint &p) const
{
    if (m_reportScale == 100)
        return p;
    return QPoint(qRound(p.x() * 100.0 / m_reportScale), qRound(p.y() * 100.0 / m_reportScale));
}

// The margin grow is in page units and is added before the zoom, so it scales with the cell.
void TParvelReport::invalidateCell(const TReportCell *cell, int grow)
{
    if (!cell)
        return;
    ReportRect r = cell->CellRect();
    r.Left -= grow;
    r.Top -= grow;
    r.Right += grow;
    r.Bottom += grow;
    update(toWidget(r));
}

// Refusing null and duplicates keeps each cell in the selection once. The order of selecting is
// kept too, and it matters: InsertLine, PasteLine and getcellfont work from the first selected
// cell, while m_cellFontD follows the one added last.
bool TParvelReport::AddSelectedCell(TReportCell *Cell)
{
    if (!Cell || m_selectCells.contains(Cell))
        return false;
    m_selectCells.append(Cell);
    CurrentCell = Cell;
    LastSelectedCell = Cell;
    m_cellFontD = Cell->LogFont();
    invalidateCell(Cell);
    return true;
}

// CurrentCell and LastSelectedCell are left as they are, so either may name a cell that is no
// longer selected.
bool TParvelReport::RemoveSelectedCell(TReportCell *Cell)
{
    if (!Cell || !m_selectCells.contains(Cell))
        return false;
    invalidateCell(Cell);
    m_selectCells.removeAll(Cell);
    return true;
}

void TParvelReport::RemoveAllSelectedCell()
{
    while (!m_selectCells.isEmpty())
        RemoveSelectedCell(m_selectCells.last());
}

bool TParvelReport::IsCellSelected(const TReportCell *Cell) const
{
    return Cell && m_selectCells.contains(Cell);
}

// The point is in page coordinates. A cell covered by a merge answers with its owner, so a merged
// area acts as one cell wherever it is hit.
TReportCell *TParvelReport::CellFromPoint(const QPoint &point) const
{
    TReportCell *found = nullptr;
    for (const TReportLine *line : m_lineList) {
        // Both ends are inclusive, so neighbouring rows share their border: with rows at 0 to 30
        // and 30 to 60, y = 30 is tried in both. The break below leaves the inner loop only, and a
        // hit in the later row replaces the earlier one.
        if (point.y() < line->LineTop() || point.y() > line->LineTop() + line->LineHeight())
            continue;
        for (TReportCell *cell : line->Cells()) {
            if (cell->CellRect().contains(point.x(), point.y())) {
                found = cell->OwnerCell() ? cell->OwnerCell() : cell;
                break;
            }
        }
    }
    return found;
}

// An empty selection is allowed as well, since AddLine appends at the end and needs no target
// cell.
bool TParvelReport::CanAdd() const
{
    return m_selectCells.size() <= 1;
}

bool TParvelReport::CanInsert() const
{
    return !m_selectCells.isEmpty();
}

// Only a cell that owns others can be split, which means a merge across rows. A merge within one
// row frees the absorbed cells in CombineCell, so there is nothing left to release.
bool TParvelReport::CanSplit() const
{
    return m_selectCells.size() == 1 && m_selectCells.first()->OwnedCellCount() > 0;
}

void TParvelReport::NewTable(int ColNumber, int RowNumber)
{
    if (!m_lineList.isEmpty()) {
        ReportWarning(QStringLiteral("警告"), QStringLiteral("关闭正在编辑的文件后，才能建立新表格。"));
        return;
    }
    // A table needs at least one row of one cell.
    if (ColNumber < 1 || RowNumber < 1)
        return;
    auto *line = new TReportLine;
    line->setParvelReport(this);
    line->setLineTop(m_topMargin);
    line->CreateLine(m_leftMargin, ColNumber, m_pageWidth - m_leftMargin - m_rightMargin);
    line->setIndex(0);
    line->setBandPrintProPerty(QStringLiteral("Var"));
    m_lineList.append(line);
    // The first row is already in the list, so AddLine copies it instead of calling NewTable
    // again. RowNumber 3 runs this twice.
    for (int i = 1; i < RowNumber; ++i)
        AddLine();
    m_editing = true;
    UpdateLines(true);
}

void TParvelReport::AddLine()
{
    if (!CanAdd())
        return;
    // NewTable(1, 1) makes the single row itself, so nothing more is added after it.
    if (m_lineList.isEmpty()) {
        NewTable(1, 1);
        return;
    }
    const TReportLine *last = m_lineList.last();
    auto *line = new TReportLine;
    line->setParvelReport(this);
    line->setLineTop(last->LineTop() + last->LineHeight());
    line->CopyLine(last, false);
    m_lineList.append(line);
    line->setIndex(int(m_lineList.size()) - 1);
    line->setBandPrintProPerty(QStringLiteral("Var"));
    m_editing = true;
    UpdateLines(false);
}

// The new row goes above the row of the first selected cell: it takes that row's index and top,
// and the target moves down by one.
void TParvelReport::InsertLine()
{
    if (!CanInsert())
        return;
    if (m_lineList.isEmpty()) {
        NewTable(1, 1);
        return;
    }
    TReportLine *target = m_selectCells.first()->OwnerLine();
    const qsizetype at = m_lineList.indexOf(target);
    if (at < 0)
        return;
    auto *line = new TReportLine;
    line->setParvelReport(this);
    line->setLineTop(target->LineTop());
    line->CopyLine(target, true);
    m_lineList.insert(at, line);
    line->setIndex(int(at));
    line->setBandPrintProPerty(QStringLiteral("Var"));
    // The copy serves for its layout only. Binding, contents and text are emptied so that the new
    // row does not repeat the data of the row it was made from.
    for (TReportCell *cell : std::as_const(line->Cells())) {
        cell->setCellPrintProperty(CellBinding::None);
        cell->setCellPrintContain(QString());
        cell->setCellText(QString());
    }
    m_editing = true;
    UpdateLines(false);
}

// Works like InsertLine, but the model is the row of CopyCell instead of the target, and the new
// cells are not emptied afterwards.
void TParvelReport::PasteLine()
{
    if (!CopyCell || m_selectCells.isEmpty() || !CopyCell->OwnerLine())
        return;
    TReportLine *target = m_selectCells.first()->OwnerLine();
    const qsizetype at = m_lineList.indexOf(target);
    if (at < 0)
        return;
    auto *line = new TReportLine;
    line->setParvelReport(this);
    line->setLineTop(target->LineTop());
    line->CopyLine(CopyCell->OwnerLine(), true);
    m_lineList.insert(at, line);
    line->setIndex(int(at));
    line->setBandPrintProPerty(QStringLiteral("Var"));
    m_editing = true;
    UpdateLines(false);
}

// Cuts the row's cells out of all merges before the row is deleted, so that no cell in another row
// keeps a link to one that is gone. The index must be valid, and DeleteLine clears the selection
// before calling this.
void TParvelReport::freeLineAt(int index)
{
    TReportLine *line = m_lineList.at(index);
    // The area has to be read while the row still exists. It is one pixel larger to the right and
    // below.
    update(toWidget(line->PrevLineRect()).adjusted(0, 0, 1, 1));
    for (TReportCell *cell : std::as_const(line->Cells())) {
        if (TReportCell *owner = cell->OwnerCell())
            owner->RemoveOwnedCell(cell);
        if (cell->OwnedCellCount() > 0) {
            invalidateCell(cell);
            cell->RemoveAllOwnedCell();
        }
        ForgetCell(cell);
    }
    m_lineList.removeAt(index);
    delete line;
}

void TParvelReport::DeleteLine()
{
    if (m_selectCells.isEmpty())
        return;
    // Several selected cells can lie in one row, so each row index is taken once. Indexes are
    // collected before anything is deleted because the selection is emptied on the way.
    QList<int> rows;
    for (const TReportCell *cell : std::as_const(m_selectCells)) {
        const int i = int(m_lineList.indexOf(cell->OwnerLine()));
        if (i >= 0 && !rows.contains(i))
            rows.append(i);
    }
    // Highest index first, so a removal does not shift the rows still to go: for rows 1 and 3, row
    // 3 is freed and 1 remains valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int i : std::as_const(rows)) {
        // Deselecting reads the rectangle of each cell, so it must happen before the cells go.
        // From the second round on the selection is already empty.
        RemoveAllSelectedCell();
        freeLineAt(i);
    }
    // With the last row gone there is no cell to be current, and the report counts as unedited.
    if (m_lineList.isEmpty()) {
        CurrentCell = nullptr;
        UpdateLines(false);
        m_editing = false;
        return;
    }
    // value(0) gives null instead of failing when the row has no cells.
    CurrentCell = m_lineList.last()->Cells().value(0);
    m_editing = true;
    UpdateLines(false);
}

// The selected cell only names the row. The copy is made from the row's last cell and placed at
// its right edge: a last cell at 200 with width 80 puts the new one at 280.
void TParvelReport::AddCell()
{
    if (m_selectCells.size() != 1)
        return;
    TReportLine *line = m_selectCells.first()->OwnerLine();
    if (!line || line->Cells().isEmpty())
        return;
    const TReportCell *last = line->Cells().last();
    auto *cell = new TReportCell;
    cell->setOwnerLine(line);
    cell->CopyCell(last, false);
    cell->setCellLeft(last->CellLeft() + last->CellWidth());
    line->appendCell(cell);
    m_editing = true;
    UpdateLines(false);
}

// The copy takes the list position of the selected cell, which moves one place to the right.
void TParvelReport::InsertCell()
{
    if (m_selectCells.size() != 1)
        return;
    TReportCell *selected = m_selectCells.first();
    TReportLine *line = selected->OwnerLine();
    if (!line)
        return;
    auto *cell = new TReportCell;
    cell->setOwnerLine(line);
    cell->CopyCell(selected, false);
    line->insertCell(int(line->Cells().indexOf(selected)), cell);
    m_editing = true;
    UpdateLines(false);
}

// Undoes the merge links in both directions, then drops other references and the row's entry, and
// deletes last. The repaint needs the cell's rectangle and so comes before the delete. A row left
// empty stays in the report; DeleteCell removes such rows itself.
void TParvelReport::freeCell(TReportCell *cell)
{
    if (TReportCell *owner = cell->OwnerCell())
        owner->RemoveOwnedCell(cell);
    cell->RemoveAllOwnedCell();
    invalidateCell(cell);
    ForgetCell(cell);
    if (TReportLine *line = cell->OwnerLine())
        line->Cells().removeAll(cell);
    delete cell;
}

void TParvelReport::DeleteCell()
{
    // The loop runs over a copy, so it does not depend on what freeing a cell does to
    // m_selectCells.
    const QList<TReportCell *> selected = m_selectCells;
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        TReportCell *cell = *it;
        // The list is copied before the links are cut. Deleting a merged cell also deletes the
        // cells it covers in other rows.
        const QList<TReportCell *> owned = cell->CellsList();
        cell->RemoveAllOwnedCell();
        for (TReportCell *c : owned)
            freeCell(c);
        freeCell(cell);
    }
    m_selectCells.clear();
    UpdateLines(false);
    // Runs backwards so that takeAt does not shift rows that are still to be checked.
    for (int i = int(m_lineList.size()) - 1; i >= 0; --i) {
        if (m_lineList.at(i)->Cells().isEmpty())
            delete m_lineList.takeAt(i);
    }
    m_editing = true;
    UpdateLines(true);
}

// Merges in two steps. Within each row the cells are fused into the leftmost one, which takes
// their total width; then the remaining cells of the lower rows become owned by the one in the top
// row. Widths 40 and 60 above a cell of 100 give two cells of 100, the upper owning the lower.
void TParvelReport::CombineCell()
{
    if (m_selectCells.size() < 2)
        return;
    const QList<TReportCell *> before = m_selectCells;
    // Cells covered by an already merged cell join in, so that their rows take part in the
    // comparison of edges below.
    for (const TReportCell *cell : before) {
        for (TReportCell *owned : cell->CellsList()) {
            if (!m_selectCells.contains(owned))
                m_selectCells.append(owned);
        }
    }
    // The selected cells of each row, left to right, rows in order.
    std::map<int, QList<TReportCell *>> rows;
    for (TReportCell *cell : std::as_const(m_selectCells))
        rows[int(m_lineList.indexOf(cell->OwnerLine()))].append(cell);
    bool first = true;
    int left = 0, right = 0;
    for (auto &[index, cells] : rows) {
        std::sort(cells.begin(), cells.end(), [](auto *a, auto *b) { return a->CellLeft() < b->CellLeft(); });
        const int l = cells.first()->CellLeft();
        const int r = cells.last()->CellLeft() + cells.last()->CellWidth();
        // Each row must span the same left and right edge, and a cell whose row is not in the list
        // has index -1. Nothing has been freed yet, so restoring the selection leaves the report
        // as it was.
        if (index < 0 || (!first && (l != left || r != right))) {
            m_selectCells = before;
            return;
        }
        first = false;
        left = l;
        right = r;
    }
    QList<TReportCell *> kept;
    for (auto &[index, cells] : rows) {
        TReportCell *keep = cells.first();
        int width = keep->CellWidth();
        for (int i = 1; i < cells.size(); ++i) {
            width += cells.at(i)->CellWidth();
            freeCell(cells.at(i));
        }
        keep->setCellWidth(width);
        kept.append(keep);
    }
    // The map is ordered by row index, so the first kept cell belongs to the uppermost row.
    TReportCell *top = kept.first();
    for (int i = 1; i < kept.size(); ++i) {
        TReportCell *cell = kept.at(i);
        // A cell from an earlier merge leaves its old owner first, so that it never has two.
        if (cell->OwnerCell() && cell->OwnerCell() != top)
            cell->OwnerCell()->RemoveOwnedCell(cell);
        top->AddOwnedCell(cell);
    }
    // Emptied without visiting the cells, as some that were selected may have been freed by now.
    m_selectCells.clear();
    AddSelectedCell(top);
    m_editing = true;
    UpdateLines(true);
    update();
}

// Releases the cells covered in other rows. Cells fused sideways do not come back, because
// CombineCell deleted them.
void TParvelReport::SplitCell()
{
    if (!CanSplit())
        return;
    TReportCell *cell = m_selectCells.first();
    RemoveAllSelectedCell();
    AddSelectedCell(cell);
    // The covered cells are repainted while the list still names them.
    for (const TReportCell *owned : cell->CellsList())
        invalidateCell(owned);
    cell->RemoveAllOwnedCell();
    m_editing = true;
    UpdateLines(true);
}

// Divides a cell into Number cells side by side. When it covers cells in lower rows, these are
// divided the same way, so each part becomes a merged column of its own.
void TParvelReport::VSplitCell(int Number)
{
    if (m_selectCells.size() != 1 || Number < 1)
        return;
    TReportCell *cell = m_selectCells.first();
    // The number of parts is limited to about one per 12 pixels: for a width of 100, 100 / 12 =
    // 8.33 allows 8, even if 10 are asked for.
    const int n = qMin(Number, TruncPlusHalf(cell->CellWidth() / 12.0));
    // A cell under six pixels cannot be split at all.
    if (n < 1)
        return;
    const int w = TruncPlusHalf(double(cell->CellWidth()) / n);
    const QList<TReportCell *> owned = cell->CellsList();
    cell->setCellWidth(w);
    for (TReportCell *o : owned)
        o->setCellWidth(w);

    // New cells go directly after the one they copy, in its own row.
    auto copyAfter = [](TReportCell *source, int k) {
        TReportLine *line = source->OwnerLine();
        auto *copy = new TReportCell;
        copy->setOwnerLine(line);
        copy->CopyCell(source, false);
        // A copy that comes with an owner is detached, since it has to join the top cell of its
        // own column.
        if (TReportCell *owner = copy->OwnerCell())
            owner->RemoveOwnedCell(copy);
        copy->setCellWidth(source->CellWidth());
        line->insertCell(int(line->Cells().indexOf(source)) + k, copy);
        return copy;
    };
    for (int k = 1; k < n; ++k) {
        TReportCell *top = copyAfter(cell, k);
        for (TReportCell *o : owned)
            top->AddOwnedCell(copyAfter(o, k));
    }
    m_editing = true;
    UpdateLines(true);
}

// Evens out the widths while keeping their sum. The remainder goes to the cell selected last, not
// the rightmost: a sum of 100 over three cells gives 33, 33 and 34.
void TParvelReport::ShareAlikeCell()
{
    if (m_selectCells.isEmpty())
        return;
    int sum = 0;
    for (const TReportCell *cell : std::as_const(m_selectCells))
        sum += cell->CellWidth();
    const int k = int(m_selectCells.size());
    const int each = sum / k;
    for (int i = 0; i < k; ++i)
        m_selectCells.at(i)->setCellWidth(i + 1 < k ? each : sum - each * (k - 1));
    m_editing = true;
    UpdateLines(false);
    CalcWndSize();
    update();
}

void TParvelReport::SetCellLines(bool bLeftLine, bool bTopLine, bool bRightLine, bool bBottomLine, int nLeftLineWidth,
    int nTopLineWidth, int nRightLineWidth, int nBottomLineWidth)
{
    for (TReportCell *cell : std::as_const(m_selectCells)) {
        cell->setLeftLine(bLeftLine);
        cell->setTopLine(bTopLine);
        cell->setRightLine(bRightLine);
        cell->setBottomLine(bBottomLine);
        cell->setLeftLineWidth(nLeftLineWidth);
        cell->setTopLineWidth(nTopLineWidth);
        cell->setRightLineWidth(nRightLineWidth);
        cell->setBottomLineWidth(nBottomLineWidth);
        // Repaints one unit beyond the cell so that lines on its edge are covered.
        invalidateCell(cell, 1);
    }
    m_editing = m_editing || !m_selectCells.isEmpty();
    UpdateLines(false);
}

void TParvelReport::SetCellAlign(int NewHorzAlign, int NewVertAlign)
{
    for (TReportCell *cell : std::as_const(m_selectCells)) {
        cell->setHorzAlign(NewHorzAlign);
        cell->setVertAlign(NewVertAlign);
        // Recalculated first, because invalidateCell reads the cell's rectangle.
        cell->CalcCellRect();
        invalidateCell(cell);
    }
    // A changed alignment is a change of the template like any other: closing asks about it.
    m_editing = m_editing || !m_selectCells.isEmpty();
    UpdateLines(false);
}

// A repaint is enough here. SetCellFont also runs UpdateLines, since a font can change the space
// the text needs.
void TParvelReport::SetCellColor(quint32 NewTextColor, quint32 NewBackColor)
{
    for (TReportCell *cell : std::as_const(m_selectCells)) {
        cell->setTextColor(NewTextColor);
        cell->setBkColor(NewBackColor);
        invalidateCell(cell);
    }
    m_editing = true;
}

void TParvelReport::SetCellDiagonal(quint32 NewDiagonal)
{
    for (TReportCell *cell : std::as_const(m_selectCells)) {
        cell->setDiagonal(NewDiagonal);
        invalidateCell(cell);
    }
    m_editing = m_editing || !m_selectCells.isEmpty();
}

void TParvelReport::SetCellFont(const LogFontW &CellFont)
{
    for (TReportCell *cell : std::as_const(m_selectCells)) {
        cell->setLogFont(CellFont);
        invalidateCell(cell, 1);
    }
    m_editing = true;
    UpdateLines(false);
}

void TParvelReport::SetCellText(const QString &CellText)
{
    for (TReportCell *cell : std::as_const(m_selectCells)) {
        // Emptied first so that an unchanged text is measured again.
        cell->setCellText(QString());
        cell->setCellText(CellText);
        invalidateCell(cell);
    }
    UpdateLines(false);
}

// Row and column count from zero, and the column is the position in the row's list, so covered
// cells count too. Positions outside the table are ignored.
void TParvelReport::SetCellText1(int xRow, int xCol, const QString &CellText)
{
    if (xRow < 0 || xRow >= m_lineList.size())
        return;
    TReportCell *cell = m_lineList.at(xRow)->Cells().value(xCol);
    if (!cell)
        return;
    cell->setCellText(CellText);
    invalidateCell(cell);
    UpdateLines(false);
}

// The file is decoded before the cell is touched, so an unreadable picture leaves the cell's type
// and contents unchanged. errorText may be null.
bool TParvelReport::LoadBmp(TReportCell *ThisCell, const QString &filename, QString *errorText)
{
    if (!ThisCell)
        return false;
    QImageReader reader(filename);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (errorText)
            *errorText = QStringLiteral("无法读取图片文件 %1：%2").arg(filename, reader.errorString());
        return false;
    }
    ThisCell->setCellType(IsBmp);
    // Icons come with transparency; the picture cell keeps an opaque bitmap of the icon's size.
    QImage bitmap(image.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        QPainter painter(&bitmap);
        painter.drawImage(0, 0, image);
    }
    ThisCell->setCellBmp(bitmap);
    m_editing = true;
    invalidateCell(ThisCell);
    update();
    return true;
}

void TParvelReport::SetIsBarCode(TReportCell *ThisCell, int BarCodeStep)
{
    if (!ThisCell)
        return;
    ThisCell->setCellType(IsBarCode);
    ThisCell->setBarCodeStep(BarCodeStep);
    m_editing = true;
    invalidateCell(ThisCell);
    update();
}

// Takes the font of the first selected cell, even if the others differ. No value means that
// nothing is selected.
std::optional<QFont> TParvelReport::getcellfont() const
{
    if (m_selectCells.isEmpty())
        return std::nullopt;
    return FontFromLogFont(m_selectCells.first()->LogFont());
}
