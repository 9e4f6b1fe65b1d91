#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// An unfinished sign-up form: it checks the mobile number when a code is asked for and
// does nothing else.
class TfrmF_NewAccunt : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_NewAccunt(QWidget *parent = nullptr);

    QLineEdit *edtCODE = nullptr; // the mobile number
    QLineEdit *edtPassWord = nullptr; // the SMS verification code
    QPushButton *btnSend = nullptr;
    QPushButton *btnOK = nullptr; // no action
    QPushButton *btnCancel = nullptr;

    void btnSendClick();
};

// Eleven characters after trimming, the first "1", the third to the eleventh readable
// as an integer.
bool IsValidMobile(const QString &text);
