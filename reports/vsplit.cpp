/*
 * Asks for a number of cells and splits the selected cell of the surface into that many. Execute
 * does the whole round: it shows the dialog and calls the surface only after OK, so Cancel changes
 * nothing.
 */
#include "reports/vsplit.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

THorizontalSplitFrm::THorizontalSplitFrm(QWidget *parent)
    : QDialog(parent)
{
    spnVSplitCount = DesignSpin(this, "spnVSplitCount", 2, 50, 2);
    spnVSplitCount->setSuffix(QStringLiteral(" 个"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("拆分数"), spnVSplitCount);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("横向拆分单元格"));
}

int THorizontalSplitFrm::count() const
{
    return spnVSplitCount->value();
}

void THorizontalSplitFrm::setCount(int count)
{
    spnVSplitCount->setValue(count);
}

bool THorizontalSplitFrm::Execute(TParvelReport &surface, QWidget *parent)
{
    THorizontalSplitFrm dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The spin box bounds the count, so the surface gets at least 2.
    surface.VSplitCell(dialog.count());
    return true;
}
