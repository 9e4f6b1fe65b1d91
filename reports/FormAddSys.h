#pragma once

#include "reports/FormAddParent.h"

class TReportCell;

// One system variable: what the list shows and what the cell stores.
struct SysVarEntry
{
    const char *label;
    const char *name;
};
// The eight system variables in the order offered.
const QList<SysVarEntry> &SysVarEntries();
// Which system variable a cell text (its bracketed label) stands for; -1 for none.
int SysVarIndexOfText(const QString &cellText);
// The bracketed part of a cell text: from its second character, trimmed length - 2
// characters ("[X]" gives "X").
QString BracketInner(const QString &cellText);

// "设置单元格系统变量", or "设置单元格变量" for the surface's variables.
class TSysVarSetFrm : public TFrmAddParent
{
public:
    TSysVarSetFrm(const DesignerLink &link, bool system, QWidget *parent = nullptr);

    void IsSysProPerAddItem();
    // Selects the entry the current cell shows and checks CBEndPrint for "^".
    void Preselect(const TReportCell &current);
    // Alignment, then the chosen entry into the current cell.
    void ApplyTo(TReportCell &current) const;
    // Runs the variable or system-variable command on the current cell.
    static bool Execute(const DesignerLink &link, bool system, TReportCell &current, QWidget *parent);

    bool IsSysProper = false;
    QCheckBox *CBEndPrint = nullptr;
};
