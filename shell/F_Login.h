#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The sign-in of the cloud mode: the shop's database is hosted. The cloud registry
// (reached through the application server at Config.ini [Login] ServerIP) says where
// the account's database lives; the employee is then checked on that database, again
// through the application server. A borderless window over a backdrop picture, with
// an on-screen keyboard that can be shown below the boxes. Closes with 1 once signed
// in; nothing is written locally before the employee matched.
class TfrmF_Login : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Login(QWidget *parent = nullptr);

    QLabel *imgLogin = nullptr;
    QLineEdit *edtAccountID = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnOK = nullptr;
    QLabel *lblReg = nullptr;
    QLabel *lblForgetPass = nullptr;
    QLabel *lblClose = nullptr;
    QLabel *lblMin = nullptr;
    QToolButton *img1 = nullptr;
    QToolButton *imgKeyBoard = nullptr;
    QWidget *grp1 = nullptr; // the on-screen keyboard

    // Config.ini beside the program.
    QString Ini;
    // The product's database type in the registry, also the account connection's user name.
    QString DBType;
    // The account's application server and database, from its registry row.
    QString ServerIP;
    QString ServerPort;
    QString DBName;

    // The shared connection on the registry's master database; false when it did not open.
    bool LoadYunInfo();
    // The shared connection on the account's database; false when it did not open.
    bool LoadDB();
    void btnOKClick();
    void imgKeyBoardClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBoxes();
    void buildMarks(); // the links and the close and minimise marks on the picture
    QWidget *buildKeyboard();
    void typeKey(const QString &key);
    bool checkInput();
    // Steps of the sign-in after the registry connection: false after a box was shown.
    bool readRegistryRow();
    void writeRegistryLog();
};
