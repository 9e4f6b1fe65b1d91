/*
 * Wraps SendSingleSMS and CheckSMSLast in lambdas and passes both to SetSmsHooks.
 */
#include "payments/SmsHooks.h"

#include "payments/SmsSend.h"
#include "shell/MainHooks.h"

void InstallSmsHooks()
{
    SmsHooks hooks;
    hooks.sendSingleSms = [] { SendSingleSMS(); };
    hooks.checkBalance = [] { CheckSMSLast(); };
    SetSmsHooks(hooks);
}
