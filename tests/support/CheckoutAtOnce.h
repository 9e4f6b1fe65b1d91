#pragma once

#include "foundation/AppVar.h"
#include "payments/CheckoutTails.h"

#include <QString>

// The checkout as the cashier completes it at once, its result written back into Params:
// the amount due (Params CostAmt) in cash, or scanned from the customer's payment code and
// paid by Alipay under an order number.
inline void CompleteCheckoutAtOnce(bool mobile)
{
    CheckoutResult r;
    r.ACTUALAMT = YuanToFen(Params->GetFloat(QStringLiteral("CostAmt")));
    if (mobile) {
        r.ALIPAYCOST = r.ACTUALAMT;
        r.TRADENO = QStringLiteral("20261216093000123");
    } else {
        r.CASHCOST = r.ACTUALAMT;
    }
    r.writeTo(*Params);
}
