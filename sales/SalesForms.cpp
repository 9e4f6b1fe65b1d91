#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"
#include "sales/F_FastCost.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
    platform::RegisterFormClass<TfrmF_FastCost>(QStringLiteral("TfrmF_FastCost"));
}
