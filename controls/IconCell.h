#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

namespace controls {

// A red round button with a white cross: the mark of a grid's delete column.
QIcon DeleteIcon();

// Draws an icon centred in the cell, in place of the column's value (the cell keeps its
// background and selection).
class IconCellDelegate : public QStyledItemDelegate
{
public:
    IconCellDelegate(const QIcon &icon, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QIcon m_icon;
};

} // namespace controls
