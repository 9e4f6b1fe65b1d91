/*
 * Edits two row settings that may belong to different rows: the print property of the current
 * cell's row and the fixed height of the selected cell's row. Execute fills the controls, runs the
 * dialog modally and writes back only after OK, so closing it otherwise leaves both rows as they
 * were.
 */
#include "reports/FormBandPrintProperty.h"

#include "reports/DesignDialogParts.h"
#include "reports/ReportCell.h"
#include "reports/ReportLine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFrmBandPrintProperty::TFrmBandPrintProperty(QWidget *parent)
    : QDialog(parent)
{
    VarRadioButton = new QRadioButton(QStringLiteral("行的属性只对变量有效 "), this);
    VarRadioButton->setObjectName(QStringLiteral("VarRadioButton"));
    BandRadioButton = new QRadioButton(QStringLiteral("行的属性对行及变量均有效"), this);
    BandRadioButton->setObjectName(QStringLiteral("BandRadioButton"));
    CbIsFixRowHeight = new QCheckBox(QStringLiteral("行高不根据单元格内容自动调节"), this);
    CbIsFixRowHeight->setObjectName(QStringLiteral("CbIsFixRowHeight"));
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VarRadioButton);
    layout->addWidget(BandRadioButton);
    layout->addWidget(CbIsFixRowHeight);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    SetupDesignDialog(this, QStringLiteral("行属性设置"));
}

void TFrmBandPrintProperty::FillFrom(const TReportCell &current, const TReportCell &selected)
{
    // A cell without a row, or a property other than "Var", falls to the Band button, so one
    // button is down from the start and OK then stores "Band" explicitly.
    const bool var = current.OwnerLine() && current.OwnerLine()->BandPrintProPerty() == QLatin1String("Var");
    (var ? VarRadioButton : BandRadioButton)->setChecked(true);
    CbIsFixRowHeight->setChecked(selected.OwnerLine() && selected.OwnerLine()->FixRowHeight());
}

void TFrmBandPrintProperty::ApplyTo(TReportCell &current, TReportCell &selected) const
{
    // The row is looked up for each cell and skipped when there is none; if both cells sit in one
    // row, it receives both settings.
    if (TReportLine *line = current.OwnerLine())
        line->setBandPrintProPerty(VarRadioButton->isChecked() ? QStringLiteral("Var") : QStringLiteral("Band"));
    if (TReportLine *line = selected.OwnerLine())
        line->setFixRowHeight(CbIsFixRowHeight->isChecked());
}

bool TFrmBandPrintProperty::Execute(TReportCell &current, TReportCell &selected, QWidget *parent)
{
    TFrmBandPrintProperty dialog(parent);
    dialog.FillFrom(current, selected);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(current, selected);
    return true;
}
