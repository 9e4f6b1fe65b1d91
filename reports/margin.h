#pragma once

#include "reports/ReportTypes.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;
class TParvelReport;

// "页面设置": the four margins in millimetres (1 to 100: a stored 0 shows as 1) and the
// table options of the surface.
class TPageFaceFrm : public QDialog
{
public:
    explicit TPageFaceFrm(QWidget *parent = nullptr);

    // Margins as (left, top, right, bottom) in millimetres.
    void setValues(const ReportRect &marginsMm, bool newTable, int dataLine, int tablePerPage);
    ReportRect margins() const;
    bool newTable() const;
    int dataLine() const;
    int tablePerPage() const;

    void FillFrom(const TParvelReport &surface);
    void ApplyTo(TParvelReport &surface) const;
    // Fills from the surface, runs the dialog and applies OK; true when applied.
    static bool Execute(TParvelReport &surface, QWidget *parent);

    QSpinBox *LeftMargin = nullptr;
    QSpinBox *TopMargin = nullptr;
    QSpinBox *RightMargin = nullptr;
    QSpinBox *BottomMargin = nullptr;
    QSpinBox *LineCountEdit = nullptr;
    QSpinBox *TableCountEdit = nullptr;
    QCheckBox *NewTableBox = nullptr;
};
