/*
 * Binds a cell to a system variable or to one of the surface's own variables. Execute builds the
 * dialog, Preselect turns the cell's bracketed text back into a list position, and ApplyTo turns
 * the chosen position into a stored name and a bracketed label. Position is the shared key: the
 * combo box is filled in the order of SysVarEntries or VarList and its index is used to look up
 * those lists again.
 */
#include "reports/FormAddSys.h"

#include "reports/FieldVarItem.h"
#include "reports/ParvelReport.h"
#include "reports/ReportCell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>

// A new entry must take the same position here and in the list of SysVarIndexOfText, whose result
// is used as an index into the combo box filled from here.
const QList<SysVarEntry> &SysVarEntries()
{
    static const QList<SysVarEntry> entries = {
        {"第XX页，共XX页", "PAGECOUNT"},
        {"页次：XX", "PAGENUM"},
        {"日期 YYYY/MM/DD", "DATE"},
        {"时间 HH:MM:SS", "TIME"},
        {"日期时间 YYYY/MM/DD hh:mm:ss", "DATETIME"},
        {"XX表/共XX表 --->所有报表总的表数", "TableNum/TableCount"},
        {"XX表/共XX表 --->每组报表总的表数", "GroupTableNum/GroupTableCount"},
        {"行数", "RowCount"},
    };
    return entries;
}

QString BracketInner(const QString &cellText)
{
    // "[行数]" has four characters, so two are taken from the second on. Below two the length would
    // turn negative, which mid reads as "up to the end".
    const qsizetype n = cellText.trimmed().size();
    return n < 2 ? QString() : cellText.mid(1, n - 2);
}

int SysVarIndexOfText(const QString &cellText)
{
    // The two table counters are recognised in the "##" spelling of their labels.
    static const char *const known[] = {"第XX页，共XX页", "页次：XX", "日期 YYYY/MM/DD", "时间 HH:MM:SS",
        "日期时间 YYYY/MM/DD hh:mm:ss", "##表/共##表 --->所有报表总的表数", "##表/共##表 --->每组报表总的表数", "行数"};
    const QString inner = BracketInner(cellText);
    for (int i = 0; i < int(std::size(known)); ++i) {
        if (inner == QString::fromUtf8(known[i]))
            return i;
    }
    return -1;
}

TSysVarSetFrm::TSysVarSetFrm(const DesignerLink &link, bool system, QWidget *parent)
    : TFrmAddParent(link, parent)
    , IsSysProper(system)
{
    setWindowTitle(QStringLiteral("设置单元格系统变量"));
    CBEndPrint = new QCheckBox(QStringLiteral("最后一页打印"), dataGroup);
    CBEndPrint->setObjectName(QStringLiteral("CBEndPrint"));
    dataGroup->layout()->addWidget(CBEndPrint);
    // Comes last because it replaces the title set above when the surface's variables are offered.
    IsSysProPerAddItem();
}

void TSysVarSetFrm::IsSysProPerAddItem()
{
    ComboBox1->clear();
    if (IsSysProper) {
        for (const SysVarEntry &e : SysVarEntries())
            ComboBox1->addItem(QString::fromUtf8(e.label));
    } else {
        setWindowTitle(QStringLiteral("设置单元格变量"));
        if (m_link.surface) {
            for (const TFieldVarItem *item : m_link.surface->VarList)
                ComboBox1->addItem(item->Display);
        }
    }
    // Filling an empty combo box makes its first item current; without this reset, OK on an
    // untouched list would store that item.
    ComboBox1->setCurrentIndex(-1);
}

void TSysVarSetFrm::Preselect(const TReportCell &current)
{
    int index = -1;
    if (IsSysProper) {
        index = SysVarIndexOfText(current.CellText());
    } else if (m_link.surface) {
        const QString inner = BracketInner(current.CellText());
        const QList<TFieldVarItem *> &vars = m_link.surface->VarList;
        // Stops at the first match, so of two variables with the same Display the earlier one is
        // selected.
        for (int i = 0; i < vars.size() && index < 0; ++i) {
            if (vars[i]->Display == inner)
                index = i;
        }
    }
    ComboBox1->setCurrentIndex(index);
    CBEndPrint->setChecked(current.CellPrintProperty() == CellBinding::LastPageVariable);
}

void TSysVarSetFrm::ApplyTo(TReportCell &current) const
{
    applyAlignment();
    const int index = ComboBox1->currentIndex();
    // With nothing chosen only the alignment is applied and the cell keeps its content.
    if (index < 0)
        return;
    const char16_t property = CBEndPrint->isChecked() ? CellBinding::LastPageVariable : CellBinding::Variable;
    QString contain, label;
    if (IsSysProper) {
        if (index >= SysVarEntries().size())
            return;
        contain = QString::fromUtf8(SysVarEntries()[index].name);
        label = QString::fromUtf8(SysVarEntries()[index].label);
    } else {
        if (!m_link.surface || index >= m_link.surface->VarList.size())
            return;
        contain = m_link.surface->VarList[index]->Name;
        label = m_link.surface->VarList[index]->Display;
    }
    current.SetCellContain(
        property, contain, QLatin1Char('[') + label + QLatin1Char(']'), Edit1->text(), m_link.surface);
}

bool TSysVarSetFrm::Execute(const DesignerLink &link, bool system, TReportCell &current, QWidget *parent)
{
    TSysVarSetFrm dialog(link, system, parent);
    dialog.Preselect(current);
    // The format comes from the last selected cell, while the choice comes from the current one.
    if (LastSelectedCell)
        dialog.Edit1->setText(LastSelectedCell->PrintFormat());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyTo(current);
    return true;
}
