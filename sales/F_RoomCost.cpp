/*
 * Shows the rooms as a board of panels and the open room bills as a list, and starts, continues,
 * moves or voids a bill from there. Both pages are filled by RefreshData, which runs on the first
 * show, on a timer, from the menu and after an action that succeeded. Actions talk to the other
 * forms through the shared Params: setRoomKeys writes the keys of the current row, openAndRefresh
 * runs the form and reloads on mrOk, and a guard object blanks the keys afterwards. A timed bill
 * has no form of its own to start it, so openTimedBill collects item and member itself and calls
 * the room's procedure.
 */
#include "sales/F_RoomCost.h"

#include "controls/GridView.h"
#include "controls/PanelBoard.h"
#include "dictionary/DDPackage.h"
#include "dictionary/GridStyle.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "platform/MemDataSet.h"
#include "platform/TimerClock.h"
#include "sales/JSCostSql.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Read once, when a board is constructed; changing it later does not move a living board to
// another clock.
platform::TimerClock *g_clock = nullptr;
// Each board ticks under an id of its own, clear of the main window's and the timed
// boards' timers, so that all may share one clock.
int g_nextTimerId = 2000;

// The keys a board action hands to the form it opens. Only the sale empties them on close;
// left behind, they would open the next sale of the front desk as a bill of that room.
class RoomKeysEmptiedAfter
{
public:
    // The copies are deleted because a second object would blank the keys as soon as it died,
    // perhaps before the form had read them.
    RoomKeysEmptiedAfter() = default;
    RoomKeysEmptiedAfter(const RoomKeysEmptiedAfter &) = delete;
    RoomKeysEmptiedAfter &operator=(const RoomKeysEmptiedAfter &) = delete;
    // As a destructor this covers every way out of the caller, cancelled pickers and failed calls
    // included. The keys are the six that setRoomKeys writes with a bill; a key added there
    // belongs here as well.
    ~RoomKeysEmptiedAfter()
    {
        for (const char *key : {"RoomID", "RoomName", "AreaName", "LINKID", "CostClientID", "CostJCClientID"})
            Params->Insert(QString::fromLatin1(key), QString());
    }
};

// Compared with the STATUS text the query returns, so it must match it exactly. It steers only the
// look of a panel; LabelClick tells a free room by its empty LINKID.
const QString FreeStatus = QStringLiteral("开单");
const QColor FreeColor(0, 185, 92);
const QColor BusyColor(255, 89, 89);

// The labels tile a square of 194 pixels that starts at 3, 3: the heights 26, 36, 24, 66 and 42
// add up to 194, and the third line is split into 90 for the bill type and 104 for the customer. A
// change to one height must move every label below it.
QList<controls::PanelLabel> roomLabels()
{
    using controls::PanelLabel;
    PanelLabel area {QStringLiteral("lblT_L_AREA_NAME"), QStringLiteral("T_L_AREA_NAME"), QRect(3, 3, 194, 26),
        QColor(181, 255, 218)};
    PanelLabel name {QStringLiteral("lblNAME"), QStringLiteral("NAME"), QRect(3, 29, 194, 36)};
    name.pointSize = 13;
    name.bold = true;
    PanelLabel type {QStringLiteral("lblCOSTTYPE"), QStringLiteral("COSTTYPE"), QRect(3, 65, 90, 24)};
    type.flags = Qt::AlignLeft | Qt::AlignVCenter;
    type.foreground = QColor(30, 90, 180);
    PanelLabel client {QStringLiteral("lblT_L_CLIENT_NAME"), QStringLiteral("T_L_CLIENT_NAME"), QRect(93, 65, 104, 24)};
    client.flags = Qt::AlignRight | Qt::AlignVCenter;
    PanelLabel remark {QStringLiteral("lblREMARK"), QStringLiteral("REMARK"), QRect(3, 89, 194, 66)};
    remark.flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    remark.pointSize = 9;
    remark.foreground = QColor(90, 90, 90);
    PanelLabel status {QStringLiteral("lblSTATUS"), QStringLiteral("STATUS"), QRect(3, 155, 194, 42), BusyColor,
        QColor(255, 255, 255)};
    status.pointSize = 13;
    status.bold = true;
    return {area, name, type, client, remark, status};
}

// Rows count from zero. An unknown field or a row out of range gives an empty string, which
// callers cannot tell from an empty value; LabelClick would therefore take a room for free if
// LINKID were not among the fields.
QString rowText(DBPkg *data, int row, const char *field)
{
    platform::MemDataSet *rows = data->qry;
    const int col = rows->findField(QLatin1String(field));
    return col < 0 || row < 0 || row >= rows->recordCount() ? QString() : rows->valueAt(row, col).toString();
}

} // namespace

void SetRoomCostClock(platform::TimerClock *clock)
{
    g_clock = clock;
}

// Takes the plain grid first and gives up width for the scroll bar only when the rooms overflow
// the page. With panels of 200 by 200, a page of 1010 by 680 and a bar of 17, the plain grid has 5
// columns; 16 rooms need 4 lines, 800 pixels, so the columns become 993 / 200 = 4. The plain grid
// must have at least one column, as it is divided by below.
QSize RoomBoardGrid(const QSize &page, const QSize &panel, int rooms, int scrollBarWidth)
{
    QSize grid = controls::PanelBoardGrid(page, panel, 10, 10);
    const int panelWidth = std::max(1, panel.width());
    // Division rounded up: 9 rooms in 4 columns give (9 + 3) / 4 = 3 lines, and no rooms give 0. A
    // negative count is taken as none.
    const int lines = (std::max(0, rooms) + grid.width() - 1) / grid.width();
    // Fewer columns only make more lines: the bar, once needed, stays.
    if (lines * panel.height() > page.height())
        grid.setWidth(std::clamp((page.width() - scrollBarWidth) / panelWidth, 1, grid.width()));
    return grid;
}

// Builds both pages first, then the packages that feed them, and starts the timer last. No rows
// are read here; that waits for the first show. The clock of its own is made even when a shared
// one is set, and is then simply not started.
TfrmF_RoomCost::TfrmF_RoomCost(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_ownClock(new platform::TimerClock(this))
    , m_timerId(g_nextTimerId++)
{
    setObjectName(QStringLiteral("frmF_RoomCost"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    setWindowTitle(QStringLiteral("房台消费"));

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("tab1"));
    tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab2"));
    pgcMain->addTab(tab1, QStringLiteral("房台消费"));
    pgcMain->addTab(tab2, QStringLiteral("待结账单"));

    grdData = new controls::PanelBoard(tab1);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setLabels(roomLabels());
    grdData->setFrameShape(QFrame::NoFrame);
    // A free room shows its state in green and no customer; a room in use in red with
    // its customer and bill type.
    grdData->setLabelStyler([this](int row, controls::PanelLabel &label) {
        // The row's state is looked up at each call, so a reload needs no new styler.
        const bool free = rowText(pData, row, "STATUS") == FreeStatus;
        if (label.name == QLatin1String("lblSTATUS"))
            label.background = free ? FreeColor : BusyColor;
        else if (label.name == QLatin1String("lblCOSTTYPE") || label.name == QLatin1String("lblT_L_CLIENT_NAME"))
            label.visible = !free;
    });
    // A hidden page is not resized with the window: it takes its size when it shows again.
    tab1->installEventFilter(this);
    auto *boardLayout = new QVBoxLayout(tab1);
    boardLayout->setContentsMargins(0, 0, 0, 0);
    boardLayout->addWidget(grdData);

    grdList = new controls::GridView(tab2);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->setReadOnly(true);
    btnDetail = new QPushButton(QStringLiteral("详情"), tab2);
    btnDetail->setObjectName(QStringLiteral("btnDetail"));
    btnChangeRoom = new QPushButton(QStringLiteral("换台"), tab2);
    btnChangeRoom->setObjectName(QStringLiteral("btnChangeRoom"));
    btnDelete = new QPushButton(QStringLiteral("作废"), tab2);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnDetail, btnChangeRoom, btnDelete}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *listLayout = new QVBoxLayout(tab2);
    listLayout->addWidget(grdList, 1);
    listLayout->addLayout(buttons);

    pmuRoom = new QMenu(this);
    pmuRoom->setObjectName(QStringLiteral("pmuRoom"));
    mnuRefresh = pmuRoom->addAction(QStringLiteral("刷新"));
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    // Both views share one menu. Each connection captures its own view, because the point arrives
    // in that view's coordinates and popup wants screen coordinates.
    for (QWidget *grid : {static_cast<QWidget *>(grdData), static_cast<QWidget *>(grdList)}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &at) { pmuRoom->popup(grid->mapToGlobal(at)); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcMain);
    resize(1000, 680);

    connect(grdData, &controls::PanelBoard::labelClicked, this, &TfrmF_RoomCost::LabelClick);
    connect(mnuRefresh, &QAction::triggered, this, &TfrmF_RoomCost::RefreshData);
    connect(btnDetail, &QPushButton::clicked, this, &TfrmF_RoomCost::btnDetailClick);
    connect(btnChangeRoom, &QPushButton::clicked, this, &TfrmF_RoomCost::btnChangeRoomClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmF_RoomCost::btnDeleteClick);

    InitFormControls(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    // The label styler reads pData, so the board gets its rows only now that pData is set.
    grdData->setDataSet(pData->qry);
    pList = CreateGridPkg(this, QStringLiteral("T_L_ROOM_IN_USE"), grdList);

    m_clock = g_clock ? g_clock : m_ownClock;
    connect(m_clock, &platform::TimerClock::tick, this, [this](int id) {
        // A shared clock sends each tick to all its listeners; without this test the board would
        // also reload on the timers of other windows.
        if (id == m_timerId)
            RefreshData();
    });
    m_clock->start(m_timerId, RefreshMs);
}

TfrmF_RoomCost::~TfrmF_RoomCost()
{
    // A shared clock outlives the board, so its timer must be stopped here too, for a board
    // destroyed without passing through FormClose.
    m_clock->stop(m_timerId);
}

void TfrmF_RoomCost::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_shown)
        return;
    // Set before the load, so that another show event arriving meanwhile does not begin a second
    // one.
    m_shown = true;
    pgcMain->setCurrentIndex(0);
    SetSize();
    RefreshData();
}

bool TfrmF_RoomCost::eventFilter(QObject *watched, QEvent *event)
{
    // The page already has its new size when the resize event arrives, so SetSize can read it. The
    // event is not consumed and goes on to the base class.
    if (watched == tab1 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        SetSize();
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_RoomCost::SetSize()
{
    // The event filter is installed before pData is made, so an early call may find it null; the
    // page is then laid out for no rooms.
    const platform::MemDataSet *rooms = pData ? pData->qry : nullptr;
    const int count = rooms && rooms->isActive() ? rooms->recordCount() : 0;
    const int bar = grdData->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdData->verticalScrollBar());
    const QSize grid = RoomBoardGrid(tab1->size(), grdData->panelSize(), count, bar);
    grdData->setGrid(grid.width(), grid.height());
}

// Runs one stored query into data and puts the cursor back by ID, since the row number may have
// changed. A failure shows its box and returns without touching the cursor.
void TfrmF_RoomCost::reload(DBPkg *data, const QString &sqlCode)
{
    platform::MemDataSet *rows = data->qry;
    const QString current = rows->isActive() && !rows->isEmpty() ? rowText(data, rows->recNo(), "ID") : QString();
    // SysSQLArgs is shared by all callers, so it is cleared before each use; an argument left by
    // an earlier call would go along with this one.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), sqlCode);
    QString error;
    if (!OpenSysSQL(data, *SysSQLArgs, error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    if (!current.isEmpty())
        rows->locate(QStringLiteral("ID"), current);
}

void TfrmF_RoomCost::RefreshData()
{
    // The two loads are independent: when the first fails and has shown its box, the second still
    // runs.
    reload(pData, QStringLiteral("PRO_USR_GET_T_L_ROOM_ONLINE"));
    reload(pList, QStringLiteral("PRO_USR_GET_T_L_ROOM_INUSE"));
    SetSize(); // the number of rooms decides whether the scroll bar takes a column
}

// Works on the current row of data, so the caller must have set it. Without a bill, LINKID and the
// two client keys keep whatever they held, which is why OpenFreeRoom blanks LINKID itself.
void TfrmF_RoomCost::setRoomKeys(DBPkg *data, bool withBill)
{
    const int row = data->qry->recNo();
    Params->Insert(QStringLiteral("RoomID"), rowText(data, row, "ID"));
    Params->Insert(QStringLiteral("RoomName"), rowText(data, row, "NAME"));
    Params->Insert(QStringLiteral("AreaName"), rowText(data, row, "T_L_AREA_NAME"));
    if (!withBill)
        return;
    const QString client = rowText(data, row, "T_L_CLIENT_ID");
    Params->Insert(QStringLiteral("LINKID"), rowText(data, row, "LINKID"));
    Params->Insert(QStringLiteral("CostClientID"), client);
    Params->Insert(QStringLiteral("CostJCClientID"), client);
}

bool TfrmF_RoomCost::openAndRefresh(const QString &formClass)
{
    // Lives until the return, so the keys are there while the form is open and are blanked after a
    // cancel as well as after a saved bill.
    const RoomKeysEmptiedAfter emptied;
    if (!ShowModalByName(formClass) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return false;
    RefreshData();
    return true;
}

void TfrmF_RoomCost::LabelClick(int row, const QString &label)
{
    if (row < 0 || row >= pData->qry->recordCount())
        return;
    // setRoomKeys reads the current row, so the clicked panel is made current before anything is
    // opened.
    pData->qry->setRecNo(row);
    if (rowText(pData, row, "LINKID").isEmpty()) {
        // A free room opens through its state label only; the operator picks the bill kind.
        if (label != QLatin1String("lblSTATUS"))
            return;
        if (!ShowModalByName(QStringLiteral("TfrmF_ChooseCostType")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
            return;
        OpenFreeRoom(row, Params->GetInteger(QStringLiteral("RoomCostType")));
        return;
    }
    static const QStringList billLabels = {QStringLiteral("lblNAME"), QStringLiteral("lblREMARK"),
        QStringLiteral("lblT_L_CLIENT_NAME"), QStringLiteral("lblCOSTTYPE")};
    // The area and state labels of a room in use do nothing.
    if (!billLabels.contains(label))
        return;
    const QString type = rowText(pData, row, "COSTTYPE");
    QString formClass;
    if (type == QStringLiteral("商品消费"))
        formClass = QStringLiteral("TfrmF_Sale");
    else if (type == QStringLiteral("计次消费"))
        formClass = QStringLiteral("TfrmF_CostJC");
    else if (type == QStringLiteral("计时消费"))
        formClass = QStringLiteral("TfrmF_JSCost_Room");
    else
        return;
    setRoomKeys(pData, true);
    openAndRefresh(formClass);
}

void TfrmF_RoomCost::OpenFreeRoom(int row, int costType)
{
    // Checked here again because this method is public and can be called without LabelClick.
    if (row < 0 || row >= pData->qry->recordCount() || costType < 1 || costType > 3)
        return;
    pData->qry->setRecNo(row);
    setRoomKeys(pData, false);
    // An empty LINKID marks a new bill; one left from another room would tie the form to that
    // room's bill.
    Params->Insert(QStringLiteral("LINKID"), QString());
    Params->Insert(QStringLiteral("RoomCostType"), costType);
    if (costType == 1) {
        Params->Insert(BagKey::ModalType, QStringLiteral("GOODSCOST"));
        openAndRefresh(QStringLiteral("TfrmF_Sale"));
    } else if (costType == 2) {
        Params->Insert(BagKey::ModalType, QStringLiteral("JCCOST"));
        openAndRefresh(QStringLiteral("TfrmF_CostJC"));
    } else {
        openTimedBill();
    }
}

// A timed bill starts on the room: the item, then the member, then the room's procedure.
void TfrmF_RoomCost::openTimedBill()
{
    // Covers the early returns below, so a cancelled picker leaves no room keys behind.
    const RoomKeysEmptiedAfter emptied;
    // An opening whose answer was lost may have started the bill all the same: it is looked
    // up before the pickers, and opened, when it must, under its own ID.
    if (!m_kept.pressGoesOn([this](const QString &) { RefreshData(); }))
        return;
    // Taken into a local before the pickers open, since they work through the same Params.
    const QString room = Params->GetString(QStringLiteral("RoomID"));
    Params->Insert(BagKey::ModalType, QStringLiteral("JSCOST"));
    if (!ShowModalByName(QStringLiteral("TfrmF_SelGoods_JS")) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    const QString item = Params->GetString(QStringLiteral("T_L_GOODS_JS_ID"));
    const QString card = AccOpt->GetInteger(QStringLiteral("JSCostPass")) == 1 ? QStringLiteral("TfrmF_CardInputPass")
                                                                               : QStringLiteral("TfrmF_CardInput");
    if (!ShowModalByName(card) || Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    KeptBillFace face;
    face.clientId = Params->GetString(QStringLiteral("T_L_CLIENT_ID"));
    // A kept opening found booked names the member by his card.
    if (!ReadVisitMemberCard(face.clientId, face.cardNo)) {
        // Nothing has been sent to the room's procedure yet, so no opening is kept for a later
        // press.
        ShowReadFailure(*QryPkg);
        return;
    }
    // Room and item complete the face before it is compared with the kept opening: another member,
    // room or item is a different bill and must not take over the kept ID.
    face.booked = {room, item};
    m_kept.forgetUnless(face);
    QString fresh;
    NewOrderedID(fresh);
    // The fresh ID serves only when no opening is kept. A repeat under the first ID lets the
    // look-up recognise a bill that was started although its answer was lost.
    const QString id = m_kept.idOr(fresh);
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("ID"), id);
    SysSQLArgs->Insert(QStringLiteral("T_L_CLIENT_ID"), face.clientId);
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_JS_ID"), item);
    SysSQLArgs->Insert(QStringLiteral("ROOMID"), room);
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_ROOM_JSCOST"));
    if (!RunSysSQLCheck(this, *SysSQLArgs, false)) {
        // Remembers the ID and what it was for, so that the next press begins with the look-up at
        // the top.
        m_kept.keep(id, {}, face);
        return;
    }
    // Forgotten once the bill is started, so that the next timed bill gets an ID of its own.
    m_kept.drop();
    RefreshData();
}

// The three list buttons ask this first: a list that failed to load, is empty or has no current
// row gives them nothing to work on.
bool TfrmF_RoomCost::listRow()
{
    platform::MemDataSet *rows = pList->qry;
    return rows->isActive() && !rows->isEmpty() && rows->recNo() >= 0;
}

void TfrmF_RoomCost::btnDetailClick()
{
    if (!listRow())
        return;
    // The keys come from the list's row, not from the room selected on the board, which may be
    // another one.
    setRoomKeys(pList, true);
    openAndRefresh(QStringLiteral("TfrmF_Sale"));
}

void TfrmF_RoomCost::btnChangeRoomClick()
{
    if (!listRow())
        return;
    // Only the room is handed over, without bill or client.
    setRoomKeys(pList, false);
    openAndRefresh(QStringLiteral("TfrmF_ChangeRoom"));
}

void TfrmF_RoomCost::btnDeleteClick()
{
    // The row is tested first, so that the question is not asked when there is nothing to void.
    if (!listRow() || !AskYesNo(QStringLiteral("确定作废此笔房台消费？")))
        return;
    SysSQLArgs->Clear();
    // In the list too, ID is the room's; the bill's own is LINKID.
    SysSQLArgs->Insert(QStringLiteral("RoomID"), rowText(pList, pList->qry->recNo(), "ID"));
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), QStringLiteral("PRO_USR_ROOM_DELETE"));
    if (RunSysSQLCheck(this, *SysSQLArgs, false))
        RefreshData();
}

void TfrmF_RoomCost::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    // The style keys count only while the list's table has the focus, so F5 and F6 elsewhere on
    // the form keep what the base class does with them.
    if (sender != grdList->table() || (Key != Qt::Key_F5 && Key != Qt::Key_F6))
        return;
    const QString module = QStringLiteral("T_L_ROOM_IN_USE");
    if (Key == Qt::Key_F5) {
        Key = 0;
        if (!SaveGridStyle(grdList, module))
            ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    Key = 0;
    Params->Insert(BagKey::ModName, module);
    if (ShowModalByName(QStringLiteral("TfrmF_SetStyle")) && Params->GetInteger(BagKey::ModalResult) == mrOk) {
        // The stored style is read again before it is applied, so that the grid gets what was just
        // set.
        RefreshStylePkg(module);
        ApplyGridStyle(grdList, module, false, false);
    }
}

void TfrmF_RoomCost::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // A closed board may live on, and its timer would go on querying every minute. The destructor
    // stops the same timer once more.
    m_clock->stop(m_timerId);
}
