#pragma once

#include "foundation/BaseFormStyle.h"

#include <QString>

class DBPkg;
class QPushButton;
class QTabWidget;
class QToolBar;
class QGroupBox;

namespace controls {
class GridView;
class MemoEdit;
} // namespace controls

// The call window: the record of the member whose number calls or is called (editable,
// or a new record pre-filled with the number), the member's count balances and history
// pages, answer and hang-up, and a remark for this call that is saved into the call's
// row when the window closes. Opened without waiting from the call pop-up; it tells the
// main window its handle (UM_CALLFORM) and then follows the call through UM_TALKSTATE
// and UM_CALLRECORDID.
class TfrmF_ComingCall : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_ComingCall(QWidget *parent = nullptr);
    ~TfrmF_ComingCall() override;

    QString ModName = QStringLiteral("T_L_CLIENT");
    DBPkg *pClient = nullptr; // the members of the number (VIW_T_L_CLIENT)
    DBPkg *pData = nullptr; // the member's T_L_CLIENT row being edited
    DBPkg *pDD = nullptr; // the module's edit layout, cached, not owned
    bool bEdit = false;
    int MaxX = 0;
    int MaxY = 0;
    DBPkg *pDataJC = nullptr;
    DBPkg *pCost = nullptr;
    DBPkg *pCharge = nullptr;
    DBPkg *pJF = nullptr;
    DBPkg *pJFDH = nullptr;
    DBPkg *pCall = nullptr;
    QString CallRecordID; // the current call's row, empty until the main window tells it

    QToolBar *barTool = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnAccept = nullptr;
    QPushButton *btnHangup = nullptr;
    QPushButton *btnExit = nullptr;
    QTabWidget *pgc1 = nullptr;
    QWidget *tabInfo = nullptr;
    QWidget *tabCost = nullptr;
    QWidget *tabCharge = nullptr;
    QWidget *tabJF = nullptr;
    QWidget *tabJFDH = nullptr;
    QWidget *tabCALL = nullptr;
    QWidget *pnlClient = nullptr;
    QGroupBox *pnlButtom = nullptr;
    QGroupBox *pnlRemark = nullptr;
    controls::GridView *grdData = nullptr;
    controls::GridView *grdDataCost = nullptr;
    controls::GridView *grdDataCharge = nullptr;
    controls::GridView *grdDataJF = nullptr;
    controls::GridView *grdDataJFDH = nullptr;
    controls::GridView *grdDataCALL = nullptr;
    controls::MemoEdit *mmoCallRemark = nullptr;
    controls::MemoEdit *mmoCallREMARK = nullptr; // the focused call's remark, read only

    void Refresh();
    void pgc1Change(int index);
    bool CheckSave();
    void SetValue();
    void btnSaveClick();
    void btnAcceptClick();
    void btnHangupClick();

    void FormClose(QObject *sender, bool &freeOnClose) override;

protected:
    bool event(QEvent *event) override;

private:
    void buildWindow();
    QWidget *gridPage(const char *name, controls::GridView **grid);
    void makeRecordControls();
    void makeGrids();
    void sizeWindow();
    bool openNewMember();
    QString clientId() const;
    void saveRemark();

    bool m_clientUnread = false; // the look-up of the caller's number failed: who he is is not known
};
