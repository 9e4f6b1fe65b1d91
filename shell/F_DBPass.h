#pragma once

#include "foundation/BaseFormStyle.h"

class QLineEdit;
class QPushButton;

// Asks for the database administrator's (sa) password when the single-machine sign-in
// cannot connect. OK (or Enter in the box) puts the typed text into Params
// "InputDBPass" and closes with 1; Cancel gives 2.
class TfrmF_DBPass : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_DBPass(QWidget *parent = nullptr);

    QLineEdit *edtPass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOKClick();
};
