/*
 * Fills the form registry with pairs of a form class and a text name, in one straight run without
 * conditions, and then installs the SMS hooks. The template argument tells the registry which
 * class is meant, and the literal beside it is the name by which a screen later asks for it. A new
 * form needs its header in the list above, since its type has to be declared here. The hooks
 * belong to the same call, so a start-up that skips it loses both the forms and the SMS duties.
 */
#include "payments/PaymentsForms.h"

#include "payments/F_Alipay.h"
#include "payments/F_CostCash.h"
#include "payments/F_CostCash1.h"
#include "payments/F_CostCash_Sale.h"
#include "payments/F_CouponClient.h"
#include "payments/F_CouponList.h"
#include "payments/F_OskelPay.h"
#include "payments/F_RPT_Alipay.h"
#include "payments/F_RPT_OskelPay.h"
#include "payments/F_RPT_WXpay.h"
#include "payments/F_SendCoupon.h"
#include "payments/F_SmsLog.h"
#include "payments/F_SmsLogin.h"
#include "payments/F_SmsSend.h"
#include "payments/F_T_L_COUPON_TYPE.h"
#include "payments/F_WXPay.h"
#include "payments/F_WeiXin.h"
#include "payments/SmsHooks.h"
#include "platform/FormRegistry.h"

// One line per form: keep this a plain list.
void RegisterPaymentsForms()
{
    // The compiler checks the type but not the literal, so a slip in the text still builds and
    // shows up when a screen asks for that name; keep the two spelled alike.
    platform::RegisterFormClass<TfrmF_Alipay>(QStringLiteral("TfrmF_Alipay"));
    platform::RegisterFormClass<TfrmF_CostCash>(QStringLiteral("TfrmF_CostCash"));
    platform::RegisterFormClass<TfrmF_CostCash1>(QStringLiteral("TfrmF_CostCash1"));
    platform::RegisterFormClass<TfrmF_CostCash_Sale>(QStringLiteral("TfrmF_CostCash_Sale"));
    platform::RegisterFormClass<TfrmF_CouponClient>(QStringLiteral("TfrmF_CouponClient"));
    platform::RegisterFormClass<TfrmF_CouponList>(QStringLiteral("TfrmF_CouponList"));
    platform::RegisterFormClass<TfrmF_OskelPay>(QStringLiteral("TfrmF_OskelPay"));
    platform::RegisterFormClass<TfrmF_RPT_Alipay>(QStringLiteral("TfrmF_RPT_Alipay"));
    platform::RegisterFormClass<TfrmF_RPT_OskelPay>(QStringLiteral("TfrmF_RPT_OskelPay"));
    platform::RegisterFormClass<TfrmF_RPT_WXpay>(QStringLiteral("TfrmF_RPT_WXpay"));
    platform::RegisterFormClass<TfrmF_SendCoupon>(QStringLiteral("TfrmF_SendCoupon"));
    platform::RegisterFormClass<TfrmF_SmsLog>(QStringLiteral("TfrmF_SmsLog"));
    platform::RegisterFormClass<TfrmF_SmsLogin>(QStringLiteral("TfrmF_SmsLogin"));
    platform::RegisterFormClass<TfrmF_SmsSend>(QStringLiteral("TfrmF_SmsSend"));
    platform::RegisterFormClass<TfrmF_T_L_COUPON_TYPE>(QStringLiteral("TfrmF_T_L_COUPON_TYPE"));
    platform::RegisterFormClass<TfrmF_WXPay>(QStringLiteral("TfrmF_WXPay"));
    platform::RegisterFormClass<TfrmF_WeiXin>(QStringLiteral("TfrmF_WeiXin"));
    // Not a form: the SMS duties of the main window, handed over once at start-up.
    InstallSmsHooks();
}
