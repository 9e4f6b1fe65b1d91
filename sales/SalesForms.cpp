#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
}
