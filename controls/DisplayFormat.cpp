#include "controls/DisplayFormat.h"

#include "platform/FieldValue.h"
#include "platform/ScaledSum.h"

#include <QStringList>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Splits at ';' outside quotes; quotes are kept so the section parser can strip them.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct Pattern
{
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
};

Pattern parseSection(const QString &section)
{
    Pattern p;
    bool inNumber = false;
    bool afterNumber = false;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (inNumber || afterNumber ? p.suffix : p.prefix) += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            if (inNumber) {
                inNumber = false;
                afterNumber = true;
            }
            continue;
        }
        if (isPlaceholder(c) && !afterNumber) {
            inNumber = true;
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                p.thousands = true;
            } else if (afterPoint) {
                ++p.maxDec;
                if (c == QLatin1Char('0'))
                    p.minDec = p.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++p.minInt;
            }
            continue;
        }
        if (inNumber) {
            inNumber = false;
            afterNumber = true;
        }
        (afterNumber ? p.suffix : p.prefix) += c;
    }
    return p;
}

// A non-negative decimal ("1.005", the plain text of a number) rounded to a number of
// decimals, halves away from zero, worked on its digits: 1.005 is 1.01, not the 1.00 of its
// nearest float times 100.
QString roundedDigits(const QString &plain, int decimals)
{
    QString whole = plain.section(QLatin1Char('.'), 0, 0);
    QString frac = plain.section(QLatin1Char('.'), 1, 1);
    const bool up = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString all = whole + frac;
    for (qsizetype i = all.size() - 1; up && i >= 0; --i) {
        if (all[i] != QLatin1Char('9')) {
            all[i] = QChar(all[i].unicode() + 1);
            break;
        }
        all[i] = QLatin1Char('0');
        if (i == 0)
            all.prepend(QLatin1Char('1'));
    }
    whole = all.left(all.size() - decimals);
    frac = all.right(decimals);
    return decimals > 0 ? whole + QLatin1Char('.') + frac : whole;
}

QString digits(const QString &magnitude, const Pattern &p)
{
    // Halves round away from zero, as the shop's receipts do (2.25 -> 2.3).
    QString text = roundedDigits(magnitude, p.maxDec);
    QString whole = text;
    QString frac;
    const int point = int(text.indexOf(QLatin1Char('.')));
    if (point >= 0) {
        whole = text.left(point);
        frac = text.mid(point + 1);
    }
    while (frac.size() > p.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == QLatin1String("0"))
        whole.clear();
    while (whole.size() < p.minInt)
        whole.prepend(QLatin1Char('0'));
    if (p.thousands) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    return frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
}

} // namespace

QString plainNumberText(double value)
{
    // Written from the number's 15 significant digits and their exponent as printed, never
    // from a logarithm, which rounds up just below a power of ten (99999999999.9998 would
    // take 15 digits as 100000000000.000); past them zeros, as a footer's sum shows them.
    return platform::significantText(value);
}

namespace {

// A number of a sign and the plain decimal of its magnitude (empty for an infinite or
// undefined one) in a format of up to three sections.
QString formatMagnitude(const QString &format, bool negative, const QString &magnitude)
{
    const auto nonZero = [](const QString &digits) {
        return std::any_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    };
    const QStringList sections = splitSections(format);
    int index = 0;
    Pattern pattern = parseSection(sections[0]);
    const bool zero = !nonZero(roundedDigits(magnitude, pattern.maxDec));
    if (zero && sections.size() > 2 && !sections[2].isEmpty()) {
        index = 2;
    } else if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        index = 1;
    }
    if (index > 0)
        pattern = parseSection(sections[index]);
    const QString number = digits(index == 2 ? QStringLiteral("0") : magnitude, pattern);
    const bool sign = index == 0 && negative && nonZero(number);
    return (sign ? QStringLiteral("-") : QString()) + pattern.prefix + number + pattern.suffix;
}

} // namespace

QString formatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return platform::floatText(value);
    return formatMagnitude(format, value < 0, plainNumberText(std::fabs(value)));
}

QString formatDecimalText(const QString &format, const QString &decimal)
{
    if (format.isEmpty())
        return decimal;
    const bool negative = decimal.startsWith(QLatin1Char('-'));
    return formatMagnitude(format, negative, negative ? decimal.mid(1) : decimal);
}

bool isOpenableUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString valueDisplayText(const platform::Value &value)
{
    if (value.kind() == platform::Value::Kind::DateTime && value.toTime() == QTime(0, 0))
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

} // namespace controls
