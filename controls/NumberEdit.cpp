/*
 * Edits a number that exists in two forms: m_number holds the plain text last accepted, and the
 * box shows it formatted unless it has the focus. Gaining the focus puts the plain text in the
 * box; Enter or leaving runs commitText(), which accepts or refuses what was typed, stores it,
 * writes the field and then tells listeners. The reading methods fall back to m_number when the
 * typed text is refused.
 */
#include "controls/NumberEdit.h"

#include "controls/DisplayFormat.h"

#include <QRegularExpressionValidator>

namespace controls {

using platform::Value;

NumberEdit::NumberEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Only Enter is handled here; when the box is left, focusOutEvent() commits by itself.
        if (hasFocus())
            commitText();
    });
}

bool NumberEdit::commitText()
{
    if (text() == m_number)
        return true;
    if (refuses(text())) {
        // The box keeps its value; the refusal is told once the text shows it again.
        setText(m_number);
        Q_EMIT refused();
        return false;
    }
    // Stored before the write because the link reads value(), which returns m_number once the
    // focus is gone. A lone "-" counts as blank.
    m_number = text().trimmed() == QLatin1String("-") ? QString() : text().trimmed();
    if (m_link)
        m_link->write();
    Q_EMIT valueEdited();
    return true;
}

bool NumberEdit::takeTyped()
{
    return !hasFocus() || commitText();
}

void NumberEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    showValue();
}

Value NumberEdit::value() const
{
    QString plain = hasFocus() ? text() : m_number;
    if (refuses(plain))
        plain = m_number;
    bool ok = false;
    const double v = plain.trimmed().toDouble(&ok);
    return ok ? Value(v) : Value::null();
}

QString NumberEdit::shownText() const
{
    bool ok = false;
    const double stored = m_number.toDouble(&ok);
    const QString display = ok ? formatFloat(m_format, stored) : QString();
    // The box holds a typed number while it has the focus, and also when a text was put in
    // without the focus coming first; otherwise it shows the stored number formatted.
    QString plain = (hasFocus() || text() != display ? text() : m_number).trimmed();
    if (refuses(plain))
        plain = m_number;
    const double v = plain.toDouble(&ok);
    return ok ? formatFloat(m_format, v) : QString();
}

Value NumberEdit::shownValue() const
{
    const QString shown = shownText();
    QString number;
    bool negative = false;
    // "(1,234.50)" yields the digits 1234.50 and a minus from the bracket, so -1234.5.
    for (const QChar c : shown) {
        if (c.isDigit() || c == QLatin1Char('.'))
            number += c;
        else if (c == QLatin1Char('-') || c == QLatin1Char('('))
            negative = true;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)
        return value();
    return Value(negative ? -v : v);
}

void NumberEdit::setValue(const Value &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    m_number = value.hasValue() && ok ? platform::floatText(v) : QString();
    showValue();
}

void NumberEdit::showValue()
{
    if (hasFocus()) {
        setText(m_number);
        return;
    }
    bool ok = false;
    const double v = m_number.toDouble(&ok);
    setText(ok ? formatFloat(m_format, v) : QString());
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    setValidator(nullptr);
    setText(m_number);
    const QString pattern = m_integerOnly ? QStringLiteral("^-?[0-9]*$") : QStringLiteral("^-?[0-9]*\\.?[0-9]*$");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    // The commit comes first because the base class raises editingFinished, and its listeners then
    // find the new number.
    commitText();
    QLineEdit::focusOutEvent(event);
    // The formatted text may hold characters the typing pattern does not allow, so the validator
    // goes before it is shown.
    setValidator(nullptr);
    showValue();
}

void NumberEdit::setDataField(platform::MemDataSet *dataSet, const QString &fieldName)
{
    if (!m_link)
        m_link = new FieldLink(
            this, [this] { return value(); }, [this](const Value &v) { setValue(v); });
    m_link->setField(dataSet, fieldName);
}

} // namespace controls
