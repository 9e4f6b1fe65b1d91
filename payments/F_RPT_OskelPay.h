#pragma once

#include "payments/PayReport.h"

// The report of the payments taken through the payment relay (T_L_OSKELPAY): its
// refund command returns the payment through the relay window and leaves the bill
// standing, as its question tells the cashier.
class TfrmF_RPT_OskelPay : public TfrmPayReport
{
    Q_OBJECT

public:
    explicit TfrmF_RPT_OskelPay(QWidget *parent = nullptr);
};
