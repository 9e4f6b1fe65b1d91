#include "foundation/Rights.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/SqlText.h"

namespace {

// A select of the rights tables that failed: only a database without them grants.
bool grantedAfterFailedLookup()
{
    const QString lookupError = LastErrMsg;
    const bool noRightsTables = ProbeObject(QryPkg, QStringLiteral("T_L_PRI")) == ProbeResult::Absent;
    LastErrMsg = lookupError; // the caller wants the reason of the lookup, not of the probe
    return noRightsTables;
}

} // namespace

bool HasRight(const QString &userId, const QString &right)
{
    bool isNumber = false;
    const qlonglong id = userId.trimmed().toLongLong(&isNumber);
    if (isNumber && id < 0)
        return true;
    if (!QryPkg)
        return false;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_PRI where PRI=") + QuotedStr(right), LastErrMsg))
        return grantedAfterFailedLookup();
    if (QryPkg->IsNull())
        return true;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_USERPRI where USERID=") + QuotedStr(userId)
                + QStringLiteral(" and PRI=") + QuotedStr(right),
            LastErrMsg))
        return false; // T_L_PRI answered, so the rights tables exist: a failure here denies

    return QryPkg->IsNotNull();
}

bool IsSuperUser()
{
    return AppInfo && AppInfo->GetString(BagKey::UserID) == QLatin1String("-1");
}
