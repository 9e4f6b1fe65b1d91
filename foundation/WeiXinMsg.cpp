#include "foundation/WeiXinMsg.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/HttpUtils.h"
#include "foundation/SqlText.h"
#include "foundation/UrlEncode.h"

namespace {

// Column names are looked up as the data set does it: without regard to letter case.
const QString *findValue(const WeiXinMsgRow &row, const QString &name)
{
    for (const auto &[column, value] : row) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

// The current row of pkg as (column name, value as text), in column order.
WeiXinMsgRow currentRow(DBPkg &pkg)
{
    WeiXinMsgRow row;
    for (const platform::FieldDef &field : pkg.qry->fields())
        row.append({field.name, pkg.GetStr(field.name)});
    return row;
}

} // namespace

QString WeiXinMsgUrl(
    const QString &address, const QString &accountId, const WeiXinMsgRow &templateRow, const WeiXinMsgRow &dataRow)
{
    QString url = address + QStringLiteral("account=") + accountId;
    for (const auto &[column, name] : templateRow) {
        if (!column.contains(QLatin1String("PARAM")))
            continue;
        if (const QString *value = findValue(dataRow, name))
            url += QLatin1Char('&') + UrlEncodeText(name) + QLatin1Char('=') + UrlEncodeText(*value);
    }
    return url;
}

bool SendWeiXinMsg(const QString &msgType, const QString &sql)
{
    DBPkg dataPkg;
    dataPkg.SetConn(SQLConn);
    if (!AppInfo || AppInfo->GetInteger(BagKey::bYun) != 1 || !QryPkg)
        return false;

    const QString accountId = AppInfo->GetString(BagKey::AccountID);
    const QString templateSql = QStringLiteral("select * from [VI_DAZUDID].dbo.[FUN_T_L_WEIXIN_MSG](")
        + QuotedStr(accountId) + QStringLiteral(") where TYPE=") + QuotedStr(msgType);
    if (!QryPkg->DBSQL(templateSql, LastErrMsg) || QryPkg->IsNull())
        return false;
    // A member without OPENID has no row in the caller's view: no notice.
    if (!dataPkg.DBSQL(sql, LastErrMsg) || dataPkg.IsNull())
        return false;

    const QString url
        = WeiXinMsgUrl(QryPkg->GetStr(QStringLiteral("ADDRESS")), accountId, currentRow(*QryPkg), currentRow(dataPkg));
    // The notice service's answer is not looked at: a failed request is no failure of the transaction.
    QString reply;
    HttpGetText(url, true, reply);
    return true;
}
