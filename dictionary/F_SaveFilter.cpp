/*
 * Asks for a name and hands it back to the opener through Params, closing with mrOk; the advanced
 * search dialog opens it before storing a search.
 */
#include "dictionary/F_SaveFilter.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmF_SaveFilter::TfrmF_SaveFilter(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("保存搜索器"));
    resize(289, 114);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    btnOK = new QPushButton(QStringLiteral("确定[&O]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK also answers the Enter key pressed in the name field.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入搜索器名称："), this));
    layout->addWidget(edtName);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SaveFilter::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    InitFormControls(this);
    SetDialogBorder(this);
}

void TfrmF_SaveFilter::btnOKClick()
{
    // The trimmed copy serves this test only; a refused name leaves the dialog open with the
    // cursor back in the field.
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarn(QStringLiteral("请输入搜索器名称！"), QStringLiteral("提示"));
        edtName->setFocus();
        return;
    }
    // Params must exist at this point, and the name has to be in it before the modal result ends
    // the dialog, since the opener reads it right afterwards.
    Params->Insert(QStringLiteral("FilterName"), edtName->text());
    setModalResult(mrOk);
}
