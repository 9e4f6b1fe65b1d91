/*
 * A click on the button and, when m_f2 is set, a plain F2 both end in pressButton(), which only
 * emits buttonClicked(); the receiver is expected to hand its result back through setChoice().
 */
#include "controls/ButtonEdit.h"

#include "controls/EllipsisButton.h"

#include <QKeyEvent>

namespace controls {

ButtonEdit::ButtonEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_button(new EllipsisButton(this))
{
    setReadOnly(true);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::pressButton);
}

void ButtonEdit::setChoice(const QString &text, const QVariant &key)
{
    setText(text);
    m_key = key;
}

void ButtonEdit::pressButton()
{
    Q_EMIT buttonClicked();
}

void ButtonEdit::keyPressEvent(QKeyEvent *event)
{
    // F2 with Shift, Ctrl or Alt held goes on to QLineEdit.
    if (m_f2 && event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        pressButton();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ButtonEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // Typed or shown text never runs under the button.
    setTextMargins(0, 0, height() + 2, 0);
    m_button->align();
}

} // namespace controls
