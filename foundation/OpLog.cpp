/*
 * Builds the insert as text and runs it through LogPkg, doing nothing when that is null. Employee
 * ID and description pass through QuotedStr first; without AppInfo the ID is empty.
 */
#include "foundation/OpLog.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/SqlText.h"

void AddOpLog(int logType, const QString &text)
{
    if (!LogPkg)
        return;
    const QString userId = AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
    LogPkg->doSQL(QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),")
            + QString::number(logType) + QLatin1Char(',') + QuotedStr(userId) + QStringLiteral(",getdate(),")
            + QuotedStr(text) + QLatin1Char(')'),
        LastErrMsg);
}
