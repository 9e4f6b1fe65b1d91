/*
 * Runs the shared sign-in steps around two global objects: QryPkg, which holds the current query
 * row, and AppInfo, which keeps the signed-in user's data. A form builds its controls, wires them
 * with ConnectLoginControls and supplies signIn, the step that checks the input and signs the
 * employee in. SignInEmployee then goes from FindEmployee to TakeFoundEmployee, and the second
 * reads the row the first left in QryPkg, so no other select on QryPkg may come between them.
 * CheckAdminPassword and MakePasswordPrompt serve the separate password prompts.
 */
#include "shell/LoginCommon.h"

#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/SqlText.h"
#include "foundation/TextUtils.h"

#include "foundation/BaseFormStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void focusBox(QLineEdit *box)
{
    box->setFocus();
}

} // namespace

QString LoginHintText()
{
    return QStringLiteral("系统初始工号：001，初始密码：602517，进入系统后请自行修改密码！");
}

// The form is the Qt parent of each control and deletes them, so the returned struct holds plain
// pointers that are valid as long as the form lives. Nothing is laid out or connected here.
LoginControls MakeLoginControls(TfrmBaseFormStyle *form)
{
    LoginControls c;
    c.edtCODE = new QLineEdit(form);
    c.edtCODE->setObjectName(QStringLiteral("edtCODE"));
    c.edtPassWord = new QLineEdit(form);
    c.edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    c.edtPassWord->setEchoMode(QLineEdit::Password);

    c.img1 = new QToolButton(form);
    c.img1->setObjectName(QStringLiteral("img1"));
    c.img1->setIcon(form->style()->standardIcon(QStyle::SP_MessageBoxInformation));
    c.img1->setAutoRaise(true);
    c.img1->setToolTip(LoginHintText());

    c.btnOK = new QPushButton(QStringLiteral("确定(&0)"), form);
    c.btnOK->setObjectName(QStringLiteral("btnOK"));
    c.btnCancel = new QPushButton(QStringLiteral("取消(&C)"), form);
    c.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without this, a push button in a dialog could take the Enter key as well, and Enter in the
    // code box would do more than move the focus.
    for (QPushButton *b : {c.btnOK, c.btnCancel})
        b->setAutoDefault(false); // Enter belongs to the boxes
    return c;
}

// The row has no parent yet: the caller must add it to a layout of the form, which then owns it.
// The leading stretch takes the spare width and pushes both buttons to the right.
QHBoxLayout *MakeLoginButtonRow(const LoginControls &controls)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(controls.btnOK);
    buttons->addWidget(controls.btnCancel);
    return buttons;
}

// The form is the context object of each connection, so the handlers are dropped when it is
// destroyed. The connections keep their own copies of signIn, but whatever signIn captures must
// live as long as the form.
void ConnectLoginControls(TfrmBaseFormStyle *form, const LoginControls &controls, const std::function<void()> &signIn)
{
    QLineEdit *password = controls.edtPassWord;
    QLineEdit *code = controls.edtCODE;
    QObject::connect(code, &QLineEdit::returnPressed, form, [password] { password->setFocus(); });
    QObject::connect(password, &QLineEdit::returnPressed, form, signIn);
    QObject::connect(controls.btnOK, &QPushButton::clicked, form, signIn);
    QObject::connect(controls.btnCancel, &QPushButton::clicked, form, [form] { form->setModalResult(mrCancel); });
    QObject::connect(controls.img1, &QToolButton::clicked, form, [code] {
        ShowInfo(LoginHintText(), QStringLiteral("提示"));
        // The focus would otherwise stay on the mark after the hint closes; the user goes on
        // typing in the code box.
        code->setFocus();
    });
}

// Call this before SignInEmployee, which reads the boxes again and so gets the texts written back
// here. Trimming serves the emptiness test alone: spaces around a code stay in the box and go into
// the query.
bool CheckLoginInput(QLineEdit *edtCode, QLineEdit *edtPassWord)
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("工号不能为空，请输入！"), TipCaption);
        focusBox(edtCode);
        return false;
    }
    if (edtPassWord->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("密码不能为空，请输入！"), TipCaption);
        focusBox(edtPassWord);
        return false;
    }
    // The filter sees the texts as typed, before the quotes are taken out. It covers both boxes
    // with one message, so the focus is not moved to either.
    if (!CheckSqlWords(edtCode->text()) || !CheckSqlWords(edtPassWord->text())) {
        ShowWarn(QStringLiteral("工号、密码中含由非法字符！"), TipCaption);
        return false;
    }
    edtCode->setText(QString(edtCode->text()).remove(QLatin1Char('\'')));
    edtPassWord->setText(QString(edtPassWord->text()).remove(QLatin1Char('\'')));
    return true;
}

// The caller gets no result: sign-in goes on without the catalogue, and the log holds the reason.
void LoadCallCatalogue()
{
    QString err;
    if (!LoadSysSQLCatalog(err))
        WriteLogFile(ErrorLogFile, err);
}

bool FindEmployee(const QString &code, QLineEdit *edtPassWord)
{
    // The isnull calls let a NULL password match an empty box and a NULL ISSTOP count as not
    // stopped. QuotedStr makes both typed texts SQL literals.
    const QString sql = QStringLiteral("select * from T_L_EMPLOY where CODE=") + QuotedStr(code)
        + QStringLiteral(" and isnull(PASSWORD,'')=") + QuotedStr(edtPassWord->text())
        + QStringLiteral(" and ISNULL(ISSTOP,0)=0");
    // A failed select must be told apart from an empty result, or a database error would be
    // reported as a wrong password.
    if (!QryPkg->DBSQL(sql, LastErrMsg)) {
        ShowError(QStringLiteral("读取用户数据失败，请联系管理员！"), ErrorCaption);
        return false;
    }
    if (QryPkg->IsNull()) {
        ShowWarn(QStringLiteral("用户名或者密码错误！"), TipCaption);
        edtPassWord->selectAll();
        edtPassWord->setFocus();
        return false;
    }
    return true;
}

// QryPkg must still stand on the employee's row. ID, NAME and T_L_SHOP_ID are read before the shop
// select, because that select replaces the row.
void TakeFoundEmployee(const QString &code, const QString &password)
{
    const QString shopId = QryPkg->GetStr(QStringLiteral("T_L_SHOP_ID"));
    AppInfo->Insert(BagKey::UserID, QryPkg->GetStr(QStringLiteral("ID")));
    AppInfo->Insert(QStringLiteral("CODE"), code);
    AppInfo->Insert(QStringLiteral("Password"), password);
    AppInfo->Insert(QStringLiteral("UserName"), QryPkg->GetStr(QStringLiteral("NAME")));
    AppInfo->Insert(BagKey::T_L_SHOP_ID, shopId);
    // Set to empty first, so a failed select or a shop without a row leaves a blank name and does
    // not stop the sign-in.
    AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QString());
    if (QryPkg->DBSQL(QStringLiteral("select NAME from T_L_SHOP where ID=") + QuotedStr(shopId), LastErrMsg)
        && QryPkg->IsNotNull())
        AppInfo->Insert(QStringLiteral("T_L_SHOP_NAME"), QryPkg->GetStr(QStringLiteral("NAME")));
}

bool SignInEmployee(QLineEdit *edtCode, QLineEdit *edtPassWord)
{
    // The selects below, including those in FindEmployee and TakeFoundEmployee, run on this
    // connection, so it is set first.
    QryPkg->SetConn(SQLConn);
    // The update settings are optional: a failed select or an empty table leaves those keys
    // untouched and sign-in continues.
    if (QryPkg->DBSQL(QStringLiteral("select * from T_L_DBINFO"), LastErrMsg) && QryPkg->IsNotNull()) {
        AppInfo->Insert(QStringLiteral("UPDATEURL"), QryPkg->GetStr(QStringLiteral("UPDATEURL")));
        AppInfo->Insert(QStringLiteral("UPDATEFILE"), QryPkg->GetStr(QStringLiteral("UPDATEFILE")));
    }

    LoadCallCatalogue();

    if (!FindEmployee(edtCode->text(), edtPassWord))
        return false;
    TakeFoundEmployee(edtCode->text(), edtPassWord->text());
    // Reached after a match, once AppInfo describes the new user; refused attempts return earlier
    // and are not logged here.
    AddOpLog(OpLogSignIn, QStringLiteral("登陆系统"));
    return true;
}

// Shows no box itself. The caller must handle Failed apart from NoMatch, since a database error
// says nothing about the password. The select replaces QryPkg's current row.
PasswordCheck CheckAdminPassword(const QString &typed)
{
    const QString sql
        = QStringLiteral("select * from T_L_EMPLOY where ID='-1' and isnull(PASSWORD,'')=") + QuotedStr(typed);
    if (!QryPkg->DBSQL(sql, LastErrMsg))
        return PasswordCheck::Failed;
    return QryPkg->IsNull() ? PasswordCheck::NoMatch : PasswordCheck::Match;
}

// The form must not have a layout yet, as this installs its top one. The caller connects btnOK,
// which does nothing until then.
PasswordPrompt MakePasswordPrompt(TfrmBaseFormStyle *form, const QString &notice, const QString &okText)
{
    PasswordPrompt p;
    p.lblNotice = new QLabel(notice, form);
    p.lblNotice->setObjectName(QStringLiteral("lblNotice"));
    p.lblNotice->setStyleSheet(QStringLiteral("color: red;"));
    p.edtPass = new QLineEdit(form);
    p.edtPass->setObjectName(QStringLiteral("edtPass"));
    p.edtPass->setEchoMode(QLineEdit::Password);
    p.chkShowPass = new QCheckBox(QStringLiteral("显示密码"), form);
    p.chkShowPass->setObjectName(QStringLiteral("chkShowPass"));
    p.btnOK = new QPushButton(okText, form);
    p.btnOK->setObjectName(QStringLiteral("btnOK"));
    p.btnOK->setDefault(true);
    // The lambda copies this pointer, because the local struct p is gone by the time the box is
    // toggled.
    QLineEdit *box = p.edtPass;
    QObject::connect(p.chkShowPass, &QCheckBox::toggled, form,
        [box](bool shown) { box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });

    auto *layout = new QVBoxLayout(form);
    layout->addWidget(p.lblNotice);
    layout->addWidget(p.edtPass);
    auto *row = new QHBoxLayout;
    row->addWidget(p.chkShowPass);
    row->addStretch(1);
    row->addWidget(p.btnOK);
    layout->addLayout(row);
    return p;
}
