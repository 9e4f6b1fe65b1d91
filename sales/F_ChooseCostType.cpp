/*
 * Offers three kinds of consumption as radio buttons and returns the chosen one as a number in
 * Params RoomCostType.
 */
#include "sales/F_ChooseCostType.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmF_ChooseCostType::TfrmF_ChooseCostType(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_ChooseCostType"));
    setWindowTitle(QStringLiteral("请选择消费类型"));
    auto *choices = new QHBoxLayout;
    int n = 0;
    // Walks over the addresses of the three members so that each is created and stored in one
    // pass. The text is taken before n is raised: the first pass uses texts[0] and then names the
    // button rdb1. The order of the texts must match the numbers btnOKClick returns.
    for (QRadioButton **button : {&rdb1, &rdb2, &rdb3}) {
        static const char *const texts[] = {"商品消费", "计次消费", "计时消费"};
        *button = new QRadioButton(QString::fromUtf8(texts[n]), this);
        (*button)->setObjectName(QStringLiteral("rdb%1").arg(++n));
        choices->addWidget(*button);
    }
    // Radio buttons with the same parent exclude each other, so with one checked from the start
    // there is always a choice.
    rdb1->setChecked(true);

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
    layout->addLayout(choices);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(320, 120);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChooseCostType::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    SetDialogBorder(this);
    InitFormControls(this);
}

void TfrmF_ChooseCostType::btnOKClick()
{
    // rdb1 is not tested; 1 is what remains when neither of the others is checked.
    Params->Insert(QStringLiteral("RoomCostType"), rdb3->isChecked() ? 3 : rdb2->isChecked() ? 2 : 1);
    setModalResult(mrOk);
}
