#pragma once

#include <QString>

class QWidget;

// The control defaults every window applies once, when it is created, to each
// control it holds, chosen by the control's exact class (subclasses keep their own
// behaviour, as they ask for it; a subclass is told apart by its Q_OBJECT):
// - QCheckBox: two states; a data binding stores 1 when checked and 0 when not
//   (properties "ValueChecked" and "ValueUnchecked"), a null value shows unchecked;
// - QDateEdit: a date without time (property "DateOnly"); QDateTimeEdit keeps both;
// - QComboBox: the drop-down list shows 20 rows;
// - platform::LookupComboBox: the Del key clears the value;
// - QLineEdit: F2 presses the editor's button (its first action added with addAction);
// - platform::Localizer: loads DevLocal.ini beside the program for the locale 2052;
//   a failure is logged with its message, a missing file as "DevLocal.ini not Found!".
void InitFormControls(QWidget *Form);

// The form's control of that component name, the letter case ignored as the design's
// component lookup does; null when there is none.
QWidget *FindFormControl(QWidget *Form, const QString &Name);
