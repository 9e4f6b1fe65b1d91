#pragma once

#include "members/BalanceAdjustForm.h"

// "会员积分调整": sets a member's points to a new whole figure (never below 0) through
// PRO_SAVECHANGEJF, then prints the receipt and sends the notices. Params
// ChangeJFClientID names a member chosen beforehand.
class TfrmF_JFChange : public TfrmBalanceAdjust
{
    Q_OBJECT

public:
    explicit TfrmF_JFChange(QWidget *parent = nullptr);

    QGroupBox *grpClient = nullptr;
    controls::NumberEdit *edtNOWJF = nullptr;
    controls::NumberEdit *edtCHANGEJF = nullptr;
    controls::NumberEdit *edtLASTJF = nullptr;

protected:
    bool checkAfterState() override;
    QString execText(const BalanceBill &bill) const override;
    void afterSaved(const QString &billId) override;
};
