#pragma once

#include <QString>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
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

// The employee check alone, on QryPkg: the employee with this code and the password in
// the box, not stopped. A failed select or no match shows its box and answers false (no
// match also selects and focuses the password box); a match leaves its row current.
bool FindEmployee(const QString &code, QLineEdit *edtPassWord);
// AppInfo takes the employee FindEmployee found: UserID, CODE, Password (in memory
// only), UserName, T_L_SHOP_ID and the shop's name (empty when it has no row).
void TakeFoundEmployee(const QString &code, const QString &password);

// Whether the built-in administrator (T_L_EMPLOY ID '-1', a NULL password counting as
// empty) has exactly this password, on QryPkg.
enum class PasswordCheck { Match, NoMatch, Failed };
PasswordCheck CheckAdminPassword(const QString &typed);

// The password prompts (the lock and the administrator check): a red notice, the
// masked box, "显示密码" switching the masking, and the default button, laid out on
// the form.
struct PasswordPrompt
{
    QLabel *lblNotice = nullptr;
    QLineEdit *edtPass = nullptr;
    QCheckBox *chkShowPass = nullptr;
    QPushButton *btnOK = nullptr;
};
PasswordPrompt MakePasswordPrompt(TfrmBaseFormStyle *form, const QString &notice, const QString &okText);

// Loads the catalogue of database calls; a failure is written to ErrorLog.txt.
void LoadCallCatalogue();
