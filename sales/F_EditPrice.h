#pragma once

#include "foundation/BaseFormStyle.h"

class QPushButton;

namespace controls {
class NumberEdit;
}

// "修改价格信息": the list price and discount rate of one consumption line; the unit price
// follows as list price x rate, unrounded. Params SCRPRICE, DISCRATE and PRICE carry the
// line's values in and, on OK only (result 1), the edited ones out.
class TfrmF_EditPrice : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_EditPrice(QWidget *parent = nullptr);

    controls::NumberEdit *edtSCRPRICE = nullptr;
    controls::NumberEdit *edtDISCRATE = nullptr;
    controls::NumberEdit *edtPRICE = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RecalcPrice();
    void KeepRateInRange();
};
