// The mouse on the design surface: selecting cells by click and band, dragging row
// and column borders, and the in-place text editor.
#include "reports/ParvelReport.h"

#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include "platform/GbkCodec.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>

namespace {

// The key state of a mouse message: left button 1, Shift 4, Ctrl 8.
quint8 keyState(const QMouseEvent *event)
{
    // During a move button() is NoButton, so buttons() is what tells that the left button is still
    // held.
    quint8 state = 0;
    if (event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton)
        state |= 1;
    if (event->modifiers() & Qt::ShiftModifier)
        state |= 4;
    if (event->modifiers() & Qt::ControlModifier)
        state |= 8;
    return state;
}

// Counted in UTF-16 units of the editor's own text, where a line break is one character, not the
// two it takes in a cell.
constexpr int kEditorMaxChars = 3000;
// Left button 1 plus Shift 4, compared for equality: with Ctrl held as well the state is 13, which
// counts as a press without Shift.
constexpr quint8 kShiftLeft = 5;

// The editor shows line breaks as the edit control does; cells keep them as CR LF.
QString editorTextToCell(const QString &text)
{
    // Existing CR LF pairs go down to LF first; replacing LF directly would turn them into CR CR
    // LF. "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\n', QLatin1String("\r\n"));
    return out;
}

} // namespace

void TParvelReport::setMouseCursor(const QPoint &p)
{
    const TReportCell *cell = CellFromPoint(p);
    if (!cell) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // A border is caught from 3 pixels inside the cell: with Right at 200, x from 197 on shows the
    // column cursor. The right border is tested before the bottom one.
    const ReportRect r = cell->CellRect();
    if (r.Right - p.x() <= 3)
        setCursor(Qt::SizeHorCursor);
    else if (r.Bottom - p.y() > 3)
        setCursor(Qt::IBeamCursor);
    else
        setCursor(Qt::SizeVerCursor);
    // Merely hovering over a cell makes its font the current m_cellFont; over empty space the last
    // one stays.
    m_cellFont = cell->LogFont();
}

void TParvelReport::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint p = toPage(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // Null when the click hits no cell, so readers of CurrentCell have to test it.
        CurrentCell = CellFromPoint(p);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Editing happens at full size only: any other scale returns to it first.
    if (m_reportScale != 100) {
        // This press is used up by the change of scale: p was converted at the old scale and no
        // longer fits the page.
        SetScale(100);
        return;
    }
    TReportCell *cell = CellFromPoint(p);
    // The open text goes into its cell, and the rows are updated, before the press is measured
    // against the cell borders.
    CloseEditor();
    if (cell) {
        const ReportRect r = cell->CellRect();
        if (r.Bottom - p.y() < 4 || r.Right - p.x() <= 3) {
            StartMouseDrag(p);
            return;
        }
    }
    // Passing true selects the pressed cell at once and sets m_selectFlag, so releasing this press
    // opens no editor; a double click does that.
    StartMouseSelect(p, true, keyState(event));
}

void TParvelReport::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = toPage(event->position().toPoint());
    switch (m_mouseMode) {
    case MouseMode::Select:
        if (m_selectFlag) {
            AddSelectedCell(m_pressCell);
            MouseMoveHandler(p, keyState(event));
        } else if (CellFromPoint(p) != m_pressCell) {
            // A selection started without the flag becomes a band only when the pointer leaves the
            // pressed cell, so a small movement inside it still counts as a click. This move just
            // sets the flag; the next one selects.
            m_selectFlag = true;
        }
        return;
    case MouseMode::RowDrag:
    case MouseMode::ColumnDrag:
        // update() only schedules the repaint, so the rubber line is drawn at the m_dragPoint set
        // on the next line.
        update();
        m_dragPoint = clampDrag(p);
        return;
    case MouseMode::Idle:
        break;
    }
    setMouseCursor(p);
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint());
}

void TParvelReport::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const MouseMode mode = m_mouseMode;
    m_mouseMode = MouseMode::Idle;
    if (mode == MouseMode::Select) {
        // m_selectFlag still false means the pointer never left the pressed cell: a plain click. A
        // cell 10 wide is too narrow for an editor, one of 11 gets it.
        if (!m_selectFlag && m_pressCell && m_pressCell->CellWidth() > 10)
            OpenEditor(m_pressCell);
    } else if (mode != MouseMode::Idle) {
        // finishDrag tells a row drag from a column drag by m_mouseMode, so the mode is put back
        // for the call; left at Idle, a row drag would be handled as a column drag.
        m_mouseMode = mode;
        // The last clamped point is used, not the release position, which may lie outside the drag
        // limits.
        finishDrag(m_dragPoint);
        m_mouseMode = MouseMode::Idle;
    }
    m_pressCell = nullptr;
    m_dragCells.clear();
}

void TParvelReport::mouseDoubleClickEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends another release after the double click; in Idle mode that release neither opens an
    // editor nor finishes a drag.
    m_mouseMode = MouseMode::Idle;
    RemoveAllSelectedCell();
    TReportCell *cell = CellFromPoint(toPage(event->position().toPoint()));
    if (cell && cell->CellWidth() > 10)
        OpenEditor(cell, cell->CellType() == IsBarCode);
}

void TParvelReport::contextMenuEvent(QContextMenuEvent *event)
{
    TReportCell *cell = CellFromPoint(toPage(event->pos()));
    // A right click inside the selection keeps all of it for the menu; one elsewhere reduces the
    // selection to the cell under the pointer.
    if (!IsCellSelected(cell)) {
        RemoveAllSelectedCell();
        AddSelectedCell(cell);
    }
    if (PopupMenu)
        PopupMenu->exec(event->globalPos());
}

void TParvelReport::StartMouseSelect(const QPoint &point, bool bSelectFlag, quint8 shift_down)
{
    // Only Shift with the left button extends the selection; any other key state starts a new one.
    if (shift_down != kShiftLeft)
        RemoveAllSelectedCell();
    m_pressCell = CellFromPoint(point);
    if (bSelectFlag)
        AddSelectedCell(m_pressCell);
    // The fixed corner of the band; MouseMoveHandler spans from here to the pointer.
    m_mousePoint = point;
    m_selectFlag = bSelectFlag;
    m_shiftDown = shift_down;
    m_mouseMode = MouseMode::Select;
}

void TParvelReport::MouseMoveHandler(const QPoint &point, quint8 keyState)
{
    ReportRect band {qMin(m_mousePoint.x(), point.x()), qMin(m_mousePoint.y(), point.y()),
        qMax(m_mousePoint.x(), point.x()), qMax(m_mousePoint.y(), point.y())};
    // The band is at least one pixel in each direction, even for a straight movement: from (50,
    // 40) to (20, 40) it is Left 20, Top 40, Right 50, Bottom 41.
    band.Right = qMax(band.Right, band.Left + 1);
    band.Bottom = qMax(band.Bottom, band.Top + 1);
    if (keyState != kShiftLeft) {
        // Without Shift, cells the shrinking band has left are dropped again. The walk runs
        // backwards because a removal shortens the list and shifts only entries already visited.
        for (qsizetype i = m_selectCells.size() - 1; i >= 0; --i) {
            TReportCell *cell = m_selectCells.at(i);
            if (!cell->CellRect().intersects(band))
                RemoveSelectedCell(cell);
        }
    }
    for (const TReportLine *line : std::as_const(m_lineList)) {
        if (!line->PrevLineRect().intersects(band))
            continue;
        for (TReportCell *cell : line->Cells()) {
            if (!cell->CellRect().intersects(band) || IsCellSelected(cell))
                continue;
            // A cell covered by a merge is never selected itself; the owner that covers it is
            // selected in its place.
            AddSelectedCell(cell->OwnerCell() ? cell->OwnerCell() : cell);
        }
    }
}

void TParvelReport::StartMouseDrag(const QPoint &point)
{
    TReportCell *cell = CellFromPoint(point);
    if (!cell)
        return;
    m_pressCell = cell;
    m_mousePoint = point;
    m_dragCells.clear();
    const int edge = cell->CellLeft() + cell->CellWidth();
    // The bottom border is tested first, so a press in the corner, near both borders, drags the
    // row.
    if (qAbs(cell->CellRect().Bottom - point.y()) <= 3) {
        m_mouseMode = MouseMode::RowDrag;
        m_dragMin = cell->CellTop() + 5;
        m_dragMax = height() - 10;
        setCursor(Qt::SizeVerCursor);
    } else {
        m_mouseMode = MouseMode::ColumnDrag;
        const TReportCell *next = rightNeighbour(cell);
        // Both columns keep at least 10 pixels. A cell at 100 of width 80 beside one at 180 of
        // width 60 can have its border dragged between 110 and 230.
        m_dragMin = cell->CellLeft() + 10;
        m_dragMax = next ? next->CellLeft() + next->CellWidth() - 10 : width() - 10;
        // A selection touching this border limits the drag to selected cells and those left of a
        // selected one. Otherwise every cell whose right edge lies at exactly the same x moves
        // along, in all rows.
        const bool selectionDecides = !m_selectCells.isEmpty()
            && (IsCellSelected(cell) || IsCellSelected(next) || (next && IsCellSelected(next->OwnerCell())));
        for (const TReportLine *line : std::as_const(m_lineList)) {
            for (TReportCell *c : line->Cells()) {
                if (c->CellLeft() + c->CellWidth() != edge)
                    continue;
                if (!selectionDecides || IsCellSelected(c) || IsCellSelected(rightNeighbour(c)))
                    m_dragCells.append(c);
                if (selectionDecides)
                    break;
            }
        }
        // The limits shrink to the tightest pair among the dragged cells, so that the narrowest
        // cell or neighbour decides for all of them.
        for (const TReportCell *c : std::as_const(m_dragCells)) {
            m_dragMin = qMax(m_dragMin, c->CellLeft() + 10);
            if (const TReportCell *n = rightNeighbour(c))
                m_dragMax = qMin(m_dragMax, n->CellLeft() + n->CellWidth() - 10);
        }
        setCursor(Qt::SizeHorCursor);
    }
    // clampDrag reads the mode and both limits, so it can be called only after they are set above.
    m_dragPoint = clampDrag(point);
    update();
}

QPoint TParvelReport::clampDrag(const QPoint &point) const
{
    // The lower limit is applied last and wins when the two cross: with limits 110 and 90 the
    // result is 110. Only the coordinate being dragged is clamped.
    auto clamp = [this](int v) { return qMax(m_dragMin, qMin(v, m_dragMax)); };
    if (m_mouseMode == MouseMode::RowDrag)
        return QPoint(point.x(), clamp(point.y()));
    return QPoint(clamp(point.x()), point.y());
}

void TParvelReport::paintRubberLine(QPainter &painter) const
{
    if (m_mouseMode != MouseMode::RowDrag && m_mouseMode != MouseMode::ColumnDrag)
        return;
    // The pen is restored afterwards, so the dotted line leaves the caller's painter as it was.
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    if (m_mouseMode == MouseMode::RowDrag)
        painter.drawLine(0, m_dragPoint.y(), m_pageWidth, m_dragPoint.y());
    else
        painter.drawLine(m_dragPoint.x(), 0, m_dragPoint.x(), m_pageHeight);
    painter.restore();
}

void TParvelReport::finishDrag(const QPoint &point)
{
    update();
    TReportCell *cell = m_pressCell;
    if (!cell)
        return;
    if (m_mouseMode == MouseMode::RowDrag) {
        // A merged cell's bottom edge is that of its lowest owned cell's row.
        TReportCell *sized = cell;
        for (TReportCell *owned : cell->CellsList()) {
            if (owned->CellTop() > sized->CellTop())
                sized = owned;
        }
        sized->CalcMinCellHeight();
        TReportLine *line = sized->OwnerLine();
        // The height counts from the top of the resized row, not of the pressed cell: a line top
        // of 300 and a border dropped at 340 give 40.
        line->setLineHeight(point.y() - line->LineTop());
        UpdateLines(false);
        return;
    }
    // A copy, because the covered cells of each merged cell are added to it: they must take the
    // new width together with their owner.
    QList<TReportCell *> moving = m_dragCells;
    for (const TReportCell *c : m_dragCells) {
        for (TReportCell *owned : c->CellsList()) {
            if (!moving.contains(owned))
                moving.append(owned);
        }
    }
    if (moving.isEmpty())
        return;
    // Moving a border must not cut through a merged neighbour.
    const TReportCell *firstNext = rightNeighbour(moving.first());
    if (firstNext && firstNext->OwnerCell())
        return;
    // A neighbour reaching below the lowest moving cell also borders rows that stay put: with
    // lowest at 60 and a neighbour ending at 90 the drag is dropped. All neighbours are checked
    // before the first width changes, so a refused drag alters nothing.
    int lowest = 0;
    for (const TReportCell *c : std::as_const(moving))
        lowest = qMax(lowest, c->CellRect().Bottom);
    for (const TReportCell *c : std::as_const(moving)) {
        const TReportCell *n = rightNeighbour(c);
        if (n && n->CellRect().Bottom > lowest)
            return;
    }
    for (TReportCell *c : std::as_const(moving)) {
        // The neighbour gives up what the cell gains, so its right edge stays. A cell at 100 of
        // width 80 dragged to 200 has change 20 and width 100; the neighbour goes from 180 and 60
        // to 200 and 40, still ending at 240.
        const int change = point.x() - c->CellLeft() - c->CellWidth();
        // Invalidated before and after resizing, so that both the old and the new area are
        // repainted.
        invalidateCell(c);
        c->setCellWidth(point.x() - c->CellLeft());
        if (TReportCell *n = rightNeighbour(c)) {
            invalidateCell(n);
            n->setCellLeft(n->CellLeft() + change);
            n->setCellWidth(n->CellWidth() - change);
            invalidateCell(n);
        }
        invalidateCell(c);
    }
    UpdateLines(false);
}

void TParvelReport::OpenEditor(TReportCell *cell, bool barCodeFrame)
{
    if (!cell)
        return;
    // Drops an earlier editor without storing its text. It also clears m_editCell, so it has to
    // come before the assignment below.
    DiscardEditor();
    m_editCell = cell;
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("InPlaceEditor"));
    m_editor->setAcceptRichText(false);
    m_editor->setFrameStyle(0);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setFont(FontFromLogFont(cell->LogFont()));
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Base, ColorFromRef(cell->BkColor()));
    pal.setColor(QPalette::Text, ColorFromRef(cell->TextColor()));
    m_editor->setPalette(pal);
    QString text = cell->CellText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_editor->setPlainText(text.left(kEditorMaxChars));
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(cell->HorzAlign() == 1 ? Qt::AlignHCenter
            : cell->HorzAlign() == 2           ? Qt::AlignRight
                                               : Qt::AlignLeft);
    m_editor->document()->setDefaultTextOption(option);
    // The text a refused edit goes back to, read from the editor so that it matches what
    // toPlainText gives later.
    m_editorText = m_editor->toPlainText();
    if (barCodeFrame) {
        const ReportRect r = cell->CellRect();
        m_editor->setGeometry(toWidget({r.Left + 5, r.Top + 5, r.Right, r.Bottom}).adjusted(0, 0, -1, -1));
    } else {
        m_editor->setGeometry(toWidget(cell->TextRect()).adjusted(0, 0, -1, -1));
    }
    // A bar code's editor sits on the cell frame, so editorTextChanged must not move it to the
    // text rectangle.
    m_editorOnText = !barCodeFrame;
    QTextCursor cursor = m_editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    // Connected only after the text is filled in; otherwise opening the editor would already count
    // as an edit.
    connect(m_editor, &QTextEdit::textChanged, this, &TParvelReport::editorTextChanged);
    m_editor->show();
    m_editor->setFocus();
}

void TParvelReport::editorTextChanged()
{
    if (!m_editor || !m_editCell)
        return;
    const QString text = m_editor->toPlainText();
    // The edit control holds 3000 characters, and a template can store 5000 bytes of a text:
    // an edit beyond either is refused and the text stays as it was.
    if (text.size() > kEditorMaxChars || platform::ToGbk(editorTextToCell(text)).size() > ReportMaxTextBytes) {
        // Without the blocker, setPlainText would emit textChanged and enter this slot again.
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(m_editorText);
        QTextCursor cursor = m_editor->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_editor->setTextCursor(cursor);
        return;
    }
    m_editorText = text;
    // Taken before the text changes, so that the editor is moved only when the new text altered
    // the cell's rectangle.
    const ReportRect before = m_editCell->TextRect();
    m_editCell->setCellText(editorTextToCell(text));
    UpdateLines(false);
    invalidateCell(m_editCell);
    if (m_editorOnText && !(m_editCell->TextRect() == before))
        m_editor->setGeometry(toWidget(m_editCell->TextRect()).adjusted(0, 0, -1, -1));
}

void TParvelReport::CloseEditor()
{
    if (!m_editor)
        return;
    if (m_editCell && m_editor->isVisible()) {
        // m_editorText is the last accepted text, so a refused edit cannot reach the cell here.
        // DiscardEditor clears m_editCell and therefore comes after this.
        m_editCell->setCellText(editorTextToCell(m_editorText));
        invalidateCell(m_editCell);
        UpdateLines(false);
    }
    DiscardEditor();
    setFocus(Qt::OtherFocusReason);
}

void TParvelReport::DiscardEditor()
{
    m_editCell = nullptr;
    if (!m_editor)
        return;
    // The members are cleared before the widget is hidden, so anything that runs because of the
    // hiding already finds no editor open.
    QTextEdit *editor = m_editor;
    m_editor = nullptr;
    editor->disconnect(this);
    editor->hide();
    // Deletion waits for the event loop, so the editor can be discarded even from within one of
    // its own events.
    editor->deleteLater();
}
