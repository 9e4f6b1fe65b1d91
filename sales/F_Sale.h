#pragma once

#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "reports/BillPrint.h"
#include "sales/SaleLines.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DBPkg;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QListView;
class QModelIndex;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class LineEditWatch;
class SaleTotal;
class ReportJobPrinter;
class TParvelReportStyle;

namespace controls {
class GridView;
class LineEdit;
} // namespace controls

// "前台销售": the counter's sale. The member comes from the member box (card, number,
// name or mobile) or is the walk-in customer; goods come from the goods box, the goods
// picker or a tap; every line is priced for the member by the database, and edits of a
// line keep its list price, rate, price, quantity and amount consistent. Checkout saves
// the whole sale with one statement (F_SaleCheckout.cpp).
class TfrmF_Sale : public TfrmBaseFormStyle
{
    Q_OBJECT

public:
    explicit TfrmF_Sale(QWidget *parent = nullptr);
    ~TfrmF_Sale() override;

    DBPkg *pDataD = nullptr; // the lines (module T_L_COSTD)
    DBPkg *pClient = nullptr; // the member: one row of VIW_T_L_CLIENT
    qint64 tt = -1; // tick at which the current entry in the member box began
    qint64 ff = 0; // milliseconds from tt to the last Enter in the member box
    QString T_L_YEWUYUAN_ID; // salesman of the whole bill
    QString T_L_YEWUYUAN_NAME;
    QString PrintMod;
    double COSTAMT = 0; // the total, two decimals
    // Where the receipt goes; the system's default printer when null.
    ReportJobPrinter *ReceiptPrinter = nullptr;

    QTabWidget *pgcSale = nullptr;
    QWidget *tab1 = nullptr;
    QWidget *tab2 = nullptr;
    controls::GridView *grdData = nullptr;
    controls::GridView *grdList = nullptr;
    QLabel *lblTouchSum = nullptr;
    // Touch page (F_SaleTouch.cpp): goods-type buttons over a card grid of goods.
    QAction *btnTouch = nullptr; // switches between the standard and the touch page
    DBPkg *pTouch = nullptr; // the goods of the pressed type; made with the type buttons
    QScrollArea *scbGoodsType = nullptr;
    QWidget *pnlGoodsType = nullptr;
    QToolButton *imgLeft = nullptr;
    QToolButton *imgRight = nullptr;
    QPushButton *btnGoodsAll = nullptr;
    QListView *grdGoods = nullptr;
    QPushButton *btnPageUp = nullptr;
    QPushButton *btnPageDown = nullptr;
    QPushButton *btnRowUp = nullptr;
    QPushButton *btnRowDown = nullptr;
    QPushButton *btnKeyShift = nullptr;
    QPushButton *btnKeyCaps = nullptr;
    QWidget *grpButtom = nullptr;
    QWidget *grpKeyBoard = nullptr;
    QLineEdit *edtBarcode = nullptr;
    QLineEdit *edtClient = nullptr;
    QAction *btnBarcodeKey = nullptr;
    QAction *btnClientKey = nullptr;
    controls::LineEdit *lblNAME = nullptr;
    controls::LineEdit *lblT_L_CLIENTLEVEL_NAME = nullptr;
    controls::LineEdit *lblAMT = nullptr;
    controls::LineEdit *lblJF = nullptr;
    controls::LineEdit *lblCODE = nullptr;
    controls::LineEdit *lblMOBILE = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QLabel *lblSumAmt = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QPushButton *btnJieZhang = nullptr;
    QPushButton *btnSanKe = nullptr;
    QPushButton *btnClient = nullptr;
    QPushButton *btnYeWuYuan = nullptr;
    QPushButton *btnClearYWY = nullptr;
    QPushButton *btnSaveRoom = nullptr;
    QToolBar *barList = nullptr;
    QAction *btnSelGoods = nullptr;
    QAction *btnCharge = nullptr;
    QAction *btnNewClient = nullptr;
    QAction *btnHangup = nullptr;
    QAction *btnGetHangup = nullptr;
    QAction *btnJJ = nullptr;
    QAction *btnQJ = nullptr;
    QAction *btnJB = nullptr;
    QAction *btnExit = nullptr;
    QMenu *pmSale = nullptr;
    QAction *mnuDelDetail = nullptr;
    QAction *mnuDelAll = nullptr;
    QAction *mnuSelYWY = nullptr;
    QAction *mnuClearYWY = nullptr;
    QStatusBar *stbMain = nullptr;
    QLabel *stbShop = nullptr;
    QLabel *stbUser = nullptr;
    QLabel *stbRoom = nullptr;
    QLabel *stbClock = nullptr;

    // A new sale: no lines, the walk-in customer, empty boxes, no whole-bill salesman.
    void FormInit();
    void MakeRow(const QString &T_L_CLIENT_ID, const QString &T_L_GOODS_ID, double Qty);
    // How a change of member ended: taken, or refused (shown) with the member before and
    // every price kept because a price or the member could not be read or the bill would go
    // beyond the currency type.
    enum class ClientChange { Taken, ReadFailed, TooLarge };
    // Every line's price for the member given (an empty entry: goods he is not offered, which
    // keep theirs), nothing written; the refusal is shown unless Taken.
    using LinePrices = std::vector<std::optional<SaleLineValues>>;
    ClientChange RefreshRow(const QString &clientId, LinePrices &priced);
    void CallSum();
    void BarcodeKeyDown();
    void ClientKeyDown();
    void DelGoods();
    bool IsDetailYeWuYuan();
    void SetColReadonly();
    void SetClientCompBind();
    void HideNum();
    // Touch page: the type buttons from T_L_GOODSTYPE ("全部" first, pressed once), the goods
    // of a type, a tap adding one unit, paging the goods and scrolling the types.
    void MakeTypeButton();
    void GoodsTypeClick(QPushButton *Sender);
    void GoodsCardClick(const QModelIndex &Index);
    void ScrollGoods(int Pages, int Rows);
    void ScrollGoodsType(int Pixels);
    void SetTouchMode(bool Touch);
    void ShowWarnMsg(const QString &Msg, const QString &Caption = QString());
    void ShowHintMsg(const QString &Msg, const QString &Caption = QString());

    void btnClientClick();
    void btnSanKeClick();
    void btnSelGoodsClick();
    void btnChargeClick();
    void btnNewClientClick();
    void btnJJClick();
    void btnQJClick();
    void btnJBClick();
    void btnTouchClick();
    void btnYeWuYuanClick();
    void btnClearYWYClick();
    void mnuSelYWYClick();
    void mnuClearYWYClick();

    // Checkout and save (F_SaleCheckout.cpp).
    void btnJieZhangClick();
    void JieZhang();

    // Room mode (F_SaleRoom.cpp), while Params RoomID names the room the board opened:
    // the room's open bill is loaded, saved back to the room or settled.
    bool RoomMode() const;
    void SetRoom();
    void LoadRoomData();
    // False, after the box, while the room's stored bill could not be read: a save or a
    // check-out would write over the guests' goods.
    bool RoomBillRead();
    // Whether the press has a member to book for: the walk-in customer whose read at the
    // sale's start failed is read again, and while it fails the press says the read failed
    // rather than that no card was read. False after its box.
    bool MemberForPress();
    void btnSaveRoomClick();
    // Saves the checked-out room bill billId with the checkout result and frees the room;
    // false when the call failed or was refused (its box shown).
    bool JieZhang_Room(const QString &billId, const CheckoutResult &result);

    // Suspending the sale and taking a suspended one back (F_SaleHangup.cpp).
    void btnHangupClick();
    void btnGetHangupClick();
    // "删除所有明细": a new sale, once a kept checkout bill is known not to be booked.
    void mnuDelAllClick();
    // Replaces the lines, member, salesman and remark by the suspended sale Params HangupID.
    void LoadHangupData();

    // The walk-in customer's ID.
    QString ClientID();
    // Closes the grids' open cell editor, so that the line typed into is posted and
    // recomputed and the total follows: every command that reads the lines calls this
    // first (the buttons take no focus, so a click leaves the editor open).
    void PostLines();

    void FormClose(QObject *sender, bool &freeOnClose) override;
    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildBody();
    QWidget *buildBottom();
    QWidget *buildKeyboard();
    QWidget *buildTouchPage();
    void TouchPageShown();
    void RestorePage();
    void KeyboardKey(const QString &Key);
    void UpdateKeyCaps();
    QString TouchGoodsText(const QString &goodsId, const QString &field) const;
    void buildToolBar();
    void FormShow();
    bool LoadClient(const QString &sql);
    void AcceptClient(const QString &clientId);
    // Re-prices the lines for the member, then reads him by clientSql; only then are the new
    // prices written.
    ClientChange ChangeClient(const QString &clientId, const QString &clientSql);
    void WriteRepriced(const LinePrices &priced);
    void ApplyPickedGoods();
    // Runs the goods procedure for the member (and goods, when given) into QryPkg.
    bool OpenGoodsList(const QString &clientId, const QString &keyword, const QString &goodsId, QString &err);
    void AttachDataChange(bool attach);
    void LineEdited(const QString &field);
    bool SelectSalesman(const QPoint &at, const QString &current, QString &id, QString &name, bool &cleared);
    void OpenDeposit(const QString &modalType, const QString &formClass);
    QString BusinessTitle() const;
    // The checkout dialog for the sale's member and amount due; true when confirmed.
    bool RunCheckout(double due, CheckoutResult &result);
    bool SaveSale(const QString &billId, const CheckoutResult &result);
    // After a booked bill; announce false when the kept bill's look-up found it and said so.
    // clientCode: the card number of the bill's own member, for the operation log.
    void AfterSave(const QString &billId, bool announce, const QString &clientCode);
    // After a booked room check-out, in the room's order; announce as for AfterSave.
    void AfterRoomSave(const QString &billId, bool announce, const QString &clientCode);
    // The steps after a checkout the kept bill's look-up found booked (ordinary or room).
    void AfterBooked(const QString &billId);
    // A settled room bill is settled or parked no more, whatever the operator answers next.
    void StopSaving();
    // The bill on screen: the member, shop, amount due, lines, remark and salesman.
    KeptBillFace Face();
    // Saves the room's bill back to it (PRO_USR_ROOM_GOODSCOST).
    bool SaveRoomBill(const QString &billId);

    std::unique_ptr<TParvelReportStyle> m_report;
    BillPrintData m_print;
    bool m_shown = false;
    bool m_savingStopped = false;
    bool m_roomBillUnread = false;
    bool m_linesUnread = false; // the lines' columns got no answer at the last reset
    bool m_walkInUnread = false; // the walk-in customer's read at the last reset got no answer
    bool m_keyShift = false; // the next letter or symbol key is shifted
    bool m_keyCaps = false;
    LineEditWatch *m_watch = nullptr;
    SaleTotal *m_total = nullptr; // the lines' total, kept per change
    // The checkout (the sale and the room's check-out), the room bill saved back to the room,
    // and the suspension: each press whose save failed keeps its bill until it is found.
    KeptBill m_kept {this, {QStringLiteral("select * from VIW_PRINT_GOODSCOST where ID="), true}};
    KeptBill m_keptRoom {this, {QStringLiteral("select * from T_L_COST_HANGUP where ID=")}};
    KeptBill m_keptHangup {this, {QStringLiteral("select * from T_L_HANGUP_NEW where ID=")}};
};
