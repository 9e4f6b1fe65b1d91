#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// "切换用户": another employee takes over the signed-in program without a restart (also
// at the end of a shift handover). OK checks the code and password against the
// employee table, logs the old employee out and the new one in, puts the new one into
// AppInfo, asks the main window to refresh its status bar and closes with 1; Cancel
// gives 2 and leaves the previous employee signed in.
class TfrmF_ReLogin : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ReLogin(QWidget *parent = nullptr);

    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
