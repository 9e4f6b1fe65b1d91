#include "controls/LineEdit.h"

#include "controls/DisplayFormat.h"

namespace controls {

using platform::Value;

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{ }

void LineEdit::setHyperlink(bool on)
{
    m_hyperlink = on;
    setStyleSheet(on ? QStringLiteral("QLineEdit { color: #0000ff; text-decoration: underline; }") : QString());
}

Value LineEdit::value() const
{
    return text().isEmpty() ? Value::null() : Value(text());
}

void LineEdit::setValue(const Value &value)
{
    setText(valueDisplayText(value));
    setCursorPosition(0);
}

void LineEdit::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link) {
        m_link = new FieldLink(
            this, [this] { return value(); }, [this](const Value &v) { setValue(v); });
        // Only a text the user changed goes back: leaving an untouched editor must not
        // put the row into edit state.
        connect(this, &QLineEdit::editingFinished, this, &LineEdit::commit);
    }
    m_link->setField(dataSet, fieldName);
}

bool LineEdit::commit()
{
    if (!m_link || !isModified())
        return false;
    setModified(false);
    return m_link->write();
}

} // namespace controls
