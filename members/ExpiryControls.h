#pragma once

class QComboBox;
class QDate;
class QSpinBox;
class QWidget;

namespace controls {
class DateEdit;
}

// The expiry of the count-card forms: a period list ("永久", "年", "月", "周", "天"), a
// count of periods (not below 0) and an end date box. A change of the list or of the
// count sets the end date counted from today: "永久" empties it, and with no period
// chosen the box keeps what it holds. The operator may still pick or type a date.
struct ExpiryControls
{
    QComboBox *cbxENDTYPE = nullptr;
    QSpinBox *edtDATEQTY = nullptr;
    controls::DateEdit *endDate = nullptr;
};

// The three controls under parent, the date box named endDateName and empty;
// permanentFirst chooses "永久", otherwise the list starts with nothing chosen.
ExpiryControls AddExpiryControls(QWidget *parent, const char *endDateName, bool permanentFirst);

// Sets the end date from the period and the count, counted from today.
void ApplyExpiryRule(const ExpiryControls &controls, const QDate &today);
