/*
 * Makes the three buttons of a card operation form and lays them out in a row that the form then
 * adds to its own layout.
 */
#include "members/CardOpButtons.h"

#include "foundation/BaseFormStyle.h"

#include <QHBoxLayout>
#include <QPushButton>

CardOpButtons MakeCardOpButtons(TfrmBaseFormStyle *form)
{
    CardOpButtons b;
    // The captions arrive as narrow literals and are decoded as UTF-8, while the object names are
    // plain ASCII.
    const auto button = [form](const char *name, const char *caption) {
        auto *button = new QPushButton(QString::fromUtf8(caption), form);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    b.btnReadCard = button("btnReadCard", "读卡[&C]");
    b.btnOK = button("btnOK", "确定[&O]");
    b.btnCancel = button("btnCancel", "取消[&C]");
    QObject::connect(b.btnCancel, &QPushButton::clicked, form, [form] { form->setModalResult(mrCancel); });
    // The row is made without a parent; it gets its owner when the form adds it to a layout.
    b.row = new QHBoxLayout;
    b.row->addWidget(b.btnReadCard);
    b.row->addStretch(1);
    b.row->addWidget(b.btnOK);
    b.row->addWidget(b.btnCancel);
    return b;
}
