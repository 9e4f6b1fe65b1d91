#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "foundation/Pkg.h"

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolBar;
class QToolButton;

namespace controls {
class DataTreeList;
class GridPrinter;
class GridView;
} // namespace controls

// The statements of a delete from the list: the rows of Module whose IDs are listed and,
// when Child is not blank, their detail rows (column MID), as one batch in one
// transaction so that a failed detail delete keeps the rows. Empty when a table name is
// not a plain SQL name or there is no ID.
QString ListDeleteBatch(const QString &Module, const QString &Child, const QStringList &IDs);

// The rights of CopyUserID given to UserID in place of their own, as one batch in one
// transaction.
QString RightsPasteBatch(const QString &UserID, const QString &CopyUserID);

// The list of any module of the dictionary (Params ModName): tool bar, find panel, an
// optional category tree and the grid with its styles and summaries. New, edit, delete,
// import, export, print and the style commands each need the module's right with the
// command's suffix. Shown in a page of the main window, it closes that page when it closes.
class TfrmBaseList : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmBaseList(QWidget *parent = nullptr);
    ~TfrmBaseList() override;

    DBPkg *pData = nullptr;
    QString ModName;
    QString View;
    QString TreeMod;
    QString TreeModIDField;
    QString EditForm;
    Pkg Pkg1;
    Pkg Pkg2;

    QToolBar *barTool = nullptr;
    QToolButton *btnNew = nullptr;
    QToolButton *btnEdit = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnOpe = nullptr;
    QToolButton *btnOpe2 = nullptr;
    QToolButton *btnImport = nullptr;
    QToolButton *btnExport = nullptr;
    QToolButton *btnStyle = nullptr;
    QAction *btnSaveStyle = nullptr;
    QAction *btnSetNowColStyle = nullptr;
    QAction *btnSetStyleAll = nullptr;
    QToolButton *btnPrint = nullptr;
    QAction *btnPrintPreview = nullptr;
    QAction *btnPrintAll = nullptr;
    QAction *btnPrintDesign = nullptr;
    QToolButton *btnClose = nullptr;

    QGroupBox *pnlFind = nullptr;
    QPushButton *btnFind = nullptr;
    controls::GridView *grdData = nullptr;
    QMenu *pmGrid = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;

    QSplitter *splTree = nullptr;
    QWidget *pnlTree = nullptr;
    QGroupBox *grpSel = nullptr;
    QRadioButton *rbSelChildren = nullptr;
    QRadioButton *rbSelOne = nullptr;
    controls::DataTreeList *lstTree = nullptr;
    platform::MemDataSet *dxmTree = nullptr;
    QMenu *pmTree = nullptr;
    QAction *btnExpand = nullptr;
    QAction *btnCollasp = nullptr;

    // The grid's printer (A4 portrait); the print commands rebuild its report first.
    controls::GridPrinter *grdPrinter() const { return m_printer.get(); }

    // The select that fills the list; descendants replace it.
    virtual QString MakeQueryString();

    void MakeTreeData();
    QString GetTreeSql();
    void SetOpe();
    void SetAllFKEdit();
    void SetKeyDown();
    void FormShow();
    void FormClose(QObject *sender, bool &freeOnClose) override;

    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnFindClick();
    void btnImportClick();
    void btnExportClick();
    void btnSaveStyleClick();
    void btnSetNowColStyleClick();
    void btnSetStyleAllClick();
    void btnPrintPreviewClick();
    void btnPrintAllClick();
    void btnPrintDesignClick();
    void btnOpeClick(QToolButton *button);
    void mnuCopyClick();
    void mnuPasteClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs MakeQueryString into pData (the find button, a tick in the tree); false when
    // there is no select or it fails.
    virtual bool runQuery();

private:
    void buildToolBar();
    void buildBody();
    bool allowed(const QString &suffix) const;
    bool hasRows();
    QString currentValue(const QString &field);
    void openEditForm(const QString &selId);
    void treeSelChanged();
    void deleteSelected(const QList<int> &rows);
    void deleteOne();
    bool runDelete(const QStringList &ids);
    void rebuildReport();

    std::unique_ptr<controls::GridPrinter> m_printer;
    bool m_shown = false;
    bool m_treeBusy = false;
    bool m_treeChangePending = false;
};
