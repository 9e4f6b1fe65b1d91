#pragma once

#include "payments/CostCashTabs.h"

// "结账": the earlier, tabbed checkout of a consumption, opened by class name from a
// menu row. Params in: CallType, CostAmt, JF, AMT, ClientID, ClientPassword. It offers
// the balance, cash, points, bank card, other and e-coupon tenders and the two wallets,
// and hands back the whole checkout result but the relay's amount (OSKELCOST) after
// ModalResult 1.
class TfrmF_CostCash : public TfrmCostCashTabs
{
    Q_OBJECT

public:
    explicit TfrmF_CostCash(QWidget *parent = nullptr);
};
