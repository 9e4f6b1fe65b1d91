#pragma once

namespace controls {
class ButtonEdit;
}

// The salesman box of the timed check-in dialogs: its button opens the multi-select
// lookup of the salesmen just below the box, with the box's key (the chosen IDs) as the
// current choice. Confirmed: bClear empties text and key; otherwise the key takes SelID
// and the text SelName. Anything else leaves the box as it was.
void PickSalesmen(controls::ButtonEdit *Edit);
