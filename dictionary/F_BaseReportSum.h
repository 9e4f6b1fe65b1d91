#pragma once

#include "dictionary/SysSQL.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "reports/BillPrint.h"

#include <QList>
#include <QString>

#include <memory>

class Pkg;
class QAction;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TParvelReportStyle;

namespace controls {
class ChartView;
class GridPrinter;
class GridView;
} // namespace controls

// The call of a detail procedure: "EXEC " + Proc and one quoted argument per parameter,
// in parameter order. A parameter named "@SYS_<key>" (any letter case) takes AppInfo's
// <key>; an nvarchar parameter "@NAME" takes the panel's control "edtNAMED" (a lookup
// its chosen key, a date, combo or text box its shown text, '' when there is none); a
// parameter of any other type passes nothing, so later values move up one place.
QString ReportProcCall(const QString &Proc, const QList<SysSQLParam> &Parameters, QWidget *Panel, const Pkg &App);

// A summary report with its detail: the summary page runs the module's RPTSQL filled
// from its find panel, the detail page the procedure "PRO_" + the module's CHILD with
// arguments from the detail find panel. Each page has its own grid, styles, export and
// grid printing; detail rows can be cancelled (PRO_DELETE_ + child) and their receipts
// reprinted (the child's print view). Shown in a page of the main window.
class TfrmF_BaseReportSum : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_BaseReportSum(QWidget *parent = nullptr);
    ~TfrmF_BaseReportSum() override;

    DBPkg *pData = nullptr;
    DBPkg *pDataD = nullptr;
    DBPkg *pPrintD = nullptr;
    DBPkg *pPrint = nullptr;
    QString ModName;
    QString ModNameD;
    bool bShow = false;
    QString RptSQL;
    QString RptSQLD;
    QString PrintMod;
    // Where the reprinted receipt goes; the system's default printer when null.
    ReportJobPrinter *ReceiptPrinter = nullptr;

    QTabWidget *pgc1 = nullptr;
    QWidget *tabSum = nullptr;
    QWidget *tabDetail = nullptr;
    QGroupBox *grpFind = nullptr;
    QPushButton *btnFind = nullptr;
    QTabWidget *pgc2 = nullptr;
    controls::GridView *grdData = nullptr;
    // The hidden chart pages "图形显示" of both pages; no command shows them.
    controls::ChartView *grdChart = nullptr;
    QGroupBox *grpFindD = nullptr;
    QPushButton *btnFindD = nullptr;
    QTabWidget *pgc3 = nullptr;
    controls::GridView *grdDataD = nullptr;
    controls::ChartView *grdChartD = nullptr;

    QToolBar *mngReport = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnStyle = nullptr;
    QAction *btnSaveStyle = nullptr;
    QAction *btnSetNowColStyle = nullptr;
    QAction *btnSetStyleAll = nullptr;
    QAction *btnSaveStyleD = nullptr;
    QAction *btnSetNowColStyleD = nullptr;
    QAction *btnSetStyleAllD = nullptr;
    QToolButton *btnExport = nullptr;
    QAction *btnExportSum = nullptr;
    QAction *btnExportDetail = nullptr;
    QToolButton *btnPrint = nullptr;
    QAction *btnPrintPreview = nullptr;
    QAction *btnPrintAll = nullptr;
    QAction *btnPrintDesign = nullptr;
    QAction *btnPrintPreviewD = nullptr;
    QAction *btnPrintAllD = nullptr;
    QAction *btnPrintDesignD = nullptr;
    QToolButton *btnPrintTicket = nullptr;
    QToolButton *btnExit = nullptr;

    TParvelReportStyle &rptPrint() { return *m_report; }
    controls::GridPrinter *prnList() const { return m_printer.get(); }
    controls::GridPrinter *prnListD() const { return m_printerD.get(); }

    QString MakeQueryString();
    QString MakeQueryStringD();
    QString MakeQueryStringD_PRO();
    void MakeChartView();
    void SetAllFKEdit();
    void CallShopPri();
    void FormShow();
    void FormClose(QObject *sender, bool &freeOnClose) override;

    void btnFindClick();
    void btnFindDClick();
    void btnRefreshClick();
    void btnDeleteClick();
    void btnPrintTicketClick();
    void btnExportSumClick();
    void btnExportDetailClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBar();
    QWidget *buildPage(QGroupBox *&panel, QPushButton *&find, QTabWidget *&pages, controls::GridView *&grid,
        controls::ChartView *&chart, const char *suffix);
    bool allowed(const QString &suffix) const;
    void printGrid(controls::GridPrinter *printer, int command);

    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    std::unique_ptr<controls::GridPrinter> m_printer;
    std::unique_ptr<controls::GridPrinter> m_printerD;
    bool m_shown = false;
    // The detail procedure's last call was composed from the parameter list kept for the link.
    bool m_paramsKept = false;
};
