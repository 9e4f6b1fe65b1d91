/*
 * Shows the rows of one dictionary module in a grid and lets the user search, edit, delete, export
 * and print them. The constructor builds the widgets and reads the module's settings; the first
 * show event then builds the find panel and runs the first query. The select text is put together
 * from the find panel, the ticks in the category tree and the module's filters, and its result
 * lands in pData, which feeds the grid. Other forms are opened by name and exchange values with
 * the list through the shared Params bag, so its keys must be written before the form opens and
 * read after it returns. The delete and rights commands build their SQL as one batch and run it
 * through QryPkg.
 */
#include "dictionary/BaseList.h"

#include "controls/ButtonEdit.h"
#include "controls/DataTreeList.h"
#include "controls/DateEdit.h"
#include "controls/GridPrinter.h"
#include "controls/GridView.h"
#include "controls/ToolBarButtons.h"
#include "dictionary/BaseReport.h"
#include "dictionary/DDCheck.h"
#include "dictionary/DDPackage.h"
#include "dictionary/FindPanel.h"
#include "dictionary/GridExport.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/ListFilters.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Rights.h"
#include "foundation/ShopLookups.h"
#include "foundation/SqlText.h"
#include "foundation/TreeUtils.h"
#include "foundation/UserMessages.h"
#include "platform/ProgramDir.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldType;
using platform::Value;

namespace {

const QString DeleteFailed = QStringLiteral("数据删除失败，请联系管理员！");

// Gives an empty string while AppInfo is not set, so the right checks then run with an empty user
// id.
QString userId()
{
    return AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
}

// Quotes ids one by one before joining, so the ids a and b become 'a','b'. An empty list gives an
// empty string, which would make "in ()" invalid SQL; ListDeleteBatch turns an empty list away
// first.
QString joinQuoted(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted.append(QuotedStr(id));
    return quoted.join(QLatin1Char(','));
}

// The statements come joined with "; " and without one at the end, because the closing "; COMMIT"
// brings its own separator.
QString inTransaction(const QString &statements)
{
    return platform::TransactionBatchStart() + statements + QStringLiteral("; COMMIT");
}

} // namespace

// Ids are values and go through QuotedStr, but table names stand bare in the text and must pass
// CheckSqlName instead. For Module M, Child D and the ids 1 and 2 the batch deletes from M where
// ID in ('1','2'), then from D where MID in ('1','2').
QString ListDeleteBatch(const QString &Module, const QString &Child, const QStringList &IDs)
{
    const QString child = Child.trimmed();
    if (IDs.isEmpty() || !CheckSqlName(Module) || (!child.isEmpty() && !CheckSqlName(child)))
        return {};
    // One id is compared with "=", several with "in". The same text follows both ID and MID, so
    // the master and detail deletes cover the same ids.
    const QString match = IDs.size() == 1 ? QStringLiteral("=") + QuotedStr(IDs.first())
                                          : QStringLiteral(" in (") + joinQuoted(IDs) + QLatin1Char(')');
    const QString master = QStringLiteral("delete from ") + Module + QStringLiteral(" where ID") + match;
    // Without a detail table there is one statement, which the database already carries out as a
    // whole, so it needs no transaction around it.
    if (child.isEmpty())
        return master;
    return inTransaction(master + QStringLiteral("; delete from ") + child + QStringLiteral(" where MID") + match);
}

// The delete runs before the insert reads the source rows. If both ids were the same user, the
// rights would be gone before they could be copied, so the caller must rule that out, as
// mnuPasteClick does. A source user without rights leaves the target without any. NewID() gives
// every inserted row a key of its own.
QString RightsPasteBatch(const QString &UserID, const QString &CopyUserID)
{
    const QString user = QuotedStr(UserID);
    return inTransaction(QStringLiteral("delete from T_L_USERPRI where USERID=") + user
        + QStringLiteral("; insert into T_L_USERPRI(ID,USERID,PRI) select NewID(),") + user
        + QStringLiteral(",PRI from T_L_USERPRI where USERID=") + QuotedStr(CopyUserID));
}

// The order matters: the tool bar and body must exist before CreateGridPkg, MakeTreeData and
// SetOpe use them, and ModName must be set before anything looks up the dictionary. No list query
// runs here, because a virtual call from a constructor would not reach a descendant's
// MakeQueryString; showEvent starts it later.
TfrmBaseList::TfrmBaseList(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmBaseList"));
    ParamSelf.Insert(BagKey::SelfName, objectName());
    SetDefaultCaption(QStringLiteral("资料列表"));
    setWindowFlag(Qt::FramelessWindowHint);
    buildToolBar();
    buildBody();
    InitFormControls(this);

    ModName = Params ? Params->GetString(BagKey::ModName) : QString();
    ParamSelf.Insert(BagKey::ModName, ModName);
    View = ModName;
    // A module that is not in the dictionary keeps the default caption, reads from the table named
    // by ModName and leaves EditForm empty. A blank VIW also leaves View at ModName.
    if (ModuleRow(ModName) >= 0) {
        setWindowTitle(ModuleValue(ModName, QStringLiteral("LBL")));
        const QString viw = ModuleValue(ModName, QStringLiteral("VIW"));
        if (!viw.trimmed().isEmpty())
            View = viw.trimmed();
        EditForm = ModuleValue(ModName, QStringLiteral("EDITFORM")).trimmed();
    }
    pData = CreateGridPkg(this, ModName, grdData);
    m_printer = std::make_unique<controls::GridPrinter>(grdData);
    MakeTreeData();
    SetOpe();
}

TfrmBaseList::~TfrmBaseList()
{
    // The destructor body runs before the base class deletes the child widgets, so grdData still
    // exists while pData goes. m_printer, a member, is likewise destroyed before the grid it was
    // built on.
    delete pData;
}

void TfrmBaseList::buildToolBar()
{
    barTool = new QToolBar(this);
    barTool->setObjectName(QStringLiteral("barTool"));
    barTool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto button = [this](const char *name, const char *caption) {
        QToolButton *b = controls::AddBarButton(barTool, name, caption);
        // Takes the mnemonic mark out of the tip, so "[&A]" reads "[A]". SetOpe later replaces the
        // tips of the operation buttons in use with a form name.
        b->setToolTip(QString(b->text()).remove(QLatin1Char('&')));
        return b;
    };
    auto menuItem = [this](QMenu *menu, const char *name, const char *caption, void (TfrmBaseList::*slot)()) {
        QAction *a = controls::AddMenuItem(menu, name, caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    btnNew = button("btnNew", "新增[&A]");
    btnEdit = button("btnEdit", "编辑[&E]");
    btnDelete = button("btnDelete", "删除[&D]");
    btnRefresh = button("btnRefresh", "刷新[&R]");
    btnOpe = button("btnOpe", "操作[&O]");
    btnOpe2 = button("btnOpe2", "操作[&Z]");
    barTool->addSeparator();
    btnImport = button("btnImport", "导入[&I]");
    btnExport = button("btnExport", "导出[&D]");
    btnStyle = button("btnStyle", "样式[&S]");
    auto *styleMenu = new QMenu(btnStyle);
    btnSaveStyle = menuItem(styleMenu, "btnSaveStyle", "保存当前样式", &TfrmBaseList::btnSaveStyleClick);
    btnSetNowColStyle
        = menuItem(styleMenu, "btnSetNowColStyle", "设置当前列样式", &TfrmBaseList::btnSetNowColStyleClick);
    btnSetStyleAll = menuItem(styleMenu, "btnSetStyleAll", "样式设计", &TfrmBaseList::btnSetStyleAllClick);
    btnStyle->setMenu(styleMenu);
    // With InstantPopup a press opens the menu at once, so the button itself needs no click
    // handler.
    btnStyle->setPopupMode(QToolButton::InstantPopup);
    btnPrint = button("btnPrint", "打印[&P]");
    auto *printMenu = new QMenu(btnPrint);
    btnPrintPreview = menuItem(printMenu, "btnPrintPreview", "打印预览[&Y]", &TfrmBaseList::btnPrintPreviewClick);
    btnPrintAll = menuItem(printMenu, "btnPrintAll", "直接打印[&P]", &TfrmBaseList::btnPrintAllClick);
    btnPrintDesign = menuItem(printMenu, "btnPrintDesign", "打印设计[&D]", &TfrmBaseList::btnPrintDesignClick);
    btnPrint->setMenu(printMenu);
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    barTool->addSeparator();
    btnClose = button("btnClose", "退出[&Q]");

    connect(btnNew, &QToolButton::clicked, this, &TfrmBaseList::btnNewClick);
    connect(btnEdit, &QToolButton::clicked, this, &TfrmBaseList::btnEditClick);
    connect(btnDelete, &QToolButton::clicked, this, &TfrmBaseList::btnDeleteClick);
    connect(btnRefresh, &QToolButton::clicked, this, &TfrmBaseList::btnRefreshClick);
    // Both operation buttons share one handler and pass themselves along, because the handler
    // picks the descriptor by the button.
    connect(btnOpe, &QToolButton::clicked, this, [this] { btnOpeClick(btnOpe); });
    connect(btnOpe2, &QToolButton::clicked, this, [this] { btnOpeClick(btnOpe2); });
    connect(btnImport, &QToolButton::clicked, this, &TfrmBaseList::btnImportClick);
    connect(btnExport, &QToolButton::clicked, this, &TfrmBaseList::btnExportClick);
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
}

void TfrmBaseList::buildBody()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barTool);

    // The find panel sits in a holder of its own: building it may resize its parent.
    auto *findHolder = new QWidget(this);
    auto *findLayout = new QVBoxLayout(findHolder);
    findLayout->setContentsMargins(0, 0, 0, 0);
    pnlFind = new QGroupBox(findHolder);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // Enter in the find panel is handled by eventFilter, which clicks this button itself, so it
    // need not become a dialog's default button.
    btnFind->setAutoDefault(false);
    btnFind->resize(75, 25);
    connect(btnFind, &QPushButton::clicked, this, &TfrmBaseList::btnFindClick);
    findLayout->addWidget(pnlFind);
    layout->addWidget(findHolder);

    splTree = new QSplitter(Qt::Horizontal, this);
    splTree->setObjectName(QStringLiteral("splTree"));
    pnlTree = new QWidget(splTree);
    pnlTree->setObjectName(QStringLiteral("pnlTree"));
    auto *treeLayout = new QVBoxLayout(pnlTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    grpSel = new QGroupBox(QStringLiteral("分类视图"), pnlTree);
    grpSel->setObjectName(QStringLiteral("grpSel"));
    auto *selLayout = new QVBoxLayout(grpSel);
    rbSelChildren = new QRadioButton(QStringLiteral("选中时选中子类别"), grpSel);
    rbSelChildren->setObjectName(QStringLiteral("rbSelChildren"));
    rbSelChildren->setChecked(true);
    rbSelOne = new QRadioButton(QStringLiteral("选中时只选择本类别"), grpSel);
    rbSelOne->setObjectName(QStringLiteral("rbSelOne"));
    selLayout->addWidget(rbSelChildren);
    selLayout->addWidget(rbSelOne);
    treeLayout->addWidget(grpSel);

    dxmTree = new platform::MemDataSet(this);
    dxmTree->setObjectName(QStringLiteral("dxmTree"));
    // MakeTreeData appends its values by position, so a change to the order or number of these
    // fields must be made there too. SEL holds the tick, and PID names the ID of the parent row.
    dxmTree->setFields({{"SEL", FieldType::Integer, 0}, {"ID", FieldType::WideString, 50},
        {"CODE", FieldType::WideString, 50}, {"NAME", FieldType::WideString, 50}, {"PID", FieldType::WideString, 50}});
    dxmTree->open();
    lstTree = new controls::DataTreeList(pnlTree);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setColumnCount(3);
    lstTree->setKeyFields(QStringLiteral("ID"), QStringLiteral("PID"));
    // The first column has no display field because it shows the check box bound to SEL.
    lstTree->setDisplayFields({QString(), QStringLiteral("CODE"), QStringLiteral("NAME")});
    lstTree->setCheckField(QStringLiteral("SEL"));
    lstTree->setDataSet(dxmTree);
    lstTree->setHeaderLabels({QStringLiteral("选中"), QStringLiteral("编号"), QStringLiteral("名称")});
    lstTree->setColumnWidth(0, 56);
    lstTree->setColumnWidth(1, 70);
    lstTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    btnExpand = new QAction(QStringLiteral("全部展开[&E]"), lstTree);
    btnExpand->setObjectName(QStringLiteral("btnExpand"));
    btnCollasp = new QAction(QStringLiteral("全部收缩[&C]"), lstTree);
    btnCollasp->setObjectName(QStringLiteral("btnCollasp"));
    lstTree->addActions({btnExpand, btnCollasp});
    connect(btnExpand, &QAction::triggered, lstTree, &QTreeWidget::expandAll);
    connect(btnCollasp, &QAction::triggered, lstTree, &QTreeWidget::collapseAll);
    treeLayout->addWidget(lstTree, 1);
    // The tree writes a tick to its row on the click; the cascade and the query follow
    // once that write is done.
    connect(dxmTree, &platform::MemDataSet::rowChanged, this, [this](int) {
        // m_treeBusy is set while the form itself changes the rows, which must not start another
        // query. m_treeChangePending folds several changes into one call: three rows changed
        // before control returns to the event loop give one cascade and one query, not three.
        if (m_treeBusy || m_treeChangePending)
            return;
        m_treeChangePending = true;
        QTimer::singleShot(0, this, &TfrmBaseList::treeSelChanged);
    });

    grdData = new controls::GridView(splTree);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setMultiSelect(true);
    grdData->setIndicatorWidth(30);
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmBaseList::btnEditClick);
    pmGrid = new QMenu(grdData);
    mnuCopy = pmGrid->addAction(QStringLiteral("复制此用户权限[&C]"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    mnuPaste = pmGrid->addAction(QStringLiteral("粘贴权限至此用户[&P]"));
    mnuPaste->setObjectName(QStringLiteral("mnuPaste"));
    connect(mnuCopy, &QAction::triggered, this, &TfrmBaseList::mnuCopyClick);
    connect(mnuPaste, &QAction::triggered, this, &TfrmBaseList::mnuPasteClick);
    grdData->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // SetOpe shows the two menu items for the employee module alone; this test keeps an empty menu
    // from opening in the others. The position arrives in viewport coordinates, so the viewport
    // does the mapping.
    connect(grdData->table(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (mnuCopy->isVisible() || mnuPaste->isVisible())
            pmGrid->exec(grdData->table()->viewport()->mapToGlobal(at));
    });

    splTree->addWidget(pnlTree);
    splTree->addWidget(grdData);
    // Extra width goes to the grid when the window grows, and the tree keeps its share.
    splTree->setStretchFactor(1, 1);
    splTree->setSizes({220, 800});
    layout->addWidget(splTree, 1);
}

// The right's name is ModName followed by the suffix, for example T_L_EMPLOY_EDIT. A refusal has
// already been shown to the user when this returns false, so callers just return.
bool TfrmBaseList::allowed(const QString &suffix) const
{
    if (HasRight(userId(), ModName + suffix))
        return true;
    ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
    return false;
}

// The dataset may not be open yet when no query has succeeded, so isActive is tested before
// isEmpty.
bool TfrmBaseList::hasRows()
{
    platform::MemDataSet *ds = pData->GetDS();
    return ds->isActive() && !ds->isEmpty();
}

QString TfrmBaseList::currentValue(const QString &field)
{
    return hasRows() ? pData->GetDS()->fieldByName(field).asString() : QString();
}

// The filters are appended straight to the select head, and the ORDERBY part has to stay last
// because SQL allows no condition after it. An empty head gives an empty string, which runQuery
// reports as false. The panel and the tree are read anew on each call, so the select reflects what
// is entered at that moment.
QString TfrmBaseList::MakeQueryString()
{
    QString sql = ListSelectHead(View);
    if (sql.isEmpty())
        return {};
    sql += GetTreeSql();
    sql += FindPanelSQL(pnlFind, ModName, true);
    sql += ModuleCreatorFilter(ModName);
    sql += ModuleGoodsShopFilter(ModName);
    sql += ModuleShopFilter(ModName);
    if (ModuleRow(ModName) >= 0)
        sql += OrderByFragment(ModuleValue(ModName, QStringLiteral("ORDERBY")));
    return sql;
}

bool TfrmBaseList::runQuery()
{
    const QueryTimeoutNotice notice;
    const QString sql = MakeQueryString();
    return !sql.isEmpty() && pData->DBSQL(sql, LastErrMsg);
}

void TfrmBaseList::MakeTreeData()
{
    const QString treeMod = ModuleValue(ModName, QStringLiteral("TREEMOD")).trimmed();
    // TreeMod stays empty here, and that is what makes GetTreeSql add no condition for modules
    // without a tree.
    if (treeMod.isEmpty()) {
        pnlTree->hide();
        return;
    }
    TreeMod = treeMod;
    TreeModIDField = ModuleValue(ModName, QStringLiteral("TREEMODFIELD")).trimmed();
    // The table name is joined into the select as bare text, so a name that fails the check ends
    // here and the tree stays empty.
    if (!CheckSqlName(TreeMod))
        return;
    const QString sql
        = QStringLiteral("select * from ") + TreeMod + OrderByFragment(ModuleValue(TreeMod, QStringLiteral("ORDERBY")));
    // Set before the clear and reset after the last append, so that loading rows does not count as
    // the user ticking them.
    m_treeBusy = true;
    dxmTree->clear();
    if (QryPkg->DBSQL(sql, LastErrMsg)) {
        platform::MemDataSet *rows = QryPkg->qry;
        // "select *" leaves the column order to the table, so the positions are looked up by name,
        // once before the loop.
        const int id = rows->findField(QStringLiteral("ID")), code = rows->findField(QStringLiteral("CODE")),
                  name = rows->findField(QStringLiteral("NAME")), pid = rows->findField(QStringLiteral("PID"));
        dxmTree->reserve(rows->recordCount());
        for (int row = 0; row < rows->recordCount(); ++row) {
            // SEL starts at 0, so a freshly loaded tree has nothing ticked.
            dxmTree->appendLoaded({Value(0), rows->valueAt(row, id), rows->valueAt(row, code), rows->valueAt(row, name),
                rows->valueAt(row, pid)});
        }
    }
    m_treeBusy = false;
    lstTree->rebuild();
    lstTree->expandAll();
}

// Collects the IDs of the ticked rows and turns them into a condition on TreeModIDField, the
// list's column that refers to the category.
QString TfrmBaseList::GetTreeSql()
{
    if (TreeMod.isEmpty())
        return {};
    QString ids;
    GetSelectedIDs(dxmTree, ids);
    return InFragment(TreeModIDField, ids);
}

// Runs from the event loop after a tick. The pending flag is cleared first so that the next tick
// can schedule a new run, while m_treeBusy hides the changes made by the cascade or the post. The
// query comes last and therefore sees the final ticks.
void TfrmBaseList::treeSelChanged()
{
    m_treeChangePending = false;
    m_treeBusy = true;
    if (rbSelChildren->isChecked()) {
        CascadeTreeSel(lstTree);
    } else if (dxmTree->state() == platform::DataSetState::Edit && !dxmTree->post()) {
        // A row that cannot be posted is cancelled, so that the dataset does not stay in edit
        // state when the query reads the ticks.
        dxmTree->cancel();
    }
    m_treeBusy = false;
    runQuery();
}

void TfrmBaseList::SetOpe()
{
    const bool employees = ModName.toUpper() == QLatin1String("T_L_EMPLOY");
    mnuCopy->setVisible(employees);
    mnuPaste->setVisible(employees);
    const struct
    {
        const char *field;
        Pkg *descriptor;
        QToolButton *button;
    } operations[] = {{"OPELIST1", &Pkg1, btnOpe}, {"OPELIST2", &Pkg2, btnOpe2}};
    for (const auto &op : operations) {
        // A widget in a QToolBar is shown and hidden through the action that wraps it, so that
        // action is searched for by its widget.
        QAction *place = nullptr;
        for (QAction *a : barTool->actions()) {
            if (barTool->widgetForAction(a) == op.button)
                place = a;
        }
        const QString text = ModuleValue(ModName, QLatin1String(op.field));
        if (place)
            place->setVisible(!text.trimmed().isEmpty());
        if (text.trimmed().isEmpty())
            continue;
        // Splits the dictionary text into named values. The descriptor is a member because
        // btnOpeClick still reads PriName and NeedRefresh from it.
        op.descriptor->Expr(text);
        op.button->setText(op.descriptor->GetString(QStringLiteral("Caption")));
        // The tip is also storage: btnOpeClick opens the form named by the button's tip, so
        // changing this text changes what the button opens.
        op.button->setToolTip(op.descriptor->GetString(QStringLiteral("Form")));
        const QString image = op.descriptor->GetString(QStringLiteral("Image"));
        const QString file = platform::ProgramFile(QStringLiteral("Ico/") + image + QStringLiteral(".png"));
        // An Image value of "abc" looks for Ico/abc.png under the program directory. When the file
        // is missing or cannot be read, the button keeps the icon it had.
        if (!image.isEmpty() && QFileInfo::exists(file)) {
            const QPixmap picture(file);
            if (!picture.isNull())
                op.button->setIcon(QIcon(picture));
        }
    }
}

// Must run after ShowFindPanel has created the edits, and once per panel, since a second run would
// connect the lookup twice. F2 is switched off in the edit because its keys go through eventFilter
// to LookupEditKey.
void TfrmBaseList::SetAllFKEdit()
{
    for (auto *edit : pnlFind->findChildren<controls::ButtonEdit *>()) {
        connect(edit, &controls::ButtonEdit::buttonClicked, this, [edit] { SelectLookupValue(edit, false); });
        edit->setF2PressesButton(false);
        edit->installEventFilter(this);
    }
}

void TfrmBaseList::SetKeyDown()
{
    for (QWidget *w : pnlFind->findChildren<QWidget *>()) {
        // Lookup edits already got the filter in SetAllFKEdit, so they are passed over here.
        if (qobject_cast<controls::ButtonEdit *>(w))
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<controls::DateEdit *>(w))
            w->installEventFilter(this);
    }
}

// Lookup edits are tested first, so LookupEditKey alone decides about their keys, Enter included.
// In the other watched inputs Enter on either keypad or main keyboard starts the search, and
// returning true keeps the key from going further.
bool TfrmBaseList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (auto *lookup = qobject_cast<controls::ButtonEdit *>(watched))
        return LookupEditKey(lookup, key);
    // isWidgetType has to be tested before the static_cast, which is valid only for a widget.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched->isWidgetType()
        && pnlFind->isAncestorOf(static_cast<QWidget *>(watched))) {
        btnFind->click();
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmBaseList::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Show events come again whenever the window is hidden and shown, but the panel and the first
    // query must be set up once.
    if (m_shown)
        return;
    m_shown = true;
    // Embedded in a page the form is no window of its own and takes its size from the page, so it
    // is maximized only when it stands alone.
    if (isWindow())
        setWindowState(windowState() | Qt::WindowMaximized);
    FormShow();
}

// ShowFindPanel comes first because the two filter setups search its children and the query reads
// its input. The shop filter is applied only to a result that was really loaded.
void TfrmBaseList::FormShow()
{
    const QueryTimeoutNotice notice;
    ShowFindPanel(ModName, pnlFind);
    SetAllFKEdit();
    if (runQuery())
        FilterByShopPri(pData, QStringLiteral("T_L_SHOP_ID"));
    // This right carries no module prefix, so it holds for every list. Users without it lose the
    // grid columns that AppInfo names under SENSITIVE.
    if (!HasRight(userId(), QStringLiteral("SENSITIVE")) && AppInfo)
        RemoveGridColumns(AppInfo->GetString(QStringLiteral("SENSITIVE")), grdData);
    SetKeyDown();
}

void TfrmBaseList::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Tag is the window that receives the message; zero means there is none to tell. Posting
    // instead of calling lets this close finish before the message is handled.
    if (Tag() != 0)
        platform::PostMessage(Tag(), UM_MAINCMD, 1, 1);
}

// An empty selId asks for a new row. ModName is written before each opening because Params is
// shared and another list may have left its own name there. The form answers through ModalResult,
// and the list is refreshed only when that is 1.
void TfrmBaseList::openEditForm(const QString &selId)
{
    Params->Insert(BagKey::ModName, ModName);
    Params->Insert(BagKey::SelID, selId);
    ShowModalByName(EditForm.isEmpty() ? QStringLiteral("TfrmBaseEdit") : EditForm);
    if (Params->GetInteger(BagKey::ModalResult) == 1) {
        const QueryTimeoutNotice notice;
        pData->Refresh();
    }
}

void TfrmBaseList::btnNewClick()
{
    if (allowed(QStringLiteral("_NEW")))
        openEditForm(QString());
}

void TfrmBaseList::btnEditClick()
{
    if (allowed(QStringLiteral("_EDIT")))
        openEditForm(currentValue(QStringLiteral("ID")));
}

// Refreshes pData without building the select again, so changed find panel input takes effect with
// btnFindClick, not here.
void TfrmBaseList::btnRefreshClick()
{
    const QueryTimeoutNotice notice;
    if (!pData->SelfSQL.isEmpty())
        pData->Refresh();
}

void TfrmBaseList::btnFindClick()
{
    runQuery();
}

void TfrmBaseList::btnImportClick()
{
    if (!allowed(QStringLiteral("_IMPORT")))
        return;
    Params->Insert(BagKey::ModName, ModName);
    ShowModalByName(QStringLiteral("TfrmF_ExcelImport"));
    if (Params->GetInteger(BagKey::ModalResult) == 1)
        btnRefreshClick();
}

void TfrmBaseList::btnExportClick()
{
    if (allowed(QStringLiteral("_EXPORT")))
        ExportGrid(GridViewExport(grdData), windowTitle());
}

void TfrmBaseList::btnSaveStyleClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        SaveStyleNow(grdData, ModName);
}

void TfrmBaseList::btnSetNowColStyleClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        SetColumnStyle(grdData, ModName);
}

void TfrmBaseList::btnSetStyleAllClick()
{
    if (allowed(QStringLiteral("_STYLE")))
        DesignGridStyle(grdData, ModName);
}

void TfrmBaseList::rebuildReport()
{
    // The title is set before each print command, so it follows the window title of that moment.
    m_printer->setTitle(windowTitle());
}

void TfrmBaseList::btnPrintPreviewClick()
{
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    rebuildReport();
    m_printer->preview(this);
}

void TfrmBaseList::btnPrintAllClick()
{
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    rebuildReport();
    m_printer->print(this, true);
}

void TfrmBaseList::btnPrintDesignClick()
{
    if (!allowed(QStringLiteral("_PRINT")))
        return;
    rebuildReport();
    m_printer->pageSetup(this);
}

void TfrmBaseList::btnOpeClick(QToolButton *button)
{
    if (!hasRows())
        return;
    Params->Insert(BagKey::SelID, currentValue(QStringLiteral("ID")));
    Params->Insert(QStringLiteral("SelName"), currentValue(QStringLiteral("NAME")));
    // The button's identity selects the descriptor that SetOpe filled for it.
    const Pkg &descriptor = button == btnOpe ? Pkg1 : Pkg2;
    const QString right = descriptor.GetString(QStringLiteral("PriName")).trimmed();
    // PriName is a complete right name, so it is checked directly and not through allowed, which
    // would put ModName in front. A blank PriName means that the operation needs no right.
    if (!right.isEmpty() && !HasRight(userId(), right)) {
        ShowWarn(QString::fromUtf8(NoOperationRightMsg), TipCaption);
        return;
    }
    ShowModalByName(button->toolTip());
    // The refresh depends on the descriptor alone, not on the form's ModalResult.
    if (descriptor.GetInteger(QStringLiteral("NeedRefresh")) == 1)
        btnRefreshClick();
}

void TfrmBaseList::btnDeleteClick()
{
    if (!allowed(QStringLiteral("_DELETE")) || !hasRows())
        return;
    const QList<int> rows = grdData->selectedDataRows();
    if (rows.size() > 1)
        deleteSelected(rows);
    else if (rows.size() == 1)
        deleteOne();
}

// Checks the selected rows one by one and keeps the IDs that may go. With five rows selected and
// three still referenced, the question names 2 and a yes deletes those two. When none may go, the
// question still appears with 0, and a yes then deletes nothing. The checks move the dataset's
// current row.
void TfrmBaseList::deleteSelected(const QList<int> &rows)
{
    const QString module = ParamSelf.GetString(BagKey::ModName);
    platform::MemDataSet *ds = pData->GetDS();
    QStringList ids;
    for (int row : rows) {
        // Repaints between the checks; input waits until the list is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!ds->setRecNo(row))
            continue;
        const QString id = ds->fieldByName(QStringLiteral("ID")).asString();
        if (CanDeleteRecord(module, id))
            ids.append(id);
    }
    const QString question = QStringLiteral("经系统分析发现其中") + QString::number(ids.size())
        + QStringLiteral("条可以删除，其余选中数据有引用，不能删除，确定执行删除操作？");
    if (AskYesNo(question, TipCaption, false) && !ids.isEmpty())
        runDelete(ids);
}

void TfrmBaseList::deleteOne()
{
    const QString module = ParamSelf.GetString(BagKey::ModName);
    platform::MemDataSet *ds = pData->GetDS();
    // The selected grid row need not be the dataset's current row, so the dataset is moved there
    // first. With no selection, value() falls back to the current record number.
    ds->setRecNo(grdData->selectedDataRows().value(0, ds->recNo()));
    const QString id = ds->fieldByName(QStringLiteral("ID")).asString();
    if (!CanDeleteRecord(module, id)) {
        ShowWarn(QStringLiteral("数据有已被使用，不能删除！"), TipCaption);
        return;
    }
    if (AskYesNo(QStringLiteral("确定要删除此条数据？"), TipCaption, true))
        runDelete({id});
}

bool TfrmBaseList::runDelete(const QStringList &ids)
{
    const QString module = ParamSelf.GetString(BagKey::ModName);
    const QString batch = ListDeleteBatch(module, ModuleValue(module, QStringLiteral("CHILD")), ids);
    // An empty batch, from a refused table name, is reported just like a failed statement. The
    // list and the lookup data are refreshed only after the delete has gone through.
    if (batch.isEmpty() || !QryPkg->doSQL(batch, LastErrMsg)) {
        ShowError(DeleteFailed, ErrorCaption);
        return false;
    }
    btnRefreshClick();
    RefreshFKPkg(module);
    ShowInfo(QStringLiteral("数据删除成功！"), TipCaption);
    return true;
}

// Stores just the user's id and name, not the rights. The paste reads the rights from the table
// when it runs, so changes made in between are included.
void TfrmBaseList::mnuCopyClick()
{
    if (!allowed(QStringLiteral("_EDIT")) || !hasRows())
        return;
    Params->Insert(QStringLiteral("CopyUserID"), currentValue(QStringLiteral("ID")));
    Params->Insert(QStringLiteral("CopyUserName"), currentValue(QStringLiteral("NAME")));
    ShowInfo(QStringLiteral("权限复制成功！"), TipCaption);
}

void TfrmBaseList::mnuPasteClick()
{
    if (!allowed(QStringLiteral("_EDIT")) || !hasRows())
        return;
    const QString copyId = Params->GetString(QStringLiteral("CopyUserID"));
    const QString id = currentValue(QStringLiteral("ID"));
    // Nothing was copied yet, or source and target are the same user; the second case would wipe
    // the rights in RightsPasteBatch.
    if (copyId.isEmpty() || copyId == id)
        return;
    if (!AskYesNo(QStringLiteral("确定要将粘贴来自【") + Params->GetString(QStringLiteral("CopyUserName"))
                + QStringLiteral("】的权限？"),
            TipCaption, false))
        return;
    if (QryPkg->doSQL(RightsPasteBatch(id, copyId), LastErrMsg))
        ShowInfo(QStringLiteral("权限粘贴成功！"), TipCaption);
    else
        ShowError(QStringLiteral("权限粘贴失败，请联系管理员！"), ErrorCaption);
}
