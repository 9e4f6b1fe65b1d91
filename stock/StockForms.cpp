#include "stock/StockForms.h"

#include "platform/FormRegistry.h"
#include "stock/F_T_L_FLOW.h"

// One line per form: keep this a plain list.
void RegisterStockForms()
{
    platform::RegisterFormClass<TfrmF_T_L_FLOW>(QStringLiteral("TfrmF_T_L_FLOW"));
}
