#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"
#include "stock/StockBillRules.h"

#include <memory>

class DBPkg;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class ReportJobPrinter;
class TMycxDBLookupEdit;
class TParvelReportStyle;

namespace controls {
class ComboBox;
class DateEdit;
class GridView;
class LineEdit;
} // namespace controls

namespace platform {
class WorkbookSheet;
}

// A new stock document (stock in, stock out, transfer or adjustment): the header, the
// goods of the shop to pick from and the lines. Opened modally by class name from the
// bill list; closes with modal result 1 once saved. Master and lines are written in one
// transaction, so a document is never stored without its lines.
class TfrmStockBill : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    TfrmStockBill(StockBillKind kind, QWidget *parent = nullptr);
    ~TfrmStockBill() override;

    const StockBillDesign &design() const { return m_design; }

    DBPkg *pGoods = nullptr;
    DBPkg *pMain = nullptr;
    DBPkg *pDetail = nullptr;
    QString ModName;
    QString PrintMod;
    DBPkg *pPrint = nullptr;
    DBPkg *pPrintD = nullptr;

    QWidget *pnlMain = nullptr;
    QLabel *lblTitle = nullptr;
    controls::LineEdit *edtBILLCODE = nullptr;
    controls::DateEdit *edtBILLDATE = nullptr;
    controls::ComboBox *cbxType = nullptr; // cbxINTYPE, cbxOUTTYPE, cbxMOVETYPE or cbxCHANGETYPE
    TMycxDBLookupEdit *edtShop = nullptr; // edtT_L_SHOP_ID, for a transfer edtT_L_SHOP_ID_OUT
    TMycxDBLookupEdit *edtT_L_SHOP_ID_IN = nullptr; // transfers only
    TMycxDBLookupEdit *edtCREATEUSER = nullptr;
    controls::DateEdit *edtCREATEDATE = nullptr;
    controls::LineEdit *edtREMARK = nullptr;
    QLineEdit *edtInput = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdGoods = nullptr;
    controls::GridView *grdDetail = nullptr;
    QMenu *pmDetail = nullptr;
    QAction *mnuDel = nullptr;
    QAction *mnuDelAll = nullptr;
    QAction *mnuImport = nullptr;
    QProgressBar *proMain = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    bool CheckNull();
    bool CheckBillCode();
    bool CheckZeroOut();
    void ClearDetail();
    void SetAllFKEdit();
    void SetGridReadonly();

    void btnFindClick();
    void grdGoodsDblClick();
    void btnSaveClick();
    void mnuDelClick();
    void mnuDelAllClick();
    void mnuImportClick();
    void cbxButtonClick(TMycxDBLookupEdit *Sender);

    // Replaces the lines by those of the sheet; the workbook dialog and the file reading
    // are mnuImportClick's part.
    void ImportSheet(const platform::WorkbookSheet &sheet);
    // Tells the bill list, through Params BillSaveUnknown, that the document closes after a
    // save whose outcome is unknown: the list may hold it now.
    void FormClose(QObject *sender, bool &freeOnClose) override;

    TParvelReportStyle &rptPrint() { return *m_report; }
    // The printer of the automatic receipt (the system's default when null).
    void setPrinter(ReportJobPrinter *printer) { m_printer = printer; }

private:
    void buildControls();
    QWidget *buildHeader();
    QWidget *buildGoodsPane();
    QWidget *buildLinePane();
    void setupGoodsColumns();
    void openDocument();
    void setupLineGrid();
    void lockShop();
    void watchRows();
    void lineChanged();
    void masterChanged();
    void commitEditors();
    bool postAll();
    bool saveBatch();
    // Where the last failed save stands, looked up by BILLID; NotSaved also when no save failed.
    enum class LastSave { NotSaved, Saved, Unknown };
    LastSave lookUpLastSave();
    // What a save does once the document is stored: the receipt, the box, the close.
    void finishSaved(const QString &text);
    void appendLine(const QString &goodsID, double qty, const platform::Value &price);
    QWidget *editorOf(const QString &field) const;
    QString masterText(const QString &field) const;

    const StockBillDesign &m_design;
    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    ReportJobPrinter *m_printer = nullptr;
    QString m_seenShop;
    bool m_importing = false;
    // The document while its last batch failed: the server may still have run it. Closing
    // the window asks first.
    KeptBill m_kept;
};

// The four documents by their class names.
class TfrmT_B_P_BILL : public TfrmStockBill
{
    Q_OBJECT
public:
    explicit TfrmT_B_P_BILL(QWidget *parent = nullptr)
        : TfrmStockBill(StockBillKind::In, parent)
    { }
};

class TfrmT_B_S_BILL : public TfrmStockBill
{
    Q_OBJECT
public:
    explicit TfrmT_B_S_BILL(QWidget *parent = nullptr)
        : TfrmStockBill(StockBillKind::Out, parent)
    { }
};

class TfrmT_B_I_MOVE : public TfrmStockBill
{
    Q_OBJECT
public:
    explicit TfrmT_B_I_MOVE(QWidget *parent = nullptr)
        : TfrmStockBill(StockBillKind::Move, parent)
    { }
};

class TfrmT_B_I_CHANGE : public TfrmStockBill
{
    Q_OBJECT
public:
    explicit TfrmT_B_I_CHANGE(QWidget *parent = nullptr)
        : TfrmStockBill(StockBillKind::Change, parent)
    { }
};
