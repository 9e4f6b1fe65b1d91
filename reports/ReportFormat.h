#pragma once

#include <QDateTime>
#include <QString>

// The display patterns of filled cells.
//
// Numbers ("0.00", "#,##0.00", "0.##%"): "0" a required digit, "#" an optional one, "." the
// decimal point, a "," in the integer part asks for thousands separators, any other
// character is copied ("%" too: the value is not scaled). Halves round away from zero; a
// minus sign goes in front of the whole text. A pattern without digit places is returned
// as it is.
QString FormatReportNumber(const QString &pattern, long double value);

// Dates and times: yyyy (yy), mm (m), dd (d), hh (h), nn (n), ss (s), "mm" after an hour
// meaning minutes; texts in single or double quotes are copied without the quotes.
QString FormatReportDateTime(const QString &pattern, const QDateTime &value);

// The text of an amount too large for capitals (more than 14 digits with jiao and fen).
inline constexpr char16_t MoneyOverflowText[] = u"超过仟亿的数据";

// The amount in Chinese capital money numerals (1.05 gives 壹元零伍分, 0 gives 零). An
// amount of more than 14 digits gives MoneyOverflowText and false: the caller tells the user.
bool MoneyToChinese(long double amount, QString &text);
