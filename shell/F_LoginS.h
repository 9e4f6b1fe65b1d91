#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The sign-in of the single-machine mode: the shop database lives in the SQL Server of
// this computer and the program connects to it directly. Before the employee is checked
// the database service is started when it is stopped, the shop database is attached from
// the Data folder when the server does not know it yet, and the administrator's password
// is asked for (TfrmF_DBPass) when the server refuses the connection. Closes with 1 once
// signed in.
class TfrmF_LoginS : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_LoginS(QWidget *parent = nullptr);

    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QToolButton *img1 = nullptr;

    // Config.ini beside the program.
    QString Ini;
    // The database's name on the server and the file name of its data files.
    QString DBType;
    // How long to give a service that was just started before connecting.
    int ServiceStartWaitMs = 3000;

    // Opens the shared connection on the shop database (see the class comment); false
    // when it is not open afterwards.
    bool LoadDB();
    // Lets the database service read and write the data files before they are attached.
    void SetFilePri();
    void btnOKClick();

private:
    // LoadDB's failure already told the user (missing engine, failed attach): asking for
    // the administrator's password would not help.
    bool m_signingIn = false; // a sign-in runs (it waits for the service): OK and Enter do nothing
    bool m_failureShown = false;

    bool connectTo(const QString &database);
    bool attachIfUnknown();
};
