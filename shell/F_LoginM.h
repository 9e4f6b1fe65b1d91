#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class QLineEdit;
class QPushButton;
class QToolButton;

// The sign-in of the multi-user mode: every database call goes through the application
// server at the address typed here. The connection, once open, is kept for the further
// attempts of the same dialog. Closes with 1 once signed in; the address used is kept in
// Config.ini [Login] ServerIP for the next start.
class TfrmF_LoginM : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_LoginM(QWidget *parent = nullptr);

    QLineEdit *edtServerIP = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QToolButton *img1 = nullptr;

    // Config.ini beside the program.
    QString Ini;
    // The account database's name, also the user name of the server connection.
    QString DBType;

    // True when the shared connection to the application server is open (opening it
    // when it is not).
    bool LoadDB();
    void btnOKClick();
};
