#pragma once

#include "members/BalanceAdjustForm.h"

// "会员余额调整": sets a member's stored-value balance to a new figure through
// PRO_SAVECHANGEAMT. Params ChangeAmtClientID names a member chosen beforehand.
class TfrmF_AmtChange : public TfrmBalanceAdjust
{
    Q_OBJECT

public:
    explicit TfrmF_AmtChange(QWidget *parent = nullptr);

    controls::NumberEdit *edtNOWAMT = nullptr;
    controls::NumberEdit *edtCHANGEAMT = nullptr;
    controls::NumberEdit *edtLASTAMT = nullptr;

protected:
    // Any change, also one that leaves the balance below 0, goes to the procedure.
    bool checkAfterState() override { return passesCardCheck(); }
    QString execText(const BalanceBill &bill) const override;
};
