/*
 * Builds the common frame of the password dialogs and compares passwords. MakePasswordForm comes
 * first, since AddPasswordRow finds the dialog through the OK button in the parts it returns.
 * Cancel is connected here but OK is not, so each dialog must connect it to its own check.
 */
#include "members/PasswordForm.h"

#include "foundation/BaseFormStyle.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordFormParts MakePasswordForm(TfrmBaseFormStyle *form, const QString &okText, const QString &cancelText)
{
    PasswordFormParts parts;
    parts.rows = new QFormLayout;
    parts.ok = new QPushButton(okText, form);
    parts.cancel = new QPushButton(cancelText, form);
    for (QPushButton *b : {parts.ok, parts.cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(parts.ok);
    buttons->addWidget(parts.cancel);
    auto *layout = new QVBoxLayout(form);
    layout->addLayout(parts.rows);
    layout->addStretch(1);
    layout->addLayout(buttons);
    form->resize(340, 170);
    QObject::connect(parts.cancel, &QPushButton::clicked, form, [form] { form->setModalResult(mrCancel); });
    return parts;
}

QLineEdit *AddPasswordRow(PasswordFormParts &parts, const QString &name, const QString &label)
{
    auto *box = new QLineEdit(parts.ok->parentWidget());
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    parts.rows->addRow(label, box);
    return box;
}

bool SamePasswordIgnoringCase(const QString &stored, const QString &typed)
{
    // Both sides are put in upper case, so "aB1" and "Ab1" match.
    return stored.toUpper() == typed.toUpper();
}
