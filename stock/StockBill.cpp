/*
 * Runs the entry screen of one new stock document, with tables, captions, types and checks taken
 * from the design of its kind. The constructor opens an empty master set with one fresh row and an
 * empty line set, binds the header editors to the row, and then lets row signals keep line amounts
 * and the goods list in step. Lines come from the goods list or an imported sheet, both through
 * appendLine. Saving posts the editors, settles the outcome of an earlier failed save, runs the
 * checks and sends master and lines as one batch. m_kept holds the BILLID of a save whose outcome
 * is not known.
 */
#include "stock/StockBill.h"

#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "dictionary/BillCode.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/ReadOnlyControls.h"
#include "foundation/SqlText.h"
#include "reports/ParvelReportStyle.h"
#include "stock/BillLineImport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using platform::DataSetState;
using platform::MemDataSet;
using platform::Value;

namespace {

// Takes a null package as well, so a lookup list that could not be had counts as not open.
bool isOpen(DBPkg *pkg)
{
    return pkg && pkg->qry && pkg->qry->isActive();
}

bool isEditing(MemDataSet *ds)
{
    return ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert;
}

double numberOf(const Value &v)
{
    return v.hasValue() ? v.toDouble() : 0;
}

QLabel *captionLabel(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The hint keeps the module name and the object name keeps the field, behind a three-letter
// prefix; cbxButtonClick reads both back. If the module's list is not open, the edit is still
// made, only without a list to look names up in.
TMycxDBLookupEdit *lookupEdit(const QString &name, const QString &module, QWidget *parent)
{
    auto *edit = new TMycxDBLookupEdit(parent);
    edit->setObjectName(name);
    edit->SetHint(module);
    if (DBPkg *fk = OpenFKPkg(module); isOpen(fk))
        edit->setLookup(fk->qry, QStringLiteral("ID"), QStringLiteral("NAME"));
    return edit;
}

// The row of a module in the module table; -1 when it has none.
int moduleRow(const QString &module)
{
    if (!isOpen(ModPkg) || module.trimmed().isEmpty())
        return -1;
    MemDataSet *ds = ModPkg->qry;
    // Without a MOD column the loop does not run and the result is -1. Rows are read by index, so
    // the cursor of the shared module table does not move. Names match without regard to case or
    // outer blanks, and the first match counts.
    const int col = ds->findField(QStringLiteral("MOD"));
    for (int row = 0; col >= 0 && row < ds->recordCount(); ++row) {
        if (ds->valueAt(row, col).toString().trimmed().compare(module.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

} // namespace

// m_report and m_kept are set up here beside m_design, and the query text of m_kept is built from
// m_design, so m_design has to be declared before m_kept in the class. The steps in the body build
// on each other too: the goods search needs the shop that openDocument puts into the master row.
TfrmStockBill::TfrmStockBill(StockBillKind kind, QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , m_design(StockBillDesignOf(kind))
    , m_report(std::make_unique<TParvelReportStyle>())
    , m_kept(
          this, {QStringLiteral("select 1 from ") + m_design.masterTable() + QStringLiteral(" where BILLID="), false})
{
    setObjectName(QStringLiteral("frm") + m_design.masterTable());
    setWindowTitle(QString::fromUtf8(m_design.caption));
    ModName = m_design.masterTable();
    m_print.PrintMod = ModName;
    SetupBillPrint(this, m_print, *m_report);
    PrintMod = m_print.PrintMod;
    pPrint = m_print.pPrint.get();
    pPrintD = m_print.pPrintD.get();

    // Made before the controls, because setupGoodsColumns already ties the goods grid to pGoods.
    pGoods = new DBPkg(this);
    pMain = new DBPkg(this);
    pDetail = new DBPkg(this);
    for (DBPkg *p : {pGoods, pMain, pDetail})
        p->SetConn(SQLConn);
    buildControls();
    InitFormControls(this);

    openDocument();
    SetAllFKEdit();
    setupLineGrid();
    btnFindClick();
    watchRows();
    lockShop();
}

// The packages go before the grids and editors that show their rows, as the child widgets are
// deleted by the base destructor after this body.
TfrmStockBill::~TfrmStockBill()
{
    delete pGoods;
    delete pMain;
    delete pDetail;
}

// ---- the screen -----------------------------------------------------------------

void TfrmStockBill::buildControls()
{
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    lblTitle = new QLabel(windowTitle(), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    big.setPointSize(18);
    big.setBold(true);
    lblTitle->setFont(big);
    layout->addWidget(lblTitle);
    layout->addWidget(buildHeader());

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(buildGoodsPane());
    split->addWidget(buildLinePane());
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton(QString::fromUtf8(m_design.saveCaption), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消退出[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TfrmStockBill::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// The object names given here are wiring, not decoration. Whatever follows the first three
// characters is taken as a master field: openDocument binds by it, cbxButtonClick writes by it and
// editorOf searches by it. So edtBILLCODE works on BILLCODE, and a renamed editor loses its field.
QWidget *TfrmStockBill::buildHeader()
{
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *grid = new QGridLayout(pnlMain);
    edtBILLCODE = new controls::LineEdit(pnlMain);
    edtBILLCODE->setObjectName(QStringLiteral("edtBILLCODE"));
    edtBILLDATE = new controls::DateEdit(pnlMain);
    edtBILLDATE->setObjectName(QStringLiteral("edtBILLDATE"));
    cbxType = new controls::ComboBox(pnlMain);
    cbxType->setObjectName(QStringLiteral("cbx") + QLatin1String(m_design.typeField));
    for (const QString &type : m_design.typeList())
        cbxType->addCodeItem(type);
    edtShop = lookupEdit(QStringLiteral("edt") + m_design.shopField(), QStringLiteral("T_L_SHOP"), pnlMain);
    edtCREATEUSER = lookupEdit(QStringLiteral("edtCREATEUSER"), QStringLiteral("T_L_EMPLOY"), pnlMain);
    // Filled by openDocument with the current user. Being disabled, it is also refused by
    // cbxButtonClick.
    edtCREATEUSER->setEnabled(false);
    edtCREATEDATE = new controls::DateEdit(pnlMain, true);
    edtCREATEDATE->setObjectName(QStringLiteral("edtCREATEDATE"));
    edtCREATEDATE->setReadOnly(true);
    edtREMARK = new controls::LineEdit(pnlMain);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));

    grid->addWidget(captionLabel(m_design.codeLabel, pnlMain), 0, 0);
    grid->addWidget(edtBILLCODE, 0, 1);
    grid->addWidget(captionLabel("单据日期：", pnlMain), 0, 2);
    grid->addWidget(edtBILLDATE, 0, 3);
    grid->addWidget(captionLabel(m_design.typeLabel, pnlMain), 0, 4);
    grid->addWidget(cbxType, 0, 5);
    grid->addWidget(captionLabel(m_design.shopLabel, pnlMain), 1, 0);
    grid->addWidget(edtShop, 1, 1);
    // Next free column of the second row. A transfer puts the receiving shop in columns 2 and 3,
    // which moves the operator to 4 and 5; for the other kinds the operator takes 2 and 3.
    int col = 2;
    if (m_design.isMove()) {
        edtT_L_SHOP_ID_IN = lookupEdit(QStringLiteral("edtT_L_SHOP_ID_IN"), QStringLiteral("T_L_SHOP"), pnlMain);
        grid->addWidget(captionLabel("调入门店：", pnlMain), 1, col++);
        grid->addWidget(edtT_L_SHOP_ID_IN, 1, col++);
    }
    grid->addWidget(captionLabel("操作人员：", pnlMain), 1, col++);
    grid->addWidget(edtCREATEUSER, 1, col++);
    grid->addWidget(captionLabel("操作时间：", pnlMain), 2, 0);
    grid->addWidget(edtCREATEDATE, 2, 1);
    grid->addWidget(captionLabel("操作备注：", pnlMain), 2, 2);
    grid->addWidget(edtREMARK, 2, 3, 1, 3);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    return pnlMain;
}

QWidget *TfrmStockBill::buildGoodsPane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("pnlGoods"));
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_design.isMove()) {
        auto *caption = new QLabel(QStringLiteral("调出门店库存"), pane);
        caption->setObjectName(QStringLiteral("lblGoods"));
        layout->addWidget(caption);
    }
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("编号/名称/简码/条码："), pane));
    edtInput = new QLineEdit(pane);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    search->addWidget(edtInput, 1);
    btnFind = new QPushButton(QStringLiteral("检索[&F]"), pane);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    search->addWidget(btnFind);
    layout->addLayout(search);
    grdGoods = new controls::GridView(pane);
    grdGoods->setObjectName(QStringLiteral("grdGoods"));
    grdGoods->setReadOnly(true);
    layout->addWidget(grdGoods, 1);
    connect(btnFind, &QPushButton::clicked, this, &TfrmStockBill::btnFindClick);
    connect(edtInput, &QLineEdit::returnPressed, this, &TfrmStockBill::btnFindClick);
    connect(grdGoods->table(), &QAbstractItemView::doubleClicked, this, [this] { grdGoodsDblClick(); });
    setupGoodsColumns();
    return pane;
}

void TfrmStockBill::setupGoodsColumns()
{
    grdGoods->setDataSource(pGoods->ds);
    struct Col
    {
        const char *field;
        const char *caption;
        int width;
        bool number;
    };
    // The order of this list is the order of the columns; a sale price, where the design shows
    // one, stands between the purchase price and the quantity.
    QList<Col> cols = {{"CODE", "编号", 80, false}, {"NAME", "名称", 140, false}, {"SPEC", "规格", 70, false},
        {"PPRICE", "采购价", 70, true}};
    if (m_design.showsSalePrice)
        cols.append({"SPRICE", "销售价", 70, true});
    cols.append({"SUMQTY", "数量", 60, true});
    for (const Col &c : std::as_const(cols)) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.width = c.width;
        column.readOnly = true;
        if (c.number)
            column.editor = controls::EditorKind::Number;
        grdGoods->addColumn(column);
    }
}

QWidget *TfrmStockBill::buildLinePane()
{
    auto *pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("pnlDetail"));
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    grdDetail = new controls::GridView(pane);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    layout->addWidget(grdDetail, 1);
    proMain = new QProgressBar(pane);
    proMain->setObjectName(QStringLiteral("proMain"));
    proMain->setVisible(false);
    layout->addWidget(proMain);

    pmDetail = new QMenu(this);
    pmDetail->setObjectName(QStringLiteral("pmDetail"));
    mnuDel = pmDetail->addAction(QStringLiteral("删除选中行[&D]"));
    mnuDel->setObjectName(QStringLiteral("mnuDel"));
    mnuDelAll = pmDetail->addAction(QStringLiteral("删除所有行[&A]"));
    mnuDelAll->setObjectName(QStringLiteral("mnuDelAll"));
    mnuImport = pmDetail->addAction(QStringLiteral("商品导入[&I]"));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    connect(mnuDel, &QAction::triggered, this, &TfrmStockBill::mnuDelClick);
    connect(mnuDelAll, &QAction::triggered, this, &TfrmStockBill::mnuDelAllClick);
    connect(mnuImport, &QAction::triggered, this, &TfrmStockBill::mnuImportClick);
    QTableView *table = grdDetail->table();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position of a menu request in the coordinates of its viewport, so
    // it is mapped through the viewport. Mapped through the table, the menu would be off by the
    // size of the headers.
    connect(table, &QWidget::customContextMenuRequested, this,
        [this, table](const QPoint &pos) { pmDetail->popup(table->viewport()->mapToGlobal(pos)); });
    return pane;
}

// ---- creation -------------------------------------------------------------------

void TfrmStockBill::openDocument()
{
    const QString master = m_design.masterTable();
    // The condition matches no row, but the answer brings the table's columns, which the bound
    // editors and the new row need. If it fails, the screen stays without a master row and
    // btnSaveClick does nothing.
    if (!pMain->DBSQL(QStringLiteral("select * from ") + master + QStringLiteral(" where 1=2"), LastErrMsg))
        return;
    // The caption labels have no object name and are skipped by the length test; an editor's name
    // gives its field after the prefix.
    for (QWidget *w : pnlMain->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->objectName().size() > 3)
            BindControl(w, pMain->qry, w->objectName().mid(3));
    }
    MemDataSet *m = pMain->qry;
    QString id;
    NewOrderedID(id);
    // One reading of the clock serves the bill number, the bill date and the creation time, so
    // they agree even when the screen is opened around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    QString code;
    NewBillCode(master, code, now);
    m->append();
    m->setValue(QStringLiteral("BILLID"), id);
    m->setValue(m_design.shopField(), AppInfo->GetString(BagKey::T_L_SHOP_ID));
    m->setValue(QStringLiteral("BILLDATE"), Value(now.date()));
    m->setValue(QStringLiteral("CREATEDATE"), Value(now));
    m->setValue(QStringLiteral("CREATEUSER"), AppInfo->GetString(BagKey::UserID));
    m->setValue(QLatin1String(m_design.typeField), QString::fromUtf8(m_design.defaultType));
    m->setValue(QStringLiteral("BILLCODE"), code);
    // Kept posted while the operator works on it: the editors follow a posted row, and
    // the save writes it as an insert all the same.
    m->post();
    // Noted as the starting value, so that masterChanged reacts only when the shop differs from
    // the one the goods list was read for.
    m_seenShop = masterText(m_design.shopField());
    pDetail->DBSQL(QStringLiteral("select * from ") + m_design.lineTable() + QStringLiteral(" where 1=2"), LastErrMsg);
}

// Covers the lookups that exist at this point, so it has to follow buildControls. One handler
// serves them all and tells them apart by hint and object name.
void TfrmStockBill::SetAllFKEdit()
{
    for (auto *lookup : findChildren<TMycxDBLookupEdit *>())
        lookup->setOnButtonClick([this](TMycxDBLookupEdit *sender) { cbxButtonClick(sender); });
}

// SetGridReadonly has to come last: it goes through the columns that BuildGridColumns made and
// sets the read-only flag of each anew.
void TfrmStockBill::setupLineGrid()
{
    pDetail->SetDD(GetDDColPkg(m_design.lineTable()));
    grdDetail->setDataSource(pDetail->ds);
    BuildGridColumns(pDetail, grdDetail, false);
    ApplyGridStyle(grdDetail, m_design.lineTable(), false, false);
    SetGridReadonly();
}

void TfrmStockBill::SetGridReadonly()
{
    for (int i = 0; i < grdDetail->columnCount(); ++i) {
        controls::GridColumn c = grdDetail->column(i);
        // Only QTY and PRICE can be typed in, and only in a column without a header hint; a column
        // that has one stays read-only even under these field names. BILLAMT stays closed because
        // lineChanged works it out.
        const bool editable = c.headerHint.isEmpty()
            && (c.fieldName.compare(QLatin1String("QTY"), Qt::CaseInsensitive) == 0
                || c.fieldName.compare(QLatin1String("PRICE"), Qt::CaseInsensitive) == 0);
        c.readOnly = !editable;
        if (editable)
            c.editor = controls::EditorKind::Number;
        grdDetail->setColumn(i, c);
    }
}

void TfrmStockBill::lockShop()
{
    const QString shop = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    // Without the shop-rights function an operator keeps to the own shop; "-1" is every shop.
    // Unanswered: the box is locked on the shop it shows, which is the shop the bill is for.
    if (shop != QLatin1String("-1") && !TableExists(QStringLiteral("FUN_GETSHOPPRI")))
        edtShop->setEnabled(false);
}

// Connected after the document is opened and the goods are first read, so that filling the new
// master row does not set off a goods search of its own.
void TfrmStockBill::watchRows()
{
    connect(pDetail->qry, &MemDataSet::rowChanged, this, &TfrmStockBill::lineChanged);
    connect(pMain->qry, &MemDataSet::rowChanged, this, &TfrmStockBill::masterChanged);
}

// Keeps BILLAMT equal to the line's quantity times price as LineAmount gives it, whichever of the
// two was changed. A missing quantity or price counts as 0.
void TfrmStockBill::lineChanged()
{
    MemDataSet *d = pDetail->qry;
    // During an import appendLine sets the amount itself, so this stays out of the way. There is
    // also nothing to do without a current line, or for a kind whose line table has no BILLAMT.
    if (m_importing || d->recNo() < 0 || d->findField(QStringLiteral("BILLAMT")) < 0)
        return;
    const Value amount(
        LineAmount(numberOf(d->value(QStringLiteral("QTY"))), numberOf(d->value(QStringLiteral("PRICE")))));
    // Setting the amount raises this again; equal values end it.
    if (d->value(QStringLiteral("BILLAMT")) == amount)
        return;
    if (!isEditing(d) && !d->edit())
        return;
    d->setValue(QStringLiteral("BILLAMT"), amount);
}

// The signal comes for the whole master row, so the shop is compared with the last one seen; a
// change of type or remark does not run the goods search again. Lines already entered are kept
// when the shop changes.
void TfrmStockBill::masterChanged()
{
    const QString shop = masterText(m_design.shopField());
    if (shop == m_seenShop)
        return;
    m_seenShop = shop;
    btnFindClick();
}

// ---- goods and lines ------------------------------------------------------------

void TfrmStockBill::btnFindClick()
{
    const QueryTimeoutNotice notice;
    // Both values are quoted as SQL text, which keeps an apostrophe in the search box inside the
    // literal. The shop comes from the master row and not from the editor, so a new choice counts
    // once it is in that row.
    pGoods->DBSQL(QStringLiteral("exec PRO_GET_T_B_P_BILL_GOODS ") + QuotedStr(masterText(m_design.shopField()))
            + QLatin1Char(',') + QuotedStr(edtInput->text()),
        LastErrMsg);
}

void TfrmStockBill::grdGoodsDblClick()
{
    if (!isOpen(pMain) || !isOpen(pDetail) || !pGoods->IsNotNull())
        return;
    MemDataSet *g = pGoods->qry;
    const QString goodsID = g->value(QStringLiteral("ID")).toString();
    MemDataSet *d = pDetail->qry;
    // Goods already on the document get no second line from here: a line with quantity 2 goes to 3
    // and keeps its price, which the operator may have changed. The amount follows through
    // lineChanged.
    if (d->locate(QStringLiteral("T_L_GOODS_ID"), Value(goodsID))) {
        d->edit();
        d->setValue(QStringLiteral("QTY"), numberOf(d->value(QStringLiteral("QTY"))) + 1);
        d->post();
        return;
    }
    // The type shown in the box helps to decide which of the three prices is used. That happens
    // once, when the line is made; a later change of type leaves the prices of existing lines
    // alone.
    const double price = NewLinePrice(m_design, cbxType->currentText(), numberOf(g->value(QStringLiteral("PPRICE"))),
        numberOf(g->value(QStringLiteral("SPRICE"))), numberOf(g->value(QStringLiteral("CPRICE"))));
    appendLine(goodsID, 1, Value(price));
}

// The one place where lines are made, for the double click and the import alike. Each line gets an
// ID of its own and the BILLID of the master row, which ties it to the document.
void TfrmStockBill::appendLine(const QString &goodsID, double qty, const Value &price)
{
    MemDataSet *d = pDetail->qry;
    QString id;
    NewOrderedID(id);
    d->append();
    d->setValue(QStringLiteral("ID"), id);
    d->setValue(QStringLiteral("BILLID"), masterText(QStringLiteral("BILLID")));
    d->setValue(QStringLiteral("T_L_GOODS_ID"), goodsID);
    d->setValue(QStringLiteral("QTY"), qty);
    // Not every kind has to carry prices, so both fields are set only where the line table has
    // them. With a null price PRICE stays null and the amount is reckoned with 0.
    if (d->findField(QStringLiteral("PRICE")) >= 0)
        d->setValue(QStringLiteral("PRICE"), price);
    if (d->findField(QStringLiteral("BILLAMT")) >= 0)
        d->setValue(QStringLiteral("BILLAMT"), LineAmount(qty, numberOf(price)));
    d->post();
}

void TfrmStockBill::mnuDelClick()
{
    if (isOpen(pDetail) && !pDetail->qry->isEmpty())
        pDetail->qry->remove();
}

void TfrmStockBill::mnuDelAllClick()
{
    ClearDetail();
}

void TfrmStockBill::ClearDetail()
{
    if (!isOpen(pDetail))
        return;
    MemDataSet *d = pDetail->qry;
    d->first();
    // Each removal takes the current line, so the loop ends when none is left. The break is needed
    // for a line that cannot be removed: the set would not get empty and the loop would not end.
    while (!d->isEmpty()) {
        if (!d->remove())
            break;
    }
}

// ---- lookups --------------------------------------------------------------------

void TfrmStockBill::cbxButtonClick(TMycxDBLookupEdit *Sender)
{
    // A lookup that is disabled or read-only opens no selection, which is how the shop box stays
    // fixed after lockShop has disabled it.
    if (!Sender || !Sender->isEnabled() || IsControlReadOnly(Sender) || !Params)
        return;
    const QString module = Sender->GetHint();
    const int row = moduleRow(module);
    if (row < 0)
        return;
    const QString field = Sender->objectName().mid(3);
    // The BASE entry of the module decides which of the two selection forms is opened; anything
    // other than TREE gets the list.
    const bool tree
        = ModPkg->qry->valueAt(row, ModPkg->qry->findField(QStringLiteral("BASE"))).toString().trimmed().toUpper()
        == QLatin1String("TREE");
    const QPoint origin = Sender->mapToGlobal(QPoint(0, 0));
    // Params is shared between forms, so an AddSQL left in it by another one is emptied before the
    // selection form is opened.
    Params->Insert(QStringLiteral("AddSQL"), QString());
    Params->Insert(QStringLiteral("SelModName"), module);
    // The lower left corner of the box in screen coordinates, so that the selection form can open
    // right below it.
    Params->Insert(QStringLiteral("SelFormTop"), origin.y() + Sender->height());
    Params->Insert(QStringLiteral("SelFormLeft"), origin.x());
    // SelID works both ways: the present value goes in, and the chosen one is read from the same
    // key afterwards.
    Params->Insert(BagKey::SelID, masterText(field));
    // The receiving shop of a transfer may be any shop, not only those of the operator's rights.
    if (Sender == edtT_L_SHOP_ID_IN && !tree)
        Params->Insert(QStringLiteral("NotFilter"), 1);
    ShowModalByName(tree ? QStringLiteral("TfrmBEFindTree") : QStringLiteral("TfrmBEFindList"));
    if (Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    MemDataSet *m = pMain->qry;
    // The master row is kept posted between changes, so it has to be put into edit before a value
    // can go in.
    if (!isEditing(m) && !m->edit())
        return;
    // Clearing writes null and not an empty string. If the field is the document's shop, the
    // changed row leads through masterChanged to a new goods search.
    m->setValue(
        field, Params->GetBool(QStringLiteral("bClear")) ? Value::null() : Value(Params->GetString(BagKey::SelID)));
    m->post();
}

// ---- saving ---------------------------------------------------------------------

QWidget *TfrmStockBill::editorOf(const QString &field) const
{
    // The reverse of the binding in openDocument: it goes from a field back to the widget named
    // after it. The result is null when there is none, which the caller has to check.
    for (QWidget *w : pnlMain->findChildren<QWidget *>()) {
        if (w->objectName().mid(3) == field)
            return w;
    }
    return nullptr;
}

// Empty also when the table has no such field. CheckNull relies on that when it asks for
// T_L_SHOP_ID_IN whatever the kind of document.
QString TfrmStockBill::masterText(const QString &field) const
{
    MemDataSet *m = pMain->qry;
    if (!m->isActive() || m->recNo() < 0 || m->findField(field) < 0)
        return QString();
    return m->value(field).toString();
}

// Text still standing in an editor has to reach the master row before that row is posted. Taking
// the focus away ends the editing in progress, and the header's line edits are then told to commit
// as well.
void TfrmStockBill::commitEditors()
{
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
    for (auto *edit : pnlMain->findChildren<controls::LineEdit *>())
        edit->commit();
}

// Header first, then lines; a set that is closed or at rest is passed over. A row that cannot be
// posted stops the save, and its message is shown here, so btnSaveClick returns without one of its
// own.
bool TfrmStockBill::postAll()
{
    commitEditors();
    for (DBPkg *p : {pMain, pDetail}) {
        if (isOpen(p) && isEditing(p->qry) && !p->qry->post()) {
            LastErrMsg = p->qry->errorString();
            ShowWarn(LastErrMsg, QStringLiteral("提示"));
            return false;
        }
    }
    return true;
}

// Leaves the reason in LastErrMsg for btnSaveClick to show, and moves the focus to the editor of
// the field at fault. A missing date is handed on as an invalid QDate, so the header check is what
// judges it.
bool TfrmStockBill::CheckNull()
{
    MemDataSet *m = pMain->qry;
    const Value date = m->isActive() && m->recNo() >= 0 ? m->value(QStringLiteral("BILLDATE")) : Value::null();
    const BillCheck check
        = CheckBillHeader(m_design, masterText(QStringLiteral("BILLCODE")), date.hasValue() ? date.toDate() : QDate(),
            masterText(m_design.shopField()), masterText(QStringLiteral("T_L_SHOP_ID_IN")));
    if (!check.ok()) {
        LastErrMsg = check.message;
        if (QWidget *editor = editorOf(check.focusField))
            editor->setFocus();
        return false;
    }
    // Asked after the header, so a document lacking both is first reported for its header.
    if (!isOpen(pDetail) || pDetail->qry->isEmpty()) {
        LastErrMsg = QStringLiteral("明细不能为空！");
        return false;
    }
    return true;
}

bool TfrmStockBill::CheckZeroOut()
{
    if (!AccOpt || AccOpt->GetInteger(QStringLiteral("ZEROOUT")) != 1)
        return true;
    const QString shop = masterText(m_design.shopField());
    // The need is summed for each goods before it is compared. Two lines of 3 and 4 for the same
    // goods count as 7, which a stock of 5 does not cover, though it would cover either line
    // alone.
    for (const GoodsQty &need : SumQtyByGoods(*pDetail->qry)) {
        QString error;
        if (!QryPkg->DBSQL(StockQtySQL(shop, need.goodsID), error)) {
            LastErrMsg = ReadFailMsg;
            return false;
        }
        // Goods without a stock row count as not covered. That test stands first, so the quantity
        // is read only when there is a row.
        if (QryPkg->qry->isEmpty() || !StockCovers(need.qty, numberOf(QryPkg->qry->value(QStringLiteral("QTY"))))) {
            LastErrMsg = StockShortMsg;
            return false;
        }
    }
    return true;
}

bool TfrmStockBill::CheckBillCode()
{
    QString error;
    // The number was drawn when the screen opened and the operator can type over it, so it is
    // looked up again just before saving. A failed query refuses the save too, since it leaves
    // open whether the number is free.
    if (!QryPkg->DBSQL(QStringLiteral("select 1 from ") + m_design.masterTable() + QStringLiteral(" where BILLCODE=")
                + QuotedStr(masterText(QStringLiteral("BILLCODE"))),
            error)) {
        LastErrMsg = ReadFailMsg;
        return false;
    }
    if (!QryPkg->qry->isEmpty()) {
        LastErrMsg = BillCodeTakenMsg;
        return false;
    }
    return true;
}

// Gathers the statements of both sets before sending anything. If either cannot be built, nothing
// has reached the server, so no BILLID is kept for a later look-up; that is done only when the
// batch itself fails.
bool TfrmStockBill::saveBatch()
{
    QStringList master, lines;
    QString error;
    if (!pMain->GetSaveSQL(m_design.masterTable(), QStringLiteral("BILLID"), master, error)
        || !pDetail->GetSaveSQL(m_design.lineTable(), QStringLiteral("ID"), lines, error)) {
        LastErrMsg = error;
        WriteLogFile(ErrorLogFile, LastErrMsg);
        return false;
    }
    // One text, one transaction: the document is stored with all its lines or not at all.
    if (!QryPkg->doSQL(TransactionBatch(master + lines), LastErrMsg)) {
        // The answer may have been lost after the server ran the batch.
        m_kept.keep(masterText(QStringLiteral("BILLID")));
        return false;
    }
    // The outcome is known now, so the kept ID goes and the rows of both sets no longer count as
    // unsaved changes.
    m_kept.drop();
    pMain->qry->mergeChangeLog();
    pDetail->qry->mergeChangeLog();
    return true;
}

// Works because the BILLID is drawn once, in openDocument, and stays the same through repeated
// tries: a row under it can only come from this document's own batch. Without a kept ID no query
// is run.
TfrmStockBill::LastSave TfrmStockBill::lookUpLastSave()
{
    if (!m_kept.isKept())
        return LastSave::NotSaved;
    QString error;
    // No answer is not the same as not stored. Unknown stops btnSaveClick before it sends a second
    // batch, and the ID stays kept, so the next press asks again.
    if (!QryPkg->DBSQL(QStringLiteral("select 1 from ") + m_design.masterTable() + QStringLiteral(" where BILLID=")
                + QuotedStr(m_kept.id()),
            error))
        return LastSave::Unknown;
    if (QryPkg->qry->isEmpty())
        return LastSave::NotSaved;
    // The earlier batch did go through, so the same clearing up is done as after a successful
    // save.
    m_kept.drop();
    pMain->qry->mergeChangeLog();
    pDetail->qry->mergeChangeLog();
    return LastSave::Saved;
}

// Shared by a save that has just succeeded and one found to have gone through earlier, so both are
// printed and reported. The modal result comes last, after printing has used the BILLID of the
// master row.
void TfrmStockBill::finishSaved(const QString &text)
{
    AutoPrintBillByID(masterText(QStringLiteral("BILLID")), m_design.printView(), *m_report, m_print, m_printer);
    ShowInfo(text, QStringLiteral("提示"));
    setModalResult(mrOk);
}

void TfrmStockBill::btnSaveClick()
{
    // Posting comes before everything else, because the checks and the statements read the rows
    // and not the editors.
    if (!isOpen(pMain) || !postAll())
        return;
    // After a failed save the document may be stored already: its number would read as taken
    // and the stock it took as missing, so it is looked up before the checks.
    // The box names the document by the number the operator sees on it.
    switch (lookUpLastSave()) {
    case LastSave::Saved:
        finishSaved(m_kept.bookedText(masterText(QStringLiteral("BILLCODE"))));
        return;
    case LastSave::Unknown:
        ShowError(m_kept.lookupFailedText(), QStringLiteral("错误"));
        return;
    case LastSave::NotSaved:
        break;
    }
    // Stops at the first check that fails, so LastErrMsg holds the reason of that one. The header
    // and line check needs no query and goes first; the stock is asked about only for kinds whose
    // design wants it.
    const bool checked = CheckNull() && (!m_design.checksStock || CheckZeroOut()) && CheckBillCode();
    if (!checked) {
        ShowWarn(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    // After a failure the screen stays open with all its rows, and the next press starts with
    // lookUpLastSave.
    if (!saveBatch()) {
        ShowError(BillSaveFailMsg, QStringLiteral("错误"));
        return;
    }
    finishSaved(QString::fromUtf8(m_design.savedText));
}

// Tells the opener through Params whether a save is still unsettled. A cancelled screen matters
// here as well, because its document may be stored after a failed save.
void TfrmStockBill::FormClose(QObject *sender, bool &freeOnClose)
{
    Params->Insert(QStringLiteral("BillSaveUnknown"), m_kept.isKept());
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
}

// ---- import ---------------------------------------------------------------------

void TfrmStockBill::mnuImportClick()
{
    ShowModalByName(QStringLiteral("TfrmF_BillDetailImport"));
    const QString file = Params->GetString(QStringLiteral("ImportFileName")).trimmed();
    // The result is tested along with the name, since ImportFileName may still hold a file from an
    // earlier import when the form is cancelled.
    if (Params->GetInteger(BagKey::ModalResult) != 1 || file.isEmpty())
        return;
    platform::WorkbookSheet sheet;
    QString error;
    if (!platform::ReadWorkbook(file, &sheet, &error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    ImportSheet(sheet);
}

// Reads the whole sheet into a result first and touches the lines only afterwards, so a sheet
// refused for its size or headings changes nothing.
void TfrmStockBill::ImportSheet(const platform::WorkbookSheet &sheet)
{
    if (sheet.columnCount() < 2 || sheet.rowCount() < 1) {
        ShowWarn(ImportSheetBadMsg, QStringLiteral("提示"));
        return;
    }
    const BillImportColumns columns = ScanImportHeaders(sheet);
    if (!columns.usable()) {
        ShowWarn(ImportHeaderBadMsg, QStringLiteral("提示"));
        return;
    }
    const bool hasPrice = pDetail->qry->findField(QStringLiteral("PRICE")) >= 0;
    // One step for each row after the headings: a sheet of 101 rows gives 100 steps. A sheet of a
    // single row gives the range 0 to 0, which Qt shows as a busy bar.
    proMain->setRange(0, std::max(0, sheet.rowCount() - 1));
    proMain->setValue(0);
    proMain->setVisible(true);
    // A failed query and goods not found give the same answer, so in both cases the row has no
    // goods to import. goodsID is written only on success, and the first row found counts when
    // there are several.
    const GoodsFinder find = [](const QString &field, const QString &text, QString *goodsID) {
        QString error;
        if (!QryPkg->DBSQL(GoodsLookupSQL(field, text), error) || QryPkg->qry->isEmpty())
            return false;
        QryPkg->qry->first();
        *goodsID = QryPkg->qry->value(QStringLiteral("ID")).toString();
        return true;
    };
    const BillImportResult result
        = ReadImportRows(sheet, columns, find, m_design.importPriceZero && hasPrice, [this](int) {
              proMain->setValue(proMain->value() + 1);
              // The import runs inside one handler, so without this the bar would not be repainted
              // until the end.
              QApplication::processEvents();
          });
    // The lines are replaced only by something: a sheet whose rows all fail keeps them.
    if (!result.lines.isEmpty()) {
        // Keeps lineChanged from working on half-filled lines while they are replaced. It has to
        // be lowered again after the last one, or amounts would stop following the operator's
        // later changes.
        m_importing = true;
        ClearDetail();
        // A line without a price in the sheet gets a null price, not 0; its amount comes out as
        // for a price of 0.
        for (const ImportedLine &line : result.lines)
            appendLine(line.goodsID, line.qty, line.price ? Value(*line.price) : Value::null());
        m_importing = false;
    }
    proMain->setVisible(false);
    ShowInfo(ImportDoneText(result), QStringLiteral("提示"));
}
