#pragma once

#include "dictionary/BaseEdit.h"

class QCheckBox;
class QGroupBox;

namespace controls {
class CheckBox;
class ComboBox;
class LineEdit;
class MemoEdit;
class NumberEdit;
} // namespace controls

// A timed billing item (a row of T_L_GOODS_JS): its code and name, the price of the
// first period and of each further period with their lengths and units, the cap of the
// charge, the points it earns and whether it is stopped. The layout is fixed; the
// generic edit form loads, checks and saves the row. The charge itself is the
// database's to compute from these columns.
class TfrmF_T_L_GOODS_JS : public TfrmBaseEdit
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_GOODS_JS(QWidget *parent = nullptr);

    // The factory the form registry keeps: the generic creation, then every control
    // bound to the column named by its name without the three-letter prefix.
    static QWidget *Create(QWidget *parent);

    controls::LineEdit *edtCODE = nullptr;
    controls::LineEdit *edtNAME = nullptr;
    QGroupBox *grpCost = nullptr;
    controls::NumberEdit *edtLEN1 = nullptr;
    controls::ComboBox *cbxUNIT1 = nullptr;
    controls::NumberEdit *edtCOST1 = nullptr;
    controls::NumberEdit *edtLEN2 = nullptr;
    controls::ComboBox *cbxUNIT2 = nullptr;
    controls::NumberEdit *edtCOST2 = nullptr;
    controls::NumberEdit *edtTOPAMT = nullptr;
    controls::NumberEdit *edtJF = nullptr;
    controls::MemoEdit *mmoREMARK = nullptr;
    controls::CheckBox *chkISSTOP = nullptr;

    // The controls are made by the constructor, not from the dictionary.
    void MakeControl() override { }
    void SetPosition() override { }
    void MakeLabel() override { }
    void SetStatues() { }

private:
    void buildControls();
};
