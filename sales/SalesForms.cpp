#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"
#include "sales/F_CalcSum.h"
#include "sales/F_Sum.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
    platform::RegisterFormClass<TfrmF_CalcSum>(QStringLiteral("TfrmF_CalcSum"));
    platform::RegisterFormClass<TfrmF_Sum>(QStringLiteral("TfrmF_Sum"));
}
