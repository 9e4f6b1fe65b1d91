#pragma once

#include "foundation/BaseFormStyle.h"
#include "reports/ParvelReportStyle.h"
#include "reports/ReportPrinting.h"
#include "sales/F_SumLayout.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class DBPkg;
class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class ReportJobPrinter;

namespace controls {
class ButtonEdit;
class DateEdit;
} // namespace controls

// The business summary: one page of figures for a period, a shop and an operator, from
// one call of PRO_GETCALCSUM_BYALL; printed with its stored template and exported to a
// workbook of the same layout.
class TfrmF_Sum : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Sum(QWidget *parent = nullptr);
    ~TfrmF_Sum() override;

    SumPeriod period() const { return m_period; }

    // The printers of the print commands (the system's when null) and what opens the
    // written workbook (the desktop's handler for its type).
    ReportJobPrinter *printer = nullptr;
    ReportPreviewPrinters previewPrinters;
    std::function<bool(const QUrl &)> openFile;

    QToolButton *btnPrint = nullptr;
    QAction *btnPreview = nullptr;
    QAction *btnPrintAll = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnExit = nullptr;
    QRadioButton *rdbToday = nullptr;
    QRadioButton *rdbYesterday = nullptr;
    QRadioButton *rdbWeek = nullptr;
    QRadioButton *rdbMonth = nullptr;
    QRadioButton *rdbThirty = nullptr;
    QRadioButton *rdbTime = nullptr;
    controls::DateEdit *edtBeginDate = nullptr;
    controls::DateEdit *edtEndDate = nullptr;
    controls::ButtonEdit *edtT_L_SHOP = nullptr;
    controls::ButtonEdit *edtT_L_EMPLOY = nullptr;
    QPushButton *btnFind = nullptr;
    QGroupBox *pnlSum = nullptr;
    QLabel *lblBeginDate1 = nullptr;
    QLabel *lblEndDate1 = nullptr;
    QLabel *lblEMPLOY1 = nullptr;
    QLabel *lblSHOP1 = nullptr;

    void DateChange();
    void btnFindClick();
    void btnPreviewClick();
    void btnPrintAllClick();
    void btnExportClick();

private:
    void buildToolBar(QWidget *bar);
    QWidget *buildFilter();
    void buildFigures();
    bool hasResult();
    bool loadTemplate();
    void fillFigures();

    struct GridLabel
    {
        QLabel *label;
        bool rightAligned;
    };
    struct FigureLabel
    {
        QLabel *label;
        bool money;
    };

    SumPeriod m_period;
    DBPkg *pData = nullptr;
    std::unique_ptr<DBPkg> pPrintD;
    TParvelReportStyle rptPrint;
    QList<GridLabel> m_gridLabels;
    QHash<QString, FigureLabel> m_figures; // by upper-case column name
};
