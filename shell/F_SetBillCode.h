#pragma once

#include "foundation/BaseFormStyle.h"

class DBPkg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Edits the numbering rule (T_F_BILLCODE, one row per module) of each bill module and of
// the goods codes, with a preview of the first number of today's period. OK saves the
// shown module's rule and closes with 1; 退出 gives 2.
class TfrmF_SetBillCode : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_SetBillCode(QWidget *parent = nullptr);

    QComboBox *cbx1 = nullptr;
    QLineEdit *edtHead = nullptr;
    QRadioButton *rdb1 = nullptr;
    QRadioButton *rdb2 = nullptr;
    QCheckBox *chk1 = nullptr;
    QSpinBox *edt2 = nullptr;
    QLineEdit *edtButtom = nullptr;
    QLabel *lblBillCode = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
    // Reads the selected module's rule into the controls.
    void ShowModule();
    void UpdatePreview();

private:
    QString currentModule() const;
    void resetControls();
    DBPkg *pData = nullptr;
};
