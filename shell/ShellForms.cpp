#include "shell/ShellForms.h"

#include "platform/FormRegistry.h"
#include "shell/F_Main.h"

// One line per form: keep this a plain list.
void RegisterShellForms()
{
    platform::RegisterFormClass<TfrmF_Main>(QStringLiteral("TfrmF_Main"));
}
