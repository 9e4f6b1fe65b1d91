#include "payments/PaymentsForms.h"

#include "payments/SmsHooks.h"

// One line per form: keep this a plain list. The SMS duties of the main window are
// handed over here too, since this runs once at start-up before any window exists.
void RegisterPaymentsForms()
{
    InstallSmsHooks();
}
