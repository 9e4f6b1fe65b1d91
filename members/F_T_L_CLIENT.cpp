/*
 * Runs the window of one member: it finds the member, shows the record in controls generated from
 * the edit layout, then saves it or hands over to another member form. pClient holds the view row
 * that says who the member is, pData the table row being edited, both selected by the same ID.
 * Construction loads pClient first, then builds pages, record controls and grids, and only then
 * lets RefreshData fill them. Forms opened from here take arguments and return results through the
 * shared Params bag, so ModalResult is read right after each call. Anything that re-reads the
 * record passes through savePendingEdits first.
 */
#include "members/F_T_L_CLIENT.h"

#include "controls/ControlLookup.h"
#include "controls/GridView.h"
#include "controls/ImageBox.h"
#include "controls/LineEdit.h"
#include "dictionary/BaseEditRules.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/F_ImgView.h"
#include "dictionary/ListFilters.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/ReadOnlyControls.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "members/F_T_L_CLIENTTools.h"
#include "members/MemberRecordEdit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DataSetState;
using platform::MemDataSet;
using platform::Value;

namespace {

// The constructor reads this entry and FormClose empties it, so a member chosen for one opening
// does not carry over to the next.
const QString ClientSelIDKey = QStringLiteral("ClientSelID");
// Used for the panel's fixed height and again in sizeWindow, so the two stay equal.
const int ClientBalanceHeight = 170;

// True for an open set even when it has no rows; RefreshData tests for emptiness separately.
bool clientPkgOpen(DBPkg *pkg)
{
    return pkg && pkg->qry && pkg->qry->isActive();
}

bool clientEditing(MemDataSet *ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

// Empty without AppInfo, so toolClick then asks for the rights of an empty user.
QString signedInUserId()
{
    return AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
}

} // namespace

// May open the card dialog before any widget exists. When that dialog is cancelled pClient is
// never queried, yet the window is still built in full and RefreshData leaves it disabled.
TfrmF_T_L_CLIENT::TfrmF_T_L_CLIENT(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_T_L_CLIENT"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    SetDialogBorder(this);
    Params->Insert(BagKey::ModalType, QStringLiteral("EDITCLIENT"));

    pClient = new DBPkg(this);
    pClient->SetConn(SQLConn);
    const QString preset = Params->GetString(ClientSelIDKey).trimmed();
    if (!preset.isEmpty()) {
        LoadClient(preset);
    } else {
        ShowModalByName(QStringLiteral("TfrmF_CardInput"));
        if (Params->GetInteger(BagKey::ModalResult) == mrOk)
            LoadClient(Params->GetString(QStringLiteral("T_L_CLIENT_ID")));
    }

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    pData->SetDD(GetDDColPkg(ModName));
    pDD = GetBaseEditPkg(ModName);

    // The order matters: makeRecordControls needs pnlClient, hookRecordControls searches for the
    // controls just generated, and makeGrids needs the grids of the pages and creates pDataJC,
    // which RefreshData queries.
    buildWindow();
    makeRecordControls();
    hookRecordControls();
    makeGrids();
    InitFormControls(this);
    MarkNotNullControls(this, pData->pDD);
    if (ModuleRow(ModName) >= 0)
        setWindowTitle(ModuleValue(ModName, QStringLiteral("LBL")));

    RefreshData();
    pgc1->setCurrentIndex(0);
    // Connected only now, so tab changes made while the window is built reach no handler and no
    // history is read before the user turns to a page.
    connect(pgc1, &QTabWidget::currentChanged, this, &TfrmF_T_L_CLIENT::pgc1Change);
    setCardBoxes();
    if (QToolButton *jcChange = m_tools.value(QStringLiteral("btnJCChange")))
        jcChange->setVisible(TableExists(QStringLiteral("T_L_CHANGEJC"))); // unanswered: only the button hidden
}

// pDD is left out because the cached layout is not owned here. A package that was never created is
// still null, which delete accepts.
TfrmF_T_L_CLIENT::~TfrmF_T_L_CLIENT()
{
    for (DBPkg *pkg : {pClient, pData, pDataJC, pCost, pCharge, pJF, pJFDH, pCall, pCoupon, pService, pD1, pD2, pD3})
        delete pkg;
}

void TfrmF_T_L_CLIENT::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size of the record's layout, not that of its largest page.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    buildToolBar();
    layout->addWidget(barTool);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    tabClient = buildClientPage();
    pgc1->addTab(tabClient, QStringLiteral(" 会员信息 "));
    tabCost = buildCostPage();
    pgc1->addTab(tabCost, QStringLiteral(" 消费记录 "));
    tabCharge = buildGridPage(QStringLiteral("grdCharge"), &grdCharge);
    pgc1->addTab(tabCharge, QStringLiteral(" 充值记录 "));
    tabJF = buildGridPage(QStringLiteral("grdJF"), &grdJF);
    pgc1->addTab(tabJF, QStringLiteral(" 积分记录 "));
    tabJFDH = buildGridPage(QStringLiteral("grdJFDH"), &grdJFDH);
    pgc1->addTab(tabJFDH, QStringLiteral(" 积分兑换 "));
    tabCoupon = buildGridPage(QStringLiteral("grdCoupon"), &grdCoupon);
    pgc1->addTab(tabCoupon, QStringLiteral("优惠券"));
    tabService = buildServicePage();
    pgc1->addTab(tabService, QStringLiteral("服务记录"));
    tabCall = buildCallPage();
    pgc1->addTab(tabCall, QStringLiteral(" 通话记录 "));
    // The page is hidden, not left out, so its grid and memo exist when makeGrids binds them.
    pgc1->setTabVisible(pgc1->indexOf(tabCall), false);
    layout->addWidget(pgc1, 1);
}

void TfrmF_T_L_CLIENT::buildToolBar()
{
    barTool = new QWidget(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    for (const ClientTool &tool : ClientTools()) {
        auto *button = new QToolButton(barTool);
        button->setObjectName(QLatin1String(tool.button));
        button->setText(QString::fromUtf8(tool.caption));
        button->setAutoRaise(true);
        // The handler keeps a reference to the table entry, not a copy, so the entries must
        // outlive the window.
        connect(button, &QToolButton::clicked, this, [this, &tool] { toolClick(tool); });
        m_tools.insert(QLatin1String(tool.button), button);
        // The hash finds a button by name but has no order; this list keeps the order in which
        // flowToolBar places them.
        m_toolOrder.append(button);
    }
    btnExit = new QToolButton(barTool);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setText(QStringLiteral("退出[&E]"));
    btnExit->setAutoRaise(true);
    // The exit button goes into the order list only, so toolButton() does not find it.
    m_toolOrder.append(btnExit);
    connect(btnExit, &QToolButton::clicked, this, &QWidget::close);
}

// Seventeen operations do not fit the record's width in one row: they wrap into as many
// rows as it needs, so that every button is in sight without an overflow arrow. Answers
// the bar's height.
int TfrmF_T_L_CLIENT::flowToolBar(int width)
{
    constexpr int Margin = 4, Gap = 2, ExitGap = 12;
    int x = Margin, y = Margin, rowHeight = 0;
    for (QToolButton *button : std::as_const(m_toolOrder)) {
        // Before the window is shown Qt reports its children as hidden too. The second test keeps
        // those in the layout and skips only buttons hidden by an explicit call.
        if (button->isHidden() && button->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        const QSize size = button->sizeHint();
        int gap = button == btnExit ? ExitGap : 0;
        // With width 200 and x at 150, a button 50 wide needs 150 + 50 + 4 = 204, so it wraps to x
        // = 4; after a row 22 high, y goes from 4 to 28. The test on x keeps a button wider than
        // the bar from leaving an empty row before it.
        if (x > Margin && x + gap + size.width() + Margin > width) {
            x = Margin;
            y += rowHeight + Gap;
            rowHeight = 0;
            // The extra space before the exit button only separates it from a neighbour, so it is
            // dropped at the start of a row.
            gap = 0;
        }
        button->setGeometry(x + gap, y, size.width(), size.height());
        x += gap + size.width() + Gap;
        rowHeight = qMax(rowHeight, size.height());
    }
    // y is the top of the last row, so a single row of height 22 gives 4 + 22 + 4 = 30.
    const int height = y + rowHeight + Margin;
    barTool->setFixedHeight(height);
    return height;
}

QWidget *TfrmF_T_L_CLIENT::buildClientPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabClient"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlClient = new QWidget(page);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    // Only this panel has a stretch factor: it takes the height that the two fixed panels below
    // leave.
    layout->addWidget(pnlClient, 1);

    pnlJC = new QGroupBox(QStringLiteral("计次项目余额"), page);
    pnlJC->setObjectName(QStringLiteral("pnlJC"));
    pnlJC->setFixedHeight(ClientBalanceHeight);
    auto *jcLayout = new QVBoxLayout(pnlJC);
    jcLayout->setContentsMargins(2, 2, 2, 2);
    grdJC = new controls::GridView(pnlJC);
    grdJC->setObjectName(QStringLiteral("grdJC"));
    jcLayout->addWidget(grdJC);
    layout->addWidget(pnlJC);

    pnlButton = new QWidget(page);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    pnlButton->setFixedHeight(41);
    auto *buttons = new QHBoxLayout(pnlButton);
    buttons->setContentsMargins(8, 6, 8, 6);
    btnReadCard = new QPushButton(QStringLiteral("读卡[&C]"), pnlButton);
    btnReadCard->setObjectName(QStringLiteral("btnReadCard"));
    buttons->addWidget(btnReadCard);
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), pnlButton);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), pnlButton);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnCancel);
    layout->addWidget(pnlButton);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_T_L_CLIENT::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmF_T_L_CLIENT::btnReadCardClick);
    return page;
}

void TfrmF_T_L_CLIENT::makeRecordControls()
{
    BuildEditControls(this, pnlClient, pData, ModName, pDD);
    // Leaves the extent of the placed controls in MaxX and MaxY. sizeWindow computes the window
    // from them, so this has to run before RefreshData.
    LayoutEditControls(pDD, this, MaxX, MaxY);
    AddEditLabels(pDD, this, pnlClient);
    pnlClient->setMinimumSize(MaxX + 20, MaxY + 10);
}

// Finds the generated controls by type or by name, because the layout decides which fields exist.
// A field that is not in the layout is skipped.
void TfrmF_T_L_CLIENT::hookRecordControls()
{
    for (auto *lookup : findChildren<TMycxDBLookupEdit *>())
        lookup->setOnButtonClick([this](TMycxDBLookupEdit *sender) { cbxButtonClick(sender); });
    for (auto *image : findChildren<controls::ImageBox *>()) {
        // A scroll area receives its mouse events through the viewport, so the filter goes on
        // both; eventFilter climbs from there to the image box.
        image->installEventFilter(this);
        image->viewport()->installEventFilter(this);
    }
    if (auto *mobile = controls::findControl<QWidget>(this, QStringLiteral("edtMOBILE"))) {
        pmMobile = new QMenu(mobile);
        pmMobile->setObjectName(QStringLiteral("pmMobile"));
        const struct
        {
            const char *name;
            const char *caption;
            int tag;
        } items[] = {{"mnuLocal", "标记为本地号码", 0}, {"mnuNotLocal", "标记为外地号码", 1}};
        for (const auto &item : items) {
            QAction *a = pmMobile->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QLatin1String(item.name));
            // Copied because the handler runs long after the local items table is gone.
            const int tag = item.tag;
            connect(a, &QAction::triggered, this, [this, tag] { mnuMobileClick(tag); });
        }
        // Replaces the editor's own context menu with the marking menu.
        mobile->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(mobile, &QWidget::customContextMenuRequested, this,
            [this, mobile](const QPoint &at) { pmMobile->exec(mobile->mapToGlobal(at)); });
    }
    // The ID is the key by which the record is selected, so it can be seen but not typed over.
    if (auto *id = controls::findControl<QWidget>(this, QStringLiteral("edtT_L_CLIENT_ID")))
        id->setEnabled(false);
}

void TfrmF_T_L_CLIENT::setCardBoxes()
{
    // With IC cards the number comes from the card reader only.
    const bool icOnly = (AccOpt && AccOpt->GetInteger(QStringLiteral("UseIC")) == 1)
        || (AppInfo && AppInfo->GetInteger(QStringLiteral("OnlyIC")) == 1);
    if (auto *code = controls::findControl<QWidget>(this, QStringLiteral("edtCODE")); code && icOnly)
        SetControlReadOnly(code, true);
    // Either setting is enough to bring up the button, and a missing settings bag counts as the
    // setting being off.
    btnReadCard->setVisible(icOnly);
}

void TfrmF_T_L_CLIENT::sizeWindow()
{
    // isVisibleTo answers as if the window were shown; plain isVisible would be false during
    // construction and leave the panel's height out.
    const int balance = pnlJC->isVisibleTo(this) ? ClientBalanceHeight : 0;
    // A single, fixed border: the size follows the record layout and the balance panel.
    const int width = MaxX + 60;
    // flowToolBar also places the buttons, so each sizing lays out the bar again. For MaxX 700 and
    // MaxY 300 with the balance panel, one tool row of 30 and the button panel of 41, the window
    // is 760 wide and 170 + 300 + 41 + 30 + 130 = 671 high.
    setFixedSize(width, balance + MaxY + pnlButton->height() + flowToolBar(width) + 130);
}

// Taken from the view row and not from pData, so edits in the record cannot change which member is
// addressed.
QString TfrmF_T_L_CLIENT::clientId() const
{
    return RecordValue(pClient, QStringLiteral("ID")).toString();
}

// An ID without a row leaves pClient open but empty, which is why callers that depend on a member
// also test isEmpty().
bool TfrmF_T_L_CLIENT::LoadClient(const QString &id)
{
    return pClient->DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(id), LastErrMsg);
}

// pClient alone decides whether there is a member to edit. Without one the balance panel
// disappears, the record and the OK button are disabled and no select runs.
void TfrmF_T_L_CLIENT::RefreshData()
{
    bEdit = clientPkgOpen(pClient) && !pClient->qry->isEmpty();
    pnlJC->setVisible(bEdit);
    btnOK->setEnabled(bEdit);
    pnlClient->setEnabled(bEdit);
    if (bEdit) {
        const QString id = QuotedStr(clientId());
        const QueryTimeoutNotice notice;
        // The module name doubles as the name of the table that holds the record.
        if (!pData->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral(" where ID=") + id, LastErrMsg))
            pnlClient->setEnabled(false);
        pDataJC->DBSQL(QStringLiteral("select * from VIW_T_L_GOODS_JC_LAST where T_L_CLIENT_ID=") + id, LastErrMsg);
    }
    // Needed with or without a member, since showing or hiding the balance panel changes the
    // height.
    sizeWindow();
}

void TfrmF_T_L_CLIENT::btnReadCardClick()
{
    // The member read replaces the record: what was typed into it is not dropped unasked.
    if (!savePendingEdits())
        return;
    // Params is shared with the other forms, so the mode is set again for this opening.
    Params->Insert(BagKey::ModalType, QStringLiteral("EDITCLIENT"));
    ShowModalByName(QStringLiteral("TfrmF_CardInput"));
    if (Params->GetInteger(BagKey::ModalResult) != mrOk)
        return;
    if (LoadClient(Params->GetString(QStringLiteral("T_L_CLIENT_ID"))) && !pClient->qry->isEmpty())
        RefreshData();
}

// The checks run from the right, through the card rule, to the loaded member; the question about
// unsaved edits comes last, so nobody is asked to save for an operation that is then refused.
void TfrmF_T_L_CLIENT::toolClick(const ClientTool &tool)
{
    const QString right = QString::fromUtf8(tool.right);
    // A tool with an empty right is open to every user.
    if (!right.isEmpty() && !HasRight(signedInUserId(), right)) {
        ShowWarn(QString::fromUtf8(NoModuleRightMsg), TipCaption);
        return;
    }
    if (tool.cardOnly && AccOpt && AccOpt->GetInteger(QStringLiteral("CardReadOnly")) == 1) {
        ShowWarn(QStringLiteral("系统设置只允许刷卡操作！"), TipCaption);
        return;
    }
    if (!bEdit || !savePendingEdits())
        return;
    const QString id = clientId();
    // Some forms expect the card number and others the ID, as the tool's entry says. It is read
    // after the save.
    const QString preset = tool.presetIsCode ? RecordValue(pClient, QStringLiteral("CODE")).toString() : id;
    Params->Insert(QLatin1String(tool.presetKey), preset);
    ShowModalByName(QString::fromUtf8(tool.formClass));
    // The operation changed the member (balances, card number, shop): both his row of the
    // view, which the next operation presets from, and the record are read again. The
    // history pages keep what they read.
    if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
        LoadClient(id);
        pData->Refresh();
    }
}

bool TfrmF_T_L_CLIENT::savePendingEdits()
{
    MemDataSet *ds = pData->qry;
    // Without an open record there is nothing to lose, so the operation may go on.
    if (!ds || !ds->isActive())
        return true;
    // Must come before the change test: a value still sitting in an editor is not in the data set
    // yet and would be missed.
    commitEditors();
    // Two kinds of unsaved work count: a row still being edited, and changes already posted to the
    // data set but not stored.
    if (!clientEditing(ds) && ds->changeCount() == 0)
        return true;
    if (!AskYesNo(QStringLiteral("会员资料已修改，须先保存才能进行此操作。是否保存？"), TipCaption))
        return false;
    if (!CheckSave()) {
        ShowError(LastErrMsg, TipCaption);
        return false;
    }
    // Saves without the success message, because the operation the user asked for opens next.
    return storeRecord(false);
}

void TfrmF_T_L_CLIENT::cbxButtonClick(TMycxDBLookupEdit *Sender)
{
    ChooseRecordLookup(Sender, pData);
}

void TfrmF_T_L_CLIENT::imgDblClick(QWidget *Sender)
{
    MemDataSet *ds = pData->qry;
    // Posts a row still being edited before the viewer binds its own image control to the same
    // data set.
    if (ds->isActive() && clientEditing(ds))
        ds->post();
    QString field;
    MemDataSet *bound = nullptr;
    ControlBinding(Sender, &bound, &field);
    auto *viewer = new TfrmF_ImgView(this);
    viewer->setReleasedByCaller(true);
    // An image control without a bound field falls back to PIC.
    viewer->imgPIC->setDataField(ds, field.isEmpty() ? QStringLiteral("PIC") : field);
    viewer->exec();
    delete viewer;
}

void TfrmF_T_L_CLIENT::mnuMobileClick(int tag)
{
    // The mark goes into the record being edited and is stored with it on the next save.
    if (bEdit)
        SetRecordValue(pData, QStringLiteral("NOTLOCAL"), Value(tag));
}

bool TfrmF_T_L_CLIENT::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The event may come from the viewport inside an image box, so the search climbs the
        // parents and stops at this window.
        for (QObject *o = watched; o && o != this; o = o->parent()) {
            if (auto *image = qobject_cast<controls::ImageBox *>(o)) {
                imgDblClick(image);
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        for (auto it = m_gridModules.cbegin(); it != m_gridModules.cend(); ++it) {
            // The map holds every grid of the window, but only the tables given this filter in
            // makeGrids send their keys here. The key is consumed once handled.
            if ((key == Qt::Key_F5 || key == Qt::Key_F6) && watched == static_cast<QObject *>(it.key()->table())) {
                gridKey(it.key(), key);
                return true;
            }
        }
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// ---- save ------------------------------------------------------------------------

void TfrmF_T_L_CLIENT::commitEditors()
{
    for (const auto &[field, value] : TakePendingEdits(this, pData->qry))
        SetRecordValue(pData, field, value);
}

bool TfrmF_T_L_CLIENT::lostCardRefuses()
{
    // Reads the numbers from the record being edited and not from the view row, so a number just
    // entered is the one checked.
    return LostCardRefuses(RecordValue(pData, QStringLiteral("CODE")).toString(),
        RecordValue(pData, QStringLiteral("CARDBACKNO")).toString());
}

bool TfrmF_T_L_CLIENT::CheckSave()
{
    // The lost-card check runs only when the record checks pass, so LastErrMsg keeps the first
    // refusal.
    return CheckRecordSave(this, pData, false) && !lostCardRefuses();
}

bool TfrmF_T_L_CLIENT::storeRecord(bool announce)
{
    return StoreMemberRecord(pData, windowTitle(), announce);
}

void TfrmF_T_L_CLIENT::saveRecord()
{
    // The modal result is set only after a successful write; after a failure the user can correct
    // the record and try again.
    if (storeRecord(true))
        setModalResult(mrOk);
}

void TfrmF_T_L_CLIENT::btnOKClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, TipCaption);
        return;
    }
    saveRecord();
}

void TfrmF_T_L_CLIENT::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // The constructor treats a blank entry as no choice, so the next opening without a preset asks
    // for a card.
    Params->Insert(ClientSelIDKey, QString());
}
