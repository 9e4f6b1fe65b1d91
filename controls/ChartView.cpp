/*
 * Draws a grouped bar chart straight from the data set at each paint, keeping no copy of the
 * values. Series and group changes pass through changed(), which holds the repaint back while
 * m_updating is above zero. The data set's own signals also request a repaint, and paintEvent()
 * then rescales the axis to the current rows.
 */
#include "controls/ChartView.h"

#include "platform/MemDataSet.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace controls {

namespace {

const QList<QColor> SeriesColours {QColor(0x4f, 0x81, 0xbd), QColor(0xc0, 0x50, 0x4d), QColor(0x9b, 0xbb, 0x59),
    QColor(0x80, 0x64, 0xa2), QColor(0x4b, 0xac, 0xc6), QColor(0xf7, 0x96, 0x46), QColor(0x2c, 0x9c, 0x6a),
    QColor(0x7f, 0x7f, 0x7f)};

double numberAt(platform::MemDataSet *set, int row, const QString &field)
{
    // A field the data set lacks counts as 0, so its series keeps its place with flat bars.
    const int col = set->findField(field);
    return col < 0 ? 0.0 : set->valueAt(row, col).toDouble();
}

} // namespace

ChartView::ChartView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ChartView::setDataSet(platform::MemDataSet *set)
{
    // Returning early for the same set keeps the four signals from being connected twice.
    if (m_set == set)
        return;
    if (m_set)
        disconnect(m_set, nullptr, this, nullptr);
    m_set = set;
    if (set) {
        const auto repaint = [this] { update(); };
        connect(set, &platform::MemDataSet::contentReset, this, repaint);
        connect(set, &platform::MemDataSet::rowChanged, this, repaint);
        connect(set, &platform::MemDataSet::rowInserted, this, repaint);
        connect(set, &platform::MemDataSet::rowRemoved, this, repaint);
    }
    changed();
}

void ChartView::beginUpdate()
{
    ++m_updating;
}

void ChartView::endUpdate()
{
    // Calls nest, so only the outermost one repaints; a surplus endUpdate() is ignored and cannot
    // drive the counter negative.
    if (m_updating > 0 && --m_updating == 0)
        update();
}

void ChartView::clear()
{
    m_series.clear();
    m_groups.clear();
    changed();
}

void ChartView::addSeries(const QString &caption, const QString &fieldName)
{
    m_series.append({caption, fieldName});
    changed();
}

void ChartView::addDataGroup(const QString &caption, const QString &fieldName)
{
    m_groups.append({caption, fieldName});
    changed();
}

void ChartView::changed()
{
    if (m_updating == 0)
        update();
}

QString ChartView::categoryText(int row) const
{
    QStringList parts;
    for (const Item &group : m_groups) {
        // Reads m_set unchecked, since paintEvent() calls this only after its own test. Unknown
        // fields are left out of the label.
        const int col = m_set->findField(group.fieldName);
        if (col >= 0)
            parts << m_set->valueAt(row, col).toString();
    }
    return parts.join(QLatin1Char(' '));
}

void ChartView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_set || !m_set->isActive() || m_series.isEmpty() || m_set->recordCount() == 0)
        return;
    QPainter painter(this);
    const int rows = m_set->recordCount();
    // Both limits start at 0, so the zero line stays inside the plot even when the values are all
    // positive or all negative.
    double top = 0;
    double bottom = 0;
    for (int row = 0; row < rows; ++row) {
        for (const Item &s : m_series) {
            const double v = numberAt(m_set, row, s.fieldName);
            top = std::max(top, v);
            bottom = std::min(bottom, v);
        }
    }
    // Equal limits mean that every value is 0; a range of 1 avoids dividing by zero in yOf.
    if (top == bottom)
        top = bottom + 1;
    const QFontMetrics metrics(font());
    const int legend = metrics.height() + 8;
    const QRect plot = rect().adjusted(40, legend, -10, -(metrics.height() + 8));
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // Pixel rows grow downwards, hence the subtraction. With plot.bottom() 200, height 100 and
    // limits -50 to 150, the value 50 lies halfway and gives 200 - 50 = 150.
    const auto yOf = [&](double v) { return plot.bottom() - int((v - bottom) / (top - bottom) * plot.height()); };
    painter.setPen(palette().color(QPalette::Text));
    painter.drawLine(plot.left(), yOf(0), plot.right(), yOf(0));
    painter.drawText(QRect(0, plot.top() - metrics.height() / 2, 36, metrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, QString::number(top));
    // Legend: one coloured square and caption per series.
    int x = plot.left();
    for (int i = 0; i < m_series.size(); ++i) {
        painter.fillRect(x, 4, 10, 10, SeriesColours[i % SeriesColours.size()]);
        painter.drawText(x + 14, 4 + metrics.ascent(), m_series[i].caption);
        x += 24 + metrics.horizontalAdvance(m_series[i].caption);
    }
    const double slot = double(plot.width()) / rows;
    // The bars share 80% of a slot, leaving 10% free on each side. A plot 600 wide with 3 rows and
    // 2 series has slots of 200 and bars of 80; with plot.left() 40, row 1 starts at 260 and its
    // bars cover 260 to 339 and 340 to 419.
    const double bar = std::max(1.0, slot * 0.8 / m_series.size());
    for (int row = 0; row < rows; ++row) {
        const int left = plot.left() + int(row * slot + slot * 0.1);
        for (int i = 0; i < m_series.size(); ++i) {
            const int y = yOf(numberAt(m_set, row, m_series[i].fieldName));
            const int zero = yOf(0);
            // A QRect built from two points includes both, so the -1 keeps neighbouring bars
            // apart. Taking min and max lets negative values hang below the zero line.
            painter.fillRect(QRect(QPoint(left + int(i * bar), std::min(y, zero)),
                                 QPoint(left + int((i + 1) * bar) - 1, std::max(y, zero))),
                SeriesColours[i % SeriesColours.size()]);
        }
        painter.drawText(QRect(int(plot.left() + row * slot), plot.bottom() + 4, int(slot), metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(categoryText(row), Qt::ElideRight, int(slot)));
    }
}

} // namespace controls
