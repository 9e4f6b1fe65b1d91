/*
 * Works out values and texts for the edit form: a column's default, a level's end date, the log
 * sentence of an operation and the verdict on a card reported lost. The current time and the
 * parameter bags are passed in, not read here. In the default and end date functions nullopt means
 * no value was derived, which differs from the null Value LevelEndDate returns for a level without
 * an end. The lost card check instead queries through the shared QryPkg and leaves its reason in
 * the global LastErrMsg.
 */
#include "dictionary/BaseEditRules.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/LogFile.h"
#include "foundation/Pkg.h"
#include "foundation/SqlText.h"

using platform::Value;

namespace {

// A date-time default: ISO first ("2024-01-05 08:30:00", "2024-01-05"), then the user's formats.
std::optional<Value> dateTimeDefault(const QString &text)
{
    for (const char *format :
        {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d"}) {
        // The whole text must match a format, so "2024/1/5" fails the first four and is taken by
        // the last, as midnight.
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return Value(dt);
    }
    return std::nullopt;
}

std::optional<Value> textDefault(const QString &defVal, const DefaultBags &bags)
{
    struct Source
    {
        const char *prefix;
        const Pkg *bag;
    };
    const Source sources[] = {{"PARAM:", bags.params}, {"APPINFO:", bags.appInfo}, {"ACCOPT:", bags.accOpt}};
    for (const Source &s : sources) {
        const QString prefix = QLatin1String(s.prefix);
        // The prefix is compared in upper case, so "param:Shop" matches too, while the name looked
        // up keeps its own case.
        if (!defVal.toUpper().startsWith(prefix))
            continue;
        // A name the bag does not hold leaves the column empty (NULL), not an empty text.
        const QString text = s.bag ? s.bag->GetString(defVal.mid(prefix.size())) : QString();
        return text.isEmpty() ? std::nullopt : std::optional<Value>(Value(text));
    }
    // Text without one of the three prefixes is itself the default.
    return Value(defVal);
}

} // namespace

std::optional<Value> DefaultValue(
    const QString &type, const QString &defVal, bool columnEmpty, const DefaultBags &bags, const QDateTime &now)
{
    if (defVal.isEmpty())
        return std::nullopt;
    const QString kind = type.trimmed().toUpper();
    bool ok = false;
    if (kind == QLatin1String("INT") || kind == QLatin1String("BOOL")) {
        // Text that is not a whole number, such as "true" for a BOOL, gives no default.
        const int n = defVal.trimmed().toInt(&ok);
        return ok ? std::optional<Value>(Value(n)) : std::nullopt;
    }
    if (kind == QLatin1String("FLOAT")) {
        double d = 0;
        ok = Pkg::TextToFloat(defVal.trimmed(), &d);
        if (!ok)
            d = defVal.trimmed().toDouble(&ok);
        return ok ? std::optional<Value>(Value(d)) : std::nullopt;
    }
    if (kind == QLatin1String("DT")) {
        const QString upper = defVal.trimmed().toUpper();
        if (upper == QLatin1String("DATE"))
            return Value(now.date());
        if (upper == QLatin1String("TIME"))
            return Value(now);
        return dateTimeDefault(defVal.trimmed());
    }
    // Only text types heed columnEmpty; the other kinds return their default even for a filled
    // column. The text goes on untrimmed, so a leading blank hides a prefix.
    if (kind.contains(QLatin1String("STR")))
        return columnEmpty ? textDefault(defVal, bags) : std::nullopt;
    return std::nullopt;
}

std::optional<Value> LevelEndDate(
    const QString &endType, const Value &endQty, const QDate &today, const Value &levelEndDate)
{
    bool ok = false;
    // A quantity that is not a whole number counts as 0, so a timed level then ends today.
    int qty = int(endQty.toString().trimmed().toInt(&ok));
    if (!ok)
        qty = 0;
    const QString type = endType.trimmed();
    // Start of the day: the end date carries no time of day.
    auto at = [](const QDate &d) { return Value(QDateTime(d, QTime(0, 0))); };
    // addMonths falls back to the month's last day: 2024-02-29 plus one year gives 2025-02-28.
    if (type == QStringLiteral("年"))
        return at(today.addMonths(qty * 12));
    if (type == QStringLiteral("月"))
        return at(today.addMonths(qty));
    if (type == QStringLiteral("周"))
        return at(today.addDays(qint64(qty) * 7));
    if (type == QStringLiteral("天"))
        return at(today.addDays(qty));
    if (type == QStringLiteral("指定时间"))
        return levelEndDate.hasValue() ? levelEndDate : Value::null();
    if (type.isEmpty() || type == QStringLiteral("永久"))
        return Value::null();
    // An unknown type must stay distinct from a permanent level, which gives a null Value.
    return std::nullopt;
}

QString SaveLogText(const QString &caption, bool hasName, const QString &name)
{
    QString text = QStringLiteral("用户进行了[") + caption + QStringLiteral("]操作");
    if (hasName)
        text += QStringLiteral("，操作的数据为：[") + name + QStringLiteral("]");
    return text;
}

QString LostCardSql(const QString &number)
{
    // The number is matched against both old columns, whichever of the two it was entered as.
    const QString value = QuotedStr(number);
    return QStringLiteral("SELECT 1 FROM T_L_CHANGERECORD with (nolock) WHERE LIMIT=1 AND (OLDCODE=") + value
        + QStringLiteral(" or OLDCARDBACKNO=") + value + QLatin1Char(')');
}

bool LostCardRefuses(const QString &code, const QString &cardBackNo)
{
    // True means refuse. Without the LIMIT column the query could not run, so its absence lets the
    // card pass.
    switch (ProbeColumn(QStringLiteral("T_L_CHANGERECORD"), QStringLiteral("LIMIT"))) {
    case ProbeResult::Absent:
        return false;
    case ProbeResult::Failed:
        // As a test that cannot be run: a lost card must never come back in.
        LastErrMsg = ReadFailMsg;
        return true;
    case ProbeResult::Present:
        break;
    }
    // The code is checked first, so its message wins when both numbers are lost.
    const struct
    {
        const QString &number;
        const char *refusal;
    } checks[] = {{code, "该卡号已经挂失，不能再次使用！"}, {cardBackNo, "该卡面号已经挂失，不能再次使用！"}};
    for (const auto &check : checks) {
        // A blank number would otherwise match records whose old number is blank.
        if (check.number.isEmpty())
            continue;
        QString error;
        if (!QryPkg->DBSQL(LostCardSql(check.number), error)) {
            // The log gets the database error, the caller only the general read failure text.
            WriteLogFile(ErrorLogFile, error);
            LastErrMsg = ReadFailMsg;
            return true;
        }
        if (!QryPkg->qry->isEmpty()) {
            LastErrMsg = QString::fromUtf8(check.refusal);
            return true;
        }
    }
    return false;
}
