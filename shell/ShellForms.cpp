/*
 * Ties the shell's form classes to the text names they are opened by. Each line gives the class
 * twice, as a template argument and as text; the compiler checks the first but not the second, so
 * a mistyped text only shows when a form is looked up by name. A new form needs its header
 * included above and a line of its own below.
 */
#include "shell/ShellForms.h"

#include "platform/FormRegistry.h"
#include "shell/F_About.h"
#include "shell/F_Backup.h"
#include "shell/F_BackupDBToMail.h"
#include "shell/F_CallBackupToMail.h"
#include "shell/F_ClearData.h"
#include "shell/F_CloseSave.h"
#include "shell/F_Corp.h"
#include "shell/F_DBPass.h"
#include "shell/F_DataBackup.h"
#include "shell/F_DataRestore.h"
#include "shell/F_ForgetPass.h"
#include "shell/F_FormHint.h"
#include "shell/F_Hint.h"
#include "shell/F_InputPass.h"
#include "shell/F_Log.h"
#include "shell/F_Login.h"
#include "shell/F_LoginM.h"
#include "shell/F_LoginS.h"
#include "shell/F_Main.h"
#include "shell/F_NewAccunt.h"
#include "shell/F_PassCheck.h"
#include "shell/F_Reg.h"
#include "shell/F_ReLogin.h"
#include "shell/F_SHOPPRI.h"
#include "shell/F_SelSkin.h"
#include "shell/F_SetBillCode.h"
#include "shell/F_Spash.h"
#include "shell/F_SysSet.h"
#include "shell/SetPass.h"
#include "shell/UserPri.h"

// One line per form: keep this a plain list.
void RegisterShellForms()
{
    // The text has to stay equal to what callers pass when they open the form, so renaming a class
    // means changing its text and those callers together.
    platform::RegisterFormClass<TfrmF_Main>(QStringLiteral("TfrmF_Main"));
    // Several login forms differ only in their last letters; when copying a line, change both the
    // class and the text.
    platform::RegisterFormClass<TfrmF_LoginS>(QStringLiteral("TfrmF_LoginS"));
    platform::RegisterFormClass<TfrmF_DBPass>(QStringLiteral("TfrmF_DBPass"));
    platform::RegisterFormClass<TfrmF_LoginM>(QStringLiteral("TfrmF_LoginM"));
    platform::RegisterFormClass<TfrmF_Login>(QStringLiteral("TfrmF_Login"));
    platform::RegisterFormClass<TfrmF_Reg>(QStringLiteral("TfrmF_Reg"));
    platform::RegisterFormClass<TfrmF_ForgetPass>(QStringLiteral("TfrmF_ForgetPass"));
    platform::RegisterFormClass<TfrmF_NewAccunt>(QStringLiteral("TfrmF_NewAccunt"));
    platform::RegisterFormClass<TfrmF_Log>(QStringLiteral("TfrmF_Log"));
    // Takes the user ID and the current password from AppInfo when OK is pressed, so its opener
    // passes no parameters.
    platform::RegisterFormClass<TfrmSetPass>(QStringLiteral("TfrmSetPass"));
    platform::RegisterFormClass<TfrmF_SetBillCode>(QStringLiteral("TfrmF_SetBillCode"));
    platform::RegisterFormClass<TfrmF_SHOPPRI>(QStringLiteral("TfrmF_SHOPPRI"));
    // The constructor reads SelID from Params and loads the tree at once, so the opener has to set
    // SelID before the form is created.
    platform::RegisterFormClass<TfrmUserPri>(QStringLiteral("TfrmUserPri"));
    platform::RegisterFormClass<TfrmF_ReLogin>(QStringLiteral("TfrmF_ReLogin"));
    platform::RegisterFormClass<TfrmF_InputPass>(QStringLiteral("TfrmF_InputPass"));
    platform::RegisterFormClass<TfrmF_PassCheck>(QStringLiteral("TfrmF_PassCheck"));
    platform::RegisterFormClass<TfrmF_CloseSave>(QStringLiteral("TfrmF_CloseSave"));
    platform::RegisterFormClass<TfrmF_Spash>(QStringLiteral("TfrmF_Spash"));
    platform::RegisterFormClass<TfrmF_About>(QStringLiteral("TfrmF_About"));
    platform::RegisterFormClass<TfrmF_SelSkin>(QStringLiteral("TfrmF_SelSkin"));
    platform::RegisterFormClass<TfrmF_FormHint>(QStringLiteral("TfrmF_FormHint"));
    platform::RegisterFormClass<TfrmF_SysSet>(QStringLiteral("TfrmF_SysSet"));
    platform::RegisterFormClass<TfrmF_Corp>(QStringLiteral("TfrmF_Corp"));
    platform::RegisterFormClass<TfrmF_Hint>(QStringLiteral("TfrmF_Hint"));
    platform::RegisterFormClass<TfrmF_ClearData>(QStringLiteral("TfrmF_ClearData"));
    // The backup forms have similar names but are separate classes, each with its own header.
    platform::RegisterFormClass<TfrmF_Backup>(QStringLiteral("TfrmF_Backup"));
    platform::RegisterFormClass<TfrmF_DataBackup>(QStringLiteral("TfrmF_DataBackup"));
    platform::RegisterFormClass<TfrmF_DataRestore>(QStringLiteral("TfrmF_DataRestore"));
    platform::RegisterFormClass<TfrmF_BackupDBToMail>(QStringLiteral("TfrmF_BackupDBToMail"));
    platform::RegisterFormClass<TfrmF_CallBackupToMail>(QStringLiteral("TfrmF_CallBackupToMail"));
}
