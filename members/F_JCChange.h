#pragma once

#include "members/BalanceAdjustForm.h"

class QComboBox;

// "会员计次余额调整": sets a member's remaining uses of one count good through
// PRO_SAVECHANGEJC. Params ChangeAmtClientID (the key of the stored-value adjustment)
// names a member chosen beforehand.
class TfrmF_JCChange : public TfrmBalanceAdjust
{
    Q_OBJECT

public:
    explicit TfrmF_JCChange(QWidget *parent = nullptr);

    QComboBox *cbxGoods = nullptr;
    controls::NumberEdit *edtNOWTIMES = nullptr;
    controls::NumberEdit *edtCHANGETIMES = nullptr;
    controls::NumberEdit *edtLASTTIMES = nullptr;

    // The ID of the chosen count good, empty when none.
    QString goodsId() const;

protected:
    bool checkBeforeState() override;
    bool checkAfterState() override { return passesCardCheck(); }
    bool readCurrent(qint64 *figure) const override;
    QString currentFailText() const override;
    QString execText(const BalanceBill &bill) const override;

private:
    QString m_goodsFailText; // the failure of the goods list's read; empty once it answered
};
