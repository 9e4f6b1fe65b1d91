/*
 * Checks the entries in a fixed order and stops at the first failure with the dialog still open:
 * the old password against the session's copy in AppInfo, the two new texts against each other,
 * then the refused texts. The row of the user ID held in AppInfo is updated next, and only after
 * that succeeds is the session's copy replaced. That order keeps the copy equal to what was last
 * written, which the next check of an old password relies on.
 */
#include "shell/SetPass.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Read for the old-password check and written after a successful change; both must use the same
// key.
const QString PasswordKey = QStringLiteral("PassWord");

QLineEdit *passwordBox(QWidget *form, const QString &name)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Selecting the whole text lets the next keystroke replace the rejected entry.
void focusPassBox(QLineEdit *box)
{
    box->selectAll();
    box->setFocus();
}

} // namespace

bool PasswordHasIllegalText(const QString &password)
{
    // Plain substring search, so "a-b" and "a=b" pass while "a--b" and "a==b" are refused.
    for (const char *text : {"'", "--", "==", ">", "<"})
        if (password.contains(QLatin1String(text)))
            return true;
    return false;
}

TfrmSetPass::TfrmSetPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("修改密码"));

    edtPass = passwordBox(this, QStringLiteral("edtPass"));
    edtNewPass = passwordBox(this, QStringLiteral("edtNewPass"));
    edtRePass = passwordBox(this, QStringLiteral("edtRePass"));
    auto *grid = new QGridLayout;
    // The table copies the box pointers, so the boxes have to be created before it. Its order is
    // the order of the grid rows.
    const struct
    {
        const char *name;
        const char *text;
        QLineEdit *box;
    } rows[] = {
        {"lblPass", "旧密码：", edtPass},
        {"lblNewPass", "新密码：", edtNewPass},
        {"lblRePass", "重复密码：", edtRePass},
    };
    int row = 0;
    for (const auto &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.text), this);
        label->setObjectName(QLatin1String(r.name));
        label->setBuddy(r.box);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.box, row, 1);
        ++row;
    }

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false); // Enter presses OK from any box, not the focused button
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(320, 160);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSetPass::btnOKClick);
    for (QLineEdit *box : {edtPass, edtNewPass, edtRePass})
        connect(box, &QLineEdit::returnPressed, this, &TfrmSetPass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmSetPass::btnOKClick()
{
    if (edtPass->text().trimmed().toUpper() != AppInfo->GetString(PasswordKey).trimmed().toUpper()) {
        ShowWarn(QStringLiteral("旧密码不正确，请重新输入！"), TipCaption);
        focusPassBox(edtPass);
        return;
    }
    const QString newPass = edtNewPass->text();
    // Exact comparison, unlike the old password's: "Abc" and "abc" count as different here.
    if (newPass != edtRePass->text()) {
        ShowWarn(QStringLiteral("新密码和重复密码不一致，请重新输入！"), TipCaption);
        focusPassBox(edtRePass);
        return;
    }
    if (PasswordHasIllegalText(newPass)) {
        ShowWarn(QStringLiteral("新密码中含由非法字符！"), TipCaption);
        return;
    }
    const QString sql = QStringLiteral("update T_L_EMPLOY set [PASSWORD]=") + QuotedStr(newPass)
        + QStringLiteral(" where ID=") + QuotedStr(AppInfo->GetString(BagKey::UserID));
    // On failure AppInfo still holds the old password, so the user can press OK again with the
    // same entries.
    if (!QryPkg->doSecretSQL(sql, LastErrMsg)) {
        ShowError(QStringLiteral("密码修改失败，请联系管理员！"), TipCaption);
        return;
    }
    AppInfo->Insert(PasswordKey, newPass);
    ShowInfo(QStringLiteral("密码修改成功，下次登录生效！"), TipCaption);
    setModalResult(mrOk);
}
