#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/WeiXinLink.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "微信对接设置": the WeChat link settings of the signed-in cloud account (AppInfo
// AccountID), kept in its row of the cloud information database: the service address and
// token to copy into WeChat, the application ID and secret from there, registration and
// card binding, the level and shop of members registered through WeChat and the texts of
// the WeChat pages. Without a cloud account or its row nothing can be saved.
class TfrmF_WeiXin : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_WeiXin(QWidget *parent = nullptr);

    QLineEdit *edtAppID = nullptr;
    QLineEdit *edtAppSecret = nullptr;
    QLineEdit *edtURL = nullptr;
    QLineEdit *edtToken = nullptr;
    QCheckBox *chkAllowRegister = nullptr;
    QCheckBox *chkCardBind = nullptr;
    QComboBox *cbxCLIENTLEVEL = nullptr;
    QComboBox *cbxT_L_SHOP = nullptr;
    QLineEdit *edtWeiXinPhone = nullptr;
    QLineEdit *edtWeiXinAddress = nullptr;
    QPlainTextEdit *mmoWeiXinPri = nullptr;
    QPlainTextEdit *mmoWeiXinContactUs = nullptr;
    QPlainTextEdit *mmoWeiXinAboutUs = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // True when the account's row was found: only then is there anything to save.
    bool accountFound() const { return m_found; }
    WeiXinLinkSettings Settings() const;
    void cbxT_L_SHOPChange();
    void btnOKClick();

private:
    void loadAccount();
    QString m_accountId;
    bool m_found = false;
};
