/*
 * Holds one typed field value and converts it between Qt types, QVariant, text, numbers and dates.
 * The constructors and fromVariant settle which alternative of m_v is active, and the conversions
 * branch on kind(). Dates and times meet in toDateTimeMs, a count of milliseconds that toDate and
 * toTime split again and toDateTime joins. An absent or null value converts with ok true, so a
 * caller who must tell it from a real 0 asks hasValue().
 */
#include "platform/FieldValue.h"

#include <cmath>

namespace platform {

namespace {

// Indexed by the FieldType number, so the order must follow the enum; the first entry takes up
// code 0, which no type uses.
const char *const kTypeNames[] = {"", "String", "WideString", "SmallInt", "Integer", "LargeInt", "Word", "Float",
    "Currency", "Bcd", "Boolean", "Date", "Time", "DateTime", "TimeStamp", "Memo", "Blob", "Guid"};

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The first layout that fits the whole text wins, and a date alone gets midnight. toDateTimeMs
// reads date() and time() off the result, so an offset in ISO text does not shift the clock
// reading.
QDateTime parseDateTime(const QString &text)
{
    const QString t = text.trimmed();
    for (const QString &f : {kDateTimeFormat, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"),
             QStringLiteral("yyyy-MM-dd hh:mm"), QStringLiteral("yyyy/M/d h:mm:ss"), QStringLiteral("yyyy/M/d")}) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, kDateFormat);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

} // namespace

// Relies on the type numbers running from 1 to 17 without gaps. A type appended after Guid needs
// this upper bound moved and a name added to kTypeNames, which fieldTypeName indexes only after
// this check.
bool isValidFieldType(int code)
{
    return code >= int(FieldType::String) && code <= int(FieldType::Guid);
}

QString fieldTypeName(FieldType type)
{
    const int code = int(type);
    return isValidFieldType(code) ? QString::fromLatin1(kTypeNames[code]) : QStringLiteral("Unknown");
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo
        || type == FieldType::Guid;
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt
        || type == FieldType::Word;
}

bool isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::Bcd;
}

QString floatText(double v)
{
    // Below 1e15 a whole number fits qint64 and is exact in a double: 3.0 gives "3" and -0.0 gives
    // "0".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // The shortest digits that read back as the same double, never with an exponent: SQL
    // Server converts no "5e-04" to money or decimal, and a shop reads 0.0005.
    if (std::isfinite(v))
        return QString::number(v, 'f', QLocale::FloatingPointShortest);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

constexpr qint64 kMsPerDay = 86400000;
// Julian day 2415019, the day a time alone is placed on when it is counted as a date-time.
const qint64 kTimeBaseDay = QDate(1899, 12, 30).toJulianDay();

Value::Value(const QDateTime &v)
{
    // The zone is dropped and only the clock reading counts: 1970-01-01 00:00:01 is day 2440588
    // and gives 210866803201000.
    if (v.isValid())
        m_v = NaiveDateTime {v.date().toJulianDay() * kMsPerDay + v.time().msecsSinceStartOfDay()};
    else
        m_v = NullTag {};
}

Value Value::fromDateTimeMs(qint64 ms)
{
    Value v;
    v.m_v = NaiveDateTime {ms};
    return v;
}

Value Value::null()
{
    Value v;
    // A default Value is unassigned, so null needs its own tag.
    v.m_v = NullTag {};
    return v;
}

Value Value::fromVariant(const QVariant &v)
{
    if (!v.isValid())
        return null();
    if (v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Value(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QByteArray:
        return Value(v.toByteArray());
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QTime:
        return Value(v.toTime());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    default:
        return Value(v.toString());
    }
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null:
        return QString();
    case Kind::Bool:
        return as<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int:
        return QString::number(as<qint64>());
    case Kind::Double:
        return floatText(as<double>());
    case Kind::Text:
        return as<QString>();
    case Kind::Bytes:
        return QString::fromUtf8(as<QByteArray>());
    case Kind::Date:
        return as<QDate>().toString(kDateFormat);
    case Kind::Time:
        return as<QTime>().toString(kTimeFormat);
    case Kind::DateTime:
        // Built from the two parts, not through toDateTime(), which would make a local QDateTime.
        // Milliseconds do not show.
        return toDate().toString(kDateFormat) + QLatin1Char(' ') + toTime().toString(kTimeFormat);
    }
    return QString();
}

qint64 Value::toInt(bool *ok) const
{
    bool good = true;
    qint64 r = 0;
    switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null:
        break;
    case Kind::Bool:
        r = as<bool>() ? 1 : 0;
        break;
    case Kind::Int:
        r = as<qint64>();
        break;
    case Kind::Double: {
        const double d = as<double>();
        // The bound lies just under 2^63, about 9.223e18, so llround cannot overflow. Halves round
        // away from zero: 2.5 gives 3 and -2.5 gives -3.
        good = std::isfinite(d) && std::fabs(d) < 9.2e18;
        r = good ? qint64(std::llround(d)) : 0;
        break;
    }
    case Kind::Text:
        // Whole numbers only: the text "2.5" fails and gives 0, though the double 2.5 converts.
        r = as<QString>().trimmed().toLongLong(&good);
        break;
    default:
        good = false;
    }
    if (ok)
        *ok = good;
    return r;
}

double Value::toDouble(bool *ok) const
{
    bool good = true;
    double r = 0;
    switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null:
        break;
    case Kind::Bool:
        r = as<bool>() ? 1 : 0;
        break;
    case Kind::Int:
        r = double(as<qint64>());
        break;
    case Kind::Double:
        r = as<double>();
        break;
    case Kind::Text:
        r = as<QString>().trimmed().toDouble(&good);
        break;
    default:
        good = false;
    }
    // Qt returns infinity with good false for a text such as "1e999"; a failed conversion must
    // give 0.
    if (!good)
        r = 0;
    if (ok)
        *ok = good;
    return r;
}

bool Value::toBool(bool *ok) const
{
    bool good = true;
    bool r = false;
    switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null:
        break;
    case Kind::Bool:
        r = as<bool>();
        break;
    case Kind::Int:
        r = as<qint64>() != 0;
        break;
    case Kind::Double:
        r = as<double>() != 0;
        break;
    case Kind::Text: {
        // The words are tried first, in any letter case, then the text is read as a number: "2" is
        // true, "0" is false and "yes" fails.
        const QString t = as<QString>().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            r = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
            r = t.toDouble(&good) != 0;
        break;
    }
    default:
        good = false;
    }
    if (ok)
        *ok = good;
    return good && r;
}

qint64 Value::toDateTimeMs(bool *ok) const
{
    qint64 r = 0;
    bool good = true;
    switch (kind()) {
    case Kind::Date:
        // An invalid date's day number times a day's milliseconds passes 64 bits.
        good = as<QDate>().isValid();
        if (good)
            r = as<QDate>().toJulianDay() * kMsPerDay;
        break;
    case Kind::Time:
        r = kTimeBaseDay * kMsPerDay + as<QTime>().msecsSinceStartOfDay();
        good = as<QTime>().isValid();
        break;
    case Kind::DateTime:
        r = as<NaiveDateTime>().ms;
        break;
    case Kind::Text: {
        const QDateTime dt = parseDateTime(as<QString>());
        good = dt.isValid();
        if (good)
            r = dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
        break;
    }
    default:
        // Numbers, booleans and bytes fail here; unassigned and null give 0 with ok true.
        good = !hasValue();
    }
    if (ok)
        *ok = good;
    return good ? r : 0;
}

QDate Value::toDate(bool *ok) const
{
    if (kind() == Kind::Date) {
        if (ok)
            *ok = true;
        return as<QDate>();
    }
    bool good = false;
    const qint64 ms = toDateTimeMs(&good);
    if (ok)
        *ok = good;
    // The hasValue() test is needed because null also comes back good, with a 0 that would read as
    // Julian day 0.
    return good && hasValue() ? QDate::fromJulianDay(ms / kMsPerDay) : QDate();
}

QTime Value::toTime(bool *ok) const
{
    if (kind() == Kind::Time) {
        if (ok)
            *ok = true;
        return as<QTime>();
    }
    // parseDateTime knows no bare time such as "9:05:00", so that is tried first; "2024-03-05
    // 09:05:00" falls through and keeps only its time part.
    if (kind() == Kind::Text) {
        const QTime t = QTime::fromString(as<QString>().trimmed(), QStringLiteral("h:mm:ss"));
        if (t.isValid()) {
            if (ok)
                *ok = true;
            return t;
        }
    }
    bool good = false;
    const qint64 ms = toDateTimeMs(&good);
    if (ok)
        *ok = good;
    return good && hasValue() ? QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)) : QTime();
}

QDateTime Value::toDateTime(bool *ok) const
{
    bool good = false;
    const QDate d = toDate(&good);
    if (ok)
        *ok = good;
    if (!good || !hasValue())
        return QDateTime();
    // toDate has already decided success. A time alone lands on 1899-12-30, a date alone on
    // midnight.
    return QDateTime(d, kind() == Kind::Date ? QTime(0, 0) : toTime());
}

QByteArray Value::toBytes() const
{
    switch (kind()) {
    case Kind::Bytes:
        return as<QByteArray>();
    case Kind::Unassigned:
    case Kind::Null:
        return QByteArray();
    default:
        return toString().toUtf8();
    }
}

QVariant Value::toVariant() const
{
    switch (kind()) {
    case Kind::Unassigned:
        return QVariant();
    case Kind::Null:
        // This variant is valid but isNull(), while unassigned gives an invalid one, so a reader
        // can still tell the two apart.
        return QVariant(QMetaType::fromType<QString>());
    case Kind::Bool:
        return as<bool>();
    case Kind::Int:
        return as<qint64>();
    case Kind::Double:
        return as<double>();
    case Kind::Text:
        return as<QString>();
    case Kind::Bytes:
        return as<QByteArray>();
    case Kind::Date:
        return as<QDate>();
    case Kind::Time:
        return as<QTime>();
    case Kind::DateTime:
        return toDateTime();
    }
    return QVariant();
}

bool Value::operator==(const Value &other) const
{
    // The variant compares the active alternative before the content: Value(1) differs from
    // Value(1.0), null from unassigned, and a date from the date-time at its midnight.
    return m_v == other.m_v;
}

} // namespace platform
