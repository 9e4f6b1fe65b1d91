#pragma once

#include "dictionary/F_OPT.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace controls {
class NumberEdit;
}

// "系统设置": the account options of T_F_ACCOPT (Params ModName), one control per
// option, named after it with a three-letter kind prefix. Besides the options form's
// load and save it shows the call-up key in the F8 option's caption, takes
// MobileRepeat from the member record's column dictionary and writes it back there,
// checks the SMS account's balance and opens the print-template list.
class TfrmF_SysSet : public TfrmF_OPT
{
    Q_OBJECT

public:
    explicit TfrmF_SysSet(QWidget *parent = nullptr);

    QTabWidget *pgc1 = nullptr;
    QCheckBox *chkFormTop = nullptr;
    QCheckBox *chkMobileRepeat = nullptr;
    QCheckBox *chkUseIC = nullptr;
    controls::NumberEdit *edtCLEARSPECIALJFDAY = nullptr;
    QLabel *lblClearJF1 = nullptr;
    QLabel *lblClearJF2 = nullptr;
    QRadioButton *radSimpleShop = nullptr;
    QRadioButton *radSpecialShop = nullptr;
    QLineEdit *edtSmsUserName = nullptr;
    QLineEdit *edtSmsPassWord = nullptr;
    QPushButton *btnSMSAMT = nullptr;
    QPushButton *btnPrintSet = nullptr;

    // The options form's save, UM_RELOADOPT to the main window, then (only after a
    // successful save) the member record's unique-mobile rule and its cached dictionary.
    void btnOKSysClick();
    void btnSMSAMTClick();
    // Shows the WeChat Pay fields of the merchant kind ticked.
    void ShowWeChatFields();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *systemPage();
    QWidget *phonePage();
    QWidget *smsPage();
    QWidget *passwordPage();
    QWidget *printPage();
    QWidget *icPage();
    QWidget *stockPage();
    QWidget *hintPage();
    QWidget *payPage();
    QWidget *salesmanPage();
    void prepareShow();
    void updateMobileRepeat();

    QList<QWidget *> m_simpleShopFields;
    QList<QWidget *> m_specialShopFields;
    bool m_prepared = false;
};
