#include "shell/ShellForms.h"

#include "platform/FormRegistry.h"
#include "shell/F_DBPass.h"
#include "shell/F_LoginM.h"
#include "shell/F_LoginS.h"
#include "shell/F_Main.h"

// One line per form: keep this a plain list.
void RegisterShellForms()
{
    platform::RegisterFormClass<TfrmF_Main>(QStringLiteral("TfrmF_Main"));
    platform::RegisterFormClass<TfrmF_LoginS>(QStringLiteral("TfrmF_LoginS"));
    platform::RegisterFormClass<TfrmF_DBPass>(QStringLiteral("TfrmF_DBPass"));
    platform::RegisterFormClass<TfrmF_LoginM>(QStringLiteral("TfrmF_LoginM"));
}
