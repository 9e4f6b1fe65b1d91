#pragma once

#include <QStyledItemDelegate>

namespace controls {

class GridModel;

// The cell editors of a grid. A number cell is edited as the plain number it holds:
// the editor opens on the value as it stands (15 significant digits, "." as the point,
// no display format), takes what is typed with every decimal, and writes back only when
// something was typed, so that opening a cell and leaving it changes nothing. A number
// cell is one of a Number column, or of a Text column whose field holds numbers (FLOAT,
// currency, BCD, integer); the field's type says whether it takes whole numbers only.
// Other columns keep Qt's own editors.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridCellDelegate(GridModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    bool isNumberCell(const QModelIndex &index) const;
    bool isWholeCell(const QModelIndex &index) const;

    GridModel *m_model;
};

// The plain text a number cell editor opens on: 15 significant digits without exponent,
// so 10/3 reads 3.33333333333333 and 0.1+0.2 reads 0.3; empty for no value.
QString NumberCellText(const QVariant &value);

} // namespace controls
