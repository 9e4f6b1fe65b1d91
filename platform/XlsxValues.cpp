/*
 * Turns the spellings found in a sheet into values and kinds, and builds cell names from numbers.
 * The functions keep no state between calls, so their order is free. The two format functions
 * answer the same question from different input, a built-in id or the text of a custom format, and
 * fall back to a plain number when nothing marks a date or time. The two parsers write their
 * result only on success, so a caller can try another route after false.
 */
#include "platform/XlsxValues.h"

#include <QRegularExpression>

#include <cfloat>
#include <charconv>
#include <cmath>

namespace platform::xlsx {

using Kind = WorkbookCell::Kind;

QString decodeEscapes(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    // One pass, with decoded characters never scanned again: "_x005F_x000D_" gives the literal
    // text "_x000D_", because the first match has already used up the underscore that the second
    // would need.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

Kind builtInFormatKind(int id)
{
    // The run 27 to 36 is split because 32 and 33 show times.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return Kind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return Kind::Time;
    if (id == 22)
        return Kind::DateTime;
    return Kind::Number;
}

namespace {

// [h], [mm], [ss]: elapsed hours, minutes or seconds. Any other bracket is a colour, a
// condition or a locale ([Magenta], [<100], [$-804]).
bool isElapsedTime(QStringView inner)
{
    if (inner.isEmpty())
        return false;
    for (const QChar c : inner) {
        const char16_t u = c.toLower().unicode();
        if (u != 'h' && u != 'm' && u != 's')
            return false;
    }
    return true;
}

} // namespace

Kind customFormatKind(const QString &code)
{
    // An m is ambiguous until the whole section is seen, so it is only noted here and settled
    // after the loop.
    bool date = false, time = false, month = false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        const char16_t lower = c.toLower().unicode();
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // The character after these is literal, a width or a fill, so the d in "\d" is no day
            // code.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            // With no closing bracket the rest of the text counts as the bracket's content, and
            // the scan ends there.
            if (isElapsedTime(QStringView(code).mid(i + 1, end < 0 ? -1 : end - i - 1)))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else if (lower == 'e' && i + 1 < code.size()
            && (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
            ++i; // the exponent of a scientific format ("0.00E+00")
        } else if (lower == 'g' && QStringView(code).mid(i, 7).compare(u"general", Qt::CaseInsensitive) == 0) {
            // Six here and one from the loop pass the whole word; otherwise its e would count as a
            // year.
            i += 6;
        } else {
            switch (lower) {
            case 'y':
            case 'd':
            case 'e': // era year of East Asian formats
                date = true;
                break;
            case 'm':
                month = true;
                break;
            case 'h':
            case 's':
                time = true;
                break;
            default:
                break;
            }
        }
    }
    // "mm:ss" stays a time, while "mmm" alone becomes a date.
    if (month && !time)
        date = true;
    if (date && time)
        return Kind::DateTime;
    return date ? Kind::Date : time ? Kind::Time : Kind::Number;
}

QString cellName(int row, int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1: column 28 gives B, then 27 / 26 =
    // 1 gives A, so "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool parseDigits(QByteArrayView text, int maxDigits, qint64 *value)
{
    // The length limit is the only overflow guard: up to 18 digits always fit a qint64.
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    qint64 v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

bool parseDecimal(QByteArrayView text, double *value)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    // The shape is checked by hand because from_chars also takes "inf", "nan", ".5" and "5.",
    // which are refused here.
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < text.size() && text[i] == '.' && (++i, !digits()))
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    if (i != text.size())
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return false;
    // A zero written with an exponent is refused, even "0E0", as it might be an underflow. Without
    // one, 64 characters are too few to underflow, so "0.00" is a true zero.
    if (v == 0 ? text.contains("e") || text.contains("E") : std::fabs(v) < DBL_MIN)
        return false;
    *value = v;
    return true;
}

} // namespace platform::xlsx
