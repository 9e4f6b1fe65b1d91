#include "sales/SalesmanPick.h"

#include "controls/ButtonEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormOpen.h"

void PickSalesmen(controls::ButtonEdit *Edit)
{
    if (!Edit || !Params)
        return;
    const QPoint origin = Edit->mapToGlobal(QPoint(0, 0));
    Params->Insert(QStringLiteral("SelModName"), QStringLiteral("T_L_YEWUYUAN"));
    Params->Insert(QStringLiteral("SelFormTop"), origin.y() + Edit->height());
    Params->Insert(QStringLiteral("SelFormLeft"), origin.x());
    Params->Insert(BagKey::SelID, Edit->keyValue().toString());
    ShowModalByName(QStringLiteral("TfrmBEFindList_Muti"));
    if (Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    if (Params->GetBool(QStringLiteral("bClear")))
        Edit->clearValue();
    else
        Edit->setChoice(Params->GetString(QStringLiteral("SelName")), Params->GetString(BagKey::SelID));
}
