/*
 * Fills a frameless pick list with the goods that match the text in Params and hands the IDs of
 * the picked rows back through Params. The constructor does the whole search: it settles the
 * points mode, builds the grid, ties pData to it and runs the query, so the rows are read before
 * the window shows. A probe through QryPkg fills in the sources from which the query text is
 * built, and pData then runs that text. The OK button, a double click and Enter in the grid all
 * end in btnOKClick.
 */
#include "sales/F_QueryGoods.h"

#include "controls/GridView.h"
#include "dictionary/BEFindList.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/MessageBoxes.h"
#include "sales/CostGoods.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One grid column as plain literals, so that the table below needs no code per column. Field and
// control name are read as Latin-1, the caption as UTF-8.
struct QueryColumn
{
    const char *name; // control name
    const char *field;
    const char *caption;
    enum Shown { Always, NotInPoints, OnlyInPoints } shown;
    bool check = false;
};

// The grid gets its columns in the order of these entries. A column hidden by the mode is still
// added, only not visible.
const QueryColumn Columns[] = {
    {"clmCODE", "CODE", "编号", QueryColumn::Always},
    {"clmNAME", "NAME", "名称", QueryColumn::Always},
    {"clmBARCODE", "BARCODE", "条码", QueryColumn::Always},
    {"clmSPRICE", "SPRICE", "销售价", QueryColumn::Always},
    {"clmDISCRATE", "DISCRATE", "折扣", QueryColumn::NotInPoints},
    {"clmBTEJIA", "BTEJIA", "启用会员价", QueryColumn::NotInPoints, true},
    {"clmTEJIA", "TEJIA", "会员价", QueryColumn::NotInPoints},
    {"clmDHJF", "DHJF", "兑换需积分", QueryColumn::OnlyInPoints},
};

} // namespace

TfrmF_QueryGoods::TfrmF_QueryGoods(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_QueryGoods"));
    setWindowTitle(QStringLiteral("查询商品"));
    // Read before buildControls, which decides from it which columns are visible; the grid in turn
    // must exist before it can be bound to pData.
    PointsMode = Params->GetInteger(QStringLiteral("JFFILTER")) == 1;
    buildControls();
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    BindGridToPkg(pData, grdData);
    OpenGoods();
}

TfrmF_QueryGoods::~TfrmF_QueryGoods()
{
    // Runs while the grid still exists, since Qt destroys child widgets only after this body.
    delete pData;
}

void TfrmF_QueryGoods::buildControls()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(708, 349);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // No caption bar and no window edge: a green raised frame marks the window.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frmBorder"));
    frame->setStyleSheet(QStringLiteral("QFrame#frmBorder { border: 3px outset #2e9b3e; }"));
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);

    grdData = new controls::GridView(frame);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setIndicatorWidth(30);
    // A click ticks a row or clears its tick, as the check boxes of a ticking list do.
    grdData->table()->setSelectionMode(QAbstractItemView::MultiSelection);
    for (const QueryColumn &c : Columns) {
        controls::GridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.headerHint = QString::fromLatin1(c.name);
        column.readOnly = true;
        if (c.check)
            column.editor = controls::EditorKind::Check;
        // With PointsMode false, DISCRATE gives false == false and shows, while DHJF gives true ==
        // false and is hidden; with PointsMode true the two change places.
        column.visible = c.shown == QueryColumn::Always || (c.shown == QueryColumn::OnlyInPoints) == PointsMode;
        // CODE, NAME and BARCODE get 110 pixels. SPRICE is shown in both modes too, but its first
        // letter S sends it to 80 with the mode-dependent columns.
        column.width = c.shown == QueryColumn::Always && c.field[0] != 'S' ? 110 : 80;
        grdData->addColumn(column);
    }
    layout->addWidget(grdData, 1);

    RzPanel1 = new QWidget(frame);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setCursor(Qt::SizeAllCursor);
    btnOK = NewLookupButton(RzPanel1, "btnOK", QStringLiteral("确定(&O)"));
    btnCancel = NewLookupButton(RzPanel1, "btnCancel", QStringLiteral("取消(&C)"));
    auto *buttons = new QHBoxLayout(RzPanel1);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(RzPanel1);
    // The bottom panel is the window's handle: it has no caption to drag.
    auto *drag = new PanelDrag(this, [] { return true; });
    drag->watch(RzPanel1);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_QueryGoods::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmF_QueryGoods::btnOKClick);
}

void TfrmF_QueryGoods::OpenGoods()
{
    QueryGoodsArgs args;
    args.input = Params->GetString(QStringLiteral("Input"));
    args.clientGoods = Params->GetString(QStringLiteral("ClientGoods"));
    args.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    args.points = PointsMode;
    // For shop -1 the test stops at the first half, and GoodsHaveShopPri is not called.
    args.hasShopPri = args.shopId != QLatin1String("-1") && GoodsHaveShopPri();
    GoodsSources sources;
    const QueryTimeoutNotice notice;
    // A failed probe skips the goods query, because its SQL depends on the sources found here.
    const bool probed = ProbeGoodsSources(QryPkg, &sources);
    if (probed && pData->DBSQL(QueryGoodsSQL(sources, args), LastErrMsg))
        return;
    // The failure is asked of the package that ran last: QryPkg when the probe failed, pData when
    // the goods query did. The box here stays away when the timeout notice speaks for that
    // failure.
    if (!QueryTimeoutNotice::speaksFor((probed ? pData : QryPkg)->LastFailure()))
        ShowError(QStringLiteral("查询商品信息失败，请联系管理员！"), QStringLiteral("错误"));
}

void TfrmF_QueryGoods::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The position from Params applies to the first show only; a later show leaves the window
    // where the operator dragged it.
    if (!m_placed) {
        m_placed = true;
        move(Params->GetInteger(QStringLiteral("SelFormLeft")), Params->GetInteger(QStringLiteral("SelFormTop")));
    }
    grdData->table()->setFocus();
}

void TfrmF_QueryGoods::btnOKClick()
{
    platform::MemDataSet *ds = pData->GetDS();
    // With no rows there is nothing to confirm, so the window stays open and GoodsID is left
    // untouched.
    if (!ds || !ds->isActive() || ds->recordCount() == 0)
        return;
    // No tick hands back an empty list, still confirmed.
    Params->Insert(QStringLiteral("GoodsID"), grdData->selectedValues(QStringLiteral("ID")).join(QLatin1Char(',')));
    setModalResult(mrOk);
}

void TfrmF_QueryGoods::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // The key may come from the table or from a widget inside the grid. A sender that is not a
    // widget casts to null, which has no ancestor, so Enter on the buttons or elsewhere is left
    // alone.
    if (enter && (sender == grdData->table() || grdData->isAncestorOf(qobject_cast<QWidget *>(sender)))) {
        Key = 0;
        btnOKClick();
    }
}
