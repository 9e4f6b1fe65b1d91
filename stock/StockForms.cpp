/*
 * Binds the class names of the stock forms to their C++ types in the form registry, so that code
 * holding only a name can open the form.
 */
#include "stock/StockForms.h"

#include "platform/FormRegistry.h"
#include "stock/F_SelGoods.h"
#include "stock/F_SelJCGoods.h"
#include "stock/F_SelJSGoods.h"
#include "stock/F_SetTiCheng.h"
#include "stock/F_T_L_FLOW.h"
#include "stock/F_T_L_GOODS.h"
#include "stock/StockBill.h"

// One line per form: keep this a plain list.
void RegisterStockForms()
{
    platform::RegisterFormClass<TfrmF_T_L_FLOW>(QStringLiteral("TfrmF_T_L_FLOW"));
    // The strings of the four documents have to match className in their StockBillDesign rows
    // letter for letter. The classes differ only in the StockBillKind they pass to TfrmStockBill.
    platform::RegisterFormClass<TfrmT_B_P_BILL>(QStringLiteral("TfrmT_B_P_BILL"));
    platform::RegisterFormClass<TfrmT_B_S_BILL>(QStringLiteral("TfrmT_B_S_BILL"));
    platform::RegisterFormClass<TfrmT_B_I_MOVE>(QStringLiteral("TfrmT_B_I_MOVE"));
    platform::RegisterFormClass<TfrmT_B_I_CHANGE>(QStringLiteral("TfrmT_B_I_CHANGE"));
    platform::RegisterFormClass<TfrmF_SelGoods>(QStringLiteral("TfrmF_SelGoods"));
    platform::RegisterFormClass<TfrmF_SelJCGoods>(QStringLiteral("TfrmF_SelJCGoods"));
    platform::RegisterFormClass<TfrmF_SelJSGoods>(QStringLiteral("TfrmF_SelJSGoods"));
    platform::RegisterFormClass<TfrmF_SetTiCheng>(QStringLiteral("TfrmF_SetTiCheng"));
    RegisterEditFormClass<TfrmF_T_L_GOODS>(QStringLiteral("TfrmF_T_L_GOODS"));
}
