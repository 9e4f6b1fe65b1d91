/*
 * Binds a multi-line text to a data field and writes it back when the editor loses the focus,
 * provided the text was changed.
 */
#include "controls/MemoEdit.h"

namespace controls {

using platform::Value;

MemoEdit::MemoEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

Value MemoEdit::value() const
{
    const QString text = toPlainText();
    return text.isEmpty() ? Value::null() : Value(text);
}

void MemoEdit::setValue(const Value &value)
{
    setPlainText(value.toString());
}

void MemoEdit::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link)
        m_link = new FieldLink(
            this, [this] { return value(); }, [this](const Value &v) { setValue(v); });
    m_link->setField(dataSet, fieldName);
}

void MemoEdit::focusOutEvent(QFocusEvent *event)
{
    // The modified flag keeps a memo that was only visited from writing; clearing it after the
    // write makes the next focus loss silent until the text changes again.
    if (m_link && document()->isModified()) {
        m_link->write();
        document()->setModified(false);
    }
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace controls
