#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "重置会员密码": sets a new password for the member Params ChangePasswordClientID,
// stored as typed (untrimmed) in the form the database keeps; ModalResult 1 when saved.
class TfrmF_ChangeClientPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ChangeClientPass(QWidget *parent = nullptr);

    QLineEdit *edt1 = nullptr;
    QLineEdit *edt2 = nullptr;
    QPushButton *btn2 = nullptr;
    QPushButton *btn3 = nullptr;

    void btn2Click();
};

// The statement that stores the member's new password.
QString ChangeClientPassSql(const QString &clientId, const QString &password);
