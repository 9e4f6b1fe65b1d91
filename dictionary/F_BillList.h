#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "reports/BillPrint.h"

#include <QString>

#include <memory>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TParvelReportStyle;

namespace controls {
class GridView;
} // namespace controls

// The cancel of a bill of the bill lists: its master row and every detail row left
// without a master, as one batch in one transaction. Empty when the table name is not a
// plain SQL name.
QString BillCancelBatch(const QString &ModName, const QString &BillID);

// The bills of one module (Params ModName, the master table; its lines in ModName + "D"):
// the master grid filtered by the find panel, each master row opening into its lines; a
// new bill in the module's own bill form "Tfrm" + ModName, cancel, preview and print
// through the print view "VIW_PRINT_" + ModName, export and styles.
class TfrmF_BillList : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_BillList(QWidget *parent = nullptr);
    ~TfrmF_BillList() override;

    DBPkg *pData = nullptr;
    DBPkg *pDetail = nullptr;
    QString ModName;
    QString View;
    QString PrintMod;
    // The printers of the bill's preview and direct print; the system's default ones when null.
    ReportPreviewPrinters BillPrinters;
    DBPkg *pPrint = nullptr;
    DBPkg *pPrintD = nullptr;
    QString EditForm;

    QGroupBox *pnlFind = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    controls::GridView *grdDetail = nullptr; // the columns of the detail level
    QMenu *pmuRight = nullptr;
    QAction *mnuExpand = nullptr;
    QAction *mnuCollaspe = nullptr;

    QToolBar *mngList = nullptr;
    QToolButton *btnNew = nullptr;
    QToolButton *btnEdit = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnStyle = nullptr;
    QAction *btnSaveStyle = nullptr;
    QAction *btnSetNowColStyle = nullptr;
    QAction *btnSetStyleAll = nullptr;
    QToolButton *btnPrint = nullptr;
    QAction *btnPrintPreview = nullptr;
    QAction *btnPrintAll = nullptr;
    QToolButton *btnClose = nullptr;

    TParvelReportStyle &rptPrint() { return *m_report; }

    virtual QString MakeQueryString();
    void SetAllFKEdit();
    void SetFocusAndKeyDown();
    void FormShow();
    void FormClose(QObject *sender, bool &freeOnClose) override;

    void btnNewClick();
    void btnDeleteClick();
    void btnFindClick();
    void btnRefreshClick();
    void btnExportClick();
    void btnSaveStyleClick();
    void btnSetNowColStyleClick();
    void btnSetStyleAllClick();
    void btnPrintPreviewClick();
    void btnPrintAllClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBody();
    bool allowed(const QString &suffix) const;
    bool hasRows();
    QString currentBillID();

    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    bool m_shown = false;
};
