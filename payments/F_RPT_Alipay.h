#pragma once

#include "payments/PayReport.h"

// The report of the recorded Alipay payments (T_L_ALIPAY): its refund command returns
// the payment through the Alipay window and then cancels the bill it paid.
class TfrmF_RPT_Alipay : public TfrmPayReport
{
    Q_OBJECT

public:
    explicit TfrmF_RPT_Alipay(QWidget *parent = nullptr);
};
