/*
 * Edits a report surface's page settings in a modal dialog. Execute copies them from the surface
 * into the widgets with FillFrom, runs the dialog and, after OK, writes them back with ApplyTo.
 * The widgets are the only store in between, so the ranges given to the spin boxes decide which
 * values survive the round trip.
 */
#include "reports/margin.h"

#include "reports/DesignDialogParts.h"
#include "reports/ParvelReport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TPageFaceFrm::TPageFaceFrm(QWidget *parent)
    : QDialog(parent)
{
    LeftMargin = DesignSpin(this, "LeftMargin", 1, 100, 1);
    TopMargin = DesignSpin(this, "TopMargin", 1, 100, 1);
    RightMargin = DesignSpin(this, "RightMargin", 1, 100, 1);
    BottomMargin = DesignSpin(this, "BottomMargin", 1, 100, 1);
    // The two counts take the full int range, so that whatever the surface holds passes through
    // unchanged, unlike the margins.
    constexpr int low = std::numeric_limits<int>::min();
    constexpr int high = std::numeric_limits<int>::max();
    LineCountEdit = DesignSpin(this, "LineCountEdit", low, high, 0);
    TableCountEdit = DesignSpin(this, "TableCountEdit", low, high, 0);
    NewTableBox = new QCheckBox(QStringLiteral("数据不够时插入空行"), this);
    NewTableBox->setObjectName(QStringLiteral("NewTableBox"));

    auto *form = new QFormLayout;
    for (QSpinBox *spin : {LeftMargin, TopMargin, RightMargin, BottomMargin})
        spin->setSuffix(QStringLiteral(" 毫米"));
    form->addRow(QStringLiteral("左边距"), LeftMargin);
    form->addRow(QStringLiteral("上边距"), TopMargin);
    form->addRow(QStringLiteral("右边距"), RightMargin);
    form->addRow(QStringLiteral("下边距"), BottomMargin);
    form->addRow(QStringLiteral("最大数据行"), LineCountEdit);
    form->addRow(QStringLiteral("每页表数"), TableCountEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(NewTableBox);
    AddOkCancelRow(this, layout);
    SetupDesignDialog(this, QStringLiteral("页面设置"));
}

void TPageFaceFrm::setValues(const ReportRect &marginsMm, bool newTable, int dataLine, int tablePerPage)
{
    // The boxes keep their range: a stored 0 shows, and is stored back, as 1.
    LeftMargin->setValue(marginsMm.Left);
    // The upper limit works the same way: a stored 120 shows as 100.
    TopMargin->setValue(marginsMm.Top);
    RightMargin->setValue(marginsMm.Right);
    BottomMargin->setValue(marginsMm.Bottom);
    NewTableBox->setChecked(newTable);
    LineCountEdit->setValue(dataLine);
    TableCountEdit->setValue(tablePerPage);
}

ReportRect TPageFaceFrm::margins() const
{
    // The values go in by position, so their order has to match the fields of ReportRect.
    return {LeftMargin->value(), TopMargin->value(), RightMargin->value(), BottomMargin->value()};
}

bool TPageFaceFrm::newTable() const
{
    return NewTableBox->isChecked();
}

int TPageFaceFrm::dataLine() const
{
    return LineCountEdit->value();
}

int TPageFaceFrm::tablePerPage() const
{
    return TableCountEdit->value();
}

void TPageFaceFrm::FillFrom(const TParvelReport &surface)
{
    setValues(surface.GetMargin(), surface.IsNewTable(), surface.DataLine(), surface.TablePerPage());
}

void TPageFaceFrm::ApplyTo(TParvelReport &surface) const
{
    // Everything is written, changed or not. OK on an untouched dialog can therefore still alter a
    // margin that lay outside 1 to 100.
    const ReportRect m = margins();
    surface.SetMargin(m.Left, m.Top, m.Right, m.Bottom);
    surface.SetIsNewTable(newTable());
    surface.SetDataLine(dataLine());
    surface.SetTablePerPage(tablePerPage());
}

bool TPageFaceFrm::Execute(TParvelReport &surface, QWidget *parent)
{
    TPageFaceFrm dialog(parent);
    // Has to come before exec; otherwise OK would overwrite the surface with the widgets' starting
    // values.
    dialog.FillFrom(surface);
    // On Cancel the edits vanish with the local dialog, and false tells the caller that the
    // surface was not written to.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(surface);
    return true;
}
