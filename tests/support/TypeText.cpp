#include "tests/support/TypeText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void TypeText(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    QWidget *target = widget->focusProxy() ? widget->focusProxy() : widget;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint point : codePoints) {
        const char32_t codePoint = point;
        const QString character = QString::fromUcs4(&codePoint, 1);
        // Latin letters and digits keep their key code, so shortcuts and validators
        // see what a keyboard would send.
        int key = Qt::Key_unknown;
        if (codePoint < 0x80 && QChar(codePoint).isLetterOrNumber())
            key = QChar(codePoint).toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
        QApplication::sendEvent(target, &release);
    }
}
