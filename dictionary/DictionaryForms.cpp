#include "dictionary/DictionaryForms.h"

#include "dictionary/BEFindList.h"
#include "dictionary/BEFindList_Muti.h"
#include "dictionary/BEFindTree.h"
#include "dictionary/BaseTree.h"
#include "dictionary/BaseList.h"
#include "dictionary/BaseReport.h"
#include "dictionary/F_BillList.h"
#include "dictionary/BaseEdit.h"
#include "dictionary/F_BillDetailImport.h"
#include "dictionary/F_ExcelImport.h"
#include "dictionary/F_SetStyle.h"
#include "dictionary/SetStyle.h"
#include "platform/FormRegistry.h"

// One line per form: keep this a plain list.
void RegisterDictionaryForms()
{
    platform::RegisterFormClass<TfrmF_ExcelImport>(QStringLiteral("TfrmF_ExcelImport"));
    platform::RegisterFormClass<TfrmF_BillDetailImport>(QStringLiteral("TfrmF_BillDetailImport"));
    platform::RegisterFormClass<TfrmSetStyle>(QStringLiteral("TfrmSetStyle"));
    platform::RegisterFormClass<TfrmF_SetStyle>(QStringLiteral("TfrmF_SetStyle"));
    platform::RegisterFormClass<TfrmBEFindList>(QStringLiteral("TfrmBEFindList"));
    platform::RegisterFormClass<TfrmBEFindList_Muti>(QStringLiteral("TfrmBEFindList_Muti"));
    platform::RegisterFormClass<TfrmBEFindTree>(QStringLiteral("TfrmBEFindTree"));
    platform::RegisterFormClass<TfrmBaseTree>(QStringLiteral("TfrmBaseTree"));
    platform::RegisterFormClass<TfrmBaseList>(QStringLiteral("TfrmBaseList"));
    platform::RegisterFormClass<TfrmBaseReport>(QStringLiteral("TfrmBaseReport"));
    platform::RegisterFormClass<TfrmF_BillList>(QStringLiteral("TfrmF_BillList"));
    RegisterEditFormClass<TfrmBaseEdit>(QStringLiteral("TfrmBaseEdit"));
}
