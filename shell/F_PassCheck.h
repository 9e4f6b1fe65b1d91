#pragma once

#include "foundation/BaseFormStyle.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "管理员密码验证": the built-in administrator's password before the data clearing.
// "验证" closes with 1 when the password is the administrator's; Esc or the close box
// give 2.
class TfrmF_PassCheck : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_PassCheck(QWidget *parent = nullptr);

    QLineEdit *edtPass = nullptr;
    QCheckBox *chkShowPass = nullptr;
    QPushButton *btnOK = nullptr;

    void btnOKClick();
};
