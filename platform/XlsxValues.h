#pragma once

#include "platform/Workbook.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How the cells of an .xlsx sheet spell their values: the pieces both of the workbook
// reader's ways share, so that they read every value alike.
namespace platform::xlsx {

// "_xHHHH_" stands for a character that XML cannot carry (a carriage return, say).
QString decodeEscapes(QString text);

// Built-in number formats that show dates or times (the CJK ones included: 27-36, 50-58).
WorkbookCell::Kind builtInFormatKind(int id);

// A custom format shows a date when its first section has date codes (y, d, the era year
// e, or m without h or s) and a time when it has h or s or an elapsed time ([h], [mm],
// [ss]), outside quoted texts, escapes and other brackets ([Magenta], [$-404]). The
// exponent of a scientific format (E+, e-) and "General" are no date codes.
WorkbookCell::Kind customFormatKind(const QString &code);

// "B3" for row 3, column 2.
QString cellName(int row, int column);

inline char16_t unitOf(QChar c)
{
    return c.unicode();
}

inline char16_t unitOf(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

// "A1" -> row 1, column 1; false for anything else or beyond the sheet's limits.
template <typename View> bool parseCellRef(View ref, int *row, int *column)
{
    qsizetype i = 0;
    qint64 col = 0, r = 0;
    while (i < ref.size() && unitOf(ref[i]) >= 'A' && unitOf(ref[i]) <= 'Z' && col <= WorkbookSheet::MaxColumns)
        col = col * 26 + (unitOf(ref[i++]) - 'A' + 1);
    const qsizetype digits = i;
    while (i < ref.size() && unitOf(ref[i]) >= '0' && unitOf(ref[i]) <= '9' && r <= WorkbookSheet::MaxRows)
        r = r * 10 + (unitOf(ref[i++]) - '0');
    if (digits == 0 || i == digits || i != ref.size() || col > WorkbookSheet::MaxColumns || r < 1
        || r > WorkbookSheet::MaxRows)
        return false;
    *row = int(r);
    *column = int(col);
    return true;
}

// What a cell's t attribute makes of its value; any other type reads as a number.
enum class ValueType { InlineString, Shared, Formula, Boolean, Error, Date, Number };

inline bool sameText(QStringView a, const char *b)
{
    return a == QLatin1String(b);
}

inline bool sameText(QByteArrayView a, const char *b)
{
    return a == QByteArrayView(b);
}

// A character of a view of either kind as a UTF-16 unit.
inline char16_t unitAt(QStringView v, qsizetype i)
{
    return v[i].unicode();
}

inline char16_t unitAt(QByteArrayView v, qsizetype i)
{
    return char16_t(uchar(v[i]));
}

// By the length and the first letter first: a sheet's cells nearly all name one of a few.
template <typename View> ValueType valueTypeOf(View type)
{
    switch (type.size()) {
    case 1:
        switch (unitAt(type, 0)) {
        case u's':
            return ValueType::Shared;
        case u'b':
            return ValueType::Boolean;
        case u'e':
            return ValueType::Error;
        case u'd':
            return ValueType::Date;
        default:
            return ValueType::Number;
        }
    case 3:
        return sameText(type, "str") ? ValueType::Formula : ValueType::Number;
    case 9:
        return sameText(type, "inlineStr") ? ValueType::InlineString : ValueType::Number;
    default:
        return ValueType::Number;
    }
}

// A formula cell keeps the result of its last calculation in <v>: without one, or with an
// empty one where the result is no text, there is nothing to read (no formula is computed).
inline bool formulaResultMissing(ValueType type, bool hasValue, bool emptyValue)
{
    return !hasValue || (emptyValue && type != ValueType::Formula);
}

// The quick route reads plain runs of digits only; a sign or white space goes the general way.
bool parseDigits(QByteArrayView text, int maxDigits, qint64 *value);

// A number as spreadsheets write it ("-12.5", "1.0000000000000001E-3"), to the same
// nearest double as the general way; false for any other form, and for a value beyond the
// normal doubles, which the general way judges.
bool parseDecimal(QByteArrayView text, double *value);

} // namespace platform::xlsx
