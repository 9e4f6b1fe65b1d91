#pragma once

#include <QDialog>

class QCheckBox;
class TParvelReport;

// The six diagonal boxes of a group "斜线", shared by the diagonal dialog and the
// all-properties dialog. The mask adds 1, 2, 4 for the left and 256, 512, 1024 for the
// right diagonals that are checked.
struct DiagonalControls
{
    QCheckBox *LeftDiagonal1 = nullptr;
    QCheckBox *LeftDiagonal2 = nullptr;
    QCheckBox *LeftDiagonal3 = nullptr;
    QCheckBox *RightDiagonal1 = nullptr;
    QCheckBox *RightDiagonal2 = nullptr;
    QCheckBox *RightDiagonal3 = nullptr;

    QWidget *build(QWidget *parent);
    quint32 mask() const;
    void setMask(quint32 mask);
};

// "斜线设置": starts with every diagonal clear; OK sets the mask on the selection.
class TBiasLineFrm : public QDialog
{
public:
    explicit TBiasLineFrm(QWidget *parent = nullptr);

    quint32 mask() const { return m_diagonals.mask(); }
    void setMask(quint32 mask) { m_diagonals.setMask(mask); }

    static bool Execute(TParvelReport &surface, QWidget *parent);

    QCheckBox *LeftDiagonal1 = nullptr;
    QCheckBox *LeftDiagonal2 = nullptr;
    QCheckBox *LeftDiagonal3 = nullptr;
    QCheckBox *RightDiagonal1 = nullptr;
    QCheckBox *RightDiagonal2 = nullptr;
    QCheckBox *RightDiagonal3 = nullptr;

private:
    DiagonalControls m_diagonals;
};
