/*
 * Shows the members' opening balances on up to three pages, for money, counts and points, and
 * opens the forms that edit and import them. One set of methods serves the pages: the OpeningKind
 * passed in picks the entry of kPages, with texts and form names, and of m_pages, with widgets and
 * data. The constructor probes for the points table, builds the pages and loads them. Edit and
 * delete then work on the current row, and a page is reloaded after a change. Values for the
 * editors and their result travel through the shared Params bag.
 */
#include "members/F_Start.h"

#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/GridViewExport.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// What each page shows and opens.
struct PageSetup
{
    const char *caption;
    const char *clientBox;
    const char *grid;
    // Class names passed as text to ShowModalByName: when a form class is renamed, the compiler
    // does not point to these strings.
    const char *editor;
    const char *importer;
    const char *exportName;
    // With JC the find button becomes btnFindJC, which keeps the names of like buttons apart
    // between pages.
    const char *suffix; // of the bar buttons' names
    const char *importCaption;
    const char *exportCaption;
};

// Indexed by int(kind), as m_pages is, so the entries must keep the order of the OpeningKind
// values. The constructor relies on the same order when it takes page 0 as money, 1 as counts and
// 2 as points.
const PageSetup kPages[] = {
    {"会员金额期初", "edtTL_CLIENT_ID1", "grdAMT", "TfrmF_NewStart", "TfrmF_StartImport", "会员储值期初", "AMT",
        "导入金额期初", "导出金额期初"},
    {"会员计次商品期初", "edtTL_CLIENT_ID2", "grdJC", "TfrmF_NewStart1", "TfrmF_StartImport_JC", "会员计次商品期初",
        "JC", "导入计次期初", "导出计次期初"},
    {"会员积分期初", "edtTL_CLIENT_ID3", "grdJF", "TfrmF_NewStart2", "TfrmF_StartImport_JF", "会员积分期初", "JF",
        "导入积分期初", "导出积分期初"},
};

// Runs parallel to kPages: buildBar takes the caption from kPages[i] and the action from
// kKinds[i], so another order would put one page's text on another page's import.
const OpeningKind kKinds[] = {OpeningKind::Amount, OpeningKind::Count, OpeningKind::Points};

QPushButton *startButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

controls::ButtonEdit *startLookupBox(const char *name, const char *module, QWidget *parent)
{
    auto *box = new controls::ButtonEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setModule(QLatin1String(module));
    box->setMinimumWidth(180);
    // The box is also the context object, so the connection ends with it and the captured pointer
    // is not used after its deletion.
    QObject::connect(box, &controls::ButtonEdit::buttonClicked, box, [box] { SelectLookupValue(box, false); });
    return box;
}

// Gives an empty name when the query fails or its result is null. The table name goes into the SQL
// unquoted, so pass a fixed name from the code, as EditRow does; the ID is quoted.
QString nameOf(const QString &table, const QString &id)
{
    const QString sql = QStringLiteral("select NAME from ") + table + QStringLiteral(" where ID=") + QuotedStr(id);
    if (!QryPkg->DBSQL(sql, LastErrMsg) || QryPkg->IsNull())
        return {};
    return QryPkg->GetStr(QStringLiteral("NAME"));
}

} // namespace

TfrmF_Start::TfrmF_Start(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_Start"));
    setWindowTitle(QStringLiteral("会员期初"));
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildBar());
    layout->addWidget(pgcMain, 1);
    // A probe without an answer only leaves out the points page and what it would write.
    m_pages[int(OpeningKind::Points)].present = TableExists(QStringLiteral("T_L_STARTJF"));
    // buildPage reads present to decide about the tab, so the probe has to come first.
    for (OpeningKind kind : kKinds)
        buildPage(kind);
    // These pointers are set for an absent points page too, because buildPage creates its widgets
    // and data all the same and leaves out just the tab.
    pAMT = m_pages[0].data;
    pJC = m_pages[1].data;
    pJF = m_pages[2].data;
    edtTL_CLIENT_ID1 = m_pages[0].client;
    edtTL_CLIENT_ID2 = m_pages[1].client;
    edtTL_CLIENT_ID3 = m_pages[2].client;
    InitFormControls(this);
    // One notice for the three pages' selects.
    const QueryTimeoutNotice notice;
    for (OpeningKind kind : kKinds)
        Refresh(kind);
    pgcMain->setCurrentIndex(0);
}

TfrmF_Start::~TfrmF_Start() = default;

QWidget *TfrmF_Start::buildBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("barTools"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const OpeningKind kind = kKinds[i];
        QPushButton *import = startButton(QString::fromUtf8(kPages[i].importCaption),
            QStringLiteral("btnImport") + QLatin1String(kPages[i].suffix), bar);
        // kind is copied into the lambda, as the variable ends with this pass of the loop and a
        // reference to it would dangle.
        connect(import, &QPushButton::clicked, this, [this, kind] { Import(kind); });
        row->addWidget(import);
    }
    // A second loop, so that the three import buttons stand together ahead of the exports.
    for (int i = 0; i < 3; ++i) {
        const OpeningKind kind = kKinds[i];
        QPushButton *exportButton = startButton(QString::fromUtf8(kPages[i].exportCaption),
            QStringLiteral("btnExport") + QLatin1String(kPages[i].suffix), bar);
        connect(exportButton, &QPushButton::clicked, this, [this, kind] { Export(kind); });
        row->addWidget(exportButton);
    }
    row->addStretch(1);
    QPushButton *exit = startButton(QStringLiteral("退出[&E]"), QStringLiteral("btnExit"), bar);
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(exit);
    return bar;
}

// Searches the whole form, so it finds the pages' buttons as well as those of the bar; an unknown
// name gives nullptr.
QPushButton *TfrmF_Start::barButton(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// Builds one page from its kPages entry and stores the widgets in m_pages. Bar, buttons, menu and
// double click all call the same methods with this kind, so a rule placed in NewRow, EditRow or
// DeleteRow holds for each way in.
void TfrmF_Start::buildPage(OpeningKind kind)
{
    const PageSetup &setup = kPages[int(kind)];
    Page &page = m_pages[int(kind)];
    page.tab = new QWidget(pgcMain);
    auto *filter = new QHBoxLayout;
    page.client = startLookupBox(setup.clientBox, "T_L_CLIENT", page.tab);
    filter->addWidget(new QLabel(QStringLiteral("会员："), page.tab));
    filter->addWidget(page.client);
    // The goods box exists on the count page alone, which is why Refresh tests its pointer.
    if (kind == OpeningKind::Count) {
        edtT_L_GOODS_JC_ID = startLookupBox("edtT_L_GOODS_JC_ID", "T_L_GOODS_JC", page.tab);
        filter->addWidget(new QLabel(QStringLiteral("计次商品："), page.tab));
        filter->addWidget(edtT_L_GOODS_JC_ID);
    }
    const QString suffix = QLatin1String(setup.suffix);
    page.btnFind = startButton(QStringLiteral("查询[&F]"), QStringLiteral("btnFind") + suffix, page.tab);
    page.btnNew = startButton(QStringLiteral("新增[&N]"), QStringLiteral("btnNew") + suffix, page.tab);
    page.btnEdit = startButton(QStringLiteral("编辑[&E]"), QStringLiteral("btnEdit") + suffix, page.tab);
    page.btnDelete = startButton(QStringLiteral("删除[&D]"), QStringLiteral("btnDelete") + suffix, page.tab);
    filter->addWidget(page.btnFind);
    filter->addStretch(1);
    for (QPushButton *b : {page.btnNew, page.btnEdit, page.btnDelete})
        filter->addWidget(b);

    page.grid = new controls::GridView(page.tab);
    page.grid->setObjectName(QLatin1String(setup.grid));
    page.grid->setMultiSelect(true);
    page.grid->setIndicatorWidth(30);
    page.grid->setToolTip(QStringLiteral("右键更多功能……"));
    auto *menu = new QMenu(page.grid);
    const std::pair<const char *, void (TfrmF_Start::*)(OpeningKind)> items[] = {
        {"新增[&N]", &TfrmF_Start::NewRow}, {"编辑[&E]", &TfrmF_Start::EditRow}, {"删除[&D]", &TfrmF_Start::DeleteRow}};
    // slot = slot makes a plain copy for the inner lambda, since C++17 does not allow capturing a
    // structured binding by its name.
    for (const auto &[caption, slot] : items)
        connect(menu->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
            [this, kind, slot = slot] { (this->*slot)(kind); });
    page.grid->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport; mapping through the table would shift the menu by the headers.
    connect(page.grid->table(), &QWidget::customContextMenuRequested, this,
        [grid = page.grid, menu](const QPoint &at) { menu->popup(grid->table()->viewport()->mapToGlobal(at)); });
    connect(page.grid->table(), &QTableView::doubleClicked, this, [this, kind] { EditRow(kind); });
    page.data = CreateGridPkg(this, OpeningTable(kind), page.grid);

    auto *layout = new QVBoxLayout(page.tab);
    layout->addLayout(filter);
    layout->addWidget(page.grid, 1);
    connect(page.btnFind, &QPushButton::clicked, this, [this, kind] { Refresh(kind); });
    connect(page.btnNew, &QPushButton::clicked, this, [this, kind] { NewRow(kind); });
    connect(page.btnEdit, &QPushButton::clicked, this, [this, kind] { EditRow(kind); });
    connect(page.btnDelete, &QPushButton::clicked, this, [this, kind] { DeleteRow(kind); });
    // An absent page is hidden because its widget is a child of pgcMain and would otherwise be
    // drawn over the tabs.
    if (page.present)
        pgcMain->addTab(page.tab, QString::fromUtf8(setup.caption));
    else
        page.tab->hide();
}

// Runs the page's list query again with the keys now in its filter boxes. The constructor calls it
// for the first load too, and an absent page is skipped.
void TfrmF_Start::Refresh(OpeningKind kind)
{
    const Page &p = page(kind);
    if (!p.present)
        return;
    // Counts can be narrowed by goods as well; the other two kinds pass an empty goods key.
    const QString goods
        = kind == OpeningKind::Count && edtT_L_GOODS_JC_ID ? edtT_L_GOODS_JC_ID->keyValue().toString() : QString();
    const QueryTimeoutNotice notice;
    p.data->DBSQL(OpeningListSql(kind, p.client->keyValue().toString(), goods), LastErrMsg);
}

// Tells whether there is a row to work on and, though const, moves the data set to it. EditRow and
// DeleteRow read their fields from the current record, so they must call this first.
bool TfrmF_Start::hasRow(OpeningKind kind) const
{
    const Page &p = page(kind);
    if (!p.present || !p.data->qry->isActive() || p.data->qry->recordCount() == 0)
        return false;
    // The grid's row wins: with the grid on row 4 and the set on 2, the set moves to 4. If the
    // grid has no current row (-1), the set keeps its own.
    const int row = p.grid->currentDataRow();
    if (row >= 0 && row != p.data->qry->recNo())
        p.data->qry->setRecNo(row);
    return p.data->qry->recNo() >= 0;
}

void TfrmF_Start::NewRow(OpeningKind kind)
{
    if (!page(kind).present)
        return;
    // 0 stands for a new record and 1, set by EditRow, for an edit. Params outlives the call, so
    // the flag has to be written before each opening.
    Params->Insert(QStringLiteral("bEdit"), 0);
    // The list is read again only if the editor could be opened and closed with mrOk; after a
    // cancel the rows and the current position stay.
    if (ShowModalByName(QString::fromLatin1(kPages[int(kind)].editor))
        && Params->GetInteger(BagKey::ModalResult) == mrOk)
        Refresh(kind);
}

// Fills Params with the row's values before the editor opens. The keys AMT, Times and JF match the
// names that the three editor classes pass to their base, so change them in both places.
void TfrmF_Start::EditRow(OpeningKind kind)
{
    if (!hasRow(kind))
        return;
    platform::MemDataSet *row = page(kind).data->qry;
    const QString clientId = row->value(QStringLiteral("T_L_CLIENT_ID")).toString();
    Params->Insert(QStringLiteral("bEdit"), 1);
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), clientId);
    if (kind == OpeningKind::Amount) {
        Params->Insert(QStringLiteral("AMT"), row->value(QStringLiteral("AMT")).toDouble());
    } else if (kind == OpeningKind::Count) {
        const QString goodsId = row->value(QStringLiteral("T_L_GOODS_JC_ID")).toString();
        Params->Insert(QStringLiteral("T_L_GOODS_JC_ID"), goodsId);
        // The key is spelled Times while the field is TIMES; the key follows the count editor's
        // setup.
        Params->Insert(QStringLiteral("Times"), row->value(QStringLiteral("TIMES")).toDouble());
        Params->Insert(QStringLiteral("T_L_GOODS_JC_NAME"), nameOf(QStringLiteral("T_L_GOODS_JC"), goodsId));
    } else {
        Params->Insert(QStringLiteral("JF"), row->value(QStringLiteral("JF")).toDouble());
    }
    // The list row gives the ID, and the name is looked up by it; a failed lookup passes an empty
    // name and the editor opens all the same.
    Params->Insert(QStringLiteral("T_L_CLIENT_NAME"), nameOf(QStringLiteral("T_L_CLIENT"), clientId));
    if (ShowModalByName(QString::fromLatin1(kPages[int(kind)].editor))
        && Params->GetInteger(BagKey::ModalResult) == mrOk)
        Refresh(kind);
}

// The balance is not recomputed here: the next save or import for the member does it.
void TfrmF_Start::DeleteRow(OpeningKind kind)
{
    if (!hasRow(kind))
        return;
    if (!AskYesNo(QStringLiteral("确定要执行删除操作？")))
        return;
    // The ID is that of the current record set by hasRow, so one row is deleted even when several
    // are selected in the grid.
    const QString id = page(kind).data->qry->value(QStringLiteral("ID")).toString();
    // On failure the operator sees a general message, the details stay in LastErrMsg and the list
    // is not reloaded.
    if (!QryPkg->doSQL(OpeningDeleteSql(kind, id), LastErrMsg)) {
        ShowError(QStringLiteral("操作失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
    Refresh(kind);
}

void TfrmF_Start::Import(OpeningKind kind)
{
    if (!page(kind).present)
        return;
    ShowModalByName(QString::fromLatin1(kPages[int(kind)].importer));
    // Reloads whatever the import form returned, unlike NewRow and EditRow, which look at the
    // modal result.
    Refresh(kind);
}

// Exports through the page's grid, not by a query of its own; exportName from kPages is passed
// along with it.
void TfrmF_Start::Export(OpeningKind kind)
{
    const Page &p = page(kind);
    if (!p.present)
        return;
    ExportGrid(GridViewExport(p.grid), QString::fromUtf8(kPages[int(kind)].exportName));
}

void TfrmF_Start::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // A Tag other than 0 is the target of the message that is posted on closing; with 0 there is
    // nobody to tell.
    if (Tag() != 0)
        platform::PostMessage(Tag(), platform::UM_MAINCMD, 1, 1);
}
