/*
 * Lets another employee sign in while the program keeps running. The constructor builds the two
 * boxes and ties Enter and the buttons to one handler. That handler cleans the input, looks the
 * employee up, writes the two log rows around the change of AppInfo, tells the main window and
 * closes. The order of these steps matters, because each log row has to fall on its own side of
 * the change.
 */
#include "shell/F_ReLogin.h"

#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/OpLog.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"
#include "shell/LoginCommon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_ReLogin::TfrmF_ReLogin(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("切换用户"));

    edtCODE = new QLineEdit(this);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout;
    // Each row ties a label to its box, so a further field needs only one more entry here; the row
    // counter below gives its place in the grid.
    const struct
    {
        const char *name;
        const char *text;
        QLineEdit *box;
    } rows[] = {
        {"lblCode", "工  号：", edtCODE},
        {"lblPassWord", "密  码：", edtPassWord},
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
        b->setAutoDefault(false); // Enter belongs to the boxes
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(300, 140);

    // Enter in the code box only moves on to the password; Enter there does the same as OK.
    connect(edtCODE, &QLineEdit::returnPressed, this, [this] { edtPassWord->setFocus(); });
    connect(edtPassWord, &QLineEdit::returnPressed, this, &TfrmF_ReLogin::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ReLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
    edtCODE->setFocus();
}

void TfrmF_ReLogin::btnOKClick()
{
    // The quotes are taken out (the boxes show it); the values still go quoted.
    edtCODE->setText(edtCODE->text().remove(QLatin1Char('\'')));
    edtPassWord->setText(edtPassWord->text().remove(QLatin1Char('\'')));
    // Read after the quotes are removed, so the lookup and TakeFoundEmployee get the same text
    // that the box shows.
    const QString code = edtCODE->text();
    // A failed lookup ends here with the dialog open, before anything is logged or AppInfo is
    // touched.
    if (!FindEmployee(code, edtPassWord))
        return;
    // The sign-out is the previous employee's row, written before AppInfo changes.
    AddOpLog(OpLogSignIn, QStringLiteral("退出系统"));
    TakeFoundEmployee(code, edtPassWord->text());
    // Written after TakeFoundEmployee, so that this row counts for the new employee.
    AddOpLog(OpLogSignIn, QStringLiteral("登陆系统"));
    // Without a main window there is nothing to notify, and the change of employee still
    // completes.
    if (QWidget *main = platform::MainWindow())
        platform::SendMessage(platform::HandleOf(main), platform::UM_MAINCMD, 3, 3);
    setModalResult(mrOk);
}
