/*
 * Runs the shared colour sample dialog on a surface and exposes its sample label as Panel3.
 */
#include "reports/FormColor.h"

TColorSetFrm::TColorSetFrm(QWidget *parent)
    : ColorSampleDialog(QStringLiteral("Panel3"), parent)
{
    Panel3 = sample();
}

bool TColorSetFrm::Execute(TParvelReport &surface, const TReportCell &selected, QWidget *parent)
{
    TColorSetFrm dialog(parent);
    return dialog.run(surface, selected);
}
