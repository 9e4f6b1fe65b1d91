#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// A new hosted account: the cloud service sends a verification code to the mobile
// number, then creates the account with employee 001 and the initial password.
// Closes with 1 once the account exists; nothing is written locally.
class TfrmF_Reg : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Reg(QWidget *parent = nullptr);

    QLineEdit *edtMOBILE = nullptr;
    QLineEdit *edtAccountID = nullptr;
    QLineEdit *edtCHECK = nullptr;
    QLineEdit *edtUSERNAME = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblHome = nullptr; // "进入官网"
    QLabel *lblNotice = nullptr; // "注册须知"

    // The last request address (it holds the verification code: kept in memory only).
    QString url;

    void btnSendClick();
    void btnOKClick();
};
