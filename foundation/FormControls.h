#pragma once

#include <QString>

class QWidget;

// The control defaults every window applies once, when it is created, to each
// control it holds, chosen by the control's exact class (subclasses keep their own
// behaviour, as they ask for it; a subclass is told apart by its Q_OBJECT):
// - controls::CheckBox: stores 1 when checked and 0 when not, a null value shows
//   unchecked (a plain QCheckBox gets two states and the properties "ValueChecked"
//   and "ValueUnchecked");
// - controls::DateEdit: a date editor drops the time part of its value (a date-time
//   editor keeps it; a plain QDateEdit gets the property "DateOnly");
// - QComboBox, controls::ComboBox: the drop-down list shows 20 rows;
// - controls::LookupComboBox: the Del key clears the value;
// - controls::ButtonEdit: F2 presses its button (a plain QLineEdit: its first action
//   added with addAction);
// - platform::Localizer: loads DevLocal.ini beside the program for the locale 2052;
//   a failure is logged with its message, a missing file as "DevLocal.ini not Found!".
void InitFormControls(QWidget *Form);

// The form's control of that component name, the letter case ignored as the design's
// component lookup does; null when there is none.
QWidget *FindFormControl(QWidget *Form, const QString &Name);
