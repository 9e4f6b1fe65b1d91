#pragma once

#include <functional>

// What libraries after the shell do for the main window. The window runs these when
// its message or timer asks; they are empty (and the window does nothing) until the
// library that owns the duty installs them at start-up.
struct SmsHooks
{
    std::function<void()> sendSingleSms; // UM_SENDSMS: one SMS from Params SMSNumber, SMSName, SMSContent
    std::function<void()> checkBalance; // tmrSMS: the low-balance warning
};

void SetSmsHooks(const SmsHooks &hooks);
const SmsHooks &CurrentSmsHooks();
