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
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return Kind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return Kind::Time;
    if (id == 22)
        return Kind::DateTime;
    return Kind::Number;
}

Kind customFormatKind(const QString &code)
{
    bool date = false, time = false, month = false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // [h]:mm durations are times; [Red], [$-804] and the like are not codes.
            if (inner.startsWith(QLatin1Char('h')) || inner.startsWith(QLatin1Char('m'))
                || inner.startsWith(QLatin1Char('s')))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            switch (c.toLower().unicode()) {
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
    if (month && !time)
        date = true;
    if (date && time)
        return Kind::DateTime;
    return date ? Kind::Date : time ? Kind::Time : Kind::Number;
}

bool parseDigits(QByteArrayView text, int maxDigits, qint64 *value)
{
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
    if (v == 0 ? text.contains("e") || text.contains("E") : std::fabs(v) < DBL_MIN)
        return false;
    *value = v;
    return true;
}

} // namespace platform::xlsx
