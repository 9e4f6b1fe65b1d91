#pragma once

#include "payments/PayReport.h"

// The report of the recorded WeChat Pay payments (T_L_WXPAY): its refund command
// returns the payment through the WeChat Pay window and then cancels the bill it paid.
class TfrmF_RPT_WXpay : public TfrmPayReport
{
    Q_OBJECT

public:
    explicit TfrmF_RPT_WXpay(QWidget *parent = nullptr);
};
