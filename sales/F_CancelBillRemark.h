#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "撤销单据备注": the reason a bill is cancelled. OK puts the text (empty allowed) into
// Params CancelRemark with ModalResult 1; there is no cancel button, and closing the
// dialog otherwise returns 2 and writes nothing back.
class TfrmF_CancelBillRemark : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CancelBillRemark(QWidget *parent = nullptr);

    QLineEdit *edtRemark = nullptr;
    QPushButton *btnOK = nullptr;

    void btnOKClick();
};
