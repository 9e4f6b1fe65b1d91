/*
 * Binds a report cell to one of the fields in the surface's FieldList. The combo box is filled in
 * list order, so its index is also the index in FieldList; Preselect and ApplyTo both depend on
 * that. Execute calls Preselect before showing the dialog and ApplyTo only after OK.
 */
#include "reports/FormAddField.h"

#include "reports/FieldVarItem.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TDataFieldSetFrm::TDataFieldSetFrm(const DesignerLink &link, QWidget *parent)
    : TFrmAddParent(link, parent)
{
    setWindowTitle(QStringLiteral("设置数据项"));
    if (link.surface) {
        for (const TFieldVarItem *item : link.surface->FieldList)
            ComboBox1->addItem(item->Display);
    }
    // Qt selects the first item added to an empty combo box; this clears it, so that no field
    // counts as chosen yet.
    ComboBox1->setCurrentIndex(-1);
}

void TDataFieldSetFrm::Preselect(const TReportCell &current, const TReportCell &selected)
{
    int index = -1;
    if (m_link.surface) {
        const QList<TFieldVarItem *> &fields = m_link.surface->FieldList;
        for (int i = 0; i < fields.size() && index < 0; ++i) {
            const QString &name = fields[i]->Name;
            // Compares what follows the first dot: "M.NAME" is matched as "NAME". Without a dot
            // indexOf gives -1 and the whole name is compared.
            if (name.mid(name.indexOf(QLatin1Char('.')) + 1) == current.CellPrintContain())
                index = i;
        }
    }
    ComboBox1->setCurrentIndex(index);
    IsCapitalization->setChecked(selected.Capitalization());
    Edit1->setText(selected.PrintFormat());
}

void TDataFieldSetFrm::ApplyTo(TReportCell &selected) const
{
    // Comes before the check below, so the alignment is set even when no field is chosen.
    applyAlignment();
    const int index = ComboBox1->currentIndex();
    if (index < 0 || !m_link.surface || index >= m_link.surface->FieldList.size())
        return;
    const TFieldVarItem *field = m_link.surface->FieldList[index];
    const qsizetype blank = field->Display.indexOf(QLatin1Char(' '));
    // Drops the text up to the first blank: "A Price" is shown in the cell as "[Price]".
    const QString shown = blank < 0 ? field->Display : field->Display.mid(blank + 1);
    // Names are "M." or "D." and the field: the letter is the binding, the rest the field.
    const char16_t property = field->Name.isEmpty() ? CellBinding::None : char16_t(field->Name[0].unicode());
    selected.SetCellContain(
        property, field->Name.mid(2), QLatin1Char('[') + shown + QLatin1Char(']'), Edit1->text(), m_link.surface);
    selected.setValueOrText(field->ValueOrText);
    selected.setCapitalization(IsCapitalization->isChecked());
}

bool TDataFieldSetFrm::Execute(const DesignerLink &link, TReportCell &current, TReportCell &selected, QWidget *parent)
{
    TDataFieldSetFrm dialog(link, parent);
    dialog.Preselect(current, selected);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(selected);
    return true;
}
