/*
 * Passes the text and rectangle to TCode39 and returns its result.
 */
#include "reports/BarCode.h"

#include "reports/Code39.h"

bool DrawBarCode(const QString &text, QPainter &painter, const QRect &rect, quint32, quint32, int)
{
    const TCode39 code39;
    return code39.DrawCode(painter, rect, text);
}
