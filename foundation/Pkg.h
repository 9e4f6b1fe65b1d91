#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// The name-to-value bag through which the program passes loosely typed values
// (AppInfo, Params, AccOpt, SysSQLArgs, every window's ParamSelf). Names are
// upper-cased in their ASCII letters only (a-z), so UserID and USERID are one name;
// they are otherwise compared exactly. Values are variants:
// - empty: an invalid QVariant (what an absent name reads as);
// - null: a valid variant that isNull() (a database NULL, or std::nullptr_t);
// - bool, the integer types, double/float, QString, QDateTime/QDate/QTime.
//
// Text of a value (GetString and everything built on it):
// empty and null give ""; a Boolean "True"/"False"; integers their decimal digits;
// floating point the shortest text that keeps 15 significant digits ("0.3", "5",
// "1E15", "1E-5"), with the user's decimal separator; date-times the user's short
// date, a blank and the long time (the time left out at midnight).
class Pkg
{
public:
    int Count() const { return int(m_values.size()); }

    void Clear();
    void Insert(const QString &name, const QVariant &value);

    // A copy of the stored value; an invalid (empty) variant when absent.
    QVariant GetValue(const QString &name) const;
    QString GetString(const QString &name) const;
    // The value's text read as a decimal 32-bit integer; 0 when absent or when the
    // text is not an integer ("5.0", "True" and "" give 0).
    int GetInteger(const QString &name) const;
    // The value's text read as a decimal number with the user's decimal separator;
    // 0 when absent or unreadable.
    double GetFloat(const QString &name) const;
    // The value converted to Boolean directly: empty false, a number true when not 0,
    // a text "True"/"False" in any letter case or a number. A null value or any other
    // text is a conversion error: *ok (when given) becomes false and the answer is false.
    bool GetBool(const QString &name, bool *ok = nullptr) const;
    // The first name, in the table's own order, whose value reads as the same text as value.
    QString GetName(const QVariant &value) const;
    // "NAME=value " for every name, in the table's own order.
    QString ToStr() const;
    // The stored names, in the table's own order.
    QStringList Names() const;
    // Inserts, as texts, the blank-separated name=value items of the text; an item in
    // double quotes may hold blanks ("" inside stands for one quote). Items whose name
    // is blank, or which have no "=", are skipped.
    void Expr(const QString &nameAndValue);

    // The stored form of a name: a-z upper-cased, nothing else changed.
    static QString NormalName(const QString &name);
    // The conversions of the getters, for values that do not sit in a bag.
    static QString VariantToText(const QVariant &value);
    static bool VariantToBool(const QVariant &value, bool *ok = nullptr);
    static QString FloatToText(double value);
    static bool TextToFloat(const QString &text, double *value);

private:
    QHash<QString, QVariant> m_values;
};
