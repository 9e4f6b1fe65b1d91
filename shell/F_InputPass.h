#pragma once

#include "foundation/BaseFormStyle.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The screen lock ("密码验证……"): a window without border or close box that refuses
// every way of closing until the signed-in employee's password (letter case ignored)
// or the built-in administrator's password is typed; then it closes with 1. The main
// window's timers keep running behind it.
class TfrmF_InputPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_InputPass(QWidget *parent = nullptr);

    QLineEdit *edtPass = nullptr;
    QCheckBox *chkShowPass = nullptr;
    QPushButton *btnOK = nullptr;
    bool bCanClose = false;

    void btnOKClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
