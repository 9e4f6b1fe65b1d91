/*
 * Runs a modal lookup form for a button edit or a salesman choice and brings the result back
 * through the shared bag Params. The inputs go into the bag before the form opens by name, and
 * ModalResult, bClear, SelID and SelName are read from the same bag once it closes. The two
 * SelectLookupValue functions share selectFor and differ in where the module name comes from and
 * which optional entry they add.
 */
#include "dictionary/LookupSelect.h"

#include "controls/ButtonEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormOpen.h"

namespace {

// The module's row of ModPkg, -1 when it has none.
int moduleRow(const QString &module)
{
    if (!ModPkg || !ModPkg->qry || !ModPkg->qry->isActive())
        return -1;
    platform::MemDataSet *ds = ModPkg->qry;
    const int mod = ds->findField(QStringLiteral("MOD"));
    const QString key = module.trimmed();
    for (int row = 0; row < ds->recordCount(); ++row) {
        // An empty key matches no row, so an edit without a module opens no lookup even if some
        // row has a blank MOD.
        if (!key.isEmpty() && ds->valueAt(row, mod).toString().trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void selectFor(controls::ButtonEdit *Edit, const QString &module, const QString *addSQL, const bool *hideClear)
{
    const int row = moduleRow(module);
    if (!Edit || row < 0 || !Params)
        return;
    if (addSQL)
        Params->Insert(QStringLiteral("AddSQL"), *addSQL);
    // The position is in screen coordinates: an edit whose top is at y = 200 with a height of 24
    // puts the form's top at 224.
    const QPoint origin = Edit->mapToGlobal(QPoint(0, 0));
    Params->Insert(QStringLiteral("SelModName"), module);
    Params->Insert(QStringLiteral("SelFormTop"), origin.y() + Edit->height());
    Params->Insert(QStringLiteral("SelFormLeft"), origin.x());
    // SelID serves both ways: the edit's present key goes in, and after a confirmed choice the
    // same entry is read as the new key.
    Params->Insert(BagKey::SelID, Edit->keyValue().toString());
    platform::MemDataSet *ds = ModPkg->qry;
    const bool tree = ds->valueAt(row, ds->findField(QStringLiteral("ISTREE"))).toInt() == 1;
    if (tree) {
        ShowModalByName(QStringLiteral("TfrmBEFindTree"));
    } else {
        if (hideClear)
            Params->Insert(QStringLiteral("HideClear"), *hideClear ? 1 : 0);
        ShowModalByName(QStringLiteral("TfrmBEFindList"));
    }
    if (Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    if (Params->GetBool(QStringLiteral("bClear")))
        Edit->clearValue();
    else
        Edit->setChoice(Params->GetString(QStringLiteral("SelName")), Params->GetString(BagKey::SelID));
}

} // namespace

bool LookupEditKey(controls::ButtonEdit *Edit, int Key)
{
    // Edit must not be null here, unlike in the two select functions, which check it.
    if (!Edit->isEnabled())
        return false;
    if (Key == Qt::Key_F2) {
        SelectLookupValue(Edit, false);
        return true;
    }
    if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace) {
        Edit->clearValue();
        return true;
    }
    return false;
}

void SelectLookupValue(controls::ButtonEdit *Edit, bool HideClear)
{
    if (Edit)
        selectFor(Edit, Edit->module(), nullptr, &HideClear);
}

void SelectLookupValueSQL(controls::ButtonEdit *Edit)
{
    if (!Edit)
        return;
    const QString addSQL = Edit->module();
    // Dropping three characters turns an edit named "edtT_L_SHOP" into module "T_L_SHOP".
    selectFor(Edit, Edit->objectName().mid(3), &addSQL, nullptr);
}

std::optional<SalesmenChoice> SelectSalesmen(const QPoint &At, const QString &CurrentIDs)
{
    if (!Params)
        return std::nullopt;
    Params->Insert(QStringLiteral("SelModName"), QStringLiteral("T_L_YEWUYUAN"));
    Params->Insert(QStringLiteral("SelFormTop"), At.y());
    Params->Insert(QStringLiteral("SelFormLeft"), At.x());
    Params->Insert(BagKey::SelID, CurrentIDs);
    if (!ShowModalByName(QStringLiteral("TfrmBEFindList_Muti")) || Params->GetInteger(BagKey::ModalResult) != 1)
        return std::nullopt;
    SalesmenChoice choice;
    choice.cleared = Params->GetBool(QStringLiteral("bClear"));
    if (!choice.cleared) {
        choice.ids = Params->GetString(BagKey::SelID);
        choice.names = Params->GetString(QStringLiteral("SelName"));
    }
    return choice;
}
