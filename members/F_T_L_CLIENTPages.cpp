// The member record's history pages, their grids and the service-record commands.

#include "controls/GridView.h"
#include "controls/MemoEdit.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "members/F_T_L_CLIENT.h"
#include "members/F_T_L_CLIENTTools.h"
#include "platform/MessagePresenter.h"

#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stricter than an open set: it also promises a current row, so callers may read a field value
// straight away.
bool hasRow(DBPkg *pkg)
{
    return pkg && pkg->qry && pkg->qry->isActive() && !pkg->qry->isEmpty();
}

} // namespace

// The page is the result and the grid comes back through the second argument, which fills the
// window's member pointer before makeGrids copies it.
QWidget *TfrmF_T_L_CLIENT::buildGridPage(const QString &name, controls::GridView **grid)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    *grid = new controls::GridView(page);
    (*grid)->setObjectName(name);
    layout->addWidget(*grid);
    return page;
}

// Puts the consumptions above and the lines of the focused one below, on three tabs that
// cdsCostScroll refills whenever the focus moves.
QWidget *TfrmF_T_L_CLIENT::buildCostPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, page);
    grdCost = new controls::GridView(split);
    grdCost->setObjectName(QStringLiteral("grdCost"));
    pgc2 = new QTabWidget(split);
    pgc2->setObjectName(QStringLiteral("pgc2"));
    // Each row carries the address of the member pointer, so the loop below can store the grid it
    // creates there.
    const struct
    {
        const char *grid;
        const char *caption;
        controls::GridView **view;
    } lines[] = {{"grdD1", "商品明细", &grdD1}, {"grdD2", "计次明细", &grdD2}, {"grdD3", "计时消费明细", &grdD3}};
    // The line grids have styleKeys off in makeGrids and so get no key filter; this menu reaches
    // the same two commands by passing the key codes to gridKey.
    pmLines = new QMenu(this);
    QAction *save = pmLines->addAction(QStringLiteral("保存当前样式"));
    save->setObjectName(QStringLiteral("mnuSaveLineStyle"));
    QAction *design = pmLines->addAction(QStringLiteral("显示样式设计"));
    design->setObjectName(QStringLiteral("mnuLineStyleDesign"));
    // The grid is looked up when the command is chosen, so it acts on the line tab in view at that
    // moment.
    connect(save, &QAction::triggered, this, [this] { gridKey(activeLineGrid(), Qt::Key_F5); });
    connect(design, &QAction::triggered, this, [this] { gridKey(activeLineGrid(), Qt::Key_F6); });
    for (const auto &line : lines) {
        auto *view = new controls::GridView(pgc2);
        view->setObjectName(QLatin1String(line.grid));
        view->table()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view->table(), &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &at) { pmLines->exec(view->table()->viewport()->mapToGlobal(at)); });
        // The grid itself is the tab page, with no widget in between; activeLineGrid relies on
        // this when it casts the current page.
        pgc2->addTab(view, QString::fromUtf8(line.caption));
        *line.view = view;
    }
    split->addWidget(grdCost);
    split->addWidget(pgc2);
    // The splitter scales these to the height it has, so they amount to a share of three to two.
    split->setSizes({300, 200});
    layout->addWidget(split);
    return page;
}

QWidget *TfrmF_T_L_CLIENT::buildServicePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(page);
    bar->setObjectName(QStringLiteral("barService"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [bar](const char *name, const char *caption) { return controls::AddBarButton(bar, name, caption); };
    btnServiceNew = button("btnServiceNew", "新增");
    btnServiceEdit = button("btnServiceEdit", "编辑");
    btnServiceDelete = button("btnServiceDelete", "删除");
    btnServiceExport = button("btnServiceExport", "导出");
    // New and edit share one handler; the flag decides whether the current row's ID is passed on.
    connect(btnServiceNew, &QToolButton::clicked, this, [this] { serviceEdit(true); });
    connect(btnServiceEdit, &QToolButton::clicked, this, [this] { serviceEdit(false); });
    connect(btnServiceDelete, &QToolButton::clicked, this, &TfrmF_T_L_CLIENT::serviceDelete);
    connect(btnServiceExport, &QToolButton::clicked, this, &TfrmF_T_L_CLIENT::serviceExport);
    layout->addWidget(bar);
    grdService = new controls::GridView(page);
    grdService->setObjectName(QStringLiteral("grdService"));
    layout->addWidget(grdService, 1);
    return page;
}

QWidget *TfrmF_T_L_CLIENT::buildCallPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    grdCall = new controls::GridView(page);
    grdCall->setObjectName(QStringLiteral("grdCall"));
    layout->addWidget(grdCall, 1);
    // Shows the remark of the current call; makeGrids binds it once the call package exists.
    mmoCallRemark = new controls::MemoEdit(page);
    mmoCallRemark->setObjectName(QStringLiteral("mmoCallRemark"));
    mmoCallRemark->setFixedHeight(60);
    layout->addWidget(mmoCallRemark);
    return page;
}

// Gives each grid its package and column module. The pages must be built first, because the table
// copies the grid pointers as they are at this moment.
void TfrmF_T_L_CLIENT::makeGrids()
{
    const struct
    {
        // The address is kept because the package is still null here and the loop fills it in; the
        // grid already exists, so its plain pointer will do.
        DBPkg **pkg;
        controls::GridView *grid;
        const char *module;
        bool styleKeys; // F5 saves the layout, F6 opens the style designer
    } grids[] = {
        {&pDataJC, grdJC, "T_L_LAST_JC", true},
        {&pCost, grdCost, "RPT_T_L_COST", false},
        {&pCharge, grdCharge, "RPT_T_L_CHARGE", true},
        {&pJF, grdJF, "RPT_T_L_JF", true},
        {&pJFDH, grdJFDH, "RPT_T_L_JFDH", true},
        {&pCall, grdCall, "RPT_T_L_CALL", false},
        {&pCoupon, grdCoupon, "VIW_WEIXIN_T_L_COUPON_ALL", true},
        {&pService, grdService, "VIW_T_L_SERVICE", true},
        {&pD1, grdD1, "RPT_GOODSCOST_DETAL_CLIENT", false},
        {&pD2, grdD2, "RPT_JCCOST_DETAL_CLIENT", false},
        {&pD3, grdD3, "RPT_JSCOST_DETAL_CLIENT", false},
    };
    for (const auto &g : grids) {
        const QString module = QLatin1String(g.module);
        *g.pkg = CreateGridPkg(this, module, g.grid);
        g.grid->setProperty("Hint", module);
        g.grid->setReadOnly(true);
        g.grid->setIndicatorWidth(30);
        // gridKey and eventFilter find a grid's module through this map; a grid missing from it
        // has no style commands.
        m_gridModules.insert(g.grid, module);
        if (g.styleKeys)
            g.grid->table()->installEventFilter(this);
    }
    // Has to follow the loop, which creates pCall.
    BindControl(mmoCallRemark, pCall->qry, QStringLiteral("REMARK"));
}

// An open set counts as already read, so turning back to a page costs no second select. Later
// changes come in through an explicit Refresh, as the service commands do.
void TfrmF_T_L_CLIENT::loadHistory(DBPkg *pkg, const QString &view, const QString &orderField)
{
    if (!bEdit || pkg->qry->isActive())
        return;
    const QString sql = ClientHistorySql(view, clientId(), orderField);
    const QueryTimeoutNotice notice;
    // An empty statement means there is nothing to ask for, and the set stays closed.
    if (!sql.isEmpty())
        pkg->DBSQL(sql, LastErrMsg);
}

// The consumption page is handled apart because its rows drive the line grids. The other history
// pages only need their select, and the record page matches no entry and reads nothing.
void TfrmF_T_L_CLIENT::pgc1Change(int index)
{
    QWidget *page = pgc1->widget(index);
    if (page == tabCost) {
        // The lines follow the focused consumption: read them once the rows are in.
        const bool first = !pCost->qry->isActive();
        loadHistory(pCost, QStringLiteral("RPT_T_L_COST"), QStringLiteral("CREATEDATE"));
        // The handler is attached after the rows are in, so loading them does not start line
        // selects. The flag keeps it to one connection; a second would run the three line selects
        // twice for every move.
        if (first && pCost->qry->isActive() && !m_costScrollAttached) {
            m_costScrollAttached = true;
            connect(pCost->qry, &platform::MemDataSet::currentChanged, this, &TfrmF_T_L_CLIENT::cdsCostScroll);
            // The first row became current before the connection existed, so its lines are read by
            // a direct call.
            cdsCostScroll();
        }
        return;
    }
    // The view read here need not be the grid's module: calls come from VIW_T_L_CALLRECORD, while
    // their grid is laid out by RPT_T_L_CALL.
    const struct
    {
        QWidget *page;
        DBPkg *pkg;
        const char *view;
        const char *order;
    } pages[] = {
        {tabCharge, pCharge, "RPT_T_L_CHARGE", "CREATEDATE"},
        {tabJF, pJF, "RPT_T_L_JF", "CREATEDATE"},
        {tabJFDH, pJFDH, "RPT_T_L_JFDH", "CREATEDATE"},
        {tabCoupon, pCoupon, "VIW_WEIXIN_T_L_COUPON_ALL", "CREATEDATE"},
        {tabService, pService, "VIW_T_L_SERVICE", "CREATEDATE"},
        {tabCall, pCall, "VIW_T_L_CALLRECORD", "BEGINDATE"},
    };
    for (const auto &p : pages) {
        if (p.page == page)
            loadHistory(p.pkg, QLatin1String(p.view), QLatin1String(p.order));
    }
}

void TfrmF_T_L_CLIENT::cdsCostScroll()
{
    // Closed before the row test, so the lines of the previous consumption do not stay on screen
    // when no row is current.
    for (DBPkg *lines : {pD1, pD2, pD3})
        lines->qry->close();
    if (!hasRow(pCost))
        return;
    loadLines();
}

void TfrmF_T_L_CLIENT::loadLines()
{
    // Needs a current consumption; cdsCostScroll makes sure of it before calling.
    const QString id = QuotedStr(pCost->qry->value(QStringLiteral("ID")).toString());
    const struct
    {
        DBPkg *pkg;
        const char *view;
    } lines[] = {{pD1, "VIW_GOODSCOST_DETAIL"}, {pD2, "VIW_JCCOST_UNION"}, {pD3, "VIW_JSCOST_UNION"}};
    // Ends as the last tab that has rows. With goods lines (0) and timed lines (2) it becomes 0,
    // then 2, and the timed tab is shown; with no lines at all it stays -1 and the current tab is
    // kept.
    int shown = -1;
    const QueryTimeoutNotice notice;
    for (int i = 0; i < 3; ++i) {
        lines[i].pkg->DBSQL(
            QStringLiteral("select * from ") + QLatin1String(lines[i].view) + QStringLiteral(" where ID=") + id,
            LastErrMsg);
        if (hasRow(lines[i].pkg))
            shown = i;
    }
    if (shown >= 0)
        pgc2->setCurrentIndex(shown);
}

// Null when the current page is not a grid; gridKey then finds no module and does nothing.
controls::GridView *TfrmF_T_L_CLIENT::activeLineGrid() const
{
    return qobject_cast<controls::GridView *>(pgc2->currentWidget());
}

void TfrmF_T_L_CLIENT::gridKey(controls::GridView *grid, int key)
{
    const QString module = m_gridModules.value(grid);
    if (module.isEmpty())
        return;
    // F5 is tested by name and any other key is taken as F6, so callers must pass only these two.
    if (key == Qt::Key_F5) {
        if (!SaveGridStyle(grid, module))
            ShowError(LastErrMsg, QStringLiteral("错误"));
        return;
    }
    Params->Insert(BagKey::ModName, module);
    ShowModalByName(QStringLiteral("TfrmF_SetStyle"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk) {
        // The stored style is read again before it is applied, otherwise the grid would get the
        // layout from before the designer was opened.
        RefreshStylePkg(module);
        ApplyGridStyle(grid, module, false, false);
    }
}

void TfrmF_T_L_CLIENT::serviceEdit(bool newRow)
{
    // A new record needs only the member; editing also needs a current service row.
    if (!bEdit || (!newRow && !hasRow(pService)))
        return;
    Params->Insert(QStringLiteral("Service_ClientID"), clientId());
    // An empty Service_ID is what tells a new record from an existing one. It is written in both
    // cases, so an ID from an earlier edit cannot linger in Params.
    Params->Insert(
        QStringLiteral("Service_ID"), newRow ? QString() : pService->qry->value(QStringLiteral("ID")).toString());
    ShowModalByName(QStringLiteral("TfrmF_SaveService"));
    if (Params->GetInteger(BagKey::ModalResult) == mrOk)
        pService->Refresh();
}

void TfrmF_T_L_CLIENT::serviceDelete()
{
    if (!hasRow(pService))
        return;
    platform::MessageRequest question;
    question.kind = platform::MessageKind::Warning;
    question.caption = TipCaption;
    question.text = QStringLiteral("确认要删除服务记录？");
    question.buttons = platform::OkCancel;
    // Cancel is the default, so a hasty Enter does not delete the record.
    question.defaultButton = platform::MessageButton::Cancel;
    if (platform::PresentMessage(question) != platform::MessageButton::Ok)
        return;
    const QString id = pService->qry->value(QStringLiteral("ID")).toString();
    if (!QryPkg->doSQL(QStringLiteral("delete from T_L_SERVICE where ID=") + QuotedStr(id), LastErrMsg)) {
        // The database's own message goes to the log, while the user sees a general one.
        WriteLogFile(ErrorLogFile, LastErrMsg);
        ShowError(QStringLiteral("数据删除失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("操作成功！"), TipCaption);
    // Reads the list again so that the deleted row leaves the grid.
    pService->Refresh();
}

void TfrmF_T_L_CLIENT::serviceExport()
{
    // Works from the grid as it stands, without a select of its own.
    ExportGrid(GridViewExport(grdService), QStringLiteral("服务记录"));
}
