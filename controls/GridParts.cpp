/*
 * Supplies the widgets that surround a grid's rows: the table, its column and row headers, a strip
 * of line edits and a footer. They read rows and texts from the GridModel and take column
 * positions from the table's horizontal header, so whoever owns them must place or repaint the
 * strip and footer whenever sections move, resize or scroll. Display rows that are not data rows
 * answer -1 from dataRowAt, and the search and row numbering skip them on that value. Clicks and
 * typing leave as signals; the one direct write is an open cell editor being committed.
 */
#include "controls/GridParts.h"

#include "controls/GridCellEditor.h"
#include "controls/GridModel.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace controls {

// ---- GridTable ----

GridTable::GridTable(QWidget *parent)
    : QTableView(parent)
{ }

// The model pointer is kept beside the one QTableView holds because the painting and search code
// needs GridModel's own calls, such as rowKind. The delegate gets the same model, so both must
// change together.
void GridTable::setGridModel(GridModel *model)
{
    m_model = model;
    setModel(model);
    setItemDelegate(new GridCellDelegate(model, this));
}

void GridTable::commitOpenEditor()
{
    // Without this check a widget placed on the current index for another purpose could be
    // mistaken for an editor.
    if (state() != EditingState)
        return;
    // indexWidget finds the editor while the current index is still the edited cell. If it is not,
    // a focused widget inside the viewport is taken instead.
    QWidget *editor = indexWidget(currentIndex());
    QWidget *focused = QApplication::focusWidget();
    if (!editor && focused && viewport()->isAncestorOf(focused))
        editor = focused;
    if (!editor)
        return;
    // The commit has to come first: closing with NoHint writes nothing, so the typed value would
    // be lost.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Replaces Qt's own type-ahead and never calls it, so with incremental search off, typing does not
// move the current row. Keys that follow each other within the platform's input interval build one
// prefix: "b" then quickly "e" looks for "be", while a late "e" starts again with "e".
void GridTable::keyboardSearch(const QString &search)
{
    if (!m_incremental || !m_model || m_model->rowCount() == 0 || search.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastKey > QApplication::keyboardInputInterval())
        m_search.clear();
    m_lastKey = now;
    m_search += search;
    const QModelIndex current = currentIndex();
    // With no current cell the search uses the leftmost column as shown, which need not be model
    // column 0.
    const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
    const int rows = m_model->rowCount();
    const int start = current.isValid() ? current.row() : 0;
    // The search begins at the current row itself, so a row that still matches the longer prefix
    // stays current. It wraps once: from row 3 of 5 it visits 3, 4, 0, 1, 2. When nothing matches,
    // the current cell stays and the typed prefix is kept.
    for (int i = 0; i < rows; ++i) {
        const int row = (start + i) % rows;
        const int dataRow = m_model->dataRowAt(row);
        if (dataRow >= 0 && m_model->displayText(dataRow, column).startsWith(m_search, Qt::CaseInsensitive)) {
            setCurrentIndex(m_model->index(row, column));
            return;
        }
    }
}

// The base class paints the cells first and the group captions then cover them. The rectangles
// start at viewport x 0 and span its width, so a caption stays in place when the columns scroll
// sideways.
void GridTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_model || m_model->groupColumns().isEmpty() || m_model->rowCount() == 0)
        return;
    // Group rows read across every column, like a caption of the rows below them.
    QPainter painter(viewport());
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const int first = qMax(0, rowAt(0));
    // rowAt gives -1 when the rows end above the viewport's bottom edge; the last row of the model
    // is then the last to paint.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        if (m_model->rowKind(row) != GridModel::RowKind::Group)
            continue;
        const QRect rect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        const bool selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
        painter.fillRect(rect, selected ? palette().highlight() : QBrush(QColor(0xEE, 0xEE, 0xEE)));
        painter.setPen(selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
        painter.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
            m_model->data(m_model->index(row, 0)).toString());
    }
}

// The signal goes out after the base class has finished with the press, because the slot behind it
// opens or closes the group and so changes the rows. The index is looked up beforehand, while the
// click position still matches the rows the user saw.
void GridTable::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (index.isValid() && m_model && m_model->rowKind(index.row()) == GridModel::RowKind::Group)
        Q_EMIT groupRowClicked(index.row());
}

// ---- GridHeader ----

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// Passing null hides the old strip and gives its height back to the captions. Setting the strip
// already in place does nothing, so a caller that only changed its height must refresh the table's
// geometry itself.
void GridHeader::setStrip(QWidget *strip)
{
    if (m_strip == strip)
        return;
    if (m_strip)
        m_strip->hide();
    m_strip = strip;
    if (strip) {
        strip->setParent(this);
        // Keeps mouse presses on the strip from reaching the header, which would take them for a
        // sort click or a section drag.
        strip->setAttribute(Qt::WA_NoMousePropagation);
        // setParent leaves a widget hidden, so it has to be shown again.
        strip->show();
    }
    placeStrip();
    updateGeometry();
}

// The table sizes the header from this hint; paintSection takes the same strip height off again.
// The two must agree, or captions and strip would overlap.
QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (m_strip)
        s.rheight() += m_strip->sizeHint().height();
    return s;
}

// Draws the caption only in the part above the strip: a section 46 pixels high with a strip of 22
// paints its caption in the upper 24.
void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QRect r = rect;
    if (m_strip)
        r.setHeight(rect.height() - m_strip->sizeHint().height());
    QHeaderView::paintSection(painter, r, logicalIndex);
}

void GridHeader::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    placeStrip();
}

// Anchors the strip to the header's bottom edge at full width. The edits inside follow the
// sections by EditorStrip::place, which is a separate call.
void GridHeader::placeStrip()
{
    if (!m_strip)
        return;
    const int h = m_strip->sizeHint().height();
    m_strip->setGeometry(0, height() - h, width(), h);
}

// ---- IndicatorHeader ----

IndicatorHeader::IndicatorHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true);
    setHighlightSections(false);
}

// A fixed width (minimum equal to maximum) is what GridView::setIndicatorWidth sets for widths
// above zero.
QSize IndicatorHeader::sizeHint() const
{
    // At a fixed width the row numbers need no measuring: the table would throw the
    // measured width away (at a million rows, that is two hundred texts each time).
    if (minimumWidth() == maximumWidth())
        return QSize(minimumWidth(), defaultSectionSize());
    return QHeaderView::sizeHint();
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // Only the section's frame and ground come from the style; the text is drawn below so that its
    // colour and weight can follow the selection.
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const int dataRow = m_model ? m_model->dataRowAt(logicalIndex) : -1;
    if (dataRow >= 0) {
        const bool selected = selectionModel() && selectionModel()->isRowSelected(logicalIndex, QModelIndex());
        QFont f = font();
        f.setBold(selected);
        painter->setFont(f);
        painter->setPen(selected ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
        const QRect text = rect.adjusted(2, 1, -2, -1);
        // The number is the display row plus one, and group and detail rows use up numbers without
        // showing them: with a group row at the top, the first data row below it shows 2.
        painter->drawText(text, Qt::AlignCenter, QString::number(logicalIndex + 1));
        if (m_model->detailEnabled())
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                m_model->isMasterExpanded(dataRow) ? QStringLiteral("-") : QStringLiteral("+"));
    }
    painter->restore();
}

// ---- EditorStrip ----

EditorStrip::EditorStrip(QTableView *table, const QString &namePrefix, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_placeholder(namePrefix)
{
    // The height comes from a throwaway line edit, so the strip has its full height even while it
    // holds no edits.
    setFixedHeight(QLineEdit().sizeHint().height());
}

// Deletes the edits with whatever was typed in them and makes new ones, so it must run again when
// columns are added or removed and when the strip is shown or hidden. Visibility has to be set
// before the call, since a hidden strip gets none.
void EditorStrip::rebuild()
{
    qDeleteAll(m_edits);
    m_edits.clear();
    // A hidden strip holds no editors: a grid of many columns would carry them for nothing.
    const int columns = m_table->model() && !isHidden() ? m_table->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(m_placeholder + QString::number(c));
        // The captured number is the model column, so it stays right after the user drags sections
        // about. textEdited reports typing only; texts set or cleared by code send nothing.
        connect(edit, &QLineEdit::textEdited, this, [this, c](const QString &text) { Q_EMIT textEdited(c, text); });
        connect(edit, &QLineEdit::returnPressed, this, &EditorStrip::returnPressed);
        m_edits << edit;
    }
    place();
}

// Edits are stored by model column, and the header translates that to a position that already
// includes moved sections and horizontal scrolling. An edit without a visible section is hidden.
void EditorStrip::place()
{
    const QHeaderView *header = m_table->horizontalHeader();
    for (int c = 0; c < m_edits.size(); ++c) {
        QLineEdit *edit = m_edits[c];
        if (c >= header->count() || header->isSectionHidden(c)) {
            edit->hide();
            continue;
        }
        edit->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
        edit->show();
    }
}

QLineEdit *EditorStrip::editorAt(int column) const
{
    return column >= 0 && column < m_edits.size() ? m_edits[column] : nullptr;
}

void EditorStrip::clearTexts()
{
    for (QLineEdit *edit : std::as_const(m_edits))
        edit->clear();
}

// ---- GridFooter ----

GridFooter::GridFooter(QTableView *table, GridModel *model, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_model(model)
{ }

// Only the height matters here: one text line plus 8 pixels.
QSize GridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QHeaderView *header = m_table->horizontalHeader();
    // Section positions count from the header's viewport, which begins after the table's frame and
    // row indicator. With a frame of 1 and an indicator of 30, the cells start at 31.
    const int offset
        = m_table->frameWidth() + (m_table->verticalHeader()->isVisible() ? m_table->verticalHeader()->width() : 0);
    // Columns scrolled partly out to the left would otherwise be painted below the row indicator.
    painter.setClipRect(QRect(offset, 0, width() - offset, height()));
    painter.setPen(palette().color(QPalette::Mid));
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString text = m_model->footerText(c);
        if (text.isEmpty())
            continue;
        const QRect cell(offset + header->sectionViewportPosition(c), 2, header->sectionSize(c), height() - 4);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(cell.adjusted(1, 0, -2, -1));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(cell.adjusted(4, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

} // namespace controls
