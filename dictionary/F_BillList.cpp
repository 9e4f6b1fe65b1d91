/*
 * Lists the bills of the module named in Params, with their detail lines nested under each bill,
 * and runs the commands for new, cancel, export, style and print. The constructor builds the
 * widgets and data packages from the module's settings, but the first query waits for the first
 * show, when FormShow creates the find panel that MakeQueryString reads. Commands that act on one
 * bill first check a right and that rows exist, then take the BILLID of the grid's current row.
 * ModName is the shared key: it names the tables, the rights, the saved styles and the form opened
 * for a new bill.
 */
#include "dictionary/F_BillList.h"

#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/BaseReport.h"
#include "dictionary/DDPackage.h"
#include "dictionary/FindPanel.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/ListFilters.h"
#include "dictionary/LookupSelect.h"
#include "foundation/BagKeys.h"
#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "foundation/UserMessages.h"
#include "platform/WindowMessages.h"
#include "reports/ParvelReportStyle.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A tool bar shows an added widget through an action that wraps it, so visibility has to be set on
// that action; calling hide() on the button itself would not keep it off the bar.
void setBarItemVisible(QToolBar *bar, QWidget *item, bool visible)
{
    for (QAction *a : bar->actions()) {
        if (bar->widgetForAction(a) == item)
            a->setVisible(visible);
    }
}

} // namespace

// Builds the SQL that removes a bill, or returns an empty string when ModName fails the name
// check, which comes first because the name is joined into the text unquoted. For ModName "X" and
// bill "B1" it deletes B1 from X, then deletes from XD each row whose BILLID is no longer in X.
// The master row must go first: that is what turns its lines into orphans for the second delete,
// which also clears orphans left by other bills.
QString BillCancelBatch(const QString &ModName, const QString &BillID)
{
    if (!CheckSqlName(ModName))
        return {};
    return platform::TransactionBatchStart() + QStringLiteral("delete from ") + ModName
        + QStringLiteral(" where BILLID=") + QuotedStr(BillID) + QStringLiteral("; delete from ") + ModName
        + QStringLiteral("D where BILLID NOT IN (select BILLID from ") + ModName + QStringLiteral("); COMMIT");
}

TfrmF_BillList::TfrmF_BillList(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_report(std::make_unique<TParvelReportStyle>())
{
    setObjectName(QStringLiteral("frmF_BillList"));
    setWindowTitle(QStringLiteral("单据列表"));
    setWindowFlag(Qt::FramelessWindowHint);
    buildBody();
    InitFormControls(this);

    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    // SetupBillPrint works on m_print, so the module name goes in before the call and PrintMod and
    // the two packages are read back after it. pPrint and pPrintD are plain views of objects that
    // m_print owns and must not be deleted.
    m_print.PrintMod = ModName;
    SetupBillPrint(this, m_print, *m_report);
    PrintMod = m_print.PrintMod;
    pPrint = m_print.pPrint.get();
    pPrintD = m_print.pPrintD.get();
    ParamSelf.Insert(BagKey::ModName, ModName);
    // The list reads from the module's own table unless the module row gives a non-blank VIW. With
    // ModName "X" and VIW " V_X " the query runs on V_X, while cancelling still deletes from X.
    View = ModName;
    if (ModuleRow(ModName) >= 0) {
        setWindowTitle(ModuleValue(ModName, QStringLiteral("LBL")));
        const QString viw = ModuleValue(ModName, QStringLiteral("VIW")).trimmed();
        if (!viw.isEmpty())
            View = viw;
        EditForm = ModuleValue(ModName, QStringLiteral("EDITFORM")).trimmed();
        // Text that is not a number converts to 0, so the New button stays visible unless the
        // setting is exactly 1.
        if (ModuleValue(ModName, QStringLiteral("ISNOTINSERT")).toInt() == 1)
            setBarItemVisible(mngList, btnNew, false);
    }
    pData = CreateGridPkg(this, ModName, grdData);
    pDetail = CreateGridPkg(this, ModName + QStringLiteral("D"), grdDetail);
    // buildBody gives grdDetail no columns, so they are collected after CreateGridPkg has received
    // that grid. grdData then shows the detail rows under each bill by matching BILLID on both
    // sides.
    QList<controls::GridColumn> detailColumns;
    for (int c = 0; c < grdDetail->columnCount(); ++c)
        detailColumns.append(grdDetail->column(c));
    grdData->setDetail(pDetail->GetDS(), QStringLiteral("BILLID"), QStringLiteral("BILLID"), detailColumns);
}

// The packages are deleted here, while the grids they were created with still exist: child widgets
// are destroyed later, in the base destructor. pPrint and pPrintD are left to m_print.
TfrmF_BillList::~TfrmF_BillList()
{
    delete pData;
    delete pDetail;
}

void TfrmF_BillList::buildBody()
{
    mngList = new QToolBar(this);
    mngList->setObjectName(QStringLiteral("mngList"));
    mngList->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A null slot creates the button without a click handler, as for the buttons that open a menu
    // or are connected separately.
    auto button = [this](const char *name, const char *caption, void (TfrmF_BillList::*slot)()) {
        QToolButton *b = controls::AddBarButton(mngList, name, caption);
        if (slot)
            connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto menuItem = [this](QMenu *menu, const char *name, const char *caption, void (TfrmF_BillList::*slot)()) {
        QAction *a = controls::AddMenuItem(menu, name, caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    btnNew = button("btnNew", "新增[&A]", &TfrmF_BillList::btnNewClick);
    // Bills are changed in their own forms: the edit command has nothing to do here.
    btnEdit = button("btnEdit", "编辑[&E]", nullptr);
    setBarItemVisible(mngList, btnEdit, false);
    btnDelete = button("btnDelete", "撤销[&C]", &TfrmF_BillList::btnDeleteClick);
    btnRefresh = button("btnRefresh", "刷新[&R]", &TfrmF_BillList::btnRefreshClick);
    btnExport = button("btnExport", "导出[&D]", &TfrmF_BillList::btnExportClick);
    btnStyle = button("btnStyle", "样式[&S]", nullptr);
    auto *styleMenu = new QMenu(btnStyle);
    btnSaveStyle = menuItem(styleMenu, "btnSaveStyle", "保存当前样式", &TfrmF_BillList::btnSaveStyleClick);
    btnSetNowColStyle
        = menuItem(styleMenu, "btnSetNowColStyle", "设置当前列样式", &TfrmF_BillList::btnSetNowColStyleClick);
    btnSetStyleAll = menuItem(styleMenu, "btnSetStyleAll", "样式设计", &TfrmF_BillList::btnSetStyleAllClick);
    btnStyle->setMenu(styleMenu);
    btnStyle->setPopupMode(QToolButton::InstantPopup);
    btnPrint = button("btnPrint", "打印单据[&P]", nullptr);
    auto *printMenu = new QMenu(btnPrint);
    btnPrintPreview = menuItem(printMenu, "btnPrintPreview", "打印预览[&Y]", &TfrmF_BillList::btnPrintPreviewClick);
    btnPrintAll = menuItem(printMenu, "btnPrintAll", "直接打印[&P]", &TfrmF_BillList::btnPrintAllClick);
    btnPrint->setMenu(printMenu);
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    mngList->addSeparator();
    btnClose = button("btnClose", "退出[&Q]", nullptr);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mngList);
    pnlFind = new QGroupBox(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setAutoDefault(false);
    btnFind->resize(75, 25);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_BillList::btnFindClick);
    layout->addWidget(pnlFind);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setMultiSelect(true);
    grdData->setIndicatorWidth(30);
    layout->addWidget(grdData, 1);
    // This grid stays hidden and outside the layout. It serves as the holder of the detail column
    // definitions that the constructor copies into grdData.
    grdDetail = new controls::GridView(this);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    grdDetail->setReadOnly(true);
    grdDetail->setFooterVisible(false);
    grdDetail->hide();

    pmuRight = new QMenu(grdData);
    mnuExpand = pmuRight->addAction(QStringLiteral("全部展开[&C]"));
    mnuExpand->setObjectName(QStringLiteral("mnuExpand"));
    mnuCollaspe = pmuRight->addAction(QStringLiteral("全部收缩[&C]"));
    mnuCollaspe->setObjectName(QStringLiteral("mnuCollaspe"));
    connect(mnuExpand, &QAction::triggered, this, [this] { grdData->setAllMastersExpanded(true); });
    connect(mnuCollaspe, &QAction::triggered, this, [this] { grdData->setAllMastersExpanded(false); });
    // The table emits customContextMenuRequested only under this policy. The position it reports
    // is relative to the viewport, not to the table with its headers, hence the mapping through
    // viewport().
    grdData->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->table(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmuRight->exec(grdData->table()->viewport()->mapToGlobal(at)); });
}

// Checks the right named by ModName plus the suffix, so "X" and "_PRINT" ask for "X_PRINT". It
// shows the refusal itself, and callers simply stop on false.
bool TfrmF_BillList::allowed(const QString &suffix) const
{
    if (HasRight(AppInfo->GetString(BagKey::UserID), ModName + suffix))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

bool TfrmF_BillList::hasRows()
{
    platform::MemDataSet *ds = pData->GetDS();
    return ds->isActive() && !ds->isEmpty();
}

// Moves the dataset to the grid's current row before reading, because the two positions can
// differ. If the grid has no current row, the dataset's own record is used, so call hasRows()
// first. Although the grid allows several rows to be selected, one bill is returned.
QString TfrmF_BillList::currentBillID()
{
    platform::MemDataSet *ds = pData->GetDS();
    const int row = grdData->currentDataRow();
    if (row >= 0)
        ds->setRecNo(row);
    return ds->fieldByName(QStringLiteral("BILLID")).asString();
}

// Joins the select head for View, the conditions from the find panel and the module's ORDERBY,
// which must come last to be valid SQL. ORDERBY is added as stored, with no space or keyword
// supplied here. An empty result means there is no query to run, and callers test for it.
QString TfrmF_BillList::MakeQueryString()
{
    QString sql = ListSelectHead(View);
    if (sql.isEmpty())
        return {};
    sql += FindPanelSQL(pnlFind, ModName, true);
    if (ModuleRow(ModName) >= 0)
        sql += ModuleValue(ModName, QStringLiteral("ORDERBY"));
    return sql;
}

// Must follow ShowFindPanel, since it works on the lookup edits found in the panel at that moment.
// Each call adds another buttonClicked connection, so it should run once per set of controls. The
// edit's own F2 handling is turned off because its keys go through eventFilter to LookupEditKey.
void TfrmF_BillList::SetAllFKEdit()
{
    for (auto *edit : pnlFind->findChildren<controls::ButtonEdit *>()) {
        connect(edit, &controls::ButtonEdit::buttonClicked, this, [edit] { SelectLookupValue(edit, false); });
        edit->setF2PressesButton(false);
        edit->installEventFilter(this);
    }
}

// Applies the PROPERTY words of the module's find rows to the panel's controls: FOCUS gives the
// control the focus, RETURN makes Enter start the search. It does nothing when the rows are not
// loaded or either column is absent.
void TfrmF_BillList::SetFocusAndKeyDown()
{
    DBPkg *finds = GetListFindPkg(ModName);
    if (!finds || !finds->GetDS()->isActive())
        return;
    platform::MemDataSet *rows = finds->GetDS();
    const int col = rows->findField(QStringLiteral("COL")), property = rows->findField(QStringLiteral("PROPERTY"));
    if (col < 0 || property < 0)
        return;
    for (QWidget *control : pnlFind->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Dropping the three-letter prefix leaves the column name: "edtBILLID" gives "BILLID",
        // which is compared with COL regardless of case. A label can yield the same name, which is
        // why labels are excluded from the focus below.
        const QString name = control->objectName().mid(3);
        for (int row = 0; row < rows->recordCount(); ++row) {
            if (rows->valueAt(row, col).toString().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QString words = rows->valueAt(row, property).toString();
            // The words are matched by case and anywhere in the text, so one PROPERTY can hold
            // both. If several controls are marked FOCUS, the last one visited keeps it.
            if (words.contains(QLatin1String("FOCUS")) && pnlFind->isVisible() && !qobject_cast<QLabel *>(control)
                && control->isEnabled() && control->isVisible())
                control->setFocus();
            // Lookup edits are passed over because SetAllFKEdit has already given them this
            // filter, and their keys are handled differently.
            if (words.contains(QLatin1String("RETURN")) && qobject_cast<QLineEdit *>(control)
                && !qobject_cast<controls::ButtonEdit *>(control))
                control->installEventFilter(this);
        }
    }
}

bool TfrmF_BillList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Lookups are tested first, so Enter in a lookup goes to LookupEditKey and does not start the
    // search directly.
    if (auto *lookup = qobject_cast<controls::ButtonEdit *>(watched))
        return LookupEditKey(lookup, key);
    // Covers both the main and the keypad Enter. Returning true consumes the key, so the edit does
    // not handle it as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btnFind->click();
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_BillList::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (m_shown)
        return;
    // Show events recur when the form is hidden and shown again. The flag is set before FormShow
    // so that a further show event during the loading cannot build the panel and connect its
    // lookups twice.
    m_shown = true;
    // Applies when the list is a top-level window; embedded in a page, its size is left to the
    // parent.
    if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    FormShow();
}

void TfrmF_BillList::FormShow()
{
    const QueryTimeoutNotice notice;
    // The order matters: the panel's controls must exist before lookups are connected and before
    // MakeQueryString reads the conditions from them.
    ShowFindPanel(ModName, pnlFind);
    SetAllFKEdit();
    const QString sql = MakeQueryString();
    if (!sql.isEmpty() && pData->DBSQL(sql, LastErrMsg))
        FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
    // Loads the detail rows of the whole table, without the find conditions, and leaves the
    // matching to the grid through BILLID. The name is checked because it is joined into the SQL.
    if (CheckSqlName(ModName))
        pDetail->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral("D"), LastErrMsg);
    SetFocusAndKeyDown();
}

void TfrmF_BillList::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Tag holds the target of the closing message; zero means there is nobody to notify.
    if (Tag() != 0)
        platform::PostMessage(Tag(), UM_MAINCMD, 1, 1);
}

void TfrmF_BillList::btnFindClick()
{
    const QueryTimeoutNotice notice;
    const QString sql = MakeQueryString();
    if (!sql.isEmpty())
        pData->DBSQL(sql, LastErrMsg);
}

void TfrmF_BillList::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    if (!pData->SelfSQL.isEmpty())
        pData->Refresh();
}

void TfrmF_BillList::btnNewClick()
{
    if (!allowed(QStringLiteral("_NEW")))
        return;
    // These values are shared with the opened form through Params. An empty InBillID goes in, and
    // BillSaveUnknown is reset so that a value left by an earlier document cannot cause a reload
    // below.
    Params->Insert(QStringLiteral("InBillID"), QString());
    Params->Insert(BagKey::ModName, ModName);
    Params->Insert(QStringLiteral("BillSaveUnknown"), false);
    // The form is found by its class name, so ModName "F_X" opens "TfrmF_X".
    ShowModalByName(QStringLiteral("Tfrm") + ModName);
    // A document closed after a save whose outcome is unknown may be stored: the list shows
    // it, so that it is not entered again.
    if (Params->GetInteger(BagKey::ModalResult) == 1 || Params->GetBool(QStringLiteral("BillSaveUnknown"))) {
        const QueryTimeoutNotice notice;
        pData->Refresh();
        pDetail->Refresh();
    }
}

void TfrmF_BillList::btnDeleteClick()
{
    if (!allowed(QStringLiteral("_DELETE")) || !hasRows())
        return;
    if (!AskYesNo(QStringLiteral("确定要执行单据撤销操作？"), TipCaption, true))
        return;
    // The bill is read after the confirmation, from the row current at that time. An empty batch,
    // meaning a rejected module name, is reported as a failed cancel and nothing is sent.
    const QString batch = BillCancelBatch(ModName, currentBillID());
    if (batch.isEmpty() || !QryPkg->doSQL(batch, LastErrMsg)) {
        ShowError(QStringLiteral("单据撤销失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    {
        // Both packages are reloaded because the batch deletes from both tables. The inner block
        // ends the notice before the success message opens.
        const QueryTimeoutNotice notice;
        pData->Refresh();
        pDetail->Refresh();
    }
    ShowInfo(QStringLiteral("单据撤销成功！"), TipCaption);
}

void TfrmF_BillList::btnExportClick()
{
    if (allowed(QStringLiteral("_EXPORT")))
        ExportGrid(GridViewExport(grdData), windowTitle());
}

void TfrmF_BillList::btnSaveStyleClick()
{
    // Styles are stored under ModName and concern the bill grid; the nested detail columns are not
    // passed to any of the three style commands.
    if (allowed(QStringLiteral("_STYLE")))
        SaveStyleNow(grdData, ModName);
}

void TfrmF_BillList::btnSetNowColStyleClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        SetColumnStyle(grdData, ModName);
}

void TfrmF_BillList::btnSetStyleAllClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        DesignGridStyle(grdData, ModName);
}

void TfrmF_BillList::btnPrintPreviewClick()
{
    // The layout is chosen by PrintMod as read back from SetupBillPrint, not by ModName. Without
    // the right the user is told so, while an empty list ends the command silently. Preview
    // receives the whole BillPrinters set, direct printing just its job printer.
    if (allowed(QStringLiteral("_PRINT")) && hasRows())
        PreviewBillByID(currentBillID(), PrintMod, *m_report, m_print, this, BillPrinters);
}

void TfrmF_BillList::btnPrintAllClick()
{
    if (allowed(QStringLiteral("_PRINT")) && hasRows())
        PrintBillByID(currentBillID(), PrintMod, *m_report, m_print, BillPrinters.job);
}
