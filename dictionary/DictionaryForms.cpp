#include "dictionary/DictionaryForms.h"

#include "dictionary/BaseList.h"
#include "dictionary/F_BillDetailImport.h"
#include "dictionary/F_ExcelImport.h"
#include "dictionary/F_MenuSet.h"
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
    platform::RegisterFormClass<TfrmBaseList>(QStringLiteral("TfrmBaseList"));
    platform::RegisterFormClass<TfrmF_MenuSet>(QStringLiteral("TfrmF_MenuSet"));
}
