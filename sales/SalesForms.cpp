/*
 * Enters the sales forms in the platform's form registry, pairing a text key with the class or
 * function that stands for the form. The headers above are needed because each registration names
 * its class directly. A new form therefore takes two additions, its include and its line in the
 * function, and can be registered under its key once both are there.
 */
#include "sales/SalesForms.h"

#include "platform/FormRegistry.h"
#include "sales/F_FastCost.h"
#include "sales/F_CalcSum.h"
#include "sales/F_Sale.h"
#include "sales/F_SelGoods_New.h"
#include "sales/F_Sum.h"
#include "sales/F_WaitClose.h"
#include "sales/F_ChangeCardNo.h"
#include "sales/F_ChangeYeWuYuan.h"
#include "sales/F_JSCost.h"
#include "sales/F_SelGoods_JS.h"
#include "sales/F_T_L_GOODS_JS.h"
#include "sales/F_CostJC.h"
#include "sales/F_HangupList.h"
#include "sales/F_Cost.h"
#include "sales/F_EditPrice.h"
#include "sales/F_QueryGoods.h"
#include "sales/F_CancelBillRemark.h"
#include "sales/F_T_L_GOODS_IN.h"
#include "sales/F_T_L_GOODS_OUT.h"
#include "sales/F_RoomCost.h"
#include "sales/F_ChangeRoom.h"
#include "sales/F_ChooseCostType.h"
#include "sales/F_JSCost_Room.h"
#include "sales/F_T_L_RESERVE.h"

// One line per form: keep this a plain list.
void RegisterSalesForms()
{
    // The key is an ordinary string that the compiler does not compare with the template argument.
    // When a class is renamed, the text has to be changed by hand, together with the places that
    // open the form by that text.
    platform::RegisterFormClass<TfrmF_FastCost>(QStringLiteral("TfrmF_FastCost"));
    platform::RegisterFormClass<TfrmF_SelGoods_New>(QStringLiteral("TfrmF_SelGoods_New"));
    platform::RegisterFormClass<TfrmF_WaitClose>(QStringLiteral("TfrmF_WaitClose"));
    // This form is registered through its static function Create instead of as a template
    // argument, so the registry receives a function pointer. A change to the signature of Create
    // has to keep fitting what RegisterFormClass accepts.
    platform::RegisterFormClass(QStringLiteral("TfrmF_T_L_GOODS_JS"), &TfrmF_T_L_GOODS_JS::Create);
    platform::RegisterFormClass<TfrmF_SelGoods_JS>(QStringLiteral("TfrmF_SelGoods_JS"));
    platform::RegisterFormClass<TfrmF_ChangeCardNo>(QStringLiteral("TfrmF_ChangeCardNo"));
    platform::RegisterFormClass<TfrmF_ChangeYeWuYuan>(QStringLiteral("TfrmF_ChangeYeWuYuan"));
    platform::RegisterFormClass<TfrmF_JSCost>(QStringLiteral("TfrmF_JSCost"));
    platform::RegisterFormClass<TfrmF_CalcSum>(QStringLiteral("TfrmF_CalcSum"));
    platform::RegisterFormClass<TfrmF_Sum>(QStringLiteral("TfrmF_Sum"));
    platform::RegisterFormClass<TfrmF_Sale>(QStringLiteral("TfrmF_Sale"));
    platform::RegisterFormClass<TfrmF_CostJC>(QStringLiteral("TfrmF_CostJC"));
    platform::RegisterFormClass<TfrmF_HangupList>(QStringLiteral("TfrmF_HangupList"));
    platform::RegisterFormClass<TfrmF_EditPrice>(QStringLiteral("TfrmF_EditPrice"));
    platform::RegisterFormClass<TfrmF_QueryGoods>(QStringLiteral("TfrmF_QueryGoods"));
    platform::RegisterFormClass<TfrmF_Cost>(QStringLiteral("TfrmF_Cost"));
    platform::RegisterFormClass<TfrmF_CancelBillRemark>(QStringLiteral("TfrmF_CancelBillRemark"));
    platform::RegisterFormClass<TfrmF_T_L_GOODS_IN>(QStringLiteral("TfrmF_T_L_GOODS_IN"));
    platform::RegisterFormClass<TfrmF_T_L_GOODS_OUT>(QStringLiteral("TfrmF_T_L_GOODS_OUT"));
    platform::RegisterFormClass<TfrmF_RoomCost>(QStringLiteral("TfrmF_RoomCost"));
    platform::RegisterFormClass<TfrmF_ChangeRoom>(QStringLiteral("TfrmF_ChangeRoom"));
    platform::RegisterFormClass<TfrmF_ChooseCostType>(QStringLiteral("TfrmF_ChooseCostType"));
    platform::RegisterFormClass<TfrmF_JSCost_Room>(QStringLiteral("TfrmF_JSCost_Room"));
    platform::RegisterFormClass<TfrmF_T_L_RESERVE>(QStringLiteral("TfrmF_T_L_RESERVE"));
}
