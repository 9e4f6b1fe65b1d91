#pragma once

#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

namespace controls {

// A 16 x 16 icon drawn by paint on a transparent pixmap, antialiased.
QIcon PaintedIcon(const std::function<void(QPainter &)> &paint);

// A red round button with a white cross: the mark of a grid's delete column.
QIcon DeleteIcon();
// A green handset: the mark of a dial column.
QIcon DialIcon();
// A blue envelope: the mark of an SMS column.
QIcon SmsIcon();
// A green play mark: a call that has its recording.
QIcon RecordingIcon();
// A grey ring with a bar: a call without a recording.
QIcon NoRecordingIcon();

// Draws an icon centred in the cell, in place of the column's value (the cell keeps its
// background and selection).
class IconCellDelegate : public QStyledItemDelegate
{
public:
    IconCellDelegate(const QIcon &icon, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The icon of the cells whose value reads "0" or is empty (none unless set).
    void setZeroIcon(const QIcon &icon)
    {
        m_zeroIcon = icon;
        m_hasZeroIcon = true;
    }

private:
    QIcon m_icon;
    QIcon m_zeroIcon;
    bool m_hasZeroIcon = false;
};

// Draws the icon of the cell's value (its stored value as text) left of the text it shows;
// a value without an icon shows its text alone.
class ValueIconDelegate : public QStyledItemDelegate
{
public:
    ValueIconDelegate(const QHash<QString, QIcon> &icons, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QHash<QString, QIcon> m_icons;
};

} // namespace controls
