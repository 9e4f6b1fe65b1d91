#include "shell/ShellForms.h"

#include "platform/FormRegistry.h"
#include "shell/F_Corp.h"
#include "shell/F_DBPass.h"
#include "shell/F_Hint.h"
#include "shell/F_Log.h"
#include "shell/F_LoginM.h"
#include "shell/F_LoginS.h"
#include "shell/F_Main.h"
#include "shell/F_SHOPPRI.h"
#include "shell/F_SetBillCode.h"
#include "shell/F_SysSet.h"
#include "shell/SetPass.h"
#include "shell/UserPri.h"

// One line per form: keep this a plain list.
void RegisterShellForms()
{
    platform::RegisterFormClass<TfrmF_Main>(QStringLiteral("TfrmF_Main"));
    platform::RegisterFormClass<TfrmF_LoginS>(QStringLiteral("TfrmF_LoginS"));
    platform::RegisterFormClass<TfrmF_DBPass>(QStringLiteral("TfrmF_DBPass"));
    platform::RegisterFormClass<TfrmF_LoginM>(QStringLiteral("TfrmF_LoginM"));
    platform::RegisterFormClass<TfrmF_Log>(QStringLiteral("TfrmF_Log"));
    platform::RegisterFormClass<TfrmSetPass>(QStringLiteral("TfrmSetPass"));
    platform::RegisterFormClass<TfrmF_SetBillCode>(QStringLiteral("TfrmF_SetBillCode"));
    platform::RegisterFormClass<TfrmF_SHOPPRI>(QStringLiteral("TfrmF_SHOPPRI"));
    platform::RegisterFormClass<TfrmUserPri>(QStringLiteral("TfrmUserPri"));
    platform::RegisterFormClass<TfrmF_SysSet>(QStringLiteral("TfrmF_SysSet"));
    platform::RegisterFormClass<TfrmF_Corp>(QStringLiteral("TfrmF_Corp"));
    platform::RegisterFormClass<TfrmF_Hint>(QStringLiteral("TfrmF_Hint"));
}
