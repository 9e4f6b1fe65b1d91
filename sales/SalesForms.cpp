#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"
#include "sales/F_FastCost.h"
#include "sales/F_SelGoods_New.h"
#include "sales/F_WaitClose.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
    platform::RegisterFormClass<TfrmF_FastCost>(QStringLiteral("TfrmF_FastCost"));
    platform::RegisterFormClass<TfrmF_SelGoods_New>(QStringLiteral("TfrmF_SelGoods_New"));
    platform::RegisterFormClass<TfrmF_WaitClose>(QStringLiteral("TfrmF_WaitClose"));
}
