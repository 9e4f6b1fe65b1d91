#pragma once

#include "dictionary/F_OPT.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QWidget;

// "邮箱备份数据库设定": the mail account, the recipient and the schedule of the
// database backup by mail, kept in T_F_ACCOPT (the sender's password sealed), with a
// test mail. After a save the main window reloads the options.
class TfrmF_BackupDBToMail : public TfrmF_OPT
{
    Q_OBJECT

public:
    explicit TfrmF_BackupDBToMail(QWidget *parent = nullptr);

    QTabWidget *pgc1 = nullptr;
    QLineEdit *edtSENDMAIL = nullptr;
    QLineEdit *edtSENDPASSWORD = nullptr;
    QComboBox *cbxSMTP = nullptr;
    QLineEdit *edtACCEPT = nullptr;
    QPushButton *btnTest = nullptr;
    QPushButton *btn1 = nullptr;
    QCheckBox *chkAUTOBACKUP = nullptr;
    QWidget *grpFrequency = nullptr;
    QRadioButton *radMonth = nullptr;
    QRadioButton *radWeek = nullptr;
    QRadioButton *radDay = nullptr;
    QComboBox *cbxMONTHDAY = nullptr;
    QList<QCheckBox *> weekDays; // chkONE ... chkSEVEN
    QTimeEdit *tmeHOUR = nullptr;
    QCheckBox *chkZIP = nullptr;

    void SetNotNull() override;
    void EnableControls();
    void edtSENDMAILExit();
    void btnTestClick();
    void btnOKMailClick();

private:
    QWidget *mailPage();
    QWidget *schedulePage();
};
