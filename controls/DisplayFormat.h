#pragma once

#include "platform/FieldValue.h"

#include <QString>
#include <QUrl>

namespace controls {

// A number as a display format of the design shows it: up to three sections
// "positive;negative;zero"; in a section '0' is a digit that is always shown, '#' a
// digit shown when it counts, '.' the decimal point, ',' groups thousands, text in
// quotes and every other character are shown as they stand ("记录数：0",
// "金额:#.######;金额:-#.######"). A negative section carries its own sign; without one
// the positive section is used with a leading "-". An empty format gives the shortest text.
QString formatFloat(const QString &format, double value);
// The same for an exact decimal, "[-]digits[.digits]" (a total of more digits than a float
// holds); an empty format gives the decimal as it stands.
QString formatDecimalText(const QString &format, const QString &decimal);

// A number with 15 significant digits, written out without exponent or grouping, "." as the
// point and no trailing zeros in the fraction: 10/3 gives 3.33333333333333, 0.1+0.2 gives 0.3.
// This is the decimal a float stands for; display rounding starts from it.
QString plainNumberText(double value);

// A field's value as a text box or a text column shows it: a date-time at midnight is a
// date (SQL Server keeps birthdays and expiry dates as datetime), so "2024-05-02" and not
// "2024-05-02 00:00:00"; every other value as its plain text.
QString valueDisplayText(const platform::Value &value);

// Only web and mail addresses may be opened from a grid or an editor: a file: or
// any other scheme could start a program or show a local file.
bool isOpenableUrl(const QUrl &url);

} // namespace controls
