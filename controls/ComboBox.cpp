/*
 * Maps between shown texts and stored codes, and writes the user's choice or typed text to a data
 * set field through m_link. setValue() and value() are the two directions the link uses.
 */
#include "controls/ComboBox.h"

#include <QLineEdit>

namespace controls {

using platform::Value;

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setFixedList(true);
}

void ComboBox::addCodeItem(const QString &text, const QVariant &code)
{
    addItem(text, code.isValid() ? code : QVariant(text));
}

void ComboBox::setItemList(const QString &list)
{
    clear();
    if (list.trimmed().isEmpty())
        return;
    const QStringList items = list.split(QLatin1Char(';'));
    for (const QString &item : items)
        addCodeItem(item);
    // Adding the first item to an empty combo box selects it, so the choice is cleared again.
    setCurrentIndex(-1);
}

void ComboBox::setFixedList(bool fixed)
{
    // Must come first, because lineEdit() is null until the box is editable. The link is tested
    // when editing finishes, so setDataField() may be called later.
    setEditable(!fixed);
    if (!fixed) {
        setInsertPolicy(QComboBox::NoInsert);
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
            if (m_link)
                m_link->write();
        });
    }
}

Value ComboBox::value() const
{
    if (isEditable()) {
        // Typed text equal to an item yields that item's code, not the text.
        const int index = findText(currentText());
        if (index >= 0)
            return Value::fromVariant(itemData(index));
        return currentText().isEmpty() ? Value::null() : Value(currentText());
    }
    return currentIndex() < 0 ? Value::null() : Value::fromVariant(currentData());
}

void ComboBox::setValue(const Value &value)
{
    if (!setCurrentCode(value.hasValue() ? value.toVariant() : QVariant()) && isEditable())
        setEditText(value.toString());
}

bool ComboBox::setCurrentCode(const QVariant &code)
{
    int index = -1;
    for (int i = 0; code.isValid() && i < count() && index < 0; ++i) {
        // Codes are compared as text, so the integer 1 finds an item coded "1"; among duplicates
        // the first wins. An invalid code clears the choice.
        if (itemData(i).toString() == code.toString())
            index = i;
    }
    setCurrentIndex(index);
    return index >= 0;
}

void ComboBox::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link) {
        m_link = new FieldLink(
            this, [this] { return value(); }, [this](const Value &v) { setValue(v); });
        connect(this, &QComboBox::activated, m_link, &FieldLink::write);
    }
    m_link->setField(dataSet, fieldName);
}

} // namespace controls
