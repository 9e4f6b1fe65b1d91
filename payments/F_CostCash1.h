#pragma once

#include "payments/CostCashTabs.h"

// "结账" of money paid in to the shop, made for charges and opened by class name from a
// menu row: cash, bank card, other and the two wallets, never the member's balance,
// points or coupons; the amount due is taken as passed. Params in: CostAmt, CallType
// (a stored-value charge "CZCZ" asks for the member's password under option CZCZPass),
// ClientPassword. After ModalResult 1 it hands back the charge's part of the checkout
// result: ACTUALAMT, CASHCOST, BANKCOST, BANKNO, OTHERCOST, OTHERREMARK, ZHAOLING,
// ALIPAYCOST, WXPAYCOST, TRADENO.
class TfrmF_CostCash1 : public TfrmCostCashTabs
{
    Q_OBJECT

public:
    explicit TfrmF_CostCash1(QWidget *parent = nullptr);
};
