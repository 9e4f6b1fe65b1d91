/*
 * Opens the goods of a package sale when its detail row is double-clicked, handing the row's ID
 * over in the shared Params.
 */
#include "members/F_BaseReportSum_TC.h"

#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"

#include <QTableView>

TfrmF_BaseReportSum_TC::TfrmF_BaseReportSum_TC(QWidget *parent)
    : TfrmF_BaseReportSum(parent)
{
    connect(grdDataD->table(), &QAbstractItemView::doubleClicked, this, &TfrmF_BaseReportSum_TC::grdDataDDblClick);
}

void TfrmF_BaseReportSum_TC::grdDataDDblClick()
{
    // Without an open, filled data set there is no current row to take an ID from.
    platform::MemDataSet *ds = pDataD->GetDS();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    Params->Insert(QStringLiteral("MID"), pDataD->GetStr(QStringLiteral("ID")));
    ShowModalByName(QStringLiteral("TfrmF_JCDetail"));
}
