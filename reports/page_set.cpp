/*
 * Asks for a page size in pixels and leaves the answer in LastPageWidth and LastPageHeight, which
 * outlive the dialog. Execute reports only whether OK was pressed, so its caller takes the numbers
 * from those two variables; Cancel leaves them as they were.
 */
#include "reports/page_set.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tpageset::Tpageset(QWidget *parent)
    : QDialog(parent)
{
    auto *group = new QGroupBox(QStringLiteral("纸张设计"), this);
    MEPageWidth = DesignSpin(group, "MEPageWidth", 0, 2000, 0);
    MEPageHeight = DesignSpin(group, "MEPageHeight", 0, 2000, 0);
    MEPageWidth->setSuffix(QStringLiteral(" 象素"));
    MEPageHeight->setSuffix(QStringLiteral(" 象素"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("页宽"), MEPageWidth);
    form->addRow(QStringLiteral("页高"), MEPageHeight);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    // Hands back btnOk and btnCancel, so the lines that name and rewire OK must come after it.
    AddOkCancelRow(this, layout, &btnOk, &btnCancel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK stores the size before closing.
    disconnect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOk, &QPushButton::clicked, this, &Tpageset::btnOkClick);
    SetupDesignDialog(this, QStringLiteral("页面设置"));
}

int Tpageset::pageWidth() const
{
    return MEPageWidth->value();
}

int Tpageset::pageHeight() const
{
    return MEPageHeight->value();
}

void Tpageset::setPageSize(int width, int height)
{
    MEPageWidth->setValue(width);
    MEPageHeight->setValue(height);
}

void Tpageset::btnOkClick()
{
    // Both numbers are stored before accept() ends exec(), so whoever sees Execute return true
    // finds the new size.
    LastPageWidth = pageWidth();
    LastPageHeight = pageHeight();
    accept();
}

bool Tpageset::Execute(QWidget *parent)
{
    Tpageset dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}
