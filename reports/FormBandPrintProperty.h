#pragma once

#include <QDialog>

class QCheckBox;
class QRadioButton;
class TReportCell;

// "行属性设置": whether the band rules suppress only a row's variables ("Var") or the
// whole row ("Band"), and whether the row keeps its height. Only an OK button: the
// close box cancels.
class TFrmBandPrintProperty : public QDialog
{
public:
    explicit TFrmBandPrintProperty(QWidget *parent = nullptr);

    // The current cell's row gives the band print property, the selected cell's row
    // the fixed height; OK writes them back to the same rows.
    void FillFrom(const TReportCell &current, const TReportCell &selected);
    void ApplyTo(TReportCell &current, TReportCell &selected) const;
    static bool Execute(TReportCell &current, TReportCell &selected, QWidget *parent);

    QRadioButton *VarRadioButton = nullptr;
    QRadioButton *BandRadioButton = nullptr;
    QCheckBox *CbIsFixRowHeight = nullptr;
};
