/*
 * Builds the common pieces of the cloud dialogs: captioned boxes, buttons, the button row and the
 * final set-up. A dialog fills its own grid with boxes first, then hands that grid over to be
 * placed on the form. Widgets get the form as parent, which therefore deletes them.
 */
#include "shell/CloudDialogs.h"

#include "foundation/BaseFormStyle.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QLineEdit *AddCloudBox(
    QWidget *form, QGridLayout *grid, int row, const char *name, const char *label, const char *hint, bool masked)
{
    auto *box = new QLineEdit(form);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(30);
    box->setPlaceholderText(QString::fromUtf8(hint));
    if (masked)
        box->setEchoMode(QLineEdit::Password);
    auto *caption = new QLabel(QString::fromUtf8(label), form);
    // The first three characters of the box's name are replaced by "lbl": a box "edtName" gets a
    // caption "lblName". Names need a three-letter prefix for this to work.
    caption->setObjectName(QStringLiteral("lbl") + QLatin1String(name).mid(3));
    caption->setBuddy(box);
    grid->addWidget(caption, row, 0, Qt::AlignRight);
    grid->addWidget(box, row, 1);
    return box;
}

QPushButton *MakeCloudButton(QWidget *form, const char *name, const char *text)
{
    auto *button = new QPushButton(QString::fromUtf8(text), form);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

void RefuseBox(const char *text, QLineEdit *box)
{
    ShowWarn(QString::fromUtf8(text), QStringLiteral("提示"));
    box->setFocus();
}

CloudDialogButtons LayOutCloudDialog(TfrmBaseFormStyle *form, QGridLayout *grid, const char *okText)
{
    CloudDialogButtons b;
    b.btnOK = MakeCloudButton(form, "btnOK", okText);
    b.btnCancel = MakeCloudButton(form, "btnCancel", "取消(&C)");
    b.row = new QHBoxLayout;
    // The stretch pushes both buttons to the right; a widget inserted at index 0 of the row lands
    // at the left edge.
    b.row->addStretch(1);
    b.row->addWidget(b.btnOK);
    b.row->addWidget(b.btnCancel);
    auto *layout = new QVBoxLayout(form);
    layout->addLayout(grid);
    layout->addLayout(b.row);
    // Only Cancel is connected here; the caller connects OK to its own checks.
    QObject::connect(b.btnCancel, &QPushButton::clicked, form, [form] { form->setModalResult(mrCancel); });
    return b;
}

void FinishCloudDialog(TfrmBaseFormStyle *form, QWidget *first)
{
    InitFormControls(form);
    SetDialogBorder(form);
    form->setFocusProxy(first);
}
