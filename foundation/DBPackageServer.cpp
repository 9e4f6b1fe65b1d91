// The application-server back end of DBPkg (connection Tag 0): selects, statements and
// saves sent to the server's methods through ServerProxy, with the reconnect-and-retry
// rule. Until the application-server client is built into this file, these calls fail
// with a clear text and change nothing.
#include "foundation/DBPackage.h"

namespace {

bool notAvailable(QString &ErrMsg)
{
    ErrMsg = QStringLiteral("The application-server connection is not available in this build");
    return false;
}

} // namespace

bool DBPkg::DBSQL_M(const QString &, QString &ErrMsg)
{
    return notAvailable(ErrMsg);
}

bool DBPkg::doSQL_M(const QString &, QString &ErrMsg)
{
    return notAvailable(ErrMsg);
}

bool DBPkg::doTranSQL_M(const QString &, QString &ErrMsg)
{
    return notAvailable(ErrMsg);
}

bool DBPkg::SaveData_M(const QString &, const QString &, QString &ErrMsg)
{
    return notAvailable(ErrMsg);
}
