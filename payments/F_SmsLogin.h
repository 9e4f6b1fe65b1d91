#pragma once

#include "dictionary/F_OPT.h"

class QLineEdit;

// "短信帐号配置": the SMS gateway account (options SmsUserName and SmsPassword of the
// Params ModName table). OK asks the gateway for the balance with the typed account and
// saves the two options only when the gateway accepts them.
class TfrmF_SmsLogin : public TfrmF_OPT
{
    Q_OBJECT

public:
    explicit TfrmF_SmsLogin(QWidget *parent = nullptr);

    QLineEdit *edtSmsUserName = nullptr;
    QLineEdit *edtSmsPassWord = nullptr; // masked: the password is never shown

    void CheckAndSave();
};
