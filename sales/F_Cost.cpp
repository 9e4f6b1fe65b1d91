/*
 * Drives the goods sale dialog: a member step, a grid of sale lines and a panel of buttons for
 * either a plain bill or a room's bill. The constructor opens an empty line set, starts the member
 * step, takes the member's rate and may then load a suspended bill. From there changes to the
 * lines lead to CallSum, while a newly read member leads to a new rate and refreshed lines. Keys
 * are routed through FormKeyDown to the same buttons the mouse uses. Params carries the room,
 * member and suspension in, and FormClose empties those keys for the next opening.
 */
#include "sales/F_Cost.h"

#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/SqlText.h"
#include "sales/LineEditWatch.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleLines.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using platform::MemDataSet;

namespace {

// The commas at both ends make the search match whole names: ",PRICE," is found, while a column
// named RATE gives ",RATE," and is not, although DISCRATE ends with it.
const QString EditableColumns = QStringLiteral(",SCRPRICE,PRICE,QTY,DISCRATE,AMT,");

// Auto-default is switched off because a dialog would otherwise let Enter click one of these
// buttons, while FormKeyDown gives Enter its own meaning for each box.
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A compound edit can report an inner child as the sender, so descendants of the control count as
// well. A sender that is not a widget gives false.
bool within(QObject *sender, QWidget *control)
{
    auto *w = qobject_cast<QWidget *>(sender);
    return w && (w == control || control->isAncestorOf(w));
}

} // namespace

TfrmF_Cost::TfrmF_Cost(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("GOODSCOST"), QStringLiteral("CostClientID")})
    , T_L_YEWUYUAN_ID(member.T_L_YEWUYUAN_ID)
    , ReceiptPrinter(member.printer)
{
    // The receipt set-up picks the print view by this name.
    setObjectName(QStringLiteral("frmF_Cost"));
    setWindowTitle(QStringLiteral("商品消费"));
    buildControls();
    // The dialog border of the member step fixes the size the window has by then.
    resize(900, 640);

    // The grid must exist by now, hence buildControls first. The condition 1=2 returns no rows but
    // does bring the columns, which SetColReadonly needs further down.
    pDataD = CreateGridPkg(this, QStringLiteral("T_L_COSTD"), grdData);
    pDataD->DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), LastErrMsg);
    m_watch = new LineEditWatch(
        pDataD->qry, [this](int row, const QString &field) { dsDataChange(row, field); }, this);
    // Resets, edits, insertions and removals all lead to CallSum, so code that changes lines need
    // not ask for a new total itself.
    for (auto signal : {&MemDataSet::contentReset, &MemDataSet::stateChanged})
        connect(pDataD->qry, signal, this, &TfrmF_Cost::CallSum);
    for (auto signal : {&MemDataSet::rowInserted, &MemDataSet::rowRemoved, &MemDataSet::rowChanged})
        connect(pDataD->qry, signal, this, &TfrmF_Cost::CallSum);
    ClientRate = 1;
    edtCREATEDATE->setDateTime(QDateTime::currentDateTime());

    // The member step keeps ownership; this is only a borrowed pointer and must not be deleted
    // here.
    pClient = member.pClient.get();
    member.lblYEWUYUAN = nullptr;
    member.btnSelYeWuYuan = btnSelYeWuYuan;
    // Every member read re-rates the lines through the member's goods prices.
    connect(pClient->qry, &MemDataSet::contentReset, this, &TfrmF_Cost::cdsAfterOpen);
    for (KeptBill *kept : {&m_kept, &m_keptRoom, &m_keptHangup})
        kept->faceBy([this] { return Face(); });
    // Begin comes after the connection and the button are in place, so a member read during it
    // already reaches cdsAfterOpen. PrintMod is taken from the member step only afterwards.
    member.Begin();
    PrintMod = member.print.PrintMod;
    AfterClientLoaded();

    SetColReadonly();
    // The watch is attached once the rate and the columns are settled, and before a suspended bill
    // is loaded.
    m_watch->setAttached(true);
    // A probe without an answer only hides the suspend button; nothing is written by it.
    btnHangup->setVisible(TableExists(QStringLiteral("T_L_HANGUP_NEW")));
    // The phone state uses the key bHangup as well: without a suspension's ID there is
    // nothing to take back.
    const QString hangupId = Params->GetString(QStringLiteral("HangupID"));
    if (Params->GetInteger(QStringLiteral("bHangup")) == 1 && !hangupId.isEmpty())
        LoadHangup(hangupId);
    Params->Insert(QStringLiteral("FormMode"), QStringLiteral("Modal"));
}

// The destructor's body runs before members and child widgets are destroyed, so the line package
// goes while its grid still exists.
TfrmF_Cost::~TfrmF_Cost()
{
    delete pDataD;
}

void TfrmF_Cost::buildControls()
{
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setFooterVisible(true);
    grdData->setIndicatorWidth(30);
    grdData->setNewItemRowVisible(false);

    pmuOpe = new QMenu(this);
    pmuOpe->setObjectName(QStringLiteral("pmuOpe"));
    mnuDel = pmuOpe->addAction(QStringLiteral("删除选中行[&D]"));
    mnuDel->setObjectName(QStringLiteral("mnuDel"));
    mnuYEWUYUAN = pmuOpe->addAction(QStringLiteral("单行指定业务员[&Y]"));
    mnuYEWUYUAN->setObjectName(QStringLiteral("mnuYEWUYUAN"));
    connect(mnuDel, &QAction::triggered, this, &TfrmF_Cost::DelGoods);
    connect(mnuYEWUYUAN, &QAction::triggered, this, &TfrmF_Cost::mnuYEWUYUANClick);
    grdData->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so the viewport has to map
    // it; the table's own mapping would be off by its headers.
    connect(grdData->table(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmuOpe->popup(grdData->table()->viewport()->mapToGlobal(at)); });

    // Both panels are built whatever the mode, so their button pointers are set in either case.
    // The room panel stays hidden until SetRoom runs at the first show.
    grpSave = buildSavePanel();
    grpRoom = buildRoomPanel();
    grpRoom->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(buildGoodsBar());
    layout->addWidget(grdData, 1);
    layout->addWidget(grpSave);
    layout->addWidget(grpRoom);
}

// The keys named in the captions are plain text. FormKeyDown is what reacts to them, so a caption
// and its key must be changed together.
QWidget *TfrmF_Cost::buildGoodsBar()
{
    auto *bar = new QWidget(this);
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(0, 0, 0, 0);
    edtGoods = new QLineEdit(bar);
    edtGoods->setObjectName(QStringLiteral("edtGoods"));
    edtGoods->setToolTip(QStringLiteral("回车键直接查询（可用扫描枪直接扫入条码）"));
    edtGoods->setPlaceholderText(edtGoods->toolTip());
    btnFind = button(bar, "btnFind", QStringLiteral("查询(F3)"));
    btnDelSel = button(bar, "btnDelSel", QStringLiteral("删除选中行(DEL)"));
    btnEditQty = button(bar, "btnEditQty", QStringLiteral("修改数量(F4)"));
    btnPrice = button(bar, "btnPrice", QStringLiteral("修改价格信息(F5)"));
    edtQty = new controls::NumberEdit(bar);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->setValue(1);
    edtQty->setMaximumWidth(80);

    grid->addWidget(new QLabel(QStringLiteral("输入商品编码/名称/条码："), bar), 0, 0);
    grid->addWidget(edtGoods, 0, 1);
    grid->addWidget(btnFind, 0, 2);
    grid->addWidget(btnDelSel, 0, 3);
    auto *qty = new QHBoxLayout;
    qty->addWidget(new QLabel(QStringLiteral("修改选中行数量："), bar));
    qty->addWidget(edtQty);
    qty->addWidget(btnEditQty);
    qty->addStretch(1);
    qty->addWidget(btnPrice);
    grid->addLayout(qty, 1, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_Cost::btnFindClick);
    connect(btnDelSel, &QPushButton::clicked, this, &TfrmF_Cost::DelGoods);
    connect(btnEditQty, &QPushButton::clicked, this, &TfrmF_Cost::btnEditQtyClick);
    connect(btnPrice, &QPushButton::clicked, this, &TfrmF_Cost::btnPriceClick);
    return bar;
}

QWidget *TfrmF_Cost::buildSavePanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("grpSave"));
    edtCOSTAMT = new controls::NumberEdit(panel);
    edtCOSTAMT->setObjectName(QStringLiteral("edtCOSTAMT"));
    // The amount is for display only: it follows from the lines and cannot be typed over.
    edtCOSTAMT->setReadOnly(true);
    edtCOSTAMT->setDisplayFormat(QStringLiteral("0.##;-0.##"));
    edtCOSTAMT->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold;"));
    edtCREATEDATE = new controls::DateEdit(panel, true);
    edtCREATEDATE->setObjectName(QStringLiteral("edtCREATEDATE"));
    edtREMARK = new QLineEdit(panel);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    lblYEWUYUAN = new QLabel(panel);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    lblYEWUYUAN->setStyleSheet(QStringLiteral("color: red;"));

    btnReadCard = button(panel, "btnReadCard", QStringLiteral("读卡[F9]"));
    btnOK = button(panel, "btnOK", QStringLiteral("确定[F10]"));
    btnCancel = button(panel, "btnCancel", QStringLiteral("取消[&C]"));
    btnSelYeWuYuan = button(panel, "btnSelYeWuYuan", QStringLiteral("选择业务员[F6]"));
    btnHangup = button(panel, "btnHangup", QStringLiteral("挂单[F7]"));
    btnSanKe = button(panel, "btnSanKe", QStringLiteral("散客[F1]"));

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("消费金额："), panel), 0, 0);
    grid->addWidget(edtCOSTAMT, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("消费时间："), panel), 0, 2);
    grid->addWidget(edtCREATEDATE, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("备    注："), panel), 1, 0);
    grid->addWidget(edtREMARK, 1, 1, 1, 3);
    grid->addWidget(lblYEWUYUAN, 2, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnReadCard, btnSanKe, btnSelYeWuYuan, btnHangup})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_Cost::btnReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_Cost::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, &TfrmF_Cost::btnSelYeWuYuanClick);
    connect(btnHangup, &QPushButton::clicked, this, &TfrmF_Cost::btnHangupClick);
    connect(btnSanKe, &QPushButton::clicked, this, &TfrmF_Cost::btnSanKeClick);
    return panel;
}

QWidget *TfrmF_Cost::buildRoomPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("grpRoom"));
    btnRoomReadCard = button(panel, "btnRoomReadCard", QStringLiteral("读卡[F9]"));
    btnJieZhange = button(panel, "btnJieZhange", QStringLiteral("结账"));
    btnRoomCancel = button(panel, "btnRoomCancel", QStringLiteral("取消[&C]"));
    btnRoomSanKe = button(panel, "btnRoomSanKe", QStringLiteral("散客[F1]"));
    btnSaveRoom = button(panel, "btnSaveRoom", QStringLiteral("保存"));
    btnYWY = button(panel, "btnYWY", QStringLiteral("选择业务员[F6]"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {btnRoomReadCard, btnRoomSanKe, btnYWY})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton *b : {btnSaveRoom, btnJieZhange, btnRoomCancel})
        buttons->addWidget(b);

    // Reading a card, the walk-in customer and the salesman share their handlers with the other
    // panel; only saving and settling have their own here.
    connect(btnRoomReadCard, &QPushButton::clicked, this, &TfrmF_Cost::btnReadCardClick);
    connect(btnRoomSanKe, &QPushButton::clicked, this, &TfrmF_Cost::btnSanKeClick);
    connect(btnYWY, &QPushButton::clicked, this, &TfrmF_Cost::btnSelYeWuYuanClick);
    connect(btnSaveRoom, &QPushButton::clicked, this, &TfrmF_Cost::btnSaveRoomClick);
    connect(btnJieZhange, &QPushButton::clicked, this, &TfrmF_Cost::btnJieZhangeClick);
    connect(btnRoomCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    return panel;
}

// Works on the columns present at the time, so it has to run again if the grid gets new ones.
// column() gives a copy here, and the change takes effect only through setColumn. The menu entry
// for a line's salesman shows only when the lines have a field to hold him.
void TfrmF_Cost::SetColReadonly()
{
    for (int c = 0; c < grdData->columnCount(); ++c) {
        controls::GridColumn column = grdData->column(c);
        column.readOnly = !EditableColumns.contains(QLatin1Char(',') + column.fieldName.toUpper() + QLatin1Char(','));
        grdData->setColumn(c, column);
    }
    mnuYEWUYUAN->setVisible(pDataD->qry->findField(QStringLiteral("T_L_YEWUYUAN_ID")) >= 0);
}

// A window gets a show event each time it is shown again after being hidden. The flag keeps
// SetRoom and the focus change to the first one, so they do not run in the middle of a bill.
void TfrmF_Cost::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    SetRoom();
    edtGoods->setFocus();
}

// The mode is read from Params at each call and not stored, so changing RoomID while the form is
// open would switch the mode at once.
bool TfrmF_Cost::RoomMode() const
{
    return !Params->GetString(QStringLiteral("RoomID")).isEmpty();
}

// After a member read: the member's rate (the salesman of option TICHENG is taken by the
// member step itself).
void TfrmF_Cost::AfterClientLoaded()
{
    // Three outcomes: no member gives 1, a member gives his rate, and a rate that could not be
    // read gives an empty optional. The last also ends up as 1 in ClientRate, and only
    // m_rateUnread tells it from a true rate of 1.
    const std::optional<double> rate
        = member.HasClient() ? CostClientRate(pClient, AppInfo->GetString(BagKey::T_L_SHOP_ID)) : 1;
    // Lines priced without the member's rate would be saved at prices that are not his.
    // Told when a press would save (LinesRated).
    m_rateUnread = !rate;
    ClientRate = rate.value_or(1);
}

// When no card is read, the member, the rate and the lines stay as they are. Otherwise the rate is
// renewed before the lines are refreshed, or they would be worked out with the previous member's
// rate.
void TfrmF_Cost::btnReadCardClick()
{
    if (!member.ReadCard())
        return;
    AfterClientLoaded();
    RefreshAllRow();
}

// Bills still kept are dealt with first, and a refusal leaves the current member in place. The key
// -1 stands for the walk-in customer. Nothing is re-rated here; that is left to the contentReset
// connection made in the constructor.
void TfrmF_Cost::btnSanKeClick()
{
    if (!KeptBillsBeforeMemberChange(this))
        return;
    member.SelectClient(QStringLiteral("-1"));
}

// The base class sees the key first, and Key is read again afterwards, so a key it has set to 0
// matches nothing below. F1, F9 and Enter in the goods box are handled before the room check and
// so work in both modes.
void TfrmF_Cost::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // The key is used up even when the button cannot be clicked, so it does not go on to another
    // control. Visibility includes the parent panel: F7 does nothing while the suspend button is
    // hidden for want of its table.
    const auto press = [&Key](QPushButton *b) {
        Key = 0;
        if (b->isVisible() && b->isEnabled())
            b->click();
    };
    if (Key == Qt::Key_F1) {
        press(RoomMode() ? btnRoomSanKe : btnSanKe);
        return;
    }
    if (Key == Qt::Key_F9) {
        press(RoomMode() ? btnRoomReadCard : btnReadCard);
        return;
    }
    if (enter && sender == edtGoods) {
        Key = 0;
        btnFindClick();
        return;
    }
    // The amount and date boxes are compound edits, hence within() instead of comparing the sender
    // directly.
    if (enter && (within(sender, edtCOSTAMT) || within(sender, edtCREATEDATE) || within(sender, edtREMARK))) {
        press(btnOK);
        return;
    }
    if (RoomMode())
        return;
    switch (Key) {
    case Qt::Key_F10:
        press(btnOK);
        break;
    case Qt::Key_F3:
        press(btnFind);
        break;
    case Qt::Key_F4:
        press(btnEditQty);
        break;
    case Qt::Key_F5:
        press(btnPrice);
        break;
    case Qt::Key_F6:
        press(btnSelYeWuYuan);
        break;
    case Qt::Key_F7:
        press(btnHangup);
        break;
    case Qt::Key_Delete:
        // In a text box Delete edits the text: only elsewhere does it take the line away.
        if (!qobject_cast<QLineEdit *>(sender) && !qobject_cast<QAbstractSpinBox *>(sender)) {
            Key = 0;
            DelGoods();
        }
        break;
    default:
        break;
    }
}

void TfrmF_Cost::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    m_kept.drop();
    // Params outlives the form. A RoomID left behind would put the next opening into room mode,
    // and CostClientID would bring this member along. HangupID is not emptied here, since bHangup
    // 0 is enough to keep the constructor from loading it.
    for (const char *key : {"CostClientID", "RoomID", "LinkID", "RoomName", "AreaName", "RoomBillID"})
        Params->Insert(QString::fromLatin1(key), QString());
    Params->Insert(QStringLiteral("bHangup"), 0);
}
