/*
 * Makes the dictionary library's forms available by name: one function enters them in the form
 * registry, each with a text key that spells its class name. The entries do not depend on one
 * another, so their order carries no meaning. The function has to run before other code looks up
 * one of these forms by its text.
 */
#include "dictionary/DictionaryForms.h"

#include "dictionary/BEFindList.h"
#include "dictionary/BEFindList_Muti.h"
#include "dictionary/BEFindTree.h"
#include "dictionary/BaseTree.h"
#include "dictionary/BaseList.h"
#include "dictionary/BaseReport.h"
#include "dictionary/F_BaseReportSum.h"
#include "dictionary/F_BillList.h"
#include "dictionary/BaseEdit.h"
#include "dictionary/F_BillDetailImport.h"
#include "dictionary/F_CancelRecord.h"
#include "dictionary/F_ExcelImport.h"
#include "dictionary/F_Input.h"
#include "dictionary/F_OPT.h"
#include "dictionary/F_ReportSet.h"
#include "dictionary/F_SaveFilter.h"
#include "dictionary/F_MenuSet.h"
#include "dictionary/F_PrintSet.h"
#include "dictionary/F_PrintSetEdit.h"
#include "dictionary/F_SetStyle.h"
#include "dictionary/F_SuperFind.h"
#include "dictionary/SetStyle.h"
#include "platform/FormRegistry.h"

// One line per form: keep this a plain list.
void RegisterDictionaryForms()
{
    // Class and text are written separately and the compiler does not compare them. A slip in the
    // text still builds, but the form is then registered under a name nobody asks for.
    platform::RegisterFormClass<TfrmF_ExcelImport>(QStringLiteral("TfrmF_ExcelImport"));
    platform::RegisterFormClass<TfrmF_BillDetailImport>(QStringLiteral("TfrmF_BillDetailImport"));
    // TfrmSetStyle and TfrmF_SetStyle are two separate classes whose keys differ only by "F_", so
    // neither line replaces the other.
    platform::RegisterFormClass<TfrmSetStyle>(QStringLiteral("TfrmSetStyle"));
    platform::RegisterFormClass<TfrmF_SetStyle>(QStringLiteral("TfrmF_SetStyle"));
    platform::RegisterFormClass<TfrmF_OPT>(QStringLiteral("TfrmF_OPT"));
    platform::RegisterFormClass<TfrmF_Input>(QStringLiteral("TfrmF_Input"));
    platform::RegisterFormClass<TfrmF_CancelRecord>(QStringLiteral("TfrmF_CancelRecord"));
    platform::RegisterFormClass<TfrmF_ReportSet>(QStringLiteral("TfrmF_ReportSet"));
    platform::RegisterFormClass<TfrmF_SuperFind>(QStringLiteral("TfrmF_SuperFind"));
    platform::RegisterFormClass<TfrmF_SaveFilter>(QStringLiteral("TfrmF_SaveFilter"));
    platform::RegisterFormClass<TfrmBEFindList>(QStringLiteral("TfrmBEFindList"));
    platform::RegisterFormClass<TfrmBEFindList_Muti>(QStringLiteral("TfrmBEFindList_Muti"));
    platform::RegisterFormClass<TfrmBEFindTree>(QStringLiteral("TfrmBEFindTree"));
    platform::RegisterFormClass<TfrmBaseTree>(QStringLiteral("TfrmBaseTree"));
    platform::RegisterFormClass<TfrmF_PrintSet>(QStringLiteral("TfrmF_PrintSet"));
    platform::RegisterFormClass<TfrmF_PrintSetEdit>(QStringLiteral("TfrmF_PrintSetEdit"));
    platform::RegisterFormClass<TfrmBaseList>(QStringLiteral("TfrmBaseList"));
    platform::RegisterFormClass<TfrmBaseReport>(QStringLiteral("TfrmBaseReport"));
    platform::RegisterFormClass<TfrmF_BillList>(QStringLiteral("TfrmF_BillList"));
    platform::RegisterFormClass<TfrmF_BaseReportSum>(QStringLiteral("TfrmF_BaseReportSum"));
    // The edit form goes through RegisterEditFormClass, not the platform's RegisterFormClass used
    // for the other entries; keep that difference when lines are copied or sorted.
    RegisterEditFormClass<TfrmBaseEdit>(QStringLiteral("TfrmBaseEdit"));
    platform::RegisterFormClass<TfrmF_MenuSet>(QStringLiteral("TfrmF_MenuSet"));
}
