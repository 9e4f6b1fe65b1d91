/*
 * Keeps a bag of named variants and converts them to text, numbers and booleans on reading. Insert
 * and GetValue both pass the name through NormalName, so lookups ignore the case of Latin letters.
 * Most typed getters take the value's text from VariantToText and parse that, while GetBool works
 * on the variant's own kind. Number texts use the system's decimal point both ways, so FloatToText
 * and TextToFloat must stay in step.
 */
#include "foundation/Pkg.h"

#include "platform/DateTimeText.h"

#include <QLocale>

#include <cmath>

namespace {

enum class Kind { Empty, Null, Boolean, Integer, Float, Text, DateTime, Date, Time, Other };

// Validity and null are tested before the type, because a typed variant without a value must count
// as Null and not as its type.
Kind kindOf(const QVariant &value)
{
    if (!value.isValid())
        return Kind::Empty;
    if (value.isNull())
        return Kind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Kind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QTime:
        return Kind::Time;
    default:
        return Kind::Other;
    }
}

bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// One item of Expr's text starting at pos; pos ends past the item.
QString readItem(const QString &text, qsizetype &pos)
{
    // Quotes count only at the start of an item and enclose name and value together: "A=x ""y"" z"
    // in quotes gives A=x "y" z, a doubled quote standing for one. An unclosed quote runs to the
    // end of the text.
    QString item;
    if (text.at(pos) == QLatin1Char('"')) {
        ++pos;
        while (pos < text.size()) {
            if (text.at(pos) == QLatin1Char('"')) {
                if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('"')) {
                    item += QLatin1Char('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            item += text.at(pos++);
        }
        return item;
    }
    const qsizetype start = pos;
    while (pos < text.size() && !isBlank(text.at(pos)))
        ++pos;
    return text.mid(start, pos - start);
}

void skipBlanks(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && isBlank(text.at(pos)))
        ++pos;
}

} // namespace

// Only a to z are raised, independent of the locale; other letters stay as they are and remain
// case-sensitive in names.
QString Pkg::NormalName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. Negative zero prints as
// 0.
QString Pkg::FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // The exponent loses its plus sign and leading zeros: 1e+20 becomes 1E20 and 1e-07 becomes
    // 1E-7.
    if (e >= 0) {
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + QLatin1Char('E') + QString::number(exponent);
    }
    const QString point = QLocale::system().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

// On false *value is left unchanged. NAN and INF, which FloatToText can write, are refused here.
bool Pkg::TextToFloat(const QString &text, double *value)
{
    QString t = text.trimmed();
    const QString point = QLocale::system().decimalPoint();
    if (point != QLatin1String(".")) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(point, QStringLiteral("."));
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *value = d;
    return true;
}

QString Pkg::VariantToText(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Empty:
    case Kind::Null:
        return {};
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Float:
        return FloatToText(value.toDouble());
    case Kind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is taken as a date without a time, so the time part is dropped.
        if (dt.time() == QTime(0, 0))
            return platform::ShortDateText(dt);
        return platform::ShortDateText(dt) + QLatin1Char(' ') + platform::LongTimeText(dt);
    }
    case Kind::Date:
        return platform::ShortDateText(value.toDate().startOfDay());
    case Kind::Time:
        // The formatter needs a full date and time; the date is only a carrier and does not reach
        // the text.
        return platform::LongTimeText(QDateTime(QDate(1899, 12, 30), value.toTime()));
    case Kind::Integer:
    case Kind::Text:
    case Kind::Other:
        break;
    }
    return value.toString();
}

// An invalid variant converts to false with ok set, whereas a null one fails. The result is also
// false on failure, so only ok tells the two apart.
bool Pkg::VariantToBool(const QVariant &value, bool *ok)
{
    bool converted = true;
    bool result = false;
    switch (kindOf(value)) {
    case Kind::Empty:
        break;
    case Kind::Boolean:
        result = value.toBool();
        break;
    case Kind::Integer:
        result = value.toLongLong() != 0 || value.toULongLong() != 0;
        break;
    case Kind::Float:
        result = value.toDouble() != 0;
        break;
    case Kind::DateTime:
    case Kind::Date:
    case Kind::Time:
        result = true;
        break;
    case Kind::Text: {
        const QString text = value.toString();
        double number = 0;
        // Words are tried before numbers: "TRUE" is true, "0" false, "2.5" true, and an empty text
        // fails.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            result = true;
        else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            result = false;
        else if (TextToFloat(text, &number))
            result = number != 0;
        else
            converted = false;
        break;
    }
    case Kind::Null:
    case Kind::Other:
        converted = false;
        break;
    }
    if (ok)
        *ok = converted;
    return converted && result;
}

void Pkg::Clear()
{
    m_values.clear();
}

void Pkg::Insert(const QString &name, const QVariant &value)
{
    m_values.insert(NormalName(name), value);
}

QVariant Pkg::GetValue(const QString &name) const
{
    return m_values.value(NormalName(name));
}

QString Pkg::GetString(const QString &name) const
{
    return VariantToText(GetValue(name));
}

// Parsing goes through the text, so a float 12.0 gives 12, but 12.5, a boolean or a figure beyond
// int gives 0.
int Pkg::GetInteger(const QString &name) const
{
    bool ok = false;
    const int value = GetString(name).toInt(&ok, 10);
    return ok ? value : 0;
}

double Pkg::GetFloat(const QString &name) const
{
    // A stored float also takes the way through text and comes back rounded to 15 significant
    // digits.
    double value = 0;
    return TextToFloat(GetString(name), &value) ? value : 0;
}

bool Pkg::GetBool(const QString &name, bool *ok) const
{
    return VariantToBool(GetValue(name), ok);
}

QString Pkg::GetName(const QVariant &value) const
{
    // Values are compared as texts, so the number 1 finds a stored "1"; the first match in the
    // container's order wins.
    const QString wanted = VariantToText(value);
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (VariantToText(it.value()) == wanted)
            return it.key();
    }
    return {};
}

QString Pkg::ToStr() const
{
    QString result;
    // Values are written unquoted, so one that contains blanks would be split if Expr read this
    // text.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        result += it.key() + QLatin1Char('=') + VariantToText(it.value()) + QLatin1Char(' ');
    return result;
}

QStringList Pkg::Names() const
{
    return m_values.keys();
}

void Pkg::Expr(const QString &nameAndValue)
{
    qsizetype pos = 0;
    skipBlanks(nameAndValue, pos);
    while (pos < nameAndValue.size()) {
        const QString item = readItem(nameAndValue, pos);
        // Blanks must be skipped before the checks below: after a continue with pos on a blank,
        // readItem would return an empty item without moving and the loop would never end.
        skipBlanks(nameAndValue, pos);
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = item.left(equals);
        if (name.trimmed().isEmpty())
            continue;
        // Only the first equals sign separates: A=b=c stores "b=c" under A. Values are stored as
        // text, and "A=" stores an empty one.
        Insert(name, item.mid(equals + 1));
    }
}
