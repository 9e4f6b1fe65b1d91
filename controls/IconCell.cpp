/*
 * Draws the small marks shown in grid cells and the two delegates that put icons there. Each icon
 * function passes its drawing steps to PaintedIcon, which runs them at once on a fresh 16 x 16
 * pixmap, so nothing is cached and QPixmap needs the GUI application to exist first.
 * IconCellDelegate paints its icon itself over an emptied cell, while ValueIconDelegate only fills
 * in the style option and leaves the drawing to the base class.
 */
#include "controls/IconCell.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QPixmap>
#include <QStyle>

namespace controls {

QIcon PaintedIcon(const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    // Painting must end before the pixmap is copied into the icon; otherwise the painter would
    // still be active on it.
    painter.end();
    return QIcon(pixmap);
}

QIcon DeleteIcon()
{
    return PaintedIcon([](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xd9, 0x35, 0x35));
        // The half-pixel inset keeps the antialiased rim inside the pixmap: the disc spans 0.5 to
        // 15.5 of 16.
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 5), QPointF(11, 11));
        painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

QIcon DialIcon()
{
    return PaintedIcon([](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0x9e, 0x44));
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QPainterPath handset;
        handset.moveTo(4.5, 4);
        handset.cubicTo(4, 8, 8, 12, 12, 11.5);
        painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        // The disc's green brush is still set and drawPath would fill the open curve with it; only
        // the stroke is wanted.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(handset);
    });
}

QIcon SmsIcon()
{
    return PaintedIcon([](QPainter &painter) {
        painter.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 1.2));
        painter.setBrush(QColor(0xe8, 0xf0, 0xff));
        painter.drawRect(QRectF(1.5, 3.5, 13, 9));
        painter.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        painter.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
    });
}

QIcon RecordingIcon()
{
    return PaintedIcon([](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0x9e, 0x44));
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.setBrush(Qt::white);
        // The corners average to (8, 8), so the triangle balances on the disc's centre.
        painter.drawPolygon(QPolygonF({QPointF(6, 4.5), QPointF(12, 8), QPointF(6, 11.5)}));
    });
}

QIcon NoRecordingIcon()
{
    return PaintedIcon([](QPainter &painter) {
        painter.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1.6));
        painter.setBrush(QColor(0xee, 0xee, 0xee));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5, 8), QPointF(11, 8));
    });
}

IconCellDelegate::IconCellDelegate(const QIcon &icon, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_icon(icon)
{ }

void IconCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // Cleared only after initStyleOption, which sets the text from the index.
    plain.text.clear();
    if (QStyle *style = plain.widget ? plain.widget->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    // Half the size is taken off the cell's centre: in a cell 40 wide starting at x = 0 the centre
    // is 19, so the icon covers 11 to 26.
    const QSize size(16, 16);
    const QString value = index.data(Qt::DisplayRole).toString().trimmed();
    // The test is on the trimmed display text, so "0.00" still gets the main icon.
    const bool zero = m_hasZeroIcon && (value.isEmpty() || value == QLatin1String("0"));
    (zero ? m_zeroIcon : m_icon)
        .paint(painter, QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

ValueIconDelegate::ValueIconDelegate(const QHash<QString, QIcon> &icons, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_icons(icons)
{ }

void ValueIconDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The stored value is trimmed but the map's keys are not, so a key with outer spaces never
    // matches.
    const auto icon = m_icons.constFind(index.data(Qt::EditRole).toString().trimmed());
    if (icon == m_icons.constEnd())
        return;
    // Styles draw the icon only when this feature flag is set.
    option->features |= QStyleOptionViewItem::HasDecoration;
    option->icon = *icon;
    option->decorationSize = QSize(16, 16);
    option->decorationPosition = QStyleOptionViewItem::Left;
}

} // namespace controls
