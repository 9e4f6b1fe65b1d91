/*
 * Asks for a remark in a one-line dialog and hands it to the caller through Params when OK is
 * clicked.
 */
#include "sales/F_CancelBillRemark.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_CancelBillRemark::TfrmF_CancelBillRemark(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_CancelBillRemark"));
    setWindowTitle(QStringLiteral("撤销单据备注"));
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("撤销单据备注："), edtRemark);

    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(360, 110);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CancelBillRemark::btnOKClick);

    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmF_CancelBillRemark::btnOKClick()
{
    // The text goes in as typed, neither trimmed nor checked, and is stored before setModalResult
    // ends the dialog. Leaving the form another way skips this method, so a CancelRemark already
    // in Params would stay there; the caller has to go by the modal result.
    Params->Insert(QStringLiteral("CancelRemark"), edtRemark->text());
    setModalResult(mrOk);
}
