/*
 * Holds the process-wide objects and creates them on demand. InitGlobalObjects makes the
 * connection first, then the bags, data objects and caches, skipping whatever exists.
 */
#include "foundation/AppVar.h"

Pkg *AppInfo = nullptr;
Pkg *Params = nullptr;
Pkg *AccOpt = nullptr;
Pkg *SysSQLArgs = nullptr;

platform::SqlConnection *SQLConn = nullptr;
DBPkg *QryPkg = nullptr;
DBPkg *LogPkg = nullptr;
DBPkg *QryPkg2 = nullptr;
DBPkg *SysSQLPkg = nullptr;
DBPkg *TimerPkg = nullptr;
DBPkg *ModPkg = nullptr;
DBPkg *PrintMasterPkg = nullptr;
DBPkg *PrintDetailPkg = nullptr;
FKDBPkgList *FKPkgList = nullptr;
FKDBPkgList *DDColPkgList = nullptr;
FKDBPkgList *ListFindPkgList = nullptr;
FKDBPkgList *BaseEditPkgList = nullptr;
FKDBPkgList *StylePkgList = nullptr;
// Not made by InitGlobalObjects, like the two print slots above, so users must expect null.
TDsSerModuleClient *ServerProxy = nullptr;

QString LastErrMsg;
const QString ReadFailMsg = QStringLiteral("数据读取失败，请联系管理员！");

namespace {

template <typename T> void createOnce(T *&object)
{
    if (!object)
        object = new T;
}

// The connection is attached only at creation, so SQLConn must exist by then, and an object
// already made keeps the one it has.
void createPkg(DBPkg *&object)
{
    if (!object) {
        object = new DBPkg;
        object->SetConn(SQLConn);
    }
}

} // namespace

void InitGlobalObjects()
{
    // Must stay ahead of the createPkg calls, which pass SQLConn on.
    if (!SQLConn) {
        SQLConn = new platform::SqlConnection;
        SQLConn->setLoginPrompt(false);
        SQLConn->setDriverName(QStringLiteral("DataSnap"));
    }
    createOnce(Params);
    createOnce(SysSQLArgs);
    createOnce(AppInfo);
    createOnce(AccOpt);
    createPkg(QryPkg);
    createPkg(LogPkg);
    createPkg(QryPkg2);
    createPkg(SysSQLPkg);
    createPkg(TimerPkg);
    createOnce(DDColPkgList);
    createOnce(FKPkgList);
    createOnce(ListFindPkgList);
    createOnce(BaseEditPkgList);
    createOnce(StylePkgList);
    createPkg(ModPkg);
}

void ReleaseGlobalTexts()
{
    LastErrMsg.clear();
}
