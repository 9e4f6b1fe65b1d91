#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Explains the workbook layout that the stock documents import their detail lines from
// and lets the user choose the file; the document screen reads the workbook itself.
// Params out: "ImportFileName" (set on OK only) and "ModalResult" 1 on OK.
class TfrmF_BillDetailImport : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_BillDetailImport(QWidget *parent = nullptr);

    QPlainTextEdit *mmo1 = nullptr;
    QLineEdit *edtFileName = nullptr;
    QPushButton *btnSEL = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void edtFileNamePropertiesButtonClick();
    void btnSELClick() { edtFileNamePropertiesButtonClick(); }
    void btnOKClick();
};
