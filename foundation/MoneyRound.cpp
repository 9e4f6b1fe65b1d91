#include "foundation/MoneyRound.h"

#include <cmath>
#include <limits>

namespace {

// How the digits past the kept ones go: to the nearest with a half to the even neighbour or
// away from zero, or down towards minus infinity.
enum class Half { Even, AwayFromZero, Floor };

// The digits of a plain decimal text (optional sign, digits, optional "." and digits)
// rounded at the second decimal (at the point when wholeYuan), a half as the rule says, as
// fen; false when the text is not of that form.
bool parsePlainDecimal(const QString &text, Fen *fen, Half half = Half::Even, bool wholeYuan = false)
{
    int at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    Fen whole = 0;
    int wholeDigits = 0;
    while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128) {
        if (whole > std::numeric_limits<Fen>::max() / 1000)
            return false;
        whole = whole * 10 + (text[at].unicode() - '0');
        ++wholeDigits;
        ++at;
    }
    QString decimals;
    if (at < text.size() && text[at] == QLatin1Char('.')) {
        ++at;
        while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128)
            decimals += text[at++];
    }
    if (at != text.size() || (wholeDigits == 0 && decimals.isEmpty()))
        return false;
    const int places = wholeYuan ? 0 : 2;
    const QString kept = (decimals + QStringLiteral("00")).left(places);
    // Worked wider than fen: 17 whole digits in fen, a rounding up or the whole yuan's
    // hundredfold may pass 64 bits, and such a text is as unreadable as one of 18 digits.
    __int128 value = __int128(whole) * (wholeYuan ? 1 : 100) + kept.toLongLong();
    const QString cut = decimals.mid(places);
    if (!cut.isEmpty()) {
        bool tailAboveZero = false;
        for (qsizetype i = 1; i < cut.size(); ++i)
            tailAboveZero = tailAboveZero || cut[i] != QLatin1Char('0');
        const bool overHalf = cut[0] > QLatin1Char('5') || (cut[0] == QLatin1Char('5') && tailAboveZero);
        const bool exactHalf = cut[0] == QLatin1Char('5') && !tailAboveZero;
        if (half == Half::Floor) {
            // Down for a positive value is the magnitude cut; a negative one grows.
            if (negative && (cut[0] != QLatin1Char('0') || tailAboveZero))
                ++value;
        } else if (overHalf || (exactHalf && (half == Half::AwayFromZero || value % 2 == 1))) {
            ++value;
        }
    }
    if (wholeYuan)
        value *= 100;
    if (value > std::numeric_limits<Fen>::max())
        return false;
    *fen = negative ? -Fen(value) : Fen(value);
    return true;
}

Fen floorDiv(Fen a, Fen b)
{
    Fen q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

bool TextToFen(const QString &text, Fen *fen)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    return parsePlainDecimal(plain, fen);
}

bool TextToFenHalfAway(const QString &text, Fen *fen)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    return parsePlainDecimal(plain, fen, Half::AwayFromZero);
}

namespace {

Fen yuanToFen(double yuan, Half half, bool wholeYuan = false)
{
    if (!std::isfinite(yuan) || std::fabs(yuan) > 1e15)
        return 0;
    // 15 significant digits decide; the rest of a binary fraction is noise. Tiny
    // values come out of 'g' with an exponent: they are far below a fen anyway.
    QString text = QString::number(yuan, 'g', 15);
    if (text.contains(QLatin1Char('e')))
        text = QString::number(yuan, 'f', 6);
    Fen fen = 0;
    return parsePlainDecimal(text, &fen, half, wholeYuan) ? fen : 0;
}

Fen variantToFen(const QVariant &value, Half half, bool wholeYuan = false)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString: {
        QString plain = value.toString().trimmed();
        plain.remove(QLatin1Char(','));
        Fen fen = 0;
        return parsePlainDecimal(plain, &fen, half, wholeYuan) ? fen : 0;
    }
    case QMetaType::Bool:
        return 0;
    default:
        return yuanToFen(value.toDouble(), half, wholeYuan);
    }
}

} // namespace

Fen YuanToFen(double yuan)
{
    return yuanToFen(yuan, Half::Even);
}

Fen VariantToFen(const QVariant &value)
{
    return variantToFen(value, Half::Even);
}

Fen YuanToFenHalfAway(double yuan)
{
    return yuanToFen(yuan, Half::AwayFromZero);
}

Fen VariantToFenHalfAway(const QVariant &value)
{
    return variantToFen(value, Half::AwayFromZero);
}

bool FenFits(Fen fen)
{
    return fen >= -MoneyLimitFen && fen <= MoneyLimitFen;
}

bool YuanToFenChecked(double yuan, Fen *fen)
{
    if (!std::isfinite(yuan) || std::fabs(yuan) > MoneyLimitYuan + 0.005)
        return false;
    const Fen value = YuanToFen(yuan);
    if (!FenFits(value))
        return false;
    *fen = value;
    return true;
}

bool TextBeyondMoneyLimit(const QString &text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    // Only a plain decimal counts: a sign, digits and one point.
    qsizetype digits = 0;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (!((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) && c != QLatin1Char('.'))
            return false;
    }
    if (digits == 0 || plain.count(QLatin1Char('.')) > 1)
        return false;
    Fen fen = 0;
    if (parsePlainDecimal(plain, &fen, Half::AwayFromZero))
        return !FenFits(fen);
    // Digits beyond what fen holds.
    return true;
}

double FenToYuan(Fen fen)
{
    return FenToText(fen).toDouble();
}

QString FenToText(Fen fen)
{
    const bool negative = fen < 0;
    const Fen magnitude = negative ? -fen : fen;
    QString text = QString::number(magnitude / 100);
    const Fen cents = magnitude % 100;
    if (cents != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString FenToGroupedText(Fen fen)
{
    QString text = FenToText(fen);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qsizetype end = point < 0 ? text.size() : point;
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    for (qsizetype at = end - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

Fen RoundHalfEvenToYuan(Fen fen)
{
    Fen yuan = floorDiv(fen, 100);
    const Fen rest = fen - yuan * 100;
    if (rest > 50 || (rest == 50 && yuan % 2 != 0))
        ++yuan;
    return yuan * 100;
}

Fen FloorToYuan(Fen fen)
{
    return floorDiv(fen, 100) * 100;
}

Fen VariantRoundHalfEvenToYuan(const QVariant &value)
{
    return variantToFen(value, Half::Even, true);
}

Fen VariantFloorToYuan(const QVariant &value)
{
    return variantToFen(value, Half::Floor, true);
}

namespace {

using Wide = __int128;

// A float as digits x 10^exponent, the digits being its 15 significant ones.
void decimalOf(double v, Wide *digits, int *exponent)
{
    const QString text = QString::number(v, 'e', 14); // "-1.23450000000000e+02"
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    Wide m = 0;
    for (qsizetype i = 0; i < e; ++i) {
        if (text[i].isDigit())
            m = m * 10 + (text[i].unicode() - '0');
    }
    *digits = text.startsWith(QLatin1Char('-')) ? -m : m;
    *exponent = text.mid(e + 1).toInt() - 14;
}

} // namespace

double DecimalProduct4(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0;
    Wide ma = 0;
    Wide mb = 0;
    int ea = 0;
    int eb = 0;
    decimalOf(a, &ma, &ea);
    decimalOf(b, &mb, &eb);
    Wide units = ma * mb; // below 10^30 in magnitude
    int shift = ea + eb + 4; // units x 10^shift ten-thousandths
    if (shift > 0) {
        // Far beyond any amount a document holds: the float product is as good.
        if (shift > 8)
            return a * b;
        for (; shift > 0; --shift)
            units *= 10;
    } else if (shift < 0) {
        if (shift < -38)
            return 0;
        Wide divisor = 1;
        for (; shift < 0; ++shift)
            divisor *= 10;
        const bool negative = units < 0;
        Wide magnitude = negative ? -units : units;
        magnitude = (magnitude + divisor / 2) / divisor;
        units = negative ? -magnitude : magnitude;
    }
    return double(units) / 10000.0;
}
