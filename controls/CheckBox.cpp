/*
 * Translates between the check mark and a pair of stored values, and ties that to a data set field
 * through a FieldLink made on first use.
 */
#include "controls/CheckBox.h"

namespace controls {

using platform::Value;

CheckBox::CheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    setTristate(false);
}

CheckBox::CheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    setTristate(false);
}

void CheckBox::setStoredValues(const Value &checked, const Value &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
}

// With 1 as the checked value, the text "1" matches by its text and true by the Boolean test. A
// NULL is ruled out first.
void CheckBox::setValue(const Value &value)
{
    // "1" equals 1 and true equals 1: the stored field may be text, integer or Boolean.
    const bool on = value.hasValue()
        && (value == m_checked || value.toString() == m_checked.toString()
            || (value.kind() == Value::Kind::Bool && value.toBool() == m_checked.toBool()));
    setChecked(on);
}

void CheckBox::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link) {
        m_link = new FieldLink(
            this, [this] { return value(); }, [this](const Value &v) { setValue(v); });
        // clicked comes from the user, not from setChecked(), so showing a value does not write it
        // back.
        connect(this, &QCheckBox::clicked, m_link, &FieldLink::write);
    }
    m_link->setField(dataSet, fieldName);
}

} // namespace controls
