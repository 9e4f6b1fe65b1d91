#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "请输入会员卡密码": the caller hands over the member (Params ClientCode, ClientName)
// and the stored password (ClientPassword); ModalResult 1 when the typed password
// matches it, letter case ignored.
class TfrmF_InputClientPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_InputClientPass(QWidget *parent = nullptr);

    QLineEdit *edtCARDNO = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtPass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();

private:
    QString m_storedPassword;
};
