/*
 * Asks the database which shops a user may see, which discount rate applies to a member and
 * whether his card may be used, and narrows loaded rows by shop. The database lookups share QryPkg
 * and take their answers out of it before they return. The shop list and the discount rate probe
 * for their function first, so a database without it gives a default, while a failed probe is
 * reported as a failure.
 */
#include "foundation/ShopLookups.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/SqlText.h"

#include <QStringList>

namespace {

QString appInfoText(QLatin1String name)
{
    return AppInfo ? AppInfo->GetString(name) : QString();
}

} // namespace

bool GetShopPriList(QString &list)
{
    // An empty list means no restriction, so each failure below must put NoShopPriList in before
    // it returns.
    list.clear();
    const QString userId = appInfoText(BagKey::UserID);
    if (userId == QLatin1String("-1"))
        return true;
    switch (ProbeObject(QryPkg, QStringLiteral("FUN_GETSHOPPRI"))) {
    case ProbeResult::Absent:
        return true;
    case ProbeResult::Failed:
        list = NoShopPriList;
        return false;
    case ProbeResult::Present:
        break;
    }
    if (!QryPkg->DBSQL(
            QStringLiteral("SELECT * FROM DBO.[FUN_GETSHOPPRI](") + QuotedStr(userId) + QLatin1Char(')'), LastErrMsg)) {
        list = NoShopPriList;
        return false;
    }
    platform::MemDataSet *rows = QryPkg->GetDS();
    // Fetched once, ahead of the loop: the same field gives the value of whichever row the cursor
    // stands on.
    const platform::Field shop = rows->fieldByName(QStringLiteral("T_L_SHOP_ID"));
    if (!shop.isValid()) {
        LastErrMsg = QStringLiteral("FUN_GETSHOPPRI: no column T_L_SHOP_ID");
        list = NoShopPriList;
        return false;
    }
    QStringList quoted;
    for (rows->first(); !rows->eof(); rows->next())
        quoted << QuotedStr(shop.asString());
    // Rows 01 and 02 give ('01','02'). Without rows the join would leave a bare (), which SQL does
    // not accept after "in".
    list = quoted.isEmpty() ? QString(NoShopPriList)
                            : QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    return true;
}

bool FilterByShopPri(DBPkg *pData, const QString &fieldName)
{
    if (!pData || !pData->qry)
        return true;
    platform::MemDataSet *qry = pData->qry;
    const QString shopPri = appInfoText(BagKey::ShopPri).trimmed();
    if (!qry->isActive() || qry->findField(fieldName) < 0 || shopPri.isEmpty())
        return true;
    qry->setFiltered(false);
    // ShopPri brings its own brackets, so it must be a complete list such as GetShopPriList
    // builds: SHOP and ('01') become SHOP in('01').
    if (!qry->setFilter(fieldName + QStringLiteral(" in") + shopPri) || !qry->setFiltered(true)) {
        LastErrMsg = qry->errorString();
        return false;
    }
    return true;
}

std::optional<double> GetDiscRate(const QString &clientId, const QString &shopId)
{
    switch (ProbeObject(QryPkg, QStringLiteral("FUN_GETDISCRATE"))) {
    case ProbeResult::Absent:
        return 1;
    case ProbeResult::Failed:
        return std::nullopt;
    case ProbeResult::Present:
        break;
    }
    // A select without an answer, or one the server refused, says nothing of his rate: the
    // full price is not his price.
    if (!QryPkg->DBSQL(QStringLiteral("SELECT DBO.FUN_GETDISCRATE(") + QuotedStr(clientId) + QLatin1Char(',')
                + QuotedStr(shopId) + QLatin1Char(')'),
            LastErrMsg))
        return std::nullopt;
    if (QryPkg->IsNull())
        return 1;
    // The selected expression has no column name, so the rate is read by position.
    const platform::Field rate = QryPkg->GetDS()->field(0);
    // A null rate is a member without a rate, not a rate of 0: that would make every price 0.
    if (!rate.isValid() || rate.isNull())
        return 1;
    return rate.asFloat();
}

bool CheckCardState(const QString &clientId, QString &errMsg)
{
    const QString modalType = Params ? Params->GetString(BagKey::ModalType) : QString();
    // The order of the tests matters: the answer is looked at only once the call has succeeded and
    // a row is known to be there. Whatever DBSQL put in errMsg gives way to ReadFailMsg.
    if (!QryPkg
        || !QryPkg->DBSQL(
            QStringLiteral("EXEC PRO_CHECKCARDID ") + QuotedStr(clientId) + QLatin1Char(',') + QuotedStr(modalType),
            errMsg)
        || QryPkg->IsNull() || QryPkg->GetDS()->findField(QStringLiteral("MSG")) < 0) {
        errMsg = ReadFailMsg;
        return false;
    }
    const QString msg = QryPkg->GetStr(QStringLiteral("MSG"));
    if (!msg.isEmpty()) {
        errMsg = msg;
        return false;
    }
    return true;
}
