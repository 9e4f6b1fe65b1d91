#pragma once

#include <QString>

class QComboBox;

// The goods and package lists of the count-card forms: one item per row of sql, in the
// order returned, showing "[" + CODE + "]" + NAME (just NAME when CODE is empty) and
// keeping the row's ID as its code; a failed select leaves the list empty. The first
// item is then chosen, which raises the list's change; false, with nothing chosen and no
// change raised, when the list stays empty; *failed (when given) tells a select that failed
// from one that answered no rows.
bool FillCodeNameCombo(QComboBox *combo, const QString &sql, bool *failed = nullptr);
