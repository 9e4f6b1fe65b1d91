#pragma once

#include "foundation/BaseFormStyle.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "会员密码验证": reads the stored password of the member Params ClientID itself and
// gives ModalResult 1 when the typed one matches it, letter case ignored. A failed
// read and a wrong password give the same refusal.
class TfrmF_CheckClientPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CheckClientPass(QWidget *parent = nullptr);

    QString ClientID;
    QLabel *lblCODE = nullptr;
    QLabel *lblNAME = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
