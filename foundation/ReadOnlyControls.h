#pragma once

#include <QString>

class QWidget;

// Data editors are the controls of a window that show a column of its data: the
// builders of the edit forms mark each one with the column it shows. Only marked
// editors are switched by SetControlsReadOnly; a search box or an option of the
// window itself is left alone.
inline constexpr char DataFieldProperty[] = "dataField";
// A lookup combo box (a combo whose list comes from a lookup data set and whose value
// is only ever chosen through its lookup) is read-only whatever a window asks.
inline constexpr char LookupComboProperty[] = "lookupCombo";
// The read-only mark of check boxes and combo boxes, which Qt gives no read-only state.
inline constexpr char ReadOnlyProperty[] = "readOnly";

void SetDataField(QWidget *editor, const QString &fieldName);
QString DataFieldOf(const QWidget *editor);
void MarkLookupCombo(QWidget *combo);

// Switches every data editor under form (line edits, text and plain-text edits, spin
// boxes, date and time edits, check boxes, combo boxes) to read-only or editable;
// lookup combo boxes become read-only in both cases. A read-only check box or combo
// box keeps its value and its focus but ignores the mouse, the wheel and the keys that
// would change it.
void SetControlsReadOnly(QWidget *form, bool readOnly);

// The same switch for one editor, marked or not.
void SetControlReadOnly(QWidget *editor, bool readOnly);

// The read-only state of one editor as SetControlsReadOnly leaves it.
bool IsControlReadOnly(const QWidget *editor);
