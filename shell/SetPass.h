#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// The signed-in employee changes their own sign-in password: the old one (compared
// without regard to blanks around it or letter case), the new one twice. OK writes
// T_L_EMPLOY and the session's password and closes with 1; Cancel and Esc give 2.
class TfrmSetPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmSetPass(QWidget *parent = nullptr);

    QLineEdit *edtPass = nullptr;
    QLineEdit *edtNewPass = nullptr;
    QLineEdit *edtRePass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};

// True when the new password holds one of the texts that are refused in it.
bool PasswordHasIllegalText(const QString &password);
