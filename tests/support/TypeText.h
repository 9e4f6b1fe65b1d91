#pragma once

#include <QString>

class QWidget;

// Types text into the widget (or its focus proxy) one character at a time, as key
// press and release events carrying the character. QTest::keyClicks converts
// through Latin-1 and aborts on Chinese text; this works for any text.
void TypeText(QWidget *widget, const QString &text);
