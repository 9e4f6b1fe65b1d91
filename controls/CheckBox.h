#pragma once

#include "controls/FieldLink.h"

#include <QCheckBox>

namespace controls {

// A two-state check box over a stored value: checked stores checkedValue, unchecked
// uncheckedValue; a NULL (or any other value) shows unchecked. Without other orders it
// stores true and false; every window's control defaults make it store 1 and 0.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr);
    explicit CheckBox(const QString &text, QWidget *parent = nullptr);

    void setStoredValues(const platform::Value &checked, const platform::Value &unchecked);
    platform::Value checkedValue() const { return m_checked; }
    platform::Value uncheckedValue() const { return m_unchecked; }

    platform::Value value() const { return isChecked() ? m_checked : m_unchecked; }
    void setValue(const platform::Value &value);
    void setDataField(platform::MemDataSet *dataSet, const QString &fieldName);

private:
    platform::Value m_checked = platform::Value(true);
    platform::Value m_unchecked = platform::Value(false);
    FieldLink *m_link = nullptr;
};

} // namespace controls
