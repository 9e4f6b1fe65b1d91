/*
 * Holds one shared hook set, created on first use; each installation replaces it whole.
 */
#include "shell/MainHooks.h"

namespace {

SmsHooks &smsHooks()
{
    static SmsHooks hooks;
    return hooks;
}

} // namespace

void SetSmsHooks(const SmsHooks &hooks)
{
    smsHooks() = hooks;
}

const SmsHooks &CurrentSmsHooks()
{
    return smsHooks();
}
