/*
 * Turns numbers, dates and money amounts into the text of filled report cells. The three public
 * functions are independent and share no changing state. A number pattern is first parsed into
 * prefix, suffix and digit counts; the value is then rounded to text, and its digits are trimmed,
 * padded and grouped as strings. Numbers and money both take their digits from RoundedDecimalText,
 * while dates are written in one left-to-right walk over the pattern.
 */
#include "reports/ReportFormat.h"

#include "reports/ReportAmount.h"

namespace {

bool isDigitPlace(QChar c)
{
    return c == u'0' || c == u'#';
}

struct NumberPattern
{
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool valid = false;
};

NumberPattern parseNumberPattern(const QString &pattern)
{
    NumberPattern p;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isDigitPlace(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return p;
    // A point right before the first digit place belongs to the number (".00").
    if (first > 0 && pattern[first - 1] == u'.')
        --first;
    p.valid = true;
    p.prefix = pattern.left(first);
    p.suffix = pattern.mid(last + 1);
    bool inFraction = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = pattern[i];
        if (c == u'.') {
            inFraction = true;
        } else if (c == u',') {
            if (!inFraction)
                p.thousands = true;
        } else if (isDigitPlace(c)) {
            if (inFraction) {
                ++p.maxDecimals;
                // A required place also makes the places before it required: "0.0#" gives
                // minDecimals 1 and maxDecimals 2, but "0.0#0" gives 3 for both.
                if (c == u'0')
                    p.minDecimals = p.maxDecimals;
            } else if (c == u'0' || p.minIntDigits > 0) {
                // After the first "0" every later integer place counts, so "#,##0" gives 1 and
                // "0##" gives 3.
                ++p.minIntDigits;
            }
        }
    }
    return p;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts from the right: for "1234567" the commas fall before i = 1 and i = 4, giving
        // "1,234,567". The i > 0 test keeps "123456" from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

QString FormatReportNumber(const QString &pattern, long double value)
{
    const NumberPattern p = parseNumberPattern(pattern);
    if (!p.valid)
        return pattern;
    QString text = RoundedDecimalText(value, p.maxDecimals, Rounding::HalfAwayFromZero);
    if (text.isEmpty())
        return QString();
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QString whole = text.section(u'.', 0, 0);
    QString fraction = text.section(u'.', 1, 1);
    // Drops only the zeros of optional places: with "0.0##", 1.500 becomes "1.5" and 2.000 becomes
    // "2.0".
    while (fraction.size() > p.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole == u"0" && p.minIntDigits == 0)
        whole.clear();
    // Padding comes before grouping so that the added zeros are grouped too: "0,000" shows 5 as
    // "0,005".
    while (whole.size() < p.minIntDigits)
        whole.prepend(u'0');
    if (p.thousands)
        whole = groupThousands(whole);
    QString number = whole;
    if (!fraction.isEmpty())
        number += u'.' + fraction;
    return (negative ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

QString FormatReportDateTime(const QString &pattern, const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    auto runOf = [&pattern](qsizetype at) {
        qsizetype n = 1;
        const QChar c = pattern[at].toLower();
        while (at + n < pattern.size() && pattern[at + n].toLower() == c)
            ++n;
        return n;
    };
    auto two = [](int v, qsizetype run) {
        return run >= 2 ? QString::number(v).rightJustified(2, u'0') : QString::number(v);
    };
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as text; i then passes
            // the end and the loop stops.
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype run = runOf(i);
        switch (c.toLower().unicode()) {
        case 'y':
            out += run >= 3 ? QString::number(date.year()).rightJustified(4, u'0')
                            : QString::number(date.year() % 100).rightJustified(2, u'0');
            break;
        case 'm':
            // The flag serves one run of "m" only, so in "hh:mm mm" the first run is the minute
            // and the second the month.
            out += afterHour ? two(time.minute(), run) : two(date.month(), run);
            afterHour = false;
            break;
        case 'd':
            out += two(date.day(), run);
            break;
        case 'h':
            out += two(time.hour(), run);
            afterHour = true;
            break;
        case 'n':
            out += two(time.minute(), run);
            afterHour = false;
            break;
        case 's':
            out += two(time.second(), run);
            break;
        default:
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

bool MoneyToChinese(long double amount, QString &text)
{
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    QString s = RoundedDecimalText(amount, 2, Rounding::HalfAwayFromZero);
    s.remove(u'.');
    text.clear();
    if (s.startsWith(u'-')) {
        s.remove(0, 1);
        text = QStringLiteral("负");
    }
    // One unit exists per digit, 14 in all, so a longer text would index before the start of units
    // below.
    if (s.isEmpty() || s.size() > units.size()) {
        text = QString::fromUtf16(MoneyOverflowText);
        return false;
    }
    const qsizetype n = s.size();
    // Set only for amounts below 1, where neither 元 nor a filling 零 may appear: 0.05 is "005" and
    // gives 伍分.
    const bool leadingZero = s[0] == u'0';
    for (qsizetype p = 0; p < n; ++p) {
        const QChar unit = units[n - 1 - p];
        const int digit = s[p].unicode() - '0';
        if (digit != 0) {
            text += capitals[digit];
            text += unit;
            continue;
        }
        // The last digit has no follower, so leaving here also keeps s[p + 1] in range.
        if (p == n - 1)
            break;
        // A zero digit still writes its unit when it closes a section, but 万 is dropped right
        // after 亿: 100000000 gives 壹亿元整.
        if (unit == u'亿')
            text += unit;
        else if (unit == u'万' && !text.endsWith(u'亿'))
            text += unit;
        else if (unit == u'元' && !leadingZero)
            text += unit;
        if (s[p + 1] != u'0' && !leadingZero)
            text += u'零';
    }
    if (s.endsWith(u'0'))
        text += u'整';
    if (text == u"整")
        text = QStringLiteral("零");
    return true;
}
