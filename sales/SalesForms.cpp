#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"
#include "sales/F_CostJC.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
    platform::RegisterFormClass<TfrmF_CostJC>(QStringLiteral("TfrmF_CostJC"));
}
