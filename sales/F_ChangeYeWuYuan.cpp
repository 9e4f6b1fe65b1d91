/*
 * Edits a salesman held as a name and a key together, taken from Params and written back on OK.
 * The key comes from the picker or is emptied by the check box, and OK reads the edit alone, so
 * whatever changes the salesman has to go through that edit.
 */
#include "sales/F_ChangeYeWuYuan.h"

#include "controls/ButtonEdit.h"
#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "sales/SalesmanPick.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_ChangeYeWuYuan::TfrmF_ChangeYeWuYuan(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_ChangeYeWuYuan"));
    setWindowTitle(QStringLiteral("更换业务员"));
    edtT_L_YEWUYUAN = new controls::ButtonEdit(this);
    edtT_L_YEWUYUAN->setObjectName(QStringLiteral("edtT_L_YEWUYUAN"));
    chkClear = new QCheckBox(QStringLiteral("清空业务员"), this);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("业务员："), edtT_L_YEWUYUAN);
    boxes->addRow(QString(), chkClear);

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
    resize(320, 140);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChangeYeWuYuan::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(chkClear, &QCheckBox::toggled, this, &TfrmF_ChangeYeWuYuan::chkClearClick);
    // PickSalesmen is given the edit itself, so btnOKClick finds the choice there without any
    // further step here.
    connect(edtT_L_YEWUYUAN, &controls::ButtonEdit::buttonClicked, this, [this] { PickSalesmen(edtT_L_YEWUYUAN); });

    SetDialogBorder(this);
    InitFormControls(this);
    // The text comes first and the key second; swapped, the ID would be shown and the name stored
    // as the key.
    edtT_L_YEWUYUAN->setChoice(
        Params->GetString(QStringLiteral("T_L_YEWUYUAN_NAME")), Params->GetString(QStringLiteral("T_L_YEWUYUAN_ID")));
}

// Ticking empties the edit and locks it, so no salesman can be picked while the box asks for none.
// Unticking only unlocks it: the former salesman does not come back and has to be picked again.
void TfrmF_ChangeYeWuYuan::chkClearClick()
{
    if (chkClear->isChecked())
        edtT_L_YEWUYUAN->clearValue();
    edtT_L_YEWUYUAN->setEnabled(!chkClear->isChecked());
}

void TfrmF_ChangeYeWuYuan::btnOKClick()
{
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), edtT_L_YEWUYUAN->keyValue().toString());
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), edtT_L_YEWUYUAN->text());
    setModalResult(mrOk);
}
