#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "更换手牌/桌台": the tag or table number of an open visit. Starts with Params CARDNO;
// OK writes the edit's text back to CARDNO (empty allowed) with ModalResult 1.
class TfrmF_ChangeCardNo : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeCardNo(QWidget *parent = nullptr);

    QLineEdit *edtCARDNO = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
