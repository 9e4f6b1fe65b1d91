/*
 * Turns the filters of the call record and member call lists into selects, and builds the delete,
 * the remark update, the caller lookups and the message number list. Both searches start from
 * where 1=1 and append an "and" condition for each filter in use, so filters combine freely and an
 * unused one restricts nothing. The delete and the update come back empty when there is nothing to
 * do, which a caller must check before executing.
 */
#include "members/CallListQuery.h"

#include "foundation/SqlText.h"

namespace {

const QString IsoDate = QStringLiteral("yyyy-MM-dd");

// Callers skip empty text: it would give '%%', which still drops rows whose column is null.
QString like(const QString &text)
{
    return QuotedStr(QLatin1Char('%') + text + QLatin1Char('%'));
}

QString quotedList(const QStringList &values)
{
    QStringList quoted;
    for (const QString &value : values)
        quoted.append(QuotedStr(value));
    return quoted.join(QLatin1Char(','));
}

// A day count typed by the operator: a negative or non-numeric entry is no filter.
bool dayCount(const QString &text, int *days)
{
    // A failed toInt also leaves 0 in days, so ok is what tells an empty box from a typed 0, which
    // is a valid filter.
    bool ok = false;
    *days = text.trimmed().toInt(&ok);
    return ok && *days >= 0;
}

} // namespace

QString CallRecordSearchSql(const CallRecordFilter &filter)
{
    QString sql = QStringLiteral("select * from VIW_T_L_CALLRECORD where 1=1 ");
    if (!filter.callType.isEmpty() && filter.callType != QStringLiteral("所有通话"))
        sql += QStringLiteral(" and CALLTYPE=") + QuotedStr(filter.callType);
    if (filter.from.isValid())
        sql += QStringLiteral(" and BEGINDATE>='") + filter.from.toString(IsoDate) + QLatin1Char('\'');
    // The bound is the next day, exclusive, so calls at any hour of the last day count: 2024-05-31
    // gives BEGINDATE<'2024-06-01'.
    if (filter.to.isValid())
        sql += QStringLiteral(" and BEGINDATE<'") + filter.to.addDays(1).toString(IsoDate) + QLatin1Char('\'');
    const struct
    {
        const char *condition;
        QString text;
    } texts[] = {{" and NUMBER like ", filter.number.trimmed()}, {" and T_L_SHOP_NAME like ", filter.shopName},
        {" and CREATEUSER like ", filter.createUser.trimmed()}, {" and CODE like ", filter.code.trimmed()},
        {" and NAME like ", filter.name.trimmed()}};
    for (const auto &t : texts) {
        // Four of the texts are trimmed above, so spaces alone set no filter there; the shop name
        // is taken as it stands.
        if (!t.text.isEmpty())
            sql += QLatin1String(t.condition) + like(t.text);
    }
    return sql + QStringLiteral(" order by BEGINDATE desc");
}

QString CallRecordDeleteSql(const QStringList &ids)
{
    // An empty list would produce "in ()", which SQL Server rejects.
    if (ids.isEmpty())
        return {};
    return QStringLiteral("delete from T_L_CALLRECORD where ID in (") + quotedList(ids) + QLatin1Char(')');
}

QString SmsNumberList(const QStringList &numbers)
{
    QStringList kept;
    for (const QString &number : numbers) {
        // Length alone decides what is kept, and a repeated number stays at its first place. Kept
        // numbers a and b come out as "a,b,", with the comma after the last one too.
        if (number.length() == 11 && !kept.contains(number))
            kept.append(number);
    }
    QString list;
    for (const QString &number : std::as_const(kept))
        list += number + QLatin1Char(',');
    return list;
}

QString FastDailSearchSql(const FastDailFilter &filter)
{
    QString sql = QStringLiteral("select * from VIW_T_L_CLIENT_CALL where 1=1 ");
    if (!filter.clientTypeId.isEmpty())
        sql += QStringLiteral(" and T_L_CLIENTTYPE_ID=") + QuotedStr(filter.clientTypeId);
    if (!filter.clientLevelId.isEmpty())
        sql += QStringLiteral(" and T_L_CLIENTLEVEL_ID=") + QuotedStr(filter.clientLevelId);
    if (!filter.code.isEmpty())
        sql += QStringLiteral(" and CODE LIKE ") + like(filter.code);
    if (!filter.name.isEmpty())
        sql += QStringLiteral(" and NAME LIKE ") + like(filter.name);
    int days = 0;
    if (dayCount(filter.birthdayDays, &days)) {
        // The birthday moved into this year, counted from today.
        const QString untilBirthday = QStringLiteral(
            "datediff(dd, cast(year(Birthday)as varchar(30))+right(convert(varchar(10),getdate(),120),6), Birthday)");
        // Today's month and day are joined to the birth year, so both dates lie in one year: on
        // 03-05 a birthday of 1990-03-10 is measured from 1990-03-05 and gives 5. The lower bound
        // drops birthdays earlier in the calendar year, and a count of 0 keeps only today's.
        sql += QStringLiteral(" and ") + untilBirthday + QStringLiteral("<=") + QString::number(days)
            + QStringLiteral(" and ") + untilBirthday + QStringLiteral(">=0");
    }
    // The second condition is needed because a past EndDate has a negative day count and would
    // pass the first.
    if (dayCount(filter.endDateDays, &days))
        sql += QStringLiteral(" and datediff(day,getdate(),EndDate)<=") + QString::number(days)
            + QStringLiteral(" and EndDate>=getdate()");
    if (!filter.shopId.isEmpty())
        sql += QStringLiteral(" and T_L_SHOP_ID=") + QuotedStr(filter.shopId);
    if (!filter.mobile.isEmpty())
        sql += QStringLiteral(" and MOBILE LIKE ") + like(filter.mobile);
    // This adds to the clientTypeId condition on the same column, so with both set a member must
    // meet both.
    if (!filter.treeIds.isEmpty())
        sql += QStringLiteral(" and T_L_CLIENTTYPE_ID in (") + quotedList(filter.treeIds) + QLatin1Char(')');
    return sql;
}

QString CallClientSql(const QString &number)
{
    return QStringLiteral("select * from VIW_T_L_CLIENT_CALL where mobile=") + QuotedStr(number)
        + QStringLiteral(" or phone=") + QuotedStr(number);
}

QString ComingCallClientSql(const QString &number)
{
    return QStringLiteral("select * from VIW_T_L_CLIENT where (MOBILE=") + QuotedStr(number)
        + QStringLiteral(") or (Phone=") + QuotedStr(number) + QLatin1Char(')');
}

QString CallRemarkUpdateSql(const QString &remark, const QString &callRecordId)
{
    // A blank remark gives no statement, so a stored remark cannot be cleared this way.
    if (callRecordId.isEmpty() || remark.trimmed().isEmpty())
        return {};
    return QStringLiteral("update T_L_CALLRECORD set REMARK=") + QuotedStr(remark) + QStringLiteral(" where ID=")
        + QuotedStr(callRecordId);
}
