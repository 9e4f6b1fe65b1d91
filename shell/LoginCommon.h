#pragma once

#include <QString>

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TfrmBaseFormStyle;

// What the single-machine and the multi-user sign-in have in common once their own
// connection is set up: the checks of the typed code and password, and the employee
// check on the open account database.

// The account database's name on the server and the file name of its data files.
inline constexpr char AccountDBType[] = "QZ_TESMAR";

// The hint of the information mark beside the boxes.
QString LoginHintText();

// The controls both sign-ins show, made on the form with their design names.
struct LoginControls
{
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QToolButton *img1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
LoginControls MakeLoginControls(TfrmBaseFormStyle *form);

// OK and Cancel, right-aligned in one row.
QHBoxLayout *MakeLoginButtonRow(const LoginControls &controls);

// Enter in the code box moves on to the password box; Enter there and OK run signIn;
// Cancel closes with 2; the information mark shows its hint.
void ConnectLoginControls(TfrmBaseFormStyle *form, const LoginControls &controls, const std::function<void()> &signIn);

// The code and the password must not be empty ("工号不能为空，请输入！",
// "密码不能为空，请输入！", focus to the box) and must pass the word filter
// ("工号、密码中含由非法字符！"); then every single quote is taken out of both and the
// boxes show the result. False after a box was shown.
bool CheckLoginInput(QLineEdit *edtCode, QLineEdit *edtPassWord);

// On the open shared connection: T_L_DBINFO's UPDATEURL and UPDATEFILE into AppInfo, the
// catalogue of database calls, then the employee with this code and password. On a match
// AppInfo gets the sign-in keys (the typed password is kept in memory only) and the
// sign-in is logged; a failed select or no match shows its box and answers false (no
// match also selects and focuses the password box).
bool SignInEmployee(QLineEdit *edtCode, QLineEdit *edtPassWord);

// Loads the catalogue of database calls; a failure is written to ErrorLog.txt.
void LoadCallCatalogue();
