#include "members/BaseReport_JCLAST.h"

#include "controls/ToolBarButtons.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"

#include <QToolBar>
#include <QToolButton>

namespace {

QAction *barAction(QToolBar *bar, QWidget *item)
{
    for (QAction *a : bar->actions()) {
        if (bar->widgetForAction(a) == item)
            return a;
    }
    return nullptr;
}

} // namespace

TfrmBaseReport_JCLAST::TfrmBaseReport_JCLAST(QWidget *parent)
    : TfrmBaseReport(parent)
{
    // Between the cancel and the refresh command.
    btnAddDate = controls::AddBarButton(mngReport, "btnAddDate", "延期[&Y]", barAction(mngReport, btnRefresh));
    btnAddDate->setToolTip(QStringLiteral("延期[Y]"));
    connect(btnAddDate, &QToolButton::clicked, this, &TfrmBaseReport_JCLAST::btnAddDateClick);
}

void TfrmBaseReport_JCLAST::btnAddDateClick()
{
    platform::MemDataSet *ds = pData->GetDS();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    Params->Insert(BagKey::SelID, pData->GetStr(QStringLiteral("ID")));
    ShowModalByName(QStringLiteral("TfrmF_AddJCDate"));
    // Read again whatever the dialog answered, so the row shows the end date as it stands.
    const QueryTimeoutNotice notice;
    pData->Refresh();
}
