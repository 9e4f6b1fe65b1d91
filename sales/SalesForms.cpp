#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"
#include "sales/F_Sale.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
    platform::RegisterFormClass<TfrmF_Sale>(QStringLiteral("TfrmF_Sale"));
}
