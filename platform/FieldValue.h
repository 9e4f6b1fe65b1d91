#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <variant>

namespace platform {

// The field types of the in-memory data set. The numbers are part of the data packet
// format (docs/data-packet.md): never renumber, only append.
enum class FieldType : std::uint8_t {
    String = 1,
    WideString = 2,
    SmallInt = 3,
    Integer = 4,
    LargeInt = 5,
    Word = 6,
    Float = 7,
    Currency = 8,
    Bcd = 9,
    Boolean = 10,
    Date = 11,
    Time = 12,
    DateTime = 13,
    TimeStamp = 14,
    Memo = 15,
    Blob = 16,
    Guid = 17,
};

bool isValidFieldType(int code);
QString fieldTypeName(FieldType type);
bool isTextType(FieldType type); // kept as text: String, WideString, Memo, Guid
bool isIntegerType(FieldType type); // SmallInt, Integer, LargeInt, Word
bool isFloatType(FieldType type); // Float, Currency, Bcd

// A field value. "Unassigned" (a field a modified delta row does not carry) and null
// (a field set to no value) are different states and stay different through every
// copy, packet and conversion.
class Value
{
public:
    enum class Kind : std::uint8_t { Unassigned, Null, Bool, Int, Double, Text, Bytes, Date, Time, DateTime };

    Value() = default;
    Value(bool v)
        : m_v(v)
    { }
    Value(int v)
        : m_v(qint64(v))
    { }
    Value(long v)
        : m_v(qint64(v))
    { }
    Value(qint64 v)
        : m_v(v)
    { }
    Value(double v)
        : m_v(v)
    { }
    Value(const QString &v)
        : m_v(v)
    { }
    Value(const char *v)
        : m_v(QString::fromUtf8(v))
    { }
    Value(const QByteArray &v)
        : m_v(v)
    { }
    Value(const QDate &v)
        : m_v(v)
    { }
    Value(const QTime &v)
        : m_v(v)
    { }
    Value(const QDateTime &v); // kept as a date and a time of day (no zone); invalid = null
    // A date-time as milliseconds from the start of Julian day 0 (the packet's form).
    static Value fromDateTimeMs(qint64 ms);

    static Value null();
    static Value unassigned() { return Value(); }
    static Value fromVariant(const QVariant &v);

    Kind kind() const { return Kind(m_v.index()); }
    bool isUnassigned() const { return kind() == Kind::Unassigned; }
    bool isNull() const { return kind() == Kind::Null; }
    bool hasValue() const { return kind() > Kind::Null; }

    // Conversions as the design's callers expect them: an absent or null value gives
    // an empty text, 0, 0.0, false or an invalid date. `ok` (when given) tells whether
    // a present value converted cleanly.
    QString toString() const;
    qint64 toInt(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    bool toBool(bool *ok = nullptr) const;
    // Date-times are kept without a zone and become a local QDateTime only when asked for
    // one: making a local QDateTime costs microseconds, too much for every value of a select.
    QDateTime toDateTime(bool *ok = nullptr) const;
    QDate toDate(bool *ok = nullptr) const;
    QTime toTime(bool *ok = nullptr) const;
    // Milliseconds from the start of Julian day 0; a time alone counts from 1899-12-30.
    qint64 toDateTimeMs(bool *ok = nullptr) const;
    QByteArray toBytes() const;
    QVariant toVariant() const;
    // The text held, without a copy; null unless the value is a text.
    const QString *textIf() const { return std::get_if<QString>(&m_v); }

    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

private:
    struct NullTag
    {
        bool operator==(const NullTag &) const { return true; }
    };
    struct NaiveDateTime
    {
        qint64 ms = 0;
        bool operator==(const NaiveDateTime &o) const { return ms == o.ms; }
    };
    std::variant<std::monostate, NullTag, bool, qint64, double, QString, QByteArray, QDate, QTime, NaiveDateTime> m_v;

    template <typename T> const T &as() const { return std::get<T>(m_v); }
};

// Shortest decimal text of a float ("12.5", "3", "0.1"), with "." as separator.
QString floatText(double v);

} // namespace platform
