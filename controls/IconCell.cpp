#include "controls/IconCell.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace controls {

QIcon DeleteIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd9, 0x35, 0x35));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    painter.end();
    return QIcon(pixmap);
}

IconCellDelegate::IconCellDelegate(const QIcon &icon, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_icon(icon)
{ }

void IconCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    if (QStyle *style = plain.widget ? plain.widget->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    const QSize size(16, 16);
    m_icon.paint(painter, QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

} // namespace controls
