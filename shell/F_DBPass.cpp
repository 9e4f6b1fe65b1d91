/*
 * Shows a one-field password prompt and hands the typed text to its caller through the shared
 * Params bag rather than through a getter. The button and the Enter key both end in btnOKClick,
 * which stores the text and then closes the dialog. Cancel only sets the modal result, so the
 * caller has to look at that result before it reads Params.
 */
#include "shell/F_DBPass.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_DBPass::TfrmF_DBPass(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("请输入数据库账户sa的登录密码"));

    auto *lblPass = new QLabel(QStringLiteral("请输入sa密码："), this);
    lblPass->setObjectName(QStringLiteral("lblPass"));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    lblPass->setBuddy(edtPass);

    auto *grpNote = new QGroupBox(QStringLiteral("说明"), this);
    grpNote->setObjectName(QStringLiteral("grpNote"));
    auto *lblNote
        = new QLabel(QStringLiteral("    单机版用户需要连接数据库，安装好数据后需要输入用户账户sa的密码，sa的密码是安装"
                                    "MSDE/SQL SERVER的自行设置的，安装时选择混合模式时输入的密码。"),
            grpNote);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    auto *noteLayout = new QVBoxLayout(grpNote);
    noteLayout->addWidget(lblNote);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Qt makes the buttons of a dialog auto-default, so without this Enter in the box could press
    // a button as well as emit returnPressed.
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false); // Enter belongs to the box, not to whichever button has focus

    auto *passRow = new QHBoxLayout;
    passRow->addWidget(lblPass);
    passRow->addWidget(edtPass, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(passRow);
    layout->addWidget(grpNote);
    layout->addLayout(buttons);
    resize(420, 220);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_DBPass::btnOKClick);
    connect(edtPass, &QLineEdit::returnPressed, this, &TfrmF_DBPass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmF_DBPass::btnOKClick()
{
    // The text goes in exactly as typed, neither trimmed nor checked, so an empty box still closes
    // with OK and stores an empty string. It is stored before the modal result is set, so it is in
    // place when the caller resumes.
    Params->Insert(QStringLiteral("InputDBPass"), edtPass->text());
    setModalResult(mrOk);
}
