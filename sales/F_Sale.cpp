/*
 * Builds the counter's sale window and handles its opening, reset, keys, running total and
 * closing. The constructor makes the widgets first, then the data packages bound to them, and then
 * the connections that send changes of the lines to CallSum. The first show event runs FormShow,
 * which resets the sale through FormInit before a preset member and the room are put on top. Both
 * grids show the lines in pDataD, while the bottom panel is bound to the member in pClient. An
 * opener passes its member and room through Params, and FormClose empties those entries again.
 */
#include "sales/F_Sale.h"
#include "sales/SaleTotal.h"

#include "controls/DisplayFormat.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/Config.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyRound.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/CardInputRules.h"
#include "reports/ParvelReportStyle.h"
#include "sales/LineEditWatch.h"
#include "sales/SaleCheckout.h"
#include "sales/SaleLines.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using platform::MemDataSet;

namespace {

// The commas at both ends let SetColReadonly look for a whole name, such as ",QTY,". Without them
// a column called RATE would match inside DISCRATE and become editable. A name added here must be
// in capitals, with a comma on both sides.
const QString SaleEditableColumns = QStringLiteral(",PRICE,SCRPRICE,QTY,DISCRATE,AMT,");
const QString SaleGoodsProcedure = QStringLiteral("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE");

// Returns the pointer with its own type, so that creating, naming and assigning fit in one
// expression. It serves actions and menus as well as widgets, since setObjectName is all it needs
// from W.
template <typename W> W *saleNamed(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton *saleButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = saleNamed(new QPushButton(caption, parent), name);
    // Inside a dialog, Enter would press an auto-default button, but here Enter ends an entry in
    // the goods or member box.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfrmF_Sale::TfrmF_Sale(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_report(std::make_unique<TParvelReportStyle>())
{
    setObjectName(QStringLiteral("frmF_Sale"));
    setWindowTitle(QStringLiteral("前台销售"));
    setWindowState(Qt::WindowMaximized);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Has to come before the rest: CreateGridPkg below takes grdData and SetClientCompBind takes
    // grpButtom, and both are made in here.
    buildBody();
    InitFormControls(this);
    SetupBillPrint(this, m_print, *m_report);
    PrintMod = m_print.PrintMod;

    pClient = new DBPkg(this);
    pClient->SetConn(SQLConn);
    SetClientCompBind();

    pDataD = CreateGridPkg(this, QStringLiteral("T_L_COSTD"), grdData);
    // Both grids work on the one set of lines, so an edit in either reaches the same total, and
    // PostLines has to commit both.
    BindGridToPkg(pDataD, grdList);
    Params->Insert(BagKey::ModalType, QStringLiteral("SPXF"));
    m_watch = new LineEditWatch(
        pDataD->qry, [this](int, const QString &field) { LineEdited(field); }, this);
    // Connected before CallSum below, so the total it shows has taken the change in.
    m_total = new SaleTotal(pDataD->qry, this);
    // These two signals share one signature and so fit in one list; the row signals are connected
    // one by one below. Between them a reset, an insertion, a removal and an edit all refresh the
    // total without the changing code having to ask.
    for (auto signal : {&MemDataSet::contentReset, &MemDataSet::stateChanged})
        connect(pDataD->qry, signal, this, &TfrmF_Sale::CallSum);
    connect(pDataD->qry, &MemDataSet::rowInserted, this, &TfrmF_Sale::CallSum);
    connect(pDataD->qry, &MemDataSet::rowRemoved, this, &TfrmF_Sale::CallSum);
    connect(pDataD->qry, &MemDataSet::rowChanged, this, &TfrmF_Sale::CallSum);
    // Given as a callback, so that a kept bill gets the sale as it stands when it asks and not as
    // it was at construction, before there were any lines.
    for (KeptBill *kept : {&m_kept, &m_keptRoom, &m_keptHangup})
        kept->faceBy([this] { return Face(); });
    resize(1024, 700);
}

TfrmF_Sale::~TfrmF_Sale()
{
    // The packages go while the child widgets still exist, since QWidget deletes its children
    // after this body has run. pTouch may still be null, which delete accepts.
    delete pClient;
    delete pDataD;
    delete pTouch;
}

void TfrmF_Sale::buildBody()
{
    pgcSale = saleNamed(new QTabWidget(this), "pgcSale");
    // Leaves no tabs to click: the page is changed from code, and FormClose stores the index of
    // the one in use.
    pgcSale->tabBar()->hide();
    tab1 = saleNamed(new QWidget, "tab1");
    grdData = saleNamed(new controls::GridView(tab1), "grdData");
    grdData->setMultiSelect(true);
    grdData->setFooterVisible(true);
    grdData->setIndicatorWidth(40);
    grdData->setNewItemRowVisible(false);
    auto *l1 = new QVBoxLayout(tab1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(grdData);
    pgcSale->addTab(tab1, QStringLiteral(" 【 标准模式 】 "));

    tab2 = buildTouchPage();
    pgcSale->addTab(tab2, QStringLiteral("【 触屏模式 】"));

    buildToolBar();
    grpKeyBoard = buildKeyboard();
    grpKeyBoard->hide();
    grpButtom = buildBottom();

    stbMain = saleNamed(new QStatusBar(this), "stbMain");
    stbMain->setSizeGripEnabled(false);
    stbShop = new QLabel(stbMain);
    stbUser = new QLabel(stbMain);
    stbRoom = new QLabel(stbMain);
    stbClock = new QLabel(stbMain);
    for (QLabel *panel : {stbShop, stbUser, stbRoom})
        stbMain->addWidget(panel, 1);
    stbMain->addPermanentWidget(stbClock);
    // The clock label stays blank until the first timeout, a second after the start. The timer is
    // a child of the window and ends with it.
    auto *clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this,
        [this] { stbClock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))); });
    clock->start();

    pmSale = saleNamed(new QMenu(this), "pmSale");
    mnuDelDetail = saleNamed(pmSale->addAction(QStringLiteral("删除单行明细")), "mnuDelDetail");
    mnuDelAll = saleNamed(pmSale->addAction(QStringLiteral("删除所有明细")), "mnuDelAll");
    pmSale->addSeparator();
    mnuSelYWY = saleNamed(pmSale->addAction(QStringLiteral("明细选择业务员")), "mnuSelYWY");
    mnuClearYWY = saleNamed(pmSale->addAction(QStringLiteral("明细清除业务员")), "mnuClearYWY");
    connect(mnuDelDetail, &QAction::triggered, this, &TfrmF_Sale::DelGoods);
    connect(mnuDelAll, &QAction::triggered, this, &TfrmF_Sale::mnuDelAllClick);
    connect(mnuSelYWY, &QAction::triggered, this, &TfrmF_Sale::mnuSelYWYClick);
    connect(mnuClearYWY, &QAction::triggered, this, &TfrmF_Sale::mnuClearYWYClick);
    // For a scrolling view the requested position is relative to the viewport, so it is mapped
    // through the viewport; mapping it through the table would shift the menu by the size of the
    // headers.
    grdData->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->table(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmSale->popup(grdData->table()->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barList);
    layout->addWidget(pgcSale, 1);
    layout->addWidget(grpKeyBoard);
    layout->addWidget(grpButtom);
    layout->addWidget(stbMain);
}

void TfrmF_Sale::buildToolBar()
{
    barList = saleNamed(new QToolBar(this), "barList");
    barList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barList->setStyleSheet(QStringLiteral("QToolButton { font-size: 12pt; padding: 6px 5px; }"));
    // One row of the table describes a whole command. The member pointer says which field of the
    // window receives the action, and a null slot leaves the connecting to the code after the
    // loop, as for btnExit.
    struct Command
    {
        QAction *TfrmF_Sale::*field;
        const char *name;
        const char *caption;
        void (TfrmF_Sale::*slot)();
    };
    const Command commands[] = {
        {&TfrmF_Sale::btnSelGoods, "btnSelGoods", "商品查询[&G]", &TfrmF_Sale::btnSelGoodsClick},
        {&TfrmF_Sale::btnCharge, "btnCharge", "会员充值[&C]", &TfrmF_Sale::btnChargeClick},
        {&TfrmF_Sale::btnNewClient, "btnNewClient", "新增会员[&N]", &TfrmF_Sale::btnNewClientClick},
        {&TfrmF_Sale::btnHangup, "btnHangup", "挂单[F10]", &TfrmF_Sale::btnHangupClick},
        {&TfrmF_Sale::btnGetHangup, "btnGetHangup", "取单[F11]", &TfrmF_Sale::btnGetHangupClick},
        {&TfrmF_Sale::btnJJ, "btnJJ", "寄件[&J]", &TfrmF_Sale::btnJJClick},
        {&TfrmF_Sale::btnQJ, "btnQJ", "取件[&Q]", &TfrmF_Sale::btnQJClick},
        {&TfrmF_Sale::btnJB, "btnJB", "交班[F12]", &TfrmF_Sale::btnJBClick},
        {&TfrmF_Sale::btnTouch, "btnTouch", "触屏模式[&T]", &TfrmF_Sale::btnTouchClick},
        {&TfrmF_Sale::btnExit, "btnExit", "退出[&E]", nullptr},
    };
    for (const Command &c : commands) {
        QAction *action = saleNamed(barList->addAction(QString::fromUtf8(c.caption)), c.name);
        // Must be done before the connection of btnExit below, which uses the field set here.
        this->*c.field = action;
        if (c.slot)
            connect(action, &QAction::triggered, this, c.slot);
    }
    connect(btnExit, &QAction::triggered, this, [this] { setModalResult(mrCancel); });
}

QWidget *TfrmF_Sale::buildBottom()
{
    auto *panel = saleNamed(new QWidget(this), "grpButtom");
    auto *grid = new QGridLayout(panel);

    edtBarcode = saleNamed(new QLineEdit(panel), "edtBarcode");
    edtBarcode->setPlaceholderText(QStringLiteral(" 商品编号/名称/条码"));
    edtClient = saleNamed(new QLineEdit(panel), "edtClient");
    edtClient->setPlaceholderText(QStringLiteral(" 会员读卡/姓名/手机"));
    // The keyboard button of each box is its first action, which F2 presses.
    btnBarcodeKey = saleNamed(edtBarcode->addAction(QStringLiteral("⌨"), QLineEdit::TrailingPosition), "btnBarcodeKey");
    btnClientKey = saleNamed(edtClient->addAction(QStringLiteral("⌨"), QLineEdit::TrailingPosition), "btnClientKey");
    btnBarcodeKey->setText(QStringLiteral("键盘"));
    btnClientKey->setText(QStringLiteral("键盘"));
    for (QLineEdit *box : {edtBarcode, edtClient})
        box->setMinimumHeight(32);
    connect(btnBarcodeKey, &QAction::triggered, this, &TfrmF_Sale::HideNum);
    connect(btnClientKey, &QAction::triggered, this, &TfrmF_Sale::HideNum);
    // A keyboard-wedge reader types the whole number within a few hundred milliseconds:
    // the entry is timed from its first character.
    connect(edtClient, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Length one also comes back when the cashier deletes down to a single character, so the
        // timing starts afresh there too. Clearing the box leaves tt as it was.
        if (text.size() == 1)
            tt = CardTickCount();
    });

    struct MemberField
    {
        controls::LineEdit *TfrmF_Sale::*field;
        const char *name;
        const char *caption;
    };
    const MemberField fields[] = {
        {&TfrmF_Sale::lblNAME, "lblNAME", "姓名："},
        {&TfrmF_Sale::lblT_L_CLIENTLEVEL_NAME, "lblT_L_CLIENTLEVEL_NAME", "级别："},
        {&TfrmF_Sale::lblAMT, "lblAMT", "余额："},
        {&TfrmF_Sale::lblJF, "lblJF", "积分："},
        {&TfrmF_Sale::lblCODE, "lblCODE", "卡号："},
        {&TfrmF_Sale::lblMOBILE, "lblMOBILE", "手机："},
    };
    auto *members = new QGridLayout;
    int i = 0;
    // Lays the fields out three to a row, with a caption and its box in two neighbouring columns.
    // The fifth field, lblCODE, has i = 4: row 4 / 3 = 1, caption in column (4 % 3) * 2 = 2 and
    // box in column 3.
    for (const MemberField &f : fields) {
        auto *edit = saleNamed(new controls::LineEdit(panel), f.name);
        // These boxes display the member's data, so they take neither typing nor focus, and Tab
        // passes them by on the way between the entry boxes.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFrame(false);
        // Wide enough for an 11-digit mobile number, a card number or a name of six characters
        // at 1024 px: a figure cut short is a wrong figure to the cashier.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000000")) + 8);
        this->*f.field = edit;
        members->addWidget(new QLabel(QString::fromUtf8(f.caption), panel), i / 3, (i % 3) * 2);
        members->addWidget(edit, i / 3, (i % 3) * 2 + 1);
        ++i;
    }

    lblYEWUYUAN = saleNamed(new QLabel(panel), "lblYEWUYUAN");
    lblYEWUYUAN->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    edtREMARK = saleNamed(new QLineEdit(panel), "edtREMARK");
    lblSumAmt = saleNamed(new QLabel(panel), "lblSumAmt");
    lblSumAmt->setStyleSheet(QStringLiteral("color: red; font-size: 22pt; font-weight: bold;"));

    btnJieZhang = saleButton(panel, "btnJieZhang", QStringLiteral("   结账       [空格键]"));
    btnJieZhang->setMinimumHeight(56);
    // The padding keeps the wide caption inside the border: a styled button has none of its own.
    btnJieZhang->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; padding: 0px 12px;"));
    btnSanKe = saleButton(panel, "btnSanKe", QStringLiteral("散客"));
    btnClient = saleButton(panel, "btnClient", QStringLiteral("读卡"));
    btnYeWuYuan = saleButton(panel, "btnYeWuYuan", QStringLiteral("整单业务员"));
    btnClearYWY = saleButton(panel, "btnClearYWY", QStringLiteral("×"));
    btnClearYWY->setToolTip(QStringLiteral("清除整单业务员"));
    btnSaveRoom = saleButton(panel, "btnSaveRoom", QStringLiteral("保存房间账单"));
    btnSaveRoom->hide();
    connect(btnJieZhang, &QPushButton::clicked, this, &TfrmF_Sale::btnJieZhangClick);
    connect(btnSaveRoom, &QPushButton::clicked, this, &TfrmF_Sale::btnSaveRoomClick);
    connect(btnSanKe, &QPushButton::clicked, this, &TfrmF_Sale::btnSanKeClick);
    connect(btnClient, &QPushButton::clicked, this, &TfrmF_Sale::btnClientClick);
    connect(btnYeWuYuan, &QPushButton::clicked, this, &TfrmF_Sale::btnYeWuYuanClick);
    connect(btnClearYWY, &QPushButton::clicked, this, &TfrmF_Sale::btnClearYWYClick);

    grid->addWidget(new QLabel(QStringLiteral("商品："), panel), 0, 0);
    grid->addWidget(edtBarcode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("会员："), panel), 1, 0);
    grid->addWidget(edtClient, 1, 1);
    auto *clientButtons = new QHBoxLayout;
    clientButtons->addWidget(btnClient);
    clientButtons->addWidget(btnSanKe);
    grid->addLayout(clientButtons, 1, 2);
    grid->addLayout(members, 0, 3, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("备    注："), panel), 2, 0);
    grid->addWidget(edtREMARK, 2, 1);
    auto *salesman = new QHBoxLayout;
    salesman->addWidget(btnYeWuYuan);
    salesman->addWidget(btnClearYWY);
    salesman->addWidget(lblYEWUYUAN, 1);
    grid->addLayout(salesman, 2, 2, 1, 2);
    grid->addWidget(lblSumAmt, 0, 4, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(btnJieZhang, 2, 4);
    grid->addWidget(btnSaveRoom, 2, 5);
    // Spare width is shared 2 to 3 between the entry boxes and the member's details; the other
    // columns have no stretch and keep the width they need.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    return panel;
}

void TfrmF_Sale::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // A window gets a show event again whenever it is shown after being hidden, and a second
    // FormShow would wipe the sale in progress. The flag is set before the call because FormInit
    // reads it to decide whether to attach the change handling.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmF_Sale::FormShow()
{
    stbShop->setText(QStringLiteral("当前门店：") + AppInfo->GetString(QStringLiteral("T_L_SHOP_NAME")));
    stbUser->setText(QStringLiteral("当前用户：") + AppInfo->GetString(QStringLiteral("UserName")));
    // The reset comes first because it loads the walk-in customer and empties the lines; run
    // later, it would throw away the preset member and the room's data.
    FormInit();
    AttachDataChange(true);
    const QString preset = Params->GetString(QStringLiteral("CostClientID"));
    // Replaces the walk-in customer that FormInit has just loaded. If this read fails, the sale
    // still opens and the reason is left in LastErrMsg.
    if (!preset.isEmpty())
        LoadClient(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(preset));
    SetRoom();
    SetColReadonly();
    RestorePage();
}

void TfrmF_Sale::SetClientCompBind()
{
    // Needs the panel and pClient to exist, hence its place in the constructor after both.
    BindGroupDataSource(grpButtom, pClient);
    BindDataFields(grpButtom);
}

void TfrmF_Sale::SetColReadonly()
{
    // Columns are read-only unless listed in SaleEditableColumns. A field "Qty" becomes ",QTY,",
    // is found and stays editable; "NAME" becomes ",NAME,", is not found and is locked.
    for (int c = 0; c < grdData->columnCount(); ++c) {
        controls::GridColumn column = grdData->column(c);
        column.readOnly
            = !SaleEditableColumns.contains(QLatin1Char(',') + column.fieldName.toUpper() + QLatin1Char(','));
        // The loop changes a copy of the column, so without this call the grid would keep its old
        // setting.
        grdData->setColumn(c, column);
    }
    // The two salesman entries of the line menu make sense when the lines have a field to hold
    // him. The test relies on the columns FormInit has fetched, so FormShow calls this method
    // after it.
    const bool lineSalesman = pDataD->qry->findField(QStringLiteral("T_L_YEWUYUAN_ID")) >= 0;
    mnuSelYWY->setVisible(lineSalesman);
    mnuClearYWY->setVisible(lineSalesman);
}

namespace {

QString WalkInSql()
{
    // The walk-in customer is an ordinary row of the member view with the fixed ID '-1', so the
    // rest of the sale treats him like any member. NOLOCK lets the read pass writers' locks, at
    // the price of possibly seeing uncommitted data.
    return QStringLiteral("select * from VIW_T_L_CLIENT WITH (NOLOCK) where ID='-1'");
}

} // namespace

void TfrmF_Sale::FormInit()
{
    // Detached while the lines, member and boxes are being emptied, so that the reset isn't taken
    // for the cashier's own changes.
    AttachDataChange(false);
    // The condition 1=2 matches no row: the answer brings the columns and an empty set of lines. A
    // failure is remembered in the flag and shows no box here.
    m_linesUnread = !pDataD->DBSQL(QStringLiteral("select * from T_L_COSTD WITH (NOLOCK) where 1=2"), LastErrMsg);
    m_walkInUnread = !LoadClient(WalkInSql());
    edtBarcode->clear();
    edtClient->clear();
    edtREMARK->clear();
    edtBarcode->setFocus();
    T_L_YEWUYUAN_ID.clear();
    T_L_YEWUYUAN_NAME.clear();
    lblYEWUYUAN->clear();
    lblYEWUYUAN->setToolTip(QString());
    // Before the first show the handling stays detached, and FormShow attaches it.
    if (m_shown)
        AttachDataChange(true);
    // Brings both total labels in line with the emptied sale, whichever signals the reset has
    // raised.
    CallSum();
}

bool TfrmF_Sale::LoadClient(const QString &sql)
{
    const bool read = pClient->DBSQL(sql, LastErrMsg);
    // Once a member has been read, the walk-in customer's failed read no longer matters, so
    // MemberForPress won't fetch him over that member. A failed read leaves the flag alone,
    // because it says nothing about the walk-in row.
    if (read)
        m_walkInUnread = false;
    return read;
}

bool TfrmF_Sale::MemberForPress()
{
    // The read is tried again when the flag is set, and success clears the flag, so later presses
    // go straight on to the test below.
    if (m_walkInUnread && !LoadClient(WalkInSql())) {
        ShowReadFailure(*pClient);
        return false;
    }
    // Reached when no read is outstanding: here there is simply no member row, and the cashier is
    // asked for a card instead of being told of a failed read.
    if (!pClient->qry->isActive() || pClient->IsNull()) {
        ShowWarnMsg(QStringLiteral("请先读卡！"));
        return false;
    }
    return true;
}

QString TfrmF_Sale::ClientID()
{
    // With no member row the result is an empty string, which differs from the walk-in customer's
    // '-1'.
    return pClient->IsNotNull() ? pClient->GetStr(QStringLiteral("ID")) : QString();
}

void TfrmF_Sale::PostLines()
{
    // The editors are committed before the post below; the other way round, the text still in an
    // open cell would miss it.
    for (controls::GridView *grid : {grdData, grdList}) {
        if (grid)
            grid->commitEdit();
    }
    MemDataSet *lines = pDataD->qry;
    // Posts a record that is being edited or inserted; in other states there is nothing to post,
    // and the total is still recomputed.
    if (lines->state() == platform::DataSetState::Edit || lines->state() == platform::DataSetState::Insert)
        lines->post();
    CallSum();
}

void TfrmF_Sale::CallSum()
{
    // Until the constructor has made m_total, the sale counts as zero.
    const qint64 total4 = m_total ? m_total->total4() : 0;
    // The total to the fen as the checkout charges it (halves away from zero), so that the
    // label and the amount due agree: 2.815 shows ¥2.82 and is charged 2.82.
    COSTAMT = FenToYuan(YuanToFenHalfAway(Total4ToDouble(total4)));
    const QString text = controls::formatFloat(QStringLiteral("¥,0.##;¥-,0.##"), COSTAMT);
    // The two labels are tested separately, so the total can be computed while either is missing.
    if (lblSumAmt)
        lblSumAmt->setText(text);
    if (lblTouchSum)
        lblTouchSum->setText(QStringLiteral("合计金额：") + text);
}

void TfrmF_Sale::ShowWarnMsg(const QString &Msg, const QString &)
{
    // The text reaches the message window through Params, so it must be there before the window
    // opens. The second argument is ignored, and a caption passed by a caller has no effect.
    Params->Insert(QStringLiteral("WaitMsg"), Msg);
    ShowModalByName(QStringLiteral("TfrmF_WaitClose"));
}

void TfrmF_Sale::ShowHintMsg(const QString &Msg, const QString &)
{
    Params->Insert(QStringLiteral("WaitMsg"), Msg);
    // Sets a hint apart from a warning, which goes through the same window without naming a
    // colour.
    Params->Insert(QStringLiteral("MsgColor"), QStringLiteral("green"));
    ShowModalByName(QStringLiteral("TfrmF_WaitClose"));
}

void TfrmF_Sale::HideNum()
{
    grpKeyBoard->setVisible(!grpKeyBoard->isVisible());
}

void TfrmF_Sale::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // The base class goes first and gets Key by reference, so the tests below see whatever it
    // leaves there.
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // The click is queued and runs after this key event is finished, so the checkout dialog
    // doesn't open in the middle of key handling. Key is left as it is, which lets the space go on
    // to the box. A hidden or disabled button, or a sale whose saving is stopped, makes the space
    // an ordinary character.
    if (Key == Qt::Key_Space && btnJieZhang->isVisible() && btnJieZhang->isEnabled() && !m_savingStopped) {
        // The blank still reaches the focused box.
        QTimer::singleShot(0, btnJieZhang, &QPushButton::click);
    } else if (enter && sender == edtBarcode) {
        // Zero marks the key as used up, so Enter has no further effect after the goods entry. It
        // is set before the call, which may open windows of its own.
        Key = 0;
        BarcodeKeyDown();
    } else if (enter && sender == edtClient) {
        Key = 0;
        ClientKeyDown();
    }
}

void TfrmF_Sale::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    WriteIniStr(
        ConfigFileName, QStringLiteral("Set"), QStringLiteral("PageIndex"), QString::number(pgcSale->currentIndex()));
    // Params outlives this window: a member or room left in it would be picked up by FormShow the
    // next time a sale is opened.
    for (const char *key : {"CostClientID", "RoomID", "LinkID", "RoomName", "AreaName", "RoomBillID"})
        Params->Insert(QString::fromLatin1(key), QString());
    Params->Insert(QStringLiteral("bHangup"), 0);
    m_kept.drop();
}
