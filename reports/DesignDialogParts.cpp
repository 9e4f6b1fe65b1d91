/*
 * Makes the title, number boxes and closing buttons that the design dialogs have in common. A
 * dialog lays out its own controls first, then adds the button row and calls SetupDesignDialog
 * last, because the size is taken from what is there.
 */
#include "reports/DesignDialogParts.h"

#include "foundation/FormOpen.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>

void SetupDesignDialog(QDialog *dialog, const QString &caption)
{
    dialog->setWindowTitle(caption);
    dialog->adjustSize();
    SetDialogBorder(dialog);
}

QSpinBox *DesignSpin(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // The range comes before the value: a new QSpinBox stops at 99, so a larger value set first
    // would be cut to that.
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

void AddOkCancelRow(QDialog *dialog, QBoxLayout *layout, QPushButton **ok, QPushButton **cancel)
{
    auto *okButton = new QPushButton(QStringLiteral("确定"), dialog);
    okButton->setObjectName(QStringLiteral("btnOK"));
    okButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("取消"), dialog);
    cancelButton->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);
    // Callers that don't need the buttons leave these pointers null.
    if (ok)
        *ok = okButton;
    if (cancel)
        *cancel = cancelButton;
}
