/*
 * Turns six check boxes into one bit mask and back, and offers them in a dialog that hands the
 * mask to a report surface. Building, reading and setting loop over the same table, so a box's
 * member, name, caption and bit are tied together in one row. DiagonalControls::build has to run
 * before mask or setMask, which follow the pointers it fills in.
 */
#include "reports/diagonal.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"
#include "reports/ReportTypes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

struct DiagonalBox
{
    // A pointer to member, so one constant table serves every DiagonalControls object.
    QCheckBox *DiagonalControls::*box;
    const char *name;
    const char *caption;
    quint32 bit;
};

const DiagonalBox diagonalBoxes[] = {
    {&DiagonalControls::LeftDiagonal1, "LeftDiagonal1", "左斜线1", CellDiagonal::TopLeftToBottomRight},
    {&DiagonalControls::LeftDiagonal2, "LeftDiagonal2", "左斜线2", CellDiagonal::TopLeftToRightMiddle},
    {&DiagonalControls::LeftDiagonal3, "LeftDiagonal3", "左斜线3", CellDiagonal::TopLeftToBottomMiddle},
    {&DiagonalControls::RightDiagonal1, "RightDiagonal1", "右斜线1", CellDiagonal::TopRightToBottomLeft},
    {&DiagonalControls::RightDiagonal2, "RightDiagonal2", "右斜线2", CellDiagonal::TopRightToLeftMiddle},
    {&DiagonalControls::RightDiagonal3, "RightDiagonal3", "右斜线3", CellDiagonal::TopRightToBottomMiddle},
};

} // namespace

QWidget *DiagonalControls::build(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("斜线"), parent);
    auto *grid = new QGridLayout(group);
    int i = 0;
    for (const DiagonalBox &d : diagonalBoxes) {
        auto *box = new QCheckBox(QString::fromUtf8(d.caption), group);
        box->setObjectName(QLatin1String(d.name));
        this->*d.box = box;
        // Fills column by column: rows 0 to 2 of the table go left, 3 to 5 right; index 4 lands in
        // row 1, column 1.
        grid->addWidget(box, i % 3, i / 3);
        ++i;
    }
    return group;
}

quint32 DiagonalControls::mask() const
{
    quint32 mask = 0;
    for (const DiagonalBox &d : diagonalBoxes) {
        // Adding works like OR because no two boxes share a bit: 1 and 256 give 257.
        if ((this->*d.box)->isChecked())
            mask += d.bit;
    }
    return mask;
}

void DiagonalControls::setMask(quint32 mask)
{
    // Bits that belong to no box are ignored, so mask() does not give them back.
    for (const DiagonalBox &d : diagonalBoxes)
        (this->*d.box)->setChecked((mask & d.bit) != 0);
}

TBiasLineFrm::TBiasLineFrm(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_diagonals.build(this));
    // Copies of the pointers, valid only after build has made the boxes.
    LeftDiagonal1 = m_diagonals.LeftDiagonal1;
    LeftDiagonal2 = m_diagonals.LeftDiagonal2;
    LeftDiagonal3 = m_diagonals.LeftDiagonal3;
    RightDiagonal1 = m_diagonals.RightDiagonal1;
    RightDiagonal2 = m_diagonals.RightDiagonal2;
    RightDiagonal3 = m_diagonals.RightDiagonal3;
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("斜线设置"));
}

bool TBiasLineFrm::Execute(TParvelReport &surface, QWidget *parent)
{
    TBiasLineFrm dialog(parent);
    // Cancel leaves the surface untouched, while OK with no box checked still passes a mask of 0.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    surface.SetCellDiagonal(dialog.mask());
    return true;
}
