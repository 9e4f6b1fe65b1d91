#pragma once

#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"

#include <QHash>
#include <QString>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TMycxDBLookupEdit;
struct ClientTool;

namespace controls {
class GridView;
class MemoEdit;
} // namespace controls

// The member's file card: one member's record, built from the edit layout of module
// T_L_CLIENT, with the remaining count-card balances below it, the member's history on
// pages (each read the first time it is shown) and a tool bar from which every member
// operation starts with this member already chosen.
//
// Params in: ClientSelID (the member; when blank the card dialog asks for a card).
// Every way of closing empties ClientSelID. ModalResult 1 after a successful save.
class TfrmF_T_L_CLIENT : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_T_L_CLIENT(QWidget *parent = nullptr);
    ~TfrmF_T_L_CLIENT() override;

    DBPkg *pClient = nullptr; // the member's row of VIW_T_L_CLIENT
    DBPkg *pData = nullptr; // the member's row of T_L_CLIENT, the record being edited
    DBPkg *pDD = nullptr; // the module's cached edit layout (not owned)
    QString ModName = QStringLiteral("T_L_CLIENT");
    bool bEdit = false;
    int MaxX = 0;
    int MaxY = 0;

    DBPkg *pDataJC = nullptr;
    DBPkg *pCost = nullptr;
    DBPkg *pCharge = nullptr;
    DBPkg *pJF = nullptr;
    DBPkg *pJFDH = nullptr;
    DBPkg *pCall = nullptr;
    DBPkg *pCoupon = nullptr;
    DBPkg *pService = nullptr;
    DBPkg *pD1 = nullptr;
    DBPkg *pD2 = nullptr;
    DBPkg *pD3 = nullptr;

    QWidget *barTool = nullptr; // the operations, wrapped into as many rows as the width needs
    QToolButton *btnExit = nullptr;
    QTabWidget *pgc1 = nullptr;
    QTabWidget *pgc2 = nullptr;
    QWidget *tabClient = nullptr;
    QWidget *tabCost = nullptr;
    QWidget *tabCharge = nullptr;
    QWidget *tabJF = nullptr;
    QWidget *tabJFDH = nullptr;
    QWidget *tabCoupon = nullptr;
    QWidget *tabService = nullptr;
    QWidget *tabCall = nullptr;
    QWidget *pnlClient = nullptr;
    QGroupBox *pnlJC = nullptr;
    QWidget *pnlButton = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnReadCard = nullptr;
    QToolButton *btnServiceNew = nullptr;
    QToolButton *btnServiceEdit = nullptr;
    QToolButton *btnServiceDelete = nullptr;
    QToolButton *btnServiceExport = nullptr;
    QMenu *pmMobile = nullptr;
    QMenu *pmLines = nullptr;
    controls::MemoEdit *mmoCallRemark = nullptr;

    controls::GridView *grdJC = nullptr;
    controls::GridView *grdCost = nullptr;
    controls::GridView *grdCharge = nullptr;
    controls::GridView *grdJF = nullptr;
    controls::GridView *grdJFDH = nullptr;
    controls::GridView *grdCoupon = nullptr;
    controls::GridView *grdService = nullptr;
    controls::GridView *grdCall = nullptr;
    controls::GridView *grdD1 = nullptr;
    controls::GridView *grdD2 = nullptr;
    controls::GridView *grdD3 = nullptr;

    // The tool bar's button of a member operation, by its design name.
    QToolButton *toolButton(const QString &name) const { return m_tools.value(name); }

    // Reads the member of VIW_T_L_CLIENT into pClient; true when the select ran.
    bool LoadClient(const QString &clientId);
    void RefreshData();
    // The checks before a save; false with the refusal in LastErrMsg.
    bool CheckSave();

    void btnOKClick();
    void btnReadCardClick();
    void toolClick(const ClientTool &tool);
    void cbxButtonClick(TMycxDBLookupEdit *Sender);
    void imgDblClick(QWidget *Sender);
    void mnuMobileClick(int tag);
    void pgc1Change(int index);
    void cdsCostScroll();
    void serviceEdit(bool newRow);
    void serviceDelete();
    void serviceExport();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildToolBar();
    QWidget *buildClientPage();
    QWidget *buildGridPage(const QString &name, controls::GridView **grid);
    QWidget *buildCostPage();
    QWidget *buildServicePage();
    QWidget *buildCallPage();
    void makeGrids();
    void makeRecordControls();
    void hookRecordControls();
    void setCardBoxes();
    void sizeWindow();
    int flowToolBar(int width);
    void commitEditors();
    bool lostCardRefuses();
    void saveRecord();
    // Stamps and writes the record, with "恭喜，数据保存成功" when announce is set; a
    // failure is logged and shown. True when it was saved.
    bool storeRecord(bool announce);
    // Before an operation re-reads the record: edits not yet saved are saved when the user
    // agrees; false when they stay unsaved (the operation does not start).
    bool savePendingEdits();
    // The history set of a page and its select, read once while the member is loaded.
    void loadHistory(DBPkg *pkg, const QString &view, const QString &orderField);
    void loadLines();
    void gridKey(controls::GridView *grid, int key);
    controls::GridView *activeLineGrid() const;
    QString clientId() const;

    QHash<QString, QToolButton *> m_tools;
    QList<QToolButton *> m_toolOrder; // the bar's buttons from left to right, the exit last
    QHash<controls::GridView *, QString> m_gridModules;
    bool m_costScrollAttached = false;
};
