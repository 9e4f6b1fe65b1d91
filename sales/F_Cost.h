#pragma once

#include "foundation/BaseFormStyle.h"
#include "members/MemberStep.h"
#include "payments/KeptBill.h"
#include "sales/CostGoods.h"

#include <QString>
#include <QStringList>

class DBPkg;
class LineEditWatch;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace controls {
class DateEdit;
class GridView;
class NumberEdit;
} // namespace controls

// "商品消费": goods consumption for one member, chosen before the window shows (the preset
// CostClientID, else the card dialog). Goods come from the goods box through a search of
// T_L_GOODS and, when that finds no single goods, the goods query picker; each line is
// priced from the goods views and the member's rate, never rounded. OK collects the total
// through the checkout dialog and saves the bill with one exec of PRO_SAVECOSTGOODSAMT.
// Params RoomID (with LINKID, RoomName, AreaName) opens it for a room's goods bill; bHangup
// 1 with HangupID takes back a suspended consumption.
class TfrmF_Cost : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Cost(QWidget *parent = nullptr);
    ~TfrmF_Cost() override;

    MemberStep member;
    QString GoodsID; // goods being added
    double ClientRate = 1; // the member's rate, 1 when none
    DBPkg *pDataD = nullptr; // the lines (columns of T_L_COSTD)
    DBPkg *pClient = nullptr; // the member, owned by member
    QString PrintMod;
    QString &T_L_YEWUYUAN_ID; // whole-bill salesman, kept by member
    QString T_L_YEWUYUAN_NAME;
    QStringList StrLst; // the goods the picker returned
    // Where receipts go; the system's default printer when null.
    ReportJobPrinter *&ReceiptPrinter;

    controls::GridView *grdData = nullptr;
    QLineEdit *edtGoods = nullptr;
    QPushButton *btnFind = nullptr;
    QPushButton *btnDelSel = nullptr;
    QPushButton *btnEditQty = nullptr;
    QPushButton *btnPrice = nullptr;
    controls::NumberEdit *edtQty = nullptr;
    controls::NumberEdit *edtCOSTAMT = nullptr;
    controls::DateEdit *edtCREATEDATE = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QLabel *lblYEWUYUAN = nullptr;

    QWidget *grpSave = nullptr;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSelYeWuYuan = nullptr;
    QPushButton *btnHangup = nullptr;
    QPushButton *btnSanKe = nullptr;

    QWidget *grpRoom = nullptr;
    QPushButton *btnRoomReadCard = nullptr;
    QPushButton *btnJieZhange = nullptr;
    QPushButton *btnRoomCancel = nullptr;
    QPushButton *btnRoomSanKe = nullptr;
    QPushButton *btnSaveRoom = nullptr;
    QPushButton *btnYWY = nullptr;

    QMenu *pmuOpe = nullptr;
    QAction *mnuDel = nullptr;
    QAction *mnuYEWUYUAN = nullptr;

    // Goods and lines (F_CostLines.cpp).
    void btnFindClick();
    void btnEditQtyClick();
    void btnPriceClick();
    void DelGoods();
    void RefreshAllRow();
    void CallSum();
    void dsDataChange(int row, const QString &field);
    bool IsDetailYeWuYuan();
    void btnSelYeWuYuanClick();
    void mnuYEWUYUANClick();

    // Member.
    void btnReadCardClick();
    void btnSanKeClick();

    // Save, suspend and the room bill (F_CostSave.cpp).
    void btnOKClick();
    void btnHangupClick();
    void btnSaveRoomClick();
    void btnJieZhangeClick();

    bool RoomMode() const;
    // Closes the grid's open cell editor, so that the line typed into is posted and
    // recomputed and the total follows: every command that reads the lines calls this
    // first (F10 and F7 leave the focus in the editor).
    void PostLines();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QWidget *buildGoodsBar();
    QWidget *buildSavePanel();
    QWidget *buildRoomPanel();
    void SetColReadonly();
    void AfterClientLoaded();
    void cdsAfterOpen();
    // The goods row of one goods into QryPkg: Missing when the goods is no longer priced,
    // Failed when the query itself, or a probe of the goods sources, failed. The sources it
    // was read from (m_rowSources) price its line.
    enum class GoodsRow { Found, Missing, Failed };
    GoodsRow OpenGoodsRow(const QString &goodsId);
    // One more unit of the goods: its line, or a new line priced from its goods row.
    bool AddGoods(const QString &goodsId, bool fromPicker);
    void AppendLine(const QString &goodsId, const SaleLineValues &values);
    // The goods search of the goods box into QryPkg.
    bool SearchGoods(const QString &sql);
    void PickGoods();
    bool CurrentLine();
    QString BillSalesman();
    // After a booked bill; announce false when the kept bill's look-up found it and said so.
    // code: the card number of the bill's own member, for the operation log.
    void AfterSave(const QString &billId, bool room, bool announce, const QString &code);
    // A settled or parked room bill is saved no more, whatever the operator answers next.
    void StopSaving();
    // The bill on screen: the member, shop, amount due, lines, remark and salesman.
    KeptBillFace Face();
    void LoadHangup(const QString &hangupId);
    void SetRoom();
    void LoadRoomData();
    // False, after the box, while the room's stored bill could not be read: a save or a
    // check-out would write over the guests' goods.
    bool RoomBillRead();

    LineEditWatch *m_watch = nullptr;
    bool m_shown = false;
    bool m_savingStopped = false;
    bool m_roomBillUnread = false;
    // The member's goods prices could not be asked for: the lines keep prices that may not
    // be his, and no press saves them (LinesRated tells why) until a member read re-rates
    // them.
    bool m_linesUnrated = false;
    bool m_rateUnread = false; // the same for the member's rate, which prices new lines
    GoodsSources m_rowSources;
    bool LinesRated();
    // The checkout (the consumption and the room's check-out), the room bill saved back to
    // the room, and the suspension: each press whose save failed keeps its bill until it is found.
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_GOODSCOST where ID="), true}};
    KeptBill m_keptRoom {this, {QStringLiteral("select * from T_L_COST_HANGUP where ID=")}};
    KeptBill m_keptHangup {this, {QStringLiteral("select * from T_L_HANGUP_NEW where ID=")}};
};
