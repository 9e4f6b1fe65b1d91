#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "reports/BillPrint.h"

#include <QString>

#include <memory>

class QAction;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TParvelReportStyle;

namespace controls {
class ButtonEdit;
class ChartView;
class GridPrinter;
class GridView;
} // namespace controls

// The report SQL with every "{NAME}" replaced by the quoted value of the panel's control
// whose name is a three-letter prefix + NAME (+ Suffix, dropped from the name): a text or
// combo box gives its text, a lookup its chosen key, a date editor '' when empty, else
// "yyyy-mm-dd", or "yyyy-mm-dd hh:mm:ss" when it holds a time too; a date-and-time whose
// placeholder ends in "_E" goes back one day, so a range ending at the same time of day
// excludes the end day's later rows. Names match with letter case; unmatched placeholders
// stay as they are.
QString FillReportPlaceholders(const QString &Sql, QWidget *Panel, const QString &Suffix = QString());

// The cancel of one bill of a report: right CancelBill, the shift test of the row's
// creator, the confirmation, the reason through TfrmF_CancelBillRemark and
// "exec PRO_DELETE_" + Module with the row's ID; true when the bill was cancelled (the
// caller re-opens its data). Row is the data set positioned on the bill.
bool CancelReportBill(platform::MemDataSet *Row, const QString &Module);

// The find panel's lookups of the report forms: the button and F2 open the module's
// lookup list; Delete and Backspace clear the edit only while the database has no
// FUN_GETSHOPPRI (the shop rights then decide what an edit may hold).
bool ReportLookupHideClear(controls::ButtonEdit *Edit);
bool ReportLookupKey(controls::ButtonEdit *Edit, int Key);

// Presets the shop edits of a panel (named Names, letter case ignored) to the signed-in
// shop, disabled when the database has no FUN_GETSHOPPRI.
void PresetShopEdits(QWidget *Panel, const QStringList &Names);

// Shows or hides an item of a tool bar (a bar shows its widgets through their actions).
void SetBarItemVisible(QToolBar *Bar, QWidget *Item, bool Visible);

// Whether the signed-in user holds the right ModName + Suffix ("_EXPORT", "_PRINT",
// "_STYLE"); otherwise the refusal warning is shown.
bool HasReportRight(const QString &ModName, const QString &Suffix);

// The style commands of a module's grid shared by the report forms and the bill list:
// save the current layout, the one-column dialog TfrmSetStyle for the focused column and
// the designer TfrmF_SetStyle; after either dialog confirms, the styles are re-applied.
void SaveStyleNow(controls::GridView *View, const QString &ModName);
void SetColumnStyle(controls::GridView *View, const QString &ModName);
void DesignGridStyle(controls::GridView *View, const QString &ModName);

// The chart of a report's data: bound to pData's rows, one series per dictionary column
// whose TYPE is INT or FLOAT and one data group per other column, each captioned by its
// LBL and reading its COL. Earlier series and groups are dropped.
void MakeReportChart(DBPkg *pData, controls::ChartView *Chart);

// One report of a module (Params ModName): the module's RPTSQL filled from the find
// panel, the grid with the module's columns, styles and summaries, grid print, export,
// styles, the cancel of a bill when PRO_DELETE_<module> exists and the receipt reprint
// when the module has a print view. Shown in a page of the main window.
class TfrmBaseReport : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmBaseReport(QWidget *parent = nullptr);
    ~TfrmBaseReport() override;

    DBPkg *pData = nullptr;
    DBPkg *pPrintD = nullptr;
    DBPkg *pPrint = nullptr;
    QString ModName;
    bool bShow = false;
    QString RptSQL;
    QString PrintMod;
    // Where the reprinted receipt goes; the system's default printer when null.
    ReportJobPrinter *ReceiptPrinter = nullptr;

    QGroupBox *grpFind = nullptr;
    QPushButton *btnFind = nullptr;
    QTabWidget *pgc1 = nullptr;
    controls::GridView *grdData = nullptr;
    // The chart page "图形显示": hidden; no command of the form shows it.
    controls::ChartView *grdChart = nullptr;

    QToolBar *mngReport = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnStyle = nullptr;
    QAction *btnSaveStyle = nullptr;
    QAction *btnSetNowColStyle = nullptr;
    QAction *btnSetStyleAll = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnPrint = nullptr;
    QAction *btnPrintPreview = nullptr;
    QAction *btnPrintAll = nullptr;
    QAction *btnPrintDesign = nullptr;
    QToolButton *btnPrintTicket = nullptr;
    QToolButton *btnExit = nullptr;

    TParvelReportStyle &rptPrint() { return *m_report; }
    controls::GridPrinter *prnList() const { return m_printer.get(); }

    QString MakeQueryString();
    void MakeChartView();
    void SetAllFKEdit();
    void CallShopPri();
    void FormShow();
    void FormClose(QObject *sender, bool &freeOnClose) override;

    void btnFindClick();
    void btnRefreshClick();
    // The delete button's command: the cancel of the bill under the cursor here; a
    // report whose rows are no bills puts its own command in its place.
    virtual void btnDeleteClick();
    void btnPrintTicketClick();
    void btnExportClick();
    void btnSaveStyleClick();
    void btnSetNowColStyleClick();
    void btnSetStyleAllClick();
    void btnPrintPreviewClick();
    void btnPrintAllClick();
    void btnPrintDesignClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBody();
    bool allowed(const QString &suffix) const;
    bool hasRows();

    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    std::unique_ptr<controls::GridPrinter> m_printer;
    bool m_shown = false;
};
