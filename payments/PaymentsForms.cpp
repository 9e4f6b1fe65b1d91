#include "payments/PaymentsForms.h"

#include "payments/F_CostCash_Sale.h"
#include "payments/F_CouponClient.h"
#include "payments/F_SmsLog.h"
#include "payments/F_SmsLogin.h"
#include "payments/F_SmsSend.h"
#include "payments/SmsHooks.h"
#include "platform/FormRegistry.h"

// One line per form: keep this a plain list.
void RegisterPaymentsForms()
{
    platform::RegisterFormClass<TfrmF_CostCash_Sale>(QStringLiteral("TfrmF_CostCash_Sale"));
    platform::RegisterFormClass<TfrmF_CouponClient>(QStringLiteral("TfrmF_CouponClient"));
    platform::RegisterFormClass<TfrmF_SmsLog>(QStringLiteral("TfrmF_SmsLog"));
    platform::RegisterFormClass<TfrmF_SmsLogin>(QStringLiteral("TfrmF_SmsLogin"));
    platform::RegisterFormClass<TfrmF_SmsSend>(QStringLiteral("TfrmF_SmsSend"));
    // Not a form: the SMS duties of the main window, handed over once at start-up.
    InstallSmsHooks();
}
