#pragma once

#include "members/BalanceTransferForm.h"

// "储值转账": moves stored value from the member read to another member through
// PRO_SAVEMOVEAMT. Params MoveAmtClientID names the paying member chosen beforehand.
class TfrmF_MoveAmt : public TfrmBalanceTransfer
{
    Q_OBJECT

public:
    explicit TfrmF_MoveAmt(QWidget *parent = nullptr);

    controls::NumberEdit *edtINAMT = nullptr;

protected:
    QString execText(const BalanceBill &bill) const override;
};
