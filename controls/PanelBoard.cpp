/*
 * Paints one panel per data row in a grid that scrolls vertically, and turns clicks back into a
 * row and a label name. No position is stored: panelRect() works it out from the row number, the
 * column count, the panel size and the scroll bar, and painting and hit testing both use it, so
 * they agree. Both also take labels through styledLabel(), so a label hidden for a row is neither
 * drawn nor clickable. Changes to the data, grid, panel size or widget size go through
 * updateScroll(), which sets the scroll range and repaints.
 */
#include "controls/PanelBoard.h"

#include "platform/MemDataSet.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace controls {

QSize PanelBoardGrid(const QSize &page, const QSize &panel, int marginW, int marginH)
{
    const int w = std::max(1, panel.width());
    const int h = std::max(1, panel.height());
    // A 1000 pixel page with margin 30 and panels 200 wide gives 970 / 200 = 4 columns.
    return {std::max(1, (page.width() - marginW) / w), std::max(1, (page.height() - marginH) / h)};
}

PanelBoard::PanelBoard(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void PanelBoard::setDataSet(platform::MemDataSet *data)
{
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    // The pointer is neither owned nor cleared by itself, so the set must outlive the board or be
    // replaced here first.
    m_data = data;
    if (m_data) {
        const auto changed = [this] { dataChanged(); };
        m_links << connect(m_data, &platform::MemDataSet::contentReset, this, changed)
                << connect(m_data, &platform::MemDataSet::rowInserted, this, changed)
                << connect(m_data, &platform::MemDataSet::rowRemoved, this, changed)
                << connect(m_data, &platform::MemDataSet::rowChanged, this, changed)
                << connect(m_data, &platform::MemDataSet::currentChanged, this, changed);
    }
    dataChanged();
}

void PanelBoard::setLabels(const QList<PanelLabel> &labels)
{
    m_labels = labels;
    viewport()->update();
}

void PanelBoard::setPanelSize(const QSize &size)
{
    // labelAt() and paintEvent() divide by the panel size, so it must not be zero.
    m_panel = size.expandedTo(QSize(1, 1));
    updateScroll();
}

void PanelBoard::setGrid(int columns, int rows)
{
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    updateScroll();
}

void PanelBoard::dataChanged()
{
    updateScroll();
    viewport()->update();
}

void PanelBoard::updateScroll()
{
    const int count = m_data && m_data->isActive() ? m_data->recordCount() : 0;
    // Rounds up so that a partly filled last line counts: 10 rows in 3 columns give (10 + 2) / 3 =
    // 4 lines.
    const int lines = (count + m_columns - 1) / m_columns;
    const int height = lines * m_panel.height();
    verticalScrollBar()->setPageStep(m_rows * m_panel.height());
    verticalScrollBar()->setSingleStep(m_panel.height());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    viewport()->update();
}

QRect PanelBoard::panelRect(int row) const
{
    const int column = row % m_columns;
    const int line = row / m_columns;
    return QRect(QPoint(column * m_panel.width(), line * m_panel.height() - verticalScrollBar()->value()), m_panel);
}

QString PanelBoard::labelText(int row, const PanelLabel &label) const
{
    if (!m_data || label.field.isEmpty())
        return {};
    const int col = m_data->findField(label.field);
    return col < 0 ? QString() : m_data->valueAt(row, col).toString();
}

PanelLabel PanelBoard::styledLabel(int row, const QString &name) const
{
    // The loop variable is a copy, so the styler's changes for one row do not reach m_labels or
    // the next row. Names must be unique, because the first match is used for painting and hit
    // testing alike.
    for (PanelLabel label : m_labels)
        if (label.name == name) {
            if (m_styler)
                m_styler(row, label);
            return label;
        }
    return {};
}

QString PanelBoard::labelAt(const QPoint &at, int *row) const
{
    if (!m_data || !m_data->isActive())
        return {};
    const int column = at.x() / m_panel.width();
    const int line = (at.y() + verticalScrollBar()->value()) / m_panel.height();
    // Division truncates towards zero, so x = -50 would pass as column 0 without the first test.
    if (at.x() < 0 || column >= m_columns)
        return {};
    const int r = line * m_columns + column;
    if (r < 0 || r >= m_data->recordCount())
        return {};
    const QPoint inside = at - panelRect(r).topLeft();
    for (const PanelLabel &base : m_labels) {
        const PanelLabel label = styledLabel(r, base.name);
        if (label.visible && label.rect.contains(inside)) {
            // The row is written only on a hit; mousePressEvent() relies on its -1 surviving a
            // miss.
            if (row)
                *row = r;
            return label.name;
        }
    }
    return {};
}

QRect PanelBoard::labelRect(int row, const QString &name) const
{
    if (!m_data || row < 0 || row >= m_data->recordCount())
        return {};
    const PanelLabel label = styledLabel(row, name);
    // A label the styler hid still gets its rect, which may also lie outside the visible area.
    return label.name.isEmpty() ? QRect() : label.rect.translated(panelRect(row).topLeft());
}

namespace {

// The text broken into the label's lines; the last line that fits ends in an ellipsis
// when text is left over.
void drawWrapped(QPainter &p, const QRect &box, const QString &text, int flags)
{
    const QFontMetrics fm(p.font());
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    QStringList lines;
    const int maxLines = std::max(1, box.height() / fm.lineSpacing());
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        // The last line that fits takes all the remaining text, not just its own share, so
        // elidedText() can tell whether anything is cut off.
        if (lines.size() == maxLines - 1) {
            lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    const int height = int(lines.size()) * fm.lineSpacing();
    int y = box.top();
    if (flags & Qt::AlignVCenter)
        y += (box.height() - height) / 2;
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    for (const QString &line : std::as_const(lines)) {
        p.drawText(QRect(box.left(), y, box.width(), fm.lineSpacing()), horizontal | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
}

} // namespace

void PanelBoard::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (!m_data || !m_data->isActive())
        return;
    const int count = m_data->recordCount();
    // The whole-number division comes first and lands on the start of the topmost visible line:
    // scroll 450, height 200 and 3 columns give 2 * 3 = 6.
    const int first = std::max(0, verticalScrollBar()->value() / m_panel.height() * m_columns);
    const QFont base = font();
    for (int row = first; row < count; ++row) {
        const QRect panel = panelRect(row);
        // Rows run downwards, so the first panel below the viewport ends the loop; one outside the
        // area to repaint is only skipped.
        if (panel.top() > viewport()->height())
            break;
        if (!panel.intersects(event->rect()))
            continue;
        const QRect frame = panel.adjusted(3, 3, -3, -3);
        p.fillRect(frame, QColor(250, 250, 250));
        p.setPen(row == m_data->recNo() ? QColor(30, 120, 220) : QColor(200, 200, 200));
        // drawRect() outlines one pixel beyond the given width and height, hence the -1.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        for (const PanelLabel &b : std::as_const(m_labels)) {
            const PanelLabel label = styledLabel(row, b.name);
            if (!label.visible)
                continue;
            const QRect box = label.rect.translated(panel.topLeft());
            if (label.background.isValid())
                p.fillRect(box, label.background);
            QFont f = base;
            f.setPointSize(label.pointSize);
            f.setBold(label.bold);
            // drawWrapped() measures with the painter's font, so it must be set first.
            p.setFont(f);
            p.setPen(label.foreground);
            const QRect text = box.adjusted(4, 2, -4, -2);
            const QString value = labelText(row, label);
            if (label.flags & Qt::TextWordWrap)
                drawWrapped(p, text, value, label.flags);
            else
                p.drawText(text, label.flags, QFontMetrics(f).elidedText(value, Qt::ElideRight, text.width()));
        }
    }
}

void PanelBoard::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    const QString name = labelAt(event->position().toPoint(), &row);
    if (row < 0) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        m_data->setRecNo(row);
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The row becomes current before the signal, so a listener can work on the current row.
    m_data->setRecNo(row);
    Q_EMIT labelClicked(row, name);
}

void PanelBoard::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScroll();
}

} // namespace controls
