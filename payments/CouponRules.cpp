/*
 * Builds the SQL statements and message texts for coupon types and issued coupons, and checks a
 * type's values before they are saved. Nothing here runs a statement or touches a widget: callers
 * get strings and a check result. Update and insert share one column list, so both store the same
 * fields by the same rules. Neither calls CheckCouponType, so the caller has to check first. Text
 * values pass through QuotedStr, and numbers are rounded up to whole ones.
 */
#include "payments/CouponRules.h"

#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"

#include <cmath>

namespace {

// Rounds up: 2.1 gives "3", 2 gives "2" and -0.5 gives "0". The value must be finite and fit a
// qint64, as the cast is undefined otherwise.
QString Whole(double value)
{
    return QString::number(qint64(std::ceil(value)));
}

// Returns a finished SQL literal: a quoted date, or the bare word NULL for an invalid one. Callers
// must not quote it again.
QString DateLiteral(const QDate &date)
{
    return date.isValid() ? QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("NULL");
}

// The columns of both statements after NAME and before CREATEUSER, with their values.
QList<QPair<QString, QString>> Columns(const CouponTypeValues &v)
{
    // Only the fields of the chosen mode are stored. Changing a type from a date range to another
    // mode writes NULL to both dates, and INCDAY becomes 0 outside its own mode, so no old limit
    // stays behind in the row.
    const bool range = v.validity == CouponValidity::DateRange;
    return {{QStringLiteral("QTY"), Whole(v.qty)}, {QStringLiteral("DAYGETLIMIT"), Whole(v.dayGetLimit)},
        {QStringLiteral("DAYUSELIMIT"), Whole(v.dayUseLimit)}, {QStringLiteral("AMTLIMIT"), Whole(v.amtLimit)},
        {QStringLiteral("TIMELIMIT"), QString::number(int(v.validity))},
        {QStringLiteral("BEGINDATE"), DateLiteral(range ? v.beginDate : QDate())},
        {QStringLiteral("ENDDATE"), DateLiteral(range ? v.endDate : QDate())},
        {QStringLiteral("INCDAY"), Whole(v.validity == CouponValidity::DaysFromIssue ? v.incDay : 0)},
        {QStringLiteral("GETLIMIT"), Whole(v.getLimit)}};
}

} // namespace

// Stops at the first failure, so the order of the tests decides which warning the user sees. The
// tests use the values as typed, before rounding: a quantity of 0.2 passes and is stored as 1.
CouponTypeCheck CheckCouponType(const CouponTypeValues &v)
{
    if (v.name.trimmed().isEmpty())
        return {QStringLiteral("请输入电子券名称！"), QStringLiteral("edtNAME")};
    if (v.amt <= 0)
        return {QStringLiteral("请输入电子券金额！"), QStringLiteral("edtAMT")};
    if (v.qty <= 0)
        return {QStringLiteral("请输入预发数量！"), QStringLiteral("edtQTY")};
    // Each mode needs only its own fields; leftovers typed for another mode are ignored here, just
    // as Columns leaves them out of the statement.
    switch (v.validity) {
    case CouponValidity::None:
        return {QStringLiteral("请选择到期日期！"), QStringLiteral("rdb1")};
    case CouponValidity::DateRange:
        if (!v.beginDate.isValid())
            return {QStringLiteral("请输入开始日期！"), QStringLiteral("edtBEGINDATE")};
        if (!v.endDate.isValid())
            return {QStringLiteral("请输入结束日期！"), QStringLiteral("edtENDDATE")};
        break;
    case CouponValidity::DaysFromIssue:
        if (v.incDay <= 0)
            return {QStringLiteral("下发日期天数控制必须大于0！"), QStringLiteral("edtINCDAY")};
        break;
    case CouponValidity::Forever:
        break;
    }
    if (v.amtLimit < v.amt)
        return {QStringLiteral("最低消费额必须大于券金额！"), QStringLiteral("edtAMTLIMIT")};
    if (v.msg.trimmed().isEmpty())
        return {QStringLiteral("请输入发送内容！"), QStringLiteral("mmoMSG")};
    return {};
}

// SelID picks the row to change. CREATEUSER is not among the columns set, so an edit keeps the
// employee who created the type.
QString CouponTypeUpdateSQL(const CouponTypeValues &values, const QString &SelID)
{
    QString sql = QStringLiteral("update T_L_COUPON_TYPE set NAME=") + QuotedStr(values.name);
    for (const auto &[column, value] : Columns(values))
        sql += QLatin1Char(',') + column + QLatin1Char('=') + value;
    return sql + QStringLiteral(",MSG=") + QuotedStr(values.msg) + QStringLiteral(",AMT=") + Whole(values.amt)
        + QStringLiteral(" where ID=") + QuotedStr(SelID);
}

QString CouponTypeInsertSQL(const CouponTypeValues &values, const QString &CreateUser)
{
    // The two lists must grow in step, since a value belongs to the column at the same position.
    QStringList names {QStringLiteral("NAME")};
    QStringList literals {QuotedStr(values.name)};
    for (const auto &[column, value] : Columns(values)) {
        names << column;
        literals << value;
    }
    names << QStringLiteral("CREATEUSER") << QStringLiteral("MSG") << QStringLiteral("AMT");
    literals << QuotedStr(CreateUser) << QuotedStr(values.msg) << Whole(values.amt);
    return QStringLiteral("insert into T_L_COUPON_TYPE(") + names.join(QStringLiteral(", "))
        + QStringLiteral(") values(") + literals.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The type has to be deleted first: the second statement finds coupons by their missing type and
// would pass over this type's coupons while its row still exists. A coupon whose type column is
// NULL is not matched by "not in" and stays.
QString CouponTypeDeleteSQL(const QString &ID)
{
    // One transaction: a type whose coupons could not go stays, rather than leaving
    // coupons of a type that is gone. The second statement takes every such coupon,
    // whichever type it had.
    return TransactionBatch({QStringLiteral("delete from T_L_COUPON_TYPE where ID=") + QuotedStr(ID),
        QStringLiteral("delete from T_L_COUPON where T_L_COUPON_TYPE_ID not in (select ID from T_L_COUPON_TYPE)")});
}

// A message without placeholders comes back unchanged. The validity is filled in second, so a
// placeholder for it inside the code would be replaced as well.
QString CouponSmsText(const QString &Msg, const QString &Code, const QString &Validity)
{
    QString text = Msg;
    text.replace(QStringLiteral("{券号}"), Code);
    text.replace(QStringLiteral("{有效期}"), Validity);
    return text;
}

QString CouponCheckSQL(const QString &TypeID, const QString &ClientID)
{
    return QStringLiteral("select dbo.FUN_GETCOUPON(") + QuotedStr(TypeID) + QLatin1Char(',') + QuotedStr(ClientID)
        + QLatin1Char(')');
}

// The code has to be fetched before the insert, because CouponInsertSQL takes it as a ready value.
QString CouponCodeSQL()
{
    return QStringLiteral("SELECT DBO.FUN_GETCOUPONCODE()");
}

// The row is stored with ISSEND already 1, so no later update is needed to set it.
QString CouponInsertSQL(const QString &TypeID, const QString &Code, const QString &ClientID)
{
    return QStringLiteral(" INSERT INTO T_L_COUPON(T_L_COUPON_TYPE_ID,CODE,ISSEND,T_L_CLIENT_ID) values(")
        + QuotedStr(TypeID) + QLatin1Char(',') + QuotedStr(Code) + QStringLiteral(",1,") + QuotedStr(ClientID)
        + QStringLiteral(") ");
}

// Code and member must both match: the same code held by another member returns no row.
QString CouponStoredSQL(const QString &Code, const QString &ClientID)
{
    return QStringLiteral("select 1 from T_L_COUPON where CODE=") + QuotedStr(Code)
        + QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(ClientID);
}

// Coupons and SMS are counted separately, since a coupon can be issued although its SMS failed.
// The two lists add their lines only when filled, so 3 issued, 2 sent and 1 failed with empty
// lists gives just two lines.
QString CouponSendResultText(
    int issued, int smsSent, int smsFailed, const QStringList &failedCards, const QStringList &unknownCards)
{
    QString text = QStringLiteral("成功发送电子券") + QString::number(issued) + QStringLiteral("张！")
        + QStringLiteral("\r\n") + QStringLiteral("短信发送") + QString::number(smsSent)
        + QStringLiteral("条成功，失败") + QString::number(smsFailed) + QStringLiteral("条！");
    if (!failedCards.isEmpty())
        text += QStringLiteral("\r\n") + QString::number(failedCards.size())
            + QStringLiteral("位会员的电子券未能生成（读取失败或未取得券号），卡号：")
            + failedCards.join(QStringLiteral("、"));
    if (!unknownCards.isEmpty())
        text += QStringLiteral("\r\n发券结果未知：") + unknownCards.join(QStringLiteral("、"));
    return text;
}
