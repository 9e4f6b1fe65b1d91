#pragma once

#include "foundation/DBPackage.h"
#include "foundation/Pkg.h"
#include "platform/SQLConn.h"

#include <QString>

// The process-wide objects every screen shares. They are null until
// InitGlobalObjects() runs (once, when the main window is created) and then live
// until the process ends.
extern Pkg *AppInfo;
extern Pkg *Params;
extern Pkg *AccOpt;
extern Pkg *SysSQLArgs;

// The one database connection. Made with the login prompt off and driver "DataSnap";
// the sign-in forms set it up and open it. Its Tag picks the back end of every DBPkg
// call: 0 the application server, any other value direct SQL Server.
extern platform::SqlConnection *SQLConn;

// The shared data-access objects, all attached to SQLConn.
extern DBPkg *QryPkg; // scratch object of one-off selects and statements
extern DBPkg *LogPkg; // the operation log and a few loads
extern DBPkg *QryPkg2; // a second scratch object
extern DBPkg *SysSQLPkg; // the SQL catalogue VIW_TBL_SYS_SQL
extern DBPkg *TimerPkg; // the main window's keep-alive and reservation timers
extern DBPkg *ModPkg; // the rows of the module table T_DD_MOD_TABLE
// Receipt templates' master and detail data; slots only, filled by the printing forms.
extern DBPkg *PrintMasterPkg;
extern DBPkg *PrintDetailPkg;

// Per-module caches (upper-cased module name with its DBPkg), created empty.
extern FKDBPkgList *FKPkgList; // foreign-key lookup data sets
extern FKDBPkgList *DDColPkgList; // column dictionary rows
extern FKDBPkgList *ListFindPkgList; // find-panel rows
extern FKDBPkgList *BaseEditPkgList; // edit-layout rows
extern FKDBPkgList *StylePkgList; // grid-style rows

// The application-server proxy: null until the first server call makes it; dropped
// (freed, set back to null) after a reconnect or a switch of account database.
class TDsSerModuleClient;
extern TDsSerModuleClient *ServerProxy;

// The error text of the last failed data call or check, shown by the callers' boxes.
extern QString LastErrMsg;
// What callers show when a select fails: "数据读取失败，请联系管理员！".
extern const QString ReadFailMsg;

// Creates the shared objects in their fixed order. A second call creates nothing:
// objects already made are kept, since others may hold them.
void InitGlobalObjects();

// Empties LastErrMsg at process end.
void ReleaseGlobalTexts();
