#pragma once

#include "members/BalanceTransferForm.h"

// "积分转账": moves whole points from the member read to another member through
// PRO_SAVEMOVEJF. Params MoveJFClientID names the giving member chosen beforehand.
class TfrmF_MoveJF : public TfrmBalanceTransfer
{
    Q_OBJECT

public:
    explicit TfrmF_MoveJF(QWidget *parent = nullptr);

    controls::NumberEdit *edtINJF = nullptr;

protected:
    QString execText(const BalanceBill &bill) const override;
};
