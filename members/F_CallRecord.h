#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

#include <memory>

class DBPkg;
class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolBar;
class QToolButton;

namespace controls {
class ButtonEdit;
class DateEdit;
class GridPrinter;
class GridView;
class MemoEdit;
} // namespace controls

// "通话记录": the calls the phone box recorded, found by date, type, number, shop,
// operator and member. A call's recording is played by the main window (UM_PLAYRECORD),
// a number is dialled by it (UM_DIAL), copied or sent an SMS; selected records can be
// deleted. Shown as a page of the main window; nothing is read before the first search.
class TfrmF_CallRecord : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_CallRecord(QWidget *parent = nullptr);
    ~TfrmF_CallRecord() override;

    DBPkg *pData = nullptr;
    QString ModName = QStringLiteral("VIW_T_L_CALLRECORD");

    QToolBar *barTool = nullptr;
    QToolButton *btnCopy = nullptr;
    QToolButton *btnCallBack = nullptr;
    QToolButton *btnSms = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnStyle = nullptr;
    QAction *btnSaveStyle = nullptr;
    QAction *btnSetNowColStyle = nullptr;
    QAction *btnSetStyleAll = nullptr;
    QToolButton *btnPrint = nullptr;
    QAction *btnPrintPreview = nullptr;
    QAction *btnPrintAll = nullptr;
    QAction *btnPrintDesign = nullptr;
    QToolButton *btnExit = nullptr;

    QGroupBox *pnlFind = nullptr;
    controls::DateEdit *edtS = nullptr;
    controls::DateEdit *edtE = nullptr;
    QComboBox *cbxType = nullptr;
    QLineEdit *edtNUMBER = nullptr;
    controls::ButtonEdit *edtT_L_SHOP = nullptr;
    QLineEdit *edtCREATEUSER = nullptr;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    controls::MemoEdit *mmoREMARK = nullptr;

    // The select of the find panel as it stands.
    QString SearchSql() const;
    void LoadData();
    // A click on a cell of the grid, at a data row and grid column.
    void CellClick(int dataRow, int column);
    void btnCopyClick();
    void btnCallBackClick();
    void btnSmsClick();
    void btnDeleteClick();
    void btnExportClick();
    void btnRefreshClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

private:
    void buildToolBar();
    void buildFindPanel();
    bool hasRows() const;
    bool allowed(const char *suffix) const;
    QString focusedValue(const QString &field) const;
    void runSearch(const QString &sql);

    std::unique_ptr<controls::GridPrinter> m_printer;
};
