#pragma once

#include <QString>

class QComboBox;

// Coded combo boxes: each item shows a text and keeps a code (an ID the user does not
// see) in its Qt::UserRole data. The fill routines run their select with LastErrMsg as
// the error text; a failed select leaves the combo box empty (but for the empty item of
// FillComboBySQL). Signals stay blocked while the items are replaced; only the final
// selection is announced.

void AddComboItem(QComboBox *combo, const QString &text, const QString &code);
// The code kept with the item at index; empty for an index outside the items.
QString ComboItemCode(const QComboBox *combo, int index);

// Plain items (no code): the values of fieldName of every row, in row order, on QryPkg.
// The edit text of an editable combo box (the value it shows) is kept.
void FillDBComboBySQL(const QString &sql, const QString &fieldName, QComboBox *combo);

// One item per row of sql on QryPkg (text textField, code codeField), after an empty
// item when addEmpty; then the first item is selected.
void FillComboBySQL(
    const QString &sql, const QString &codeField, const QString &textField, bool addEmpty, QComboBox *combo);

// The same on QryPkg2, without empty item; nothing is selected afterwards.
void FillComboBySQL2(const QString &sql, const QString &codeField, const QString &textField, QComboBox *combo);

// The code of the selected item; empty when there are no items or nothing is selected.
void GetComboCode(const QComboBox *combo, QString &code);
// The same answer: the code of the item at the current index.
void GetComboCodeAt(const QComboBox *combo, QString &code);

// Selects the first item whose code equals code, letter case ignored; when none
// matches the selection stays as it was.
void SelectComboCode(QComboBox *combo, const QString &code);
