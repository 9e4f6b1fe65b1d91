/*
 * Composes the SQL texts of the timed-billing board: the filtered list, the check-in insert and
 * the check-out exec. They are plain string builders that leave running the statement to the
 * caller; only ReadVisitMemberCard queries the database itself, through the shared QryPkg. Values
 * typed or chosen by the user pass through QuotedStr, and search texts first through LikeContains.
 */
#include "sales/JSCostSql.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "sales/SaleCheckout.h"

#include <QStringList>

bool ReadVisitMemberCard(const QString &clientId, QString &card)
{
    // Cleared first, so that a failed select, the walk-in customer and a member without a row all
    // leave the card empty; only the return value tells a failure from the other two.
    card.clear();
    // The walk-in customer has no card to name.
    if (clientId == QLatin1String("-1"))
        return true;
    if (!QryPkg->DBSQL(QStringLiteral("select CODE from T_L_CLIENT where ID=") + QuotedStr(clientId), LastErrMsg))
        return false;
    if (QryPkg->IsNotNull())
        card = QryPkg->GetStr(QStringLiteral("CODE"));
    return true;
}

QString LikeContains(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    // Each wildcard gets its own brackets: "A_1" becomes "A[_]1", and the result is " like
    // '%A[_]1%'".
    for (const QChar c : text) {
        // SQL Server reads a wildcard inside brackets as itself.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            escaped += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            escaped += c;
    }
    return QStringLiteral(" like ") + QuotedStr(QLatin1Char('%') + escaped + QLatin1Char('%'));
}

QString JSCostBoardSQL(const QString &shopId, const JSCostFilter &filter)
{
    // The shop condition is always there, so each further one can simply start with " and". A box
    // holding only blanks is trimmed to nothing and adds no condition.
    QString sql = QStringLiteral("select * from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID=") + QuotedStr(shopId);
    if (const QString code = filter.code.trimmed(); !code.isEmpty())
        sql += QStringLiteral(" and CODE") + LikeContains(code);
    if (const QString name = filter.name.trimmed(); !name.isEmpty())
        sql += QStringLiteral(" and NAME") + LikeContains(name);
    if (const QString item = filter.itemId.trimmed(); !item.isEmpty())
        sql += QStringLiteral(" and T_L_GOODS_JS_ID =") + QuotedStr(item);
    if (const QString cardNo = filter.cardNo.trimmed(); !cardNo.isEmpty())
        sql += QStringLiteral(" and CARDNO") + LikeContains(cardNo);
    return sql + QStringLiteral(" order by BEGINDATE");
}

QString JSCostCheckInSQL(const JSCostCheckIn &visit)
{
    // The values follow the column list by position. GETDATE() stands twice, for CREATEDATE and
    // for BEGINDATE, so a column added here needs its value at the same place below.
    return QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, "
                          "T_L_GOODS_JS_ID, T_L_SHOP_ID, CARDNO, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(")
        + QuotedStr(visit.id) + QLatin1Char(',') + QuotedStr(visit.userId) + QStringLiteral(",GETDATE(),")
        + QuotedStr(visit.clientId) + QStringLiteral(",GETDATE(),")
        + QStringList {QuotedStr(visit.itemId), QuotedStr(visit.shopId), QuotedStr(visit.cardNo),
            QuotedStr(visit.salesmanId), QuotedStr(visit.salesmanName)}
              .join(QLatin1Char(','))
        + QLatin1Char(')');
}

QString JSCostSaveExec(const JSCostCheckOut &visit, const CheckoutResult &paid, TailProbes probes)
{
    // probes is this function's own copy, so switching the relay off does not reach the caller's.
    probes.relay = false;
    // The arguments are positional. The charge and its moment are both taken from the loaded row,
    // so that they belong together; the moment is written to whole seconds.
    const QStringList head {QuotedStr(visit.visitId), QuotedStr(visit.visitId), QuotedStr(visit.clientId),
        QuotedStr(visit.shopId), QuotedStr(visit.userId), QuotedStr(QString()), SqlNumberText(visit.cost),
        QuotedStr(visit.nowDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))};
    return QStringLiteral("exec PRO_SAVECOSTJS ") + head.join(QLatin1Char(',')) + QLatin1Char(',') + PaymentTail(paid)
        + OptionalTails(paid, probes);
}
