#pragma once

#include "reports/FormAddParent.h"

class TReportCell;

// "设置数据项": binds a cell to a master or detail field of the surface's field list.
class TDataFieldSetFrm : public TFrmAddParent
{
public:
    explicit TDataFieldSetFrm(const DesignerLink &link, QWidget *parent = nullptr);

    // Selects the field the current cell is bound to; capitalisation from the selected cell.
    void Preselect(const TReportCell &current, const TReportCell &selected);
    // Alignment, then the chosen field into the selected cell.
    void ApplyTo(TReportCell &selected) const;
    static bool Execute(const DesignerLink &link, TReportCell &current, TReportCell &selected, QWidget *parent);
};
