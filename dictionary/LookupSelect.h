#pragma once

#include <QPoint>
#include <QString>

#include <optional>

namespace controls {
class ButtonEdit;
}

// Choosing a row for a button edit through the lookup forms: the module's row is looked
// up in ModPkg (nothing happens when it is missing), Params gets SelModName, SelFormTop /
// SelFormLeft (just below the edit), SelID (the edit's key), and the tree lookup
// "TfrmBEFindTree" opens for a tree module, the lookup list "TfrmBEFindList" otherwise.
// Confirmed: bClear empties the edit, else it takes SelID and SelName. Anything else
// leaves it unchanged.

// The module is the edit's button module; HideClear goes to the lookup list only.
void SelectLookupValue(controls::ButtonEdit *Edit, bool HideClear);
// A find panel's keys on a lookup edit: F2 opens the lookup, Delete and Backspace clear the
// edit; true when the key was used (a disabled edit uses none).
bool LookupEditKey(controls::ButtonEdit *Edit, int Key);
// The module is the edit's name without its three-letter prefix; the button module, a
// complete select or empty, goes as AddSQL.
void SelectLookupValueSQL(controls::ButtonEdit *Edit);

// The salesmen chosen in the multi-select lookup "TfrmBEFindList_Muti", opened with its
// top-left corner at At (screen coordinates) and CurrentIDs (comma-separated) as the
// current choice. Nothing when it was not confirmed; confirmed with its clear button,
// cleared is true and the lists are empty.
struct SalesmenChoice
{
    QString ids;
    QString names;
    bool cleared = false;
};
std::optional<SalesmenChoice> SelectSalesmen(const QPoint &At, const QString &CurrentIDs);
