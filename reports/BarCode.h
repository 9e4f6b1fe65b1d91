#pragma once

#include <QRect>
#include <QString>

class QPainter;

// Draws the Code 39 symbol of text into rect (black on white, narrow 1 and wide 2
// units). The colours and the bar step a cell keeps are accepted and not used.
// False when the text holds a character Code 39 cannot code.
bool DrawBarCode(const QString &text, QPainter &painter, const QRect &rect, quint32 backColor = 0xFFFFFF,
    quint32 barColor = 0, int barCodeStep = 0);
