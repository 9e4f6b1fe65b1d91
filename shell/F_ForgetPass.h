#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class QLineEdit;
class QPushButton;

// A new password for a hosted account: the account is looked up by its mobile number,
// a verification code is sent there, and the cloud service sets the new password.
// Closes with 1 once the password is changed; nothing is written locally.
class TfrmF_ForgetPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ForgetPass(QWidget *parent = nullptr);

    QLineEdit *edtMOBILE = nullptr;
    QLineEdit *edtCODE = nullptr; // the account, filled by the service
    QLineEdit *edtCHECK = nullptr;
    QLineEdit *edtPass = nullptr;
    QLineEdit *edtRePass = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Leaving the mobile box: the account of a valid number.
    void edtMOBILEExit();
    void btnSendClick();
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool checkBoxes();

    // The last request address (it may hold the new password: kept in memory only).
    QString m_url;
};
