/*
 * Runs the window of one phone call: it looks up the number, puts the member's row or a new one
 * into editors built from the dictionary, and reads history when a page is entered. The
 * constructor builds the frame, announces the window handle, opens the look-up and calls Refresh,
 * which picks between known member, failed look-up and new member. The choice is kept in bEdit,
 * which steers checking and stamping when the record is saved. Call state arrives as window
 * messages in event, and the row id taken there is what FormClose uses to store the remark.
 */
#include "members/F_ComingCall.h"

#include "controls/GridView.h"
#include "controls/MemoEdit.h"
#include "dictionary/BaseEditRules.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/LinkState.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/CallListQuery.h"
#include "members/F_T_L_CLIENTTools.h"
#include "members/MemberRecordEdit.h"
#include "platform/FormRegistry.h"
#include "platform/PhoneBoxDevice.h"
#include "platform/WindowMessages.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using platform::Value;

namespace {

// The same Params entry that the quick-dial list fills before it asks the main window to dial.
const QString ComingCallNumberKey = QStringLiteral("CallNumber");
const int CallBalanceHeight = 160;
const int RemarkHeight = 90;

// A null package, a closed data set and an empty result all count as no row, so callers need no
// checks of their own.
bool callPkgHasRow(DBPkg *pkg)
{
    return pkg && pkg->qry && pkg->qry->isActive() && !pkg->qry->isEmpty();
}

// Text that reads as a date-time is reformatted too: 2024-05-01T08:03:09 is shown as 2024-05-01
// 08:03:09. Whatever does not convert is shown as its own text.
QString timeText(const QString &key)
{
    const QVariant v = Params->GetValue(key);
    return v.canConvert<QDateTime>() && v.toDateTime().isValid()
        ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        : v.toString();
}

} // namespace

TfrmF_ComingCall::TfrmF_ComingCall(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_ComingCall"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    buildWindow();

    // The main window sends this window the call's state from now on.
    const platform::WindowHandle own = platform::HandleOf(this);
    platform::SendMessage(platform::HandleOf(platform::MainWindow()), platform::UM_CALLFORM, own, own);

    // These flags give the state at opening; later changes come through UM_TALKSTATE. A ringing
    // incoming call can be answered but not hung up, and once talking it is the reverse. An
    // outgoing call has no answer button and can be hung up unless bHangup is set.
    const bool callIn = Params->GetBool(QStringLiteral("bCallIn"));
    const bool talking = Params->GetBool(QStringLiteral("bTalkBegin"));
    btnAccept->setEnabled(!talking);
    if (callIn) {
        btnHangup->setEnabled(talking);
    } else {
        btnAccept->setVisible(false);
        btnHangup->setEnabled(!Params->GetBool(QStringLiteral("bHangup")));
    }
    const QString number = Params->GetString(ComingCallNumberKey);
    setWindowTitle((callIn ? QStringLiteral("来电") : QStringLiteral("去电")) + QStringLiteral("【号码：") + number
        + QStringLiteral("，时间：") + timeText(QLatin1String(callIn ? "CallInTime" : "CallOutTime"))
        + QStringLiteral("】"));

    pClient = new DBPkg(this);
    pClient->SetConn(SQLConn);
    QString error;
    // A failed select and a select without rows look alike to callPkgHasRow, so the failure is
    // remembered separately for Refresh.
    m_clientUnread = !pClient->DBSQL(ComingCallClientSql(number), error);

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    // Attached before MarkNotNullControls and SetValue, which both take the column dictionary from
    // pData->pDD.
    pData->SetDD(GetDDColPkg(ModName));
    pDD = GetBaseEditPkg(ModName);
    makeRecordControls();
    makeGrids();
    InitFormControls(this);
    MarkNotNullControls(this, pData->pDD);
    // Needs both steps before it: it queries through pDataJC, created in makeGrids, and sizes the
    // window from MaxX and MaxY, set in makeRecordControls.
    Refresh();
    pgc1->setCurrentIndex(0);
    // Connected only after the first page is selected, so opening the window runs no history
    // select.
    connect(pgc1, &QTabWidget::currentChanged, this, &TfrmF_ComingCall::pgc1Change);
}

TfrmF_ComingCall::~TfrmF_ComingCall()
{
    // A child object deleted by hand leaves its parent's child list, so the base destructor does
    // not delete it again. pDD is not in the list because it belongs to the cache.
    for (DBPkg *pkg : {pClient, pData, pDataJC, pCost, pCharge, pJF, pJFDH, pCall})
        delete pkg;
}

// Creates the fixed frame only. pnlClient stays empty here; its editors depend on the module's
// layout and are added by makeRecordControls.
void TfrmF_ComingCall::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    barTool = new QToolBar(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), barTool);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter in an editor would otherwise press an auto-default button, such as
        // save or hang-up.
        b->setAutoDefault(false);
        barTool->addWidget(b);
        return b;
    };
    btnSave = button("btnSave", "保存会员 [&S]");
    btnAccept = button("btnAccept", "接听通话[&A]");
    btnHangup = button("btnHangup", "挂断通话[&H]");
    btnExit = button("btnExit", "退出[&E]");
    layout->addWidget(barTool);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    tabInfo = new QWidget;
    tabInfo->setObjectName(QStringLiteral("tabInfo"));
    auto *info = new QVBoxLayout(tabInfo);
    info->setContentsMargins(0, 0, 0, 0);
    pnlClient = new QWidget(tabInfo);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    // Only this panel stretches; the balance and remark boxes below it have fixed heights, which
    // sizeWindow counts on.
    info->addWidget(pnlClient, 1);
    pnlButtom = new QGroupBox(QStringLiteral("计次项目余额"), tabInfo);
    pnlButtom->setObjectName(QStringLiteral("pnlButtom"));
    pnlButtom->setFixedHeight(CallBalanceHeight);
    auto *balance = new QVBoxLayout(pnlButtom);
    balance->setContentsMargins(2, 2, 2, 2);
    grdData = new controls::GridView(pnlButtom);
    grdData->setObjectName(QStringLiteral("grdData"));
    balance->addWidget(grdData);
    info->addWidget(pnlButtom);
    pnlRemark = new QGroupBox(QStringLiteral("本次通话备注，退出界面后自动保存"), tabInfo);
    pnlRemark->setObjectName(QStringLiteral("pnlRemark"));
    pnlRemark->setFixedHeight(RemarkHeight);
    auto *remark = new QVBoxLayout(pnlRemark);
    remark->setContentsMargins(2, 2, 2, 2);
    mmoCallRemark = new controls::MemoEdit(pnlRemark);
    mmoCallRemark->setObjectName(QStringLiteral("mmoCallRemark"));
    // The remark is the window's own text: it follows no data set.
    mmoCallRemark->setProperty("Tag", 10);
    remark->addWidget(mmoCallRemark);
    info->addWidget(pnlRemark);
    pgc1->addTab(tabInfo, QStringLiteral(" 会员信息 "));

    tabCost = gridPage("tabCost", &grdDataCost);
    pgc1->addTab(tabCost, QStringLiteral(" 消费记录 "));
    tabCharge = gridPage("tabCharge", &grdDataCharge);
    pgc1->addTab(tabCharge, QStringLiteral(" 充值记录 "));
    tabJF = gridPage("tabJF", &grdDataJF);
    pgc1->addTab(tabJF, QStringLiteral(" 积分记录 "));
    tabJFDH = gridPage("tabJFDH", &grdDataJFDH);
    pgc1->addTab(tabJFDH, QStringLiteral(" 积分兑换 "));
    tabCALL = gridPage("tabCALL", &grdDataCALL);
    // Differs from mmoCallRemark in case only: this box shows the stored remark of a row in the
    // call history, the other takes the text for the present call.
    mmoCallREMARK = new controls::MemoEdit(tabCALL);
    mmoCallREMARK->setObjectName(QStringLiteral("mmoCallREMARK"));
    mmoCallREMARK->setReadOnly(true);
    mmoCallREMARK->setFixedHeight(60);
    tabCALL->layout()->addWidget(mmoCallREMARK);
    pgc1->addTab(tabCALL, QStringLiteral(" 通话记录 "));
    layout->addWidget(pgc1, 1);

    connect(btnSave, &QPushButton::clicked, this, &TfrmF_ComingCall::btnSaveClick);
    connect(btnAccept, &QPushButton::clicked, this, &TfrmF_ComingCall::btnAcceptClick);
    connect(btnHangup, &QPushButton::clicked, this, &TfrmF_ComingCall::btnHangupClick);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
}

// Returns a page filled by one grid and hands the grid back through the pointer. The grid's name
// drops the first three characters of the page's name, so tabCost gives grdDataCost and the name
// must have at least three characters. The page has no parent until addTab takes it over.
QWidget *TfrmF_ComingCall::gridPage(const char *name, controls::GridView **grid)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    *grid = new controls::GridView(page);
    (*grid)->setObjectName(QStringLiteral("grdData") + QLatin1String(name + 3));
    layout->addWidget(*grid, 1);
    return page;
}

void TfrmF_ComingCall::makeRecordControls()
{
    BuildEditControls(this, pnlClient, pData, ModName, pDD);
    // Sets MaxX and MaxY, the extent of the placed editors. The panel's minimum size below and
    // sizeWindow later are derived from them, so this has to come first.
    LayoutEditControls(pDD, this, MaxX, MaxY);
    AddEditLabels(pDD, this, pnlClient);
    pnlClient->setMinimumSize(MaxX + 20, MaxY + 10);
    // Has to follow BuildEditControls: a look-up editor created after this loop would have no
    // button handler.
    for (auto *lookup : findChildren<TMycxDBLookupEdit *>())
        lookup->setOnButtonClick([this](TMycxDBLookupEdit *sender) { ChooseRecordLookup(sender, pData); });
}

// The table holds the addresses of the package members, so each package is stored straight into
// its field. A further history grid needs a row here, one in pgc1Change and an entry in the
// destructor's list.
void TfrmF_ComingCall::makeGrids()
{
    const struct
    {
        DBPkg **pkg;
        controls::GridView *grid;
        const char *module;
    } grids[] = {
        {&pDataJC, grdData, "T_L_LAST_JC"},
        {&pCost, grdDataCost, "RPT_T_L_COST"},
        {&pCharge, grdDataCharge, "RPT_T_L_CHARGE"},
        {&pJF, grdDataJF, "RPT_T_L_JF"},
        {&pJFDH, grdDataJFDH, "RPT_T_L_JFDH"},
        {&pCall, grdDataCALL, "RPT_T_L_CALL"},
    };
    for (const auto &g : grids) {
        *g.pkg = CreateGridPkg(this, QLatin1String(g.module), g.grid);
        g.grid->setReadOnly(true);
        g.grid->setIndicatorWidth(30);
    }
    // Waits for the loop, since pCall is null until its grid has been set up.
    BindControl(mmoCallREMARK, pCall->qry, QStringLiteral("REMARK"));
}

void TfrmF_ComingCall::sizeWindow()
{
    // Asks isVisibleTo because the window is not yet shown while the constructor runs, and plain
    // isVisible would then be false. With MaxX 600 and MaxY 300 the window becomes 660 wide and
    // 160 + 300 + 90 + 130 = 680 high, or 520 high when the balance box is hidden.
    const int balance = pnlButtom->isVisibleTo(this) ? pnlButtom->height() : 0;
    resize(MaxX + 60, balance + MaxY + RemarkHeight + 130);
}

QString TfrmF_ComingCall::clientId() const
{
    return RecordValue(pClient, QStringLiteral("ID")).toString();
}

void TfrmF_ComingCall::Refresh()
{
    QString error;
    if (callPkgHasRow(pClient)) {
        bEdit = true;
        // When several members share the number, the first row of the look-up is the one edited,
        // and its ID also selects the balances and history.
        pClient->qry->first();
        const QString id = QuotedStr(clientId());
        const bool opened = pData->DBSQL(QStringLiteral("select * from T_L_CLIENT where ID=") + id, error);
        // If the member's own row cannot be read, editing and saving are locked, so empty editors
        // cannot be stored in its place.
        pnlClient->setEnabled(opened);
        btnSave->setEnabled(opened);
        pDataJC->DBSQL(QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID=") + id, error);
    } else if (m_clientUnread) {
        // The caller's members are not known: he may be one of them, so no new record is
        // offered. The window of his next call looks him up again.
        bEdit = false;
        pnlClient->setEnabled(false);
        btnSave->setEnabled(false);
        pnlButtom->setVisible(false);
        ShowReadFailure(*pClient);
    } else {
        bEdit = false;
        if (!openNewMember()) {
            pnlClient->setEnabled(false);
            btnSave->setEnabled(false);
        }
        pnlButtom->setVisible(false);
    }
    // Stays last, because the branches above may hide the balance box and so change the height.
    sizeWindow();
}

bool TfrmF_ComingCall::openNewMember()
{
    QString error;
    // The condition 1=2 matches no row, yet it opens the data set with the table's columns, which
    // append needs.
    if (!pData->DBSQL(QStringLiteral("select * from T_L_CLIENT where 1=2"), error) || !pData->qry->append())
        return false;
    QString id;
    // The ID is given out now rather than at saving, so the row is complete when posted and
    // SetValue can pass the ID on in SelID.
    NewOrderedID(id);
    pData->qry->setValue(QStringLiteral("ID"), id);
    pData->qry->setValue(QStringLiteral("MOBILE"), Params->GetString(ComingCallNumberKey));
    // Kept posted while the operator types: the editors follow a posted row, and the save
    // writes it as an insert all the same.
    return pData->qry->post();
}

void TfrmF_ComingCall::pgc1Change(int index)
{
    const struct
    {
        QWidget *page;
        DBPkg *pkg;
        const char *view;
        const char *order;
    } pages[] = {
        {tabCost, pCost, "RPT_T_L_COST", "CREATEDATE"},
        {tabCharge, pCharge, "RPT_T_L_CHARGE", "CREATEDATE"},
        {tabJF, pJF, "RPT_T_L_JF", "CREATEDATE"},
        {tabJFDH, pJFDH, "RPT_T_L_JFDH", "CREATEDATE"},
        {tabCALL, pCall, "VIW_T_L_CALLRECORD", "BEGINDATE"},
    };
    // The history selects need a member ID from the look-up. Without one the pages stay empty and
    // nothing is run.
    if (!callPkgHasRow(pClient))
        return;
    // Pages are matched by widget, not by position, so tabs can be reordered freely. The
    // information page is not in the table and runs no select; a history page is read afresh each
    // time it is entered.
    QWidget *page = pgc1->widget(index);
    for (const auto &p : pages) {
        if (p.page != page)
            continue;
        QString error;
        // A failed select leaves the grid empty; one cut off at its time-out says so.
        const QueryTimeoutNotice notice;
        if (!p.pkg->DBSQL(ClientHistorySql(QLatin1String(p.view), clientId(), QLatin1String(p.order)), error))
            p.pkg->qry->close();
    }
}

bool TfrmF_ComingCall::CheckSave()
{
    return CheckRecordSave(this, pData, !bEdit);
}

void TfrmF_ComingCall::SetValue()
{
    if (bEdit)
        return; // StoreMemberRecord stamps an existing member where his stamps are empty
    SetRecordValue(pData, QStringLiteral("CREATEDATE"), Value(QDateTime::currentDateTime()));
    SetRecordValue(pData, QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
    // Leaves the new member's ID in the shared Params, where other code can pick it up.
    Params->Insert(BagKey::SelID, RecordValue(pData, QStringLiteral("ID")).toString());
    DBPkg *dd = pData->pDD;
    // Without dictionary rows, or without one of the three columns needed below, only the defaults
    // are skipped; the stamps above are already set.
    if (!callPkgHasRow(dd))
        return;
    const DefaultBags bags {Params, AppInfo, AccOpt};
    // Taken once, so that all defaults built from the time agree with each other.
    const QDateTime now = QDateTime::currentDateTime();
    platform::MemDataSet *rows = dd->qry;
    const int colField = rows->findField(QStringLiteral("COL"));
    const int typeField = rows->findField(QStringLiteral("TYPE"));
    const int defField = rows->findField(QStringLiteral("DEFVAL"));
    if (colField < 0 || typeField < 0 || defField < 0)
        return;
    for (int row = 0; row < rows->recordCount(); ++row) {
        const QString col = rows->valueAt(row, colField).toString().trimmed();
        const Value current = RecordValue(pData, col);
        // Null and empty text both count as empty. The stamps set above already count as filled
        // here. When DefaultValue returns nothing, the column keeps what it has.
        const bool empty = !current.hasValue() || current.toString().isEmpty();
        const auto value = DefaultValue(
            rows->valueAt(row, typeField).toString(), rows->valueAt(row, defField).toString(), empty, bags, now);
        if (value)
            SetRecordValue(pData, col, *value);
    }
}

void TfrmF_ComingCall::btnSaveClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, TipCaption);
        return;
    }
    // Follows the check, so a refused save puts no stamps or defaults into the row.
    SetValue();
    // bEdit turns true only once the row is stored. From then on another save skips SetValue and
    // is checked as an existing member; after a failure the next try still counts as new.
    if (StoreMemberRecord(pData, windowTitle(), true))
        bEdit = true;
}

void TfrmF_ComingCall::btnAcceptClick()
{
    // Disabled before the command goes out, so a second click cannot send it again. Hang-up is
    // enabled later, when UM_TALKSTATE reports the call as answered.
    btnAccept->setEnabled(false);
    platform::PhoneBox().SendCmd(platform::PhoneBoxDevice::CmdTakeLine);
}

void TfrmF_ComingCall::btnHangupClick()
{
    btnHangup->setEnabled(false);
    // Hanging up takes two device commands, sent in this order.
    platform::PhoneBox().SendCmd(platform::PhoneBoxDevice::CmdHangUp1);
    platform::PhoneBox().SendCmd(platform::PhoneBoxDevice::CmdHangUp2);
}

bool TfrmF_ComingCall::event(QEvent *event)
{
    // Other events go to the base class. Window messages end here and return true, even those that
    // neither branch below knows.
    if (event->type() != platform::WindowMessageEvent::eventType())
        return TfrmBaseFormStyle::event(event);
    auto *message = static_cast<platform::WindowMessageEvent *>(event);
    if (message->message() == platform::UM_TALKSTATE) {
        // A non-zero lParam allows hanging up; zero turns both buttons off.
        const bool answered = message->lParam() != 0;
        btnAccept->setEnabled(false);
        btnHangup->setEnabled(answered);
    } else if (message->message() == platform::UM_CALLRECORDID) {
        // The message only signals that the ID is ready. The sender must have put NewCallID into
        // Params before sending it.
        CallRecordID = Params->GetString(QStringLiteral("NewCallID"));
    }
    return true;
}

void TfrmF_ComingCall::saveRemark()
{
    const QString sql = CallRemarkUpdateSql(mmoCallRemark->toPlainText(), CallRecordID);
    // An empty statement means there is nothing to store, so the window closes without a query or
    // a message.
    if (sql.isEmpty())
        return;
    QString error;
    // What the operator typed would be gone without a word: the failure is told.
    if (!QryPkg->doSQL(sql, error))
        ShowError(QStringLiteral("本次通话备注保存失败，原因是：") + error, QStringLiteral("错误"));
}

void TfrmF_ComingCall::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Params outlives this window, so the number is blanked; a later reader could otherwise take
    // it for a current call. The remark is saved from here alone, so a way of closing that
    // bypasses FormClose would lose it.
    Params->Insert(ComingCallNumberKey, QString());
    saveRemark();
}
