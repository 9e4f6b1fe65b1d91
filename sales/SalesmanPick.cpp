/*
 * Opens the salesman lookup at the box's lower left corner, converted to screen coordinates, and
 * carries a confirmed choice back into the box.
 */
#include "sales/SalesmanPick.h"

#include "controls/ButtonEdit.h"
#include "dictionary/LookupSelect.h"

void PickSalesmen(controls::ButtonEdit *Edit)
{
    if (!Edit)
        return;
    const auto choice = SelectSalesmen(Edit->mapToGlobal(QPoint(0, Edit->height())), Edit->keyValue().toString());
    if (!choice)
        return;
    if (choice->cleared)
        Edit->clearValue();
    else
        Edit->setChoice(choice->names, choice->ids);
}
