/*
 * Lets the user edit one number that comes in and goes out under the same Params key, CARDNO.
 */
#include "sales/F_ChangeCardNo.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_ChangeCardNo::TfrmF_ChangeCardNo(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_ChangeCardNo"));
    setWindowTitle(QStringLiteral("更换手牌/桌台"));
    edtCARDNO = new QLineEdit(this);
    edtCARDNO->setObjectName(QStringLiteral("edtCARDNO"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("手牌/桌台："), edtCARDNO);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(300, 120);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChangeCardNo::btnOKClick);
    // Cancel does not touch Params, so CARDNO keeps the value the dialog was opened with.
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    SetDialogBorder(this);
    InitFormControls(this);
    // The box is filled last, after the shared set-up has gone over the controls.
    edtCARDNO->setText(Params->GetString(QStringLiteral("CARDNO")));
}

// The text is written back untrimmed and without a check that the number exists or is in use; such
// checks are up to the caller, after mrOk.
void TfrmF_ChangeCardNo::btnOKClick()
{
    Params->Insert(QStringLiteral("CARDNO"), edtCARDNO->text());
    setModalResult(mrOk);
}
