/*
 * Lets the operator gather goods from a searched list into a chosen list with quantities and
 * returns them through Params. A search fills pGoods and, while nothing is chosen yet, also gives
 * pSel its columns, so goods can be moved across only after it. AddToSel copies one row by column
 * name and skips goods already chosen. OK turns the rows with a quantity above zero into two
 * comma-separated lists in the same order. The barcode and the input text in Params serve the
 * first search and are cleared after it.
 */
#include "sales/F_SelGoods_New.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "foundation/ComboUtils.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

using platform::MemDataSet;

namespace {

const QString GoodsCall = QStringLiteral("PRO_USR_GET_T_L_GOODSLIST_FOR_SALE");

// A quantity as the sale reads it back: shortest text, "." as the decimal point.
QString QtyText(double qty)
{
    // Fifteen digits keep 0.1 as 0.1, where seventeen would show the binary remainder.
    // QString::number ignores the system's locale, which matters because btnOKClick separates the
    // quantities with commas.
    return QString::number(qty, 'g', 15);
}

// No button is an auto-default one, so Enter in the keyword box reaches FormKeyDown and does not
// press a button.
QPushButton *MakeButton(QWidget *form, const char *name, const QString &text, const QString &hint = QString())
{
    auto *b = new QPushButton(text, form);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// Adding the grid to the layout makes the pane its parent, although it was created on the form.
QWidget *Pane(QWidget *form, const QString &title, controls::GridView *grid)
{
    auto *pane = new QWidget(form);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, pane));
    layout->addWidget(grid, 1);
    return pane;
}

} // namespace

// The other constructor has finished by the time the body runs, so both packages exist for this
// first search. A form built from a Setup directly gets no search from that constructor.
TfrmF_SelGoods_New::TfrmF_SelGoods_New(QWidget *parent)
    : TfrmF_SelGoods_New(parent,
        Setup {QStringLiteral("选择商品"), GoodsModName, SelModName, QStringLiteral("待选商品"),
            Params->GetBool(QStringLiteral("MutiSelect"))})
{
    btnFindClick();
}

TfrmF_SelGoods_New::TfrmF_SelGoods_New(QWidget *parent, const Setup &setup)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(setup.caption);
    // Has to be set before the goods grid is made, which takes its selection mode from it.
    MutiSelect = setup.mutiSelect;

    cbxT_L_GOODSTYPE = new QComboBox(this);
    cbxT_L_GOODSTYPE->setObjectName(QStringLiteral("cbxT_L_GOODSTYPE"));
    cbxT_L_GOODSTYPE->setMinimumWidth(120);
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setToolTip(QStringLiteral("支持编号，条码，名称，名称首拼查询"));
    edtInput->setPlaceholderText(QStringLiteral("请输入编号/名称/拼音首字母，支持模糊查询"));
    btnFind = MakeButton(this, "btnFind", QStringLiteral("查询[&F]"));

    // Both grids number their rows in the indicator, the current one bold and red.
    grdGoods = new controls::GridView(this);
    grdGoods->setObjectName(QStringLiteral("grdGoods"));
    grdGoods->setReadOnly(true);
    grdGoods->setMultiSelect(MutiSelect);
    grdSel = new controls::GridView(this);
    grdSel->setObjectName(QStringLiteral("grdSel"));
    grdSel->setToolTip(QStringLiteral("双击移除选中商品"));
    // A double click removes the row, so the quantity is edited by typing or F2.
    grdSel->table()->setEditTriggers(
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    btnRight = MakeButton(
        this, "btnRight", QStringLiteral(">"), QStringLiteral("当前选中的商品进入右侧已选商品区，提示：左侧可多选"));
    btnAllR = MakeButton(this, "btnAllR", QStringLiteral(">>"), QStringLiteral("待选商品所有条目进入已选商品区"));
    btnOK = MakeButton(this, "btnOK", QStringLiteral("确定[&O]"));
    btnCancel = MakeButton(this, "btnCancel", QStringLiteral("取消[&C]"));

    auto *selMenu = new QMenu(this);
    selMenu->setObjectName(QStringLiteral("pmSel"));
    btnDeleteSel = selMenu->addAction(QStringLiteral("删除选中行(&D)"));
    btnDeleteSel->setObjectName(QStringLiteral("btnDeleteSel"));
    btnDeleteAll = selMenu->addAction(QStringLiteral("删除所有商品(&A)"));
    btnDeleteAll->setObjectName(QStringLiteral("btnDeleteAll"));
    grdSel->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position arrives in viewport coordinates, so it is mapped from the
    // viewport and not from the table, whose origin includes the headers.
    connect(grdSel->table(), &QWidget::customContextMenuRequested, this,
        [this, selMenu](const QPoint &at) { selMenu->popup(grdSel->table()->viewport()->mapToGlobal(at)); });

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("类别："), this));
    top->addWidget(cbxT_L_GOODSTYPE);
    top->addWidget(new QLabel(QStringLiteral("关键字："), this));
    top->addWidget(edtInput, 1);
    top->addWidget(btnFind);
    pnlLeft = Pane(this, setup.goodsTitle, grdGoods);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *middle = new QVBoxLayout(pnlButtons);
    middle->addStretch(1);
    middle->addWidget(btnRight);
    middle->addWidget(btnAllR);
    middle->addStretch(1);
    pnlButtons->setFixedWidth(60);
    auto *panes = new QHBoxLayout;
    panes->addWidget(pnlLeft);
    panes->addWidget(pnlButtons);
    panes->addWidget(Pane(this, QStringLiteral("已选商品"), grdSel), 1);
    auto *bottom = new QHBoxLayout;
    bottomBar = bottom;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(panes, 1);
    layout->addLayout(bottom);

    InitFormControls(this);
    // Preset before the first search, which reads its keyword from this box.
    edtInput->setText(Params->GetString(QStringLiteral("Input")));
    pGoods = CreateGridPkg(this, setup.goodsMod, grdGoods);
    pSel = CreateGridPkg(this, setup.selMod, grdSel);
    FillComboBySQL(QStringLiteral("select * from T_L_GOODSTYPE"), QStringLiteral("ID"), QStringLiteral("NAME"), true,
        cbxT_L_GOODSTYPE);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SelGoods_New::btnFindClick);
    connect(btnRight, &QPushButton::clicked, this, &TfrmF_SelGoods_New::btnRightClick);
    connect(btnAllR, &QPushButton::clicked, this, &TfrmF_SelGoods_New::btnAllRClick);
    connect(grdGoods->table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods_New::btnRightClick);
    connect(grdSel->table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods_New::btnDeleteSelClick);
    connect(btnDeleteSel, &QAction::triggered, this, &TfrmF_SelGoods_New::btnDeleteSelClick);
    connect(btnDeleteAll, &QAction::triggered, this, &TfrmF_SelGoods_New::btnDeleteAllClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelGoods_New::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // Comes after the panes are made: resizeEvent uses pnlLeft and pnlButtons without checking
    // them.
    resize(900, 520);
}

TfrmF_SelGoods_New::~TfrmF_SelGoods_New()
{
    delete pGoods;
    delete pSel;
}

void TfrmF_SelGoods_New::btnFindClick()
{
    QString typeCode;
    GetComboCode(cbxT_L_GOODSTYPE, typeCode);
    // SysSQLArgs is shared, so it is emptied before each search and then filled completely.
    SysSQLArgs->Clear();
    SysSQLArgs->Insert(QStringLiteral("T_L_GOODSTYPE_ID"), typeCode);
    SysSQLArgs->Insert(QStringLiteral("KEYWORD"), edtInput->text());
    SysSQLArgs->Insert(QStringLiteral("BARCODE"), Params->GetString(QStringLiteral("BARCODE")));
    SysSQLArgs->Insert(QStringLiteral("SQLCode"), GoodsCall);
    const QueryTimeoutNotice notice;
    QString error;
    DBPkg *failed = nullptr;
    if (!OpenSysSQL(pGoods, *SysSQLArgs, error))
        failed = pGoods;
    // The chosen list takes the procedure's columns from a call that finds nothing.
    if (!failed && (!pSel->qry->isActive() || pSel->qry->isEmpty())) {
        // The other arguments stay as they were; only an ID meant to match no goods is added.
        // Since this runs only while the chosen list is closed or empty, a later search leaves
        // goods already chosen in place.
        SysSQLArgs->Insert(QStringLiteral("T_L_GOODS_ID"), QStringLiteral("xxxx"));
        if (!OpenSysSQL(pSel, *SysSQLArgs, error))
            failed = pSel;
    }
    // Both values are used once, even if the read failed. Otherwise a scanned barcode would go on
    // limiting every later keyword search.
    Params->Insert(QStringLiteral("BARCODE"), QString());
    Params->Insert(QStringLiteral("Input"), QString());
    if (failed && !QueryTimeoutNotice::speaksFor(failed->LastFailure()))
        ShowError(error, QStringLiteral("错误"));
}

// Both sets must be open; the callers check that. The cursor of the goods list is left on the
// copied row.
void TfrmF_SelGoods_New::AddToSel(int goodsRow)
{
    MemDataSet *goods = pGoods->qry;
    MemDataSet *sel = pSel->qry;
    // value() reads the current record, so the cursor has to be moved first.
    goods->setRecNo(goodsRow);
    const QString id = goods->value(QStringLiteral("ID")).toString();
    const int selId = sel->findField(QStringLiteral("ID"));
    // Goods already chosen are left alone, and their quantity is not raised. Letter case does not
    // make IDs different.
    for (int row = 0; row < sel->recordCount(); ++row) {
        if (sel->valueAt(row, selId).toString().compare(id, Qt::CaseInsensitive) == 0)
            return;
    }
    sel->append();
    // Columns are matched by name, so their order may differ between the two sets; a column the
    // goods list lacks stays unset.
    for (int col = 0; col < sel->fieldCount(); ++col) {
        const int from = goods->findField(sel->fieldName(col));
        if (from >= 0)
            sel->setValue(col, goods->value(from));
    }
    // Follows the copying, so that a QTY column in the goods list cannot replace the starting
    // quantity of 1.
    sel->setValue(QStringLiteral("QTY"), 1);
    sel->post();
}

void TfrmF_SelGoods_New::btnRightClick()
{
    if (!pGoods->qry->isActive() || !pSel->qry->isActive())
        return;
    // The rows are collected before the first copy, because AddToSel moves the cursor of the set
    // behind this grid. Without a selection the current row is taken.
    QList<int> rows = grdGoods->selectedDataRows();
    if (rows.isEmpty() && grdGoods->currentDataRow() >= 0)
        rows << grdGoods->currentDataRow();
    for (int row : rows)
        AddToSel(row);
}

void TfrmF_SelGoods_New::btnAllRClick()
{
    if (!pGoods->qry->isActive() || !pSel->qry->isActive())
        return;
    // Takes every row even when only one goods is allowed; btnOKClick enforces that limit.
    for (int row = 0; row < pGoods->qry->recordCount(); ++row)
        AddToSel(row);
}

void TfrmF_SelGoods_New::btnDeleteSelClick()
{
    MemDataSet *sel = pSel->qry;
    if (sel->isActive() && !sel->isEmpty() && sel->recNo() >= 0)
        sel->remove();
}

void TfrmF_SelGoods_New::btnDeleteAllClick()
{
    MemDataSet *sel = pSel->qry;
    if (!sel->isActive())
        return;
    // Removing from the end means that no remaining row has to change its place.
    while (!sel->isEmpty()) {
        sel->last();
        sel->remove();
    }
}

void TfrmF_SelGoods_New::btnOKClick()
{
    MemDataSet *sel = pSel->qry;
    // A quantity still being typed counts.
    if (sel->state() == platform::DataSetState::Edit || sel->state() == platform::DataSetState::Insert)
        sel->post();
    if (!sel->isActive() || sel->isEmpty()) {
        ShowWarn(QStringLiteral("无待选商品！"), TipCaption);
        return;
    }
    // Counts all chosen rows, including those with a quantity of 0 that the lists below leave out.
    if (!MutiSelect && sel->recordCount() > 1) {
        ShowWarn(QStringLiteral("已选商品只允许一个商品！"), TipCaption);
        return;
    }
    const int idCol = sel->findField(QStringLiteral("ID"));
    const int qtyCol = sel->findField(QStringLiteral("QTY"));
    QStringList ids;
    QStringList qtys;
    for (int row = 0; row < sel->recordCount(); ++row) {
        const double qty = sel->valueAt(row, qtyCol).toDouble();
        // A row without a positive quantity is left out of both lists together, so the n-th
        // quantity still belongs to the n-th ID. Rows A with 1, B with 0 and C with 2.5 give "A,C"
        // and "1,2.5".
        if (qty > 0) {
            ids << sel->valueAt(row, idCol).toString();
            qtys << QtyText(qty);
        }
    }
    Params->Insert(QStringLiteral("GoodsID"), ids.join(QLatin1Char(',')));
    Params->Insert(QStringLiteral("QTY"), qtys.join(QLatin1Char(',')));
    setModalResult(mrOk);
}

void TfrmF_SelGoods_New::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    // Cleared again on closing, so a barcode put into Params after the search does not reach the
    // next opening.
    Params->Insert(QStringLiteral("BARCODE"), QString());
}

void TfrmF_SelGoods_New::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    // Only Enter in the keyword box searches. Setting Key to 0 marks it as used up before the
    // search starts.
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && sender == edtInput) {
        Key = 0;
        btnFindClick();
    }
}

void TfrmF_SelGoods_New::resizeEvent(QResizeEvent *event)
{
    // At a width of 900 with 60 for the buttons the left pane gets (900 - 60) / 2 - 50 = 370, and
    // the right pane stretches over the rest. The lower limit of 0 covers very narrow windows.
    TfrmBaseFormStyle::resizeEvent(event);
    // The two grids share the width left by the button column.
    pnlLeft->setFixedWidth(qMax(0, (event->size().width() - pnlButtons->width()) / 2 - 50));
}
