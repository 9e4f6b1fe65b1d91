/*
 * Lets the user gather goods into a list and hands their IDs back in Params. The ticked types in
 * dxm1 and the three search boxes feed btnFindClick, which refills pGoods for the left grid;
 * addToSel copies rows from there into dxmSel for the right one. Because dxmSel is separate from
 * the query, chosen goods survive a new search. Two flags, m_treeBusy and m_treeChangePending,
 * keep the form's own writes to the tree data from starting further searches.
 */
#include "stock/F_SelGoods.h"

#include "controls/DataTreeList.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TreeUtils.h"
#include "sales/CostGoods.h"
#include "stock/TiChengRules.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

QPushButton *makeSelGoodsButton(QWidget *form, const char *name, const QString &text, const QString &hint = QString())
{
    auto *b = new QPushButton(text, form);
    b->setObjectName(QLatin1String(name));
    // In a dialog a focused auto-default button takes Enter for itself; with this off, btnFind
    // stays the default button.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLineEdit *MakeBox(QWidget *form, const char *name)
{
    auto *box = new QLineEdit(form);
    box->setObjectName(QLatin1String(name));
    return box;
}

QGroupBox *Group(QWidget *parent, const QString &title, QWidget *content)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return group;
}

// Used for both grids, so candidates and chosen goods show the same columns. The ID is not shown,
// though both data sets carry it.
void AddColumns(controls::GridView *grid)
{
    const struct
    {
        const char *field;
        const char *caption;
        int width;
    } columns[] = {{"CODE", "编号", 70}, {"NAME", "名称", 100}, {"SPEC", "规格", 60}, {"UNIT", "单位", 40}};
    for (const auto &c : columns) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.width = c.width;
        grid->addColumn(column);
    }
}

// The fields addToSel copies. dxmSel has to define each of them, and ID is the one that identifies
// a good.
const QStringList GoodsFields = {QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("NAME"),
    QStringLiteral("SPEC"), QStringLiteral("UNIT")};

} // namespace

TfrmF_SelGoods::TfrmF_SelGoods(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SelGoods"));
    setWindowTitle(QStringLiteral("选择商品"));

    dxm1 = new MemDataSet(this);
    dxm1->setObjectName(QStringLiteral("dxm1"));
    // SEL holds the tick, and PID the ID of the parent type. loadTypes fills rows by position, so
    // this order must match the order there.
    dxm1->setFields({{"SEL", FieldType::Integer, 0}, {"ID", FieldType::WideString, 50},
        {"CODE", FieldType::WideString, 50}, {"PID", FieldType::WideString, 50}, {"NAME", FieldType::WideString, 50}});
    dxm1->open();
    lstTree = new controls::DataTreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setColumnCount(3);
    lstTree->setKeyFields(QStringLiteral("ID"), QStringLiteral("PID"));
    // One entry per tree column; the first is empty because that column carries the tick instead
    // of a text.
    lstTree->setDisplayFields({QString(), QStringLiteral("CODE"), QStringLiteral("NAME")});
    lstTree->setCheckField(QStringLiteral("SEL"));
    lstTree->setDataSet(dxm1);
    lstTree->setHeaderLabels({QStringLiteral("选中"), QStringLiteral("编号"), QStringLiteral("名称")});
    lstTree->setColumnWidth(0, 80);
    lstTree->setColumnWidth(1, 60);
    // The tree writes the tick to its row on the click; the cascade and the search follow
    // once that write is done.
    connect(dxm1, &MemDataSet::rowChanged, this, [this](int) {
        // Changes made while loading or cascading are dropped, and several ticks before the timer
        // fires share one run: three changed rows lead to one cascade and one search.
        if (m_treeBusy || m_treeChangePending)
            return;
        m_treeChangePending = true;
        QTimer::singleShot(0, this, &TfrmF_SelGoods::treeSelChanged);
    });

    edtCode = MakeBox(this, "edtCode");
    edtName = MakeBox(this, "edtName");
    edtSpec = MakeBox(this, "edtSpec");
    btnFind = makeSelGoodsButton(this, "btnFind", QStringLiteral("查找(&F)"));
    btnFind->setDefault(true);
    auto *find = new QHBoxLayout;
    for (const auto &[label, box] : {std::pair {"编号：", edtCode}, {"名称：", edtName}, {"规格：", edtSpec}}) {
        find->addWidget(new QLabel(QString::fromUtf8(label), this));
        find->addWidget(box, 1);
    }
    find->addWidget(btnFind);

    grdGoods = new controls::GridView(this);
    grdGoods->setObjectName(QStringLiteral("grdGoods"));
    grdGoods->setReadOnly(true);
    grdGoods->setMultiSelect(true);
    AddColumns(grdGoods);

    dxmSel = new MemDataSet(this);
    dxmSel->setObjectName(QStringLiteral("dxmSel"));
    QList<platform::FieldDef> selFields;
    for (const char *name : {"CODE", "NAME", "SPEC", "UNIT", "ID"})
        selFields.append({QLatin1String(name), FieldType::WideString, 50});
    dxmSel->setFields(selFields);
    dxmSel->open();
    grdSel = new controls::GridView(this);
    grdSel->setObjectName(QStringLiteral("grdSel"));
    grdSel->setReadOnly(true);
    grdSel->setDataSet(dxmSel);
    AddColumns(grdSel);
    auto *selMenu = new QMenu(this);
    mnuDelete = selMenu->addAction(QStringLiteral("删除选中行(&D)"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuDeleteAll = selMenu->addAction(QStringLiteral("删除所有商品(&A)"));
    mnuDeleteAll->setObjectName(QStringLiteral("mnuDeleteAll"));
    grdSel->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the table, Qt gives this point in viewport coordinates, so it is
    // mapped through the viewport.
    connect(grdSel->table(), &QWidget::customContextMenuRequested, this,
        [this, selMenu](const QPoint &at) { selMenu->popup(grdSel->table()->viewport()->mapToGlobal(at)); });

    btnInsert = makeSelGoodsButton(this, "btnInsert", QStringLiteral("插入商品(&I)"));
    btnExit = makeSelGoodsButton(this, "btnExit", QStringLiteral("取消(&C)"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnInsert);
    bottom->addWidget(btnExit);

    auto *panes = new QHBoxLayout;
    panes->addWidget(Group(this, QStringLiteral("待选商品"), grdGoods), 1);
    // Creates btnAllR, btnRight, btnSelSome and edtCount, so it has to run before the connections
    // below use them.
    panes->addWidget(buildMiddle());
    panes->addWidget(Group(this, QStringLiteral("已选商品"), grdSel), 1);
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(find);
    rightLayout->addLayout(panes, 1);
    auto *split = new QSplitter(this);
    split->addWidget(lstTree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 770});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(1000, 560);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SelGoods::btnFindClick);
    connect(btnRight, &QPushButton::clicked, this, &TfrmF_SelGoods::btnRightClick);
    connect(btnAllR, &QPushButton::clicked, this, &TfrmF_SelGoods::btnAllRClick);
    connect(btnSelSome, &QPushButton::clicked, this, &TfrmF_SelGoods::btnSelSomeClick);
    connect(grdGoods->table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods::btnRightClick);
    connect(grdSel->table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods::mnuDeleteClick);
    connect(mnuDelete, &QAction::triggered, this, &TfrmF_SelGoods::mnuDeleteClick);
    connect(mnuDeleteAll, &QAction::triggered, this, &TfrmF_SelGoods::mnuDeleteAllClick);
    connect(btnInsert, &QPushButton::clicked, this, &TfrmF_SelGoods::btnInsertClick);
    connect(btnExit, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    // btnFindClick queries through pGoods, so it must exist and be bound to the grid before the
    // first search at the end of the constructor.
    pGoods = new DBPkg(this);
    pGoods->SetConn(SQLConn);
    grdGoods->setDataSource(pGoods->ds);
    loadTypes();
    grdSel->setToolTip(QStringLiteral("双击移除选中商品"));
    btnFindClick();
}

TfrmF_SelGoods::~TfrmF_SelGoods()
{
    // This body runs before the base class destroys the child widgets, so pGoods goes while
    // grdGoods still exists.
    delete pGoods;
}

QWidget *TfrmF_SelGoods::buildMiddle()
{
    auto *middle = new QWidget(this);
    auto *layout = new QVBoxLayout(middle);
    btnAllR
        = makeSelGoodsButton(middle, "btnAllR", QStringLiteral(">>"), QStringLiteral("待选商品所有条目进入已选商品区"));
    btnRight = makeSelGoodsButton(
        middle, "btnRight", QStringLiteral(">"), QStringLiteral("当前选中的商品进入右侧已选商品区，提示：左侧可多选"));
    btnSelSome = makeSelGoodsButton(
        middle, "btnSelSome", QStringLiteral(">|"), QStringLiteral("一次从待选商品区选入设定数量的商品至已选商品区"));
    edtCount = MakeBox(middle, "edtCount");
    edtCount->setToolTip(QStringLiteral("一次从待选商品区选入已选商品区的行数，从当前选中行开始计算"));
    // The starting count for btnSelSome; the user may change it.
    edtCount->setText(QStringLiteral("10"));
    layout->addStretch(1);
    for (QWidget *w : {static_cast<QWidget *>(btnAllR), static_cast<QWidget *>(btnRight),
             static_cast<QWidget *>(btnSelSome), static_cast<QWidget *>(edtCount)})
        layout->addWidget(w);
    layout->addStretch(1);
    middle->setFixedWidth(60);
    return middle;
}

void TfrmF_SelGoods::loadTypes()
{
    const QString sql = QStringLiteral("select * from T_L_GOODSTYPE ")
        + OrderByFragment(ModuleValue(QStringLiteral("T_L_GOODSTYPE"), QStringLiteral("ORDERBY")));
    // Filling the rows must not count as the user ticking them, so change signals are ignored
    // until the load is done.
    m_treeBusy = true;
    dxm1->clear();
    const QueryTimeoutNotice notice;
    if (QryPkg->DBSQL(sql, LastErrMsg)) {
        const MemDataSet *rows = QryPkg->qry;
        QList<int> from;
        // Columns are found by name in the result but listed in the order dxm1 defines them after
        // SEL.
        for (const char *name : {"ID", "CODE", "PID", "NAME"})
            from << rows->findField(QLatin1String(name));
        for (int row = 0; row < rows->recordCount(); ++row) {
            // The leading 0 is SEL, so each type starts unticked. A column the result lacks
            // becomes null, which keeps the later values in their places.
            std::vector<Value> values {Value(0)};
            for (int col : from)
                values.push_back(col >= 0 ? rows->valueAt(row, col) : Value::null());
            dxm1->appendLoaded(values);
        }
    }
    m_treeBusy = false;
    // Runs after a failed query as well; dxm1 is already cleared then, so the tree shows no
    // outdated types.
    lstTree->rebuild();
    lstTree->expandAll();
}

void TfrmF_SelGoods::treeSelChanged()
{
    // Cleared first so that a later tick can schedule a new run. The cascade's own row changes are
    // held back by m_treeBusy, and the search comes last so that it sees the cascaded ticks.
    m_treeChangePending = false;
    m_treeBusy = true;
    CascadeTreeSel(lstTree);
    m_treeBusy = false;
    btnFindClick();
}

void TfrmF_SelGoods::btnFindClick()
{
    SelGoodsFilter filter;
    // The ticks are read from the data set behind the tree, not from its nodes.
    GetSelectedIDs(dxm1, filter.typeIDs);
    filter.code = edtCode->text();
    filter.name = edtName->text();
    filter.spec = edtSpec->text();
    filter.shopClause = GoodsShopClause(AppInfo->GetString(QStringLiteral("T_L_SHOP_ID")), GoodsHaveShopPri());
    const QueryTimeoutNotice notice;
    // A failure that QueryTimeoutNotice speaks for gets no error box here.
    if (!pGoods->DBSQL(SelGoodsSQL(filter), LastErrMsg) && !QueryTimeoutNotice::speaksFor(pGoods->LastFailure()))
        ShowError(LastErrMsg, QStringLiteral("错误"));
}

// Copies one row of the search result unless its ID is already among the chosen goods. Callers can
// therefore pass the same row repeatedly: a second "G1" leaves the list as it was.
void TfrmF_SelGoods::addToSel(int goodsRow)
{
    const MemDataSet *goods = pGoods->qry;
    const QString id = goods->valueAt(goodsRow, goods->findField(QStringLiteral("ID"))).toString();
    const int selId = dxmSel->findField(QStringLiteral("ID"));
    for (int row = 0; row < dxmSel->recordCount(); ++row) {
        if (dxmSel->valueAt(row, selId).toString() == id)
            return;
    }
    dxmSel->append();
    for (const QString &field : GoodsFields) {
        const int from = goods->findField(field);
        // A field the search result lacks is passed over and not set in the new row.
        if (from >= 0)
            dxmSel->setValue(field, goods->valueAt(goodsRow, from));
    }
    dxmSel->post();
}

void TfrmF_SelGoods::btnRightClick()
{
    if (!pGoods->qry->isActive() || pGoods->qry->isEmpty())
        return;
    // Uses the marked rows, or the current record when none is marked. A double click on the left
    // grid arrives here too. addToSel does not alter the search result, so the row numbers stay
    // valid throughout the loop.
    QList<int> rows = grdGoods->selectedDataRowsInTableOrder();
    if (rows.isEmpty() && pGoods->qry->recNo() >= 0)
        rows << pGoods->qry->recNo();
    for (int row : rows)
        addToSel(row);
}

void TfrmF_SelGoods::btnAllRClick()
{
    // The active check stands first in the condition, so a closed query ends the loop before its
    // rows are counted.
    for (int row = 0; pGoods->qry->isActive() && row < pGoods->qry->recordCount(); ++row)
        addToSel(row);
}

void TfrmF_SelGoods::btnSelSomeClick()
{
    MemDataSet *goods = pGoods->qry;
    if (!goods->isActive() || goods->isEmpty())
        return;
    // A text that is no number gives 0, and then nothing is taken.
    const int count = edtCount->text().trimmed().toInt();
    // recNo() may be negative when there is no current record; the walk then starts at the first
    // row.
    int row = qMax(0, goods->recNo());
    // Counts rows visited, not goods added, and stops at the end of the result: a count of 10 from
    // row 5 of 8 rows visits rows 5, 6 and 7. Rows already chosen use up the count as well.
    for (int taken = 0; taken < count && row < goods->recordCount(); ++taken, ++row) {
        // Moves the current record along, so it ends on the last row visited.
        goods->setRecNo(row);
        addToSel(row);
    }
}

void TfrmF_SelGoods::mnuDeleteClick()
{
    // remove() works on the current row, so there has to be one. A double click on the right grid
    // also leads here.
    if (dxmSel->isActive() && !dxmSel->isEmpty() && dxmSel->recNo() >= 0)
        dxmSel->remove();
}

void TfrmF_SelGoods::mnuDeleteAllClick()
{
    while (dxmSel->isActive() && !dxmSel->isEmpty()) {
        // Moves to the last row before each removal, so there is a current row each time round
        // until the set is empty.
        dxmSel->last();
        dxmSel->remove();
    }
}

void TfrmF_SelGoods::btnInsertClick()
{
    // With nothing chosen the form stays open and Params is left untouched.
    if (dxmSel->isEmpty()) {
        ShowWarn(QStringLiteral("无待选商品！"), QStringLiteral("提示"));
        return;
    }
    QStringList ids;
    const int id = dxmSel->findField(QStringLiteral("ID"));
    for (int row = 0; row < dxmSel->recordCount(); ++row)
        ids << dxmSel->valueAt(row, id).toString();
    // Stored before the form closes with mrOk, so the opener finds it there. Chosen goods "G1" and
    // "G2" give "G1,G2", in the order of the rows.
    Params->Insert(QStringLiteral("GoodsString"), ids.join(QLatin1Char(',')));
    setModalResult(mrOk);
}

void TfrmF_SelGoods::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // The base class gets Key by reference first and may change it, so the Enter test looks at
    // what it leaves.
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    if (enter && (sender == edtCode || sender == edtName || sender == edtSpec)) {
        // Clearing Key tells the caller that the keystroke has been used for the search.
        Key = 0;
        btnFindClick();
    }
}
