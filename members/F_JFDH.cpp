/*
 * Exchanges a member's points for goods. Goods found by text or picked in a dialog become lines of
 * a local data set shown in the grid, and each change to a line recomputes its points and the
 * total. Confirming posts the open edit, checks member, quantities, points, stock and password in
 * turn, then saves all lines in one statement. m_writing marks the form's own writes so the data
 * set's signals do not re-enter the line check, m_acceptedQty remembers each line's last good
 * quantity, and m_kept holds a redemption whose save failed.
 */
#include "members/F_JFDH.h"

#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/CardOpButtons.h"
#include "members/CardOpsText.h"
#include "platform/MemDataSet.h"

#include <QAbstractSpinBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using platform::MemDataSet;

namespace {

// The commas at both ends make the lookup match whole field names: QTY is sought as ,QTY, and
// found, while a field named Q is sought as ,Q, and is not.
const QString kEditable = QStringLiteral(",QTY,");

// Null and figures that are not finite read as 0, so callers get a whole number for whatever a
// cell holds.
qint64 jfdhWhole(const platform::Value &v)
{
    if (v.isNull())
        return 0;
    const double d = v.toDouble();
    if (!std::isfinite(d))
        return 0;
    // A figure past 64 bits is held at the nearer end, never wrapped to the other sign.
    if (std::fabs(d) >= 9.2e18)
        return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    // What arrives here is below 9.2e18 in size, inside the 64-bit limit of about 9.223e18, so
    // llround stays in range. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(d);
}

QPushButton *jfdhButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Climbs the parent chain, so an editor nested inside the box counts as the box itself; a null
// sender gives false.
bool within(QObject *sender, QWidget *box)
{
    for (QObject *o = sender; o; o = o->parent())
        if (o == box)
            return true;
    return false;
}

} // namespace

TfrmF_JFDH::TfrmF_JFDH(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , member(this, {QStringLiteral("JFDH"), QStringLiteral("JFDHClientID"), false})
{
    setObjectName(QStringLiteral("frmF_JFDH"));
    setWindowTitle(QStringLiteral("积分兑换商品"));
    // Must come first: the grid package, the date and the total below all use widgets created
    // here.
    buildControls();
    resize(860, 600);

    pDataD = CreateGridPkg(this, QStringLiteral("T_L_COSTJFD"), grdData);
    // The condition is never true, so the query brings the columns but no rows; the lines are then
    // added locally.
    pDataD->DBSQL(QStringLiteral("select * from T_L_COSTJFD where 1=2"), LastErrMsg);
    edtCREATEDATE->setDateTime(QDateTime::currentDateTime());
    m_kept.faceBy([this] { return face(); });
    member.Begin();
    for (int c = 0; c < grdData->columnCount(); ++c) {
        controls::GridColumn column = grdData->column(c);
        column.readOnly = !kEditable.contains(QLatin1Char(',') + column.fieldName.toUpper() + QLatin1Char(','));
        // column is a copy, so the read-only flag takes effect only when it is written back.
        grdData->setColumn(c, column);
    }
    connect(pDataD->qry, &MemDataSet::rowChanged, this, &TfrmF_JFDH::lineChanged);
    for (auto signal : {&MemDataSet::rowInserted, &MemDataSet::rowRemoved})
        connect(pDataD->qry, signal, this, &TfrmF_JFDH::CallSum);
    connect(pDataD->qry, &MemDataSet::contentReset, this, &TfrmF_JFDH::CallSum);
    // A quantity edited in the grid is in the line once the row is posted.
    connect(pDataD->qry, &MemDataSet::stateChanged, this, [this] {
        if (pDataD->qry->state() == platform::DataSetState::Browse)
            lineChanged(pDataD->qry->recNo());
    });
    // The signals were connected after the opening query, so the first total has to be asked for
    // here.
    CallSum();
}

TfrmF_JFDH::~TfrmF_JFDH()
{
    delete pDataD;
}

void TfrmF_JFDH::buildControls()
{
    auto *pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *top = new QGridLayout(pnl1);
    top->setContentsMargins(0, 0, 0, 0);
    edtGoods = new QLineEdit(pnl1);
    edtGoods->setObjectName(QStringLiteral("edtGoods"));
    edtGoods->setToolTip(QStringLiteral("回车键直接查询（可用扫描枪直接扫入条码）"));
    edtGoods->setPlaceholderText(edtGoods->toolTip());
    btnFind = jfdhButton(pnl1, "btnFind", QStringLiteral("查询(F3)"));
    btnDelSel = jfdhButton(pnl1, "btnDelSel", QStringLiteral("删除选中行(DEL)"));
    btnEditQty = jfdhButton(pnl1, "btnEditQty", QStringLiteral("修改数量(F4)"));
    edtQty = new controls::NumberEdit(pnl1);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    edtQty->setIntegerOnly(true);
    // Starts at 1, the smallest quantity btnEditQtyClick accepts.
    edtQty->setValue(1);
    edtQty->setMaximumWidth(80);
    top->addWidget(new QLabel(QStringLiteral("输入商品编码/名称/条码："), pnl1), 0, 0);
    top->addWidget(edtGoods, 0, 1);
    top->addWidget(btnFind, 0, 2);
    top->addWidget(btnDelSel, 0, 3);
    auto *qty = new QHBoxLayout;
    qty->addWidget(new QLabel(QStringLiteral("修改选中行数量："), pnl1));
    qty->addWidget(edtQty);
    qty->addWidget(btnEditQty);
    qty->addStretch(1);
    top->addLayout(qty, 1, 0, 1, 4);
    top->setColumnStretch(1, 1);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setMultiSelect(true);
    grdData->setFooterVisible(true);
    grdData->setIndicatorWidth(30);
    grdData->setNewItemRowVisible(false);
    pmGrid = new QMenu(this);
    mnuDel = pmGrid->addAction(QStringLiteral("删除选中行[&D]"));
    mnuDel->setObjectName(QStringLiteral("mnuDel"));
    grdData->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->table(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmGrid->popup(grdData->table()->viewport()->mapToGlobal(at)); });

    auto *pnlM = new QWidget(this);
    pnlM->setObjectName(QStringLiteral("pnlM"));
    auto *bottom = new QGridLayout(pnlM);
    bottom->setContentsMargins(0, 0, 0, 0);
    edtDHJF = new QLineEdit(pnlM);
    edtDHJF->setObjectName(QStringLiteral("edtDHJF"));
    edtDHJF->setReadOnly(true);
    edtCREATEDATE = new controls::DateEdit(pnlM, true);
    edtCREATEDATE->setObjectName(QStringLiteral("edtCREATEDATE"));
    edtREMARK = new QLineEdit(pnlM);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    bottom->addWidget(new QLabel(QStringLiteral("兑换积分："), pnlM), 0, 0);
    bottom->addWidget(edtDHJF, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("兑换时间："), pnlM), 0, 2);
    bottom->addWidget(edtCREATEDATE, 0, 3);
    bottom->addWidget(new QLabel(QStringLiteral("备    注："), pnlM), 1, 0);
    bottom->addWidget(edtREMARK, 1, 1, 1, 3);

    const CardOpButtons buttons = MakeCardOpButtons(this);
    btnReadCard = buttons.btnReadCard;
    btnOK = buttons.btnOK;
    btnCancel = buttons.btnCancel;

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member.pnlClient);
    layout->addWidget(pnl1);
    layout->addWidget(grdData, 1);
    layout->addWidget(pnlM);
    layout->addLayout(buttons.row);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_JFDH::btnFindClick);
    connect(btnDelSel, &QPushButton::clicked, this, &TfrmF_JFDH::DelGoods);
    connect(mnuDel, &QAction::triggered, this, &TfrmF_JFDH::DelGoods);
    connect(btnEditQty, &QPushButton::clicked, this, &TfrmF_JFDH::btnEditQtyClick);
    connect(btnReadCard, &QPushButton::clicked, this, [this] { member.ReadCard(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_JFDH::btnOKClick);
}

// Takes a snapshot of the rows as plain values, in row order, empty when the data set is not open.
// The total, the stock check, the saved batch and the kept face all start from it.
QList<JFDHLine> TfrmF_JFDH::lines() const
{
    QList<JFDHLine> list;
    const MemDataSet *rows = pDataD->qry;
    if (!rows->isActive())
        return list;
    const int goods = rows->findField(QStringLiteral("T_L_GOODS_ID"));
    const int dhjf = rows->findField(QStringLiteral("DHJF"));
    const int qty = rows->findField(QStringLiteral("QTY"));
    for (int row = 0; row < rows->recordCount(); ++row)
        list.append({rows->valueAt(row, goods).toString(), jfdhWhole(rows->valueAt(row, dhjf)),
            jfdhWhole(rows->valueAt(row, qty))});
    return list;
}

JFDHTotal TfrmF_JFDH::totalPoints() const
{
    return JFDHTotal(lines());
}

void TfrmF_JFDH::CallSum()
{
    edtDHJF->setText(totalPoints().text());
}

// A quantity typed into the grid that is no whole number of at least 1: the line goes
// back to the quantity it held, so a negative figure can never credit the member.
bool TfrmF_JFDH::quantityRefused(int row)
{
    MemDataSet *rows = pDataD->qry;
    const QString lineId = rows->valueAt(row, rows->findField(QStringLiteral("ID"))).toString();
    qint64 qty = 0;
    // An accepted quantity is remembered under the line's ID, not its row number, because row
    // numbers shift when a line is deleted.
    if (JFDHQuantity(rows->valueAt(row, rows->findField(QStringLiteral("QTY"))), &qty)) {
        m_acceptedQty.insert(lineId, qty);
        return false;
    }
    // The row is still being edited and cannot be put back yet. The change to Browse calls
    // lineChanged again, and the quantity is judged then.
    if (rows->state() != platform::DataSetState::Browse)
        return true;
    // Guards the write-back: its own signals reach lineChanged, which would otherwise check the
    // row again in the middle of the change. With 3 accepted and -2 typed, the line returns to 3,
    // and the data set returns to the row it was on.
    m_writing = true;
    const int was = rows->recNo();
    rows->setRecNo(row);
    rows->edit();
    rows->setValue(QStringLiteral("QTY"), m_acceptedQty.value(lineId, 1));
    rows->post();
    rows->setRecNo(was);
    m_writing = false;
    // The box waits until the grid has finished its edit; a confirm shows it at once.
    m_qtyWarnPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag may be down already, because btnOKClick showed the warning itself or an
            // earlier queued call did; one refusal then gives one box.
            if (!m_qtyWarnPending)
                return;
            m_qtyWarnPending = false;
            ShowWarn(QStringLiteral("请输入正确的数量！"), TipCaption);
        },
        Qt::QueuedConnection);
    return true;
}

// A quantity edited in the grid: the line's points follow it.
void TfrmF_JFDH::lineChanged(int row)
{
    MemDataSet *rows = pDataD->qry;
    // The order of the tests matters: the row must be in range before quantityRefused reads it,
    // and that call also records a good quantity. After a refusal the points are left alone, since
    // they still belong to the restored quantity.
    if (!m_writing && row >= 0 && row < rows->recordCount() && !quantityRefused(row)) {
        const JFDHLine line {QString(), jfdhWhole(rows->valueAt(row, rows->findField(QStringLiteral("DHJF")))),
            jfdhWhole(rows->valueAt(row, rows->findField(QStringLiteral("QTY"))))};
        const platform::Value points = JFDHPointsValue(line.points());
        const int jf = rows->findField(QStringLiteral("JF"));
        // Whole points are compared as 64-bit integers and larger ones as doubles. Writing only on
        // a difference spares an edit and post for a line that is already right.
        const bool stale = points.kind() == platform::Value::Kind::Int
            ? jfdhWhole(rows->valueAt(row, jf)) != points.toInt()
            : rows->valueAt(row, jf).toDouble() != points.toDouble();
        if (stale && rows->state() == platform::DataSetState::Browse) {
            m_writing = true;
            const int was = rows->recNo();
            rows->setRecNo(row);
            rows->edit();
            rows->setValue(QStringLiteral("JF"), points);
            rows->post();
            rows->setRecNo(was);
            m_writing = false;
        }
    }
    // The data set tells of the change before the posted value is in the row: the total
    // is read once the change is through.
    QMetaObject::invokeMethod(this, &TfrmF_JFDH::CallSum, Qt::QueuedConnection);
}

// Adds one unit of a good. False means the data set is closed, the read failed or the good was not
// found; the callers then know not to clear the search text on its account.
bool TfrmF_JFDH::AddGoods(const QString &goodsId)
{
    MemDataSet *rows = pDataD->qry;
    if (!rows->isActive() || !QryPkg->DBSQL(JFDHGoodsRowSql(goodsId), LastErrMsg) || QryPkg->IsNull())
        return false;
    const QString id = QryPkg->GetStr(QStringLiteral("ID"));
    const qint64 dhjf = jfdhWhole(QryPkg->qry->value(QStringLiteral("DHJF")));
    m_writing = true;
    // One line per good: adding it again raises the quantity of the line found instead of
    // appending a second one.
    if (rows->locate(QStringLiteral("T_L_GOODS_ID"), id)) {
        rows->edit();
        // A quantity at the 64-bit bound (set with F4) stays there rather than wrapping.
        qint64 qty = m_acceptedQty.value(
            rows->value(QStringLiteral("ID")).toString(), jfdhWhole(rows->value(QStringLiteral("QTY"))));
        if (__builtin_add_overflow(qty, 1, &qty))
            qty = std::numeric_limits<qint64>::max();
        rows->setValue(QStringLiteral("QTY"), qty);
        rows->setValue(QStringLiteral("JF"),
            JFDHPointsValue(platform::Int128(jfdhWhole(rows->value(QStringLiteral("DHJF")))) * qty));
        m_acceptedQty.insert(rows->value(QStringLiteral("ID")).toString(), qty);
    } else {
        QString lineId;
        NewOrderedID(lineId);
        rows->append();
        rows->setValue(QStringLiteral("ID"), lineId);
        rows->setValue(QStringLiteral("T_L_GOODS_ID"), id);
        rows->setValue(QStringLiteral("QTY"), 1);
        rows->setValue(QStringLiteral("DHJF"), dhjf);
        // The new line holds one unit, so its points equal the points of a single item.
        rows->setValue(QStringLiteral("JF"), dhjf);
        m_acceptedQty.insert(lineId, 1);
    }
    rows->post();
    m_writing = false;
    return true;
}

void TfrmF_JFDH::btnFindClick()
{
    if (QryPkg->DBSQL(JFDHGoodsSearchSql(edtGoods->text()), LastErrMsg)) {
        // Exactly one match is added at once, which suits a scanned barcode. None or several open
        // the picker, and a failed query adds nothing.
        if (QryPkg->GetDS()->recordCount() == 1) {
            if (AddGoods(QryPkg->GetStr(QStringLiteral("ID"))))
                edtGoods->clear();
        } else {
            PickGoods();
        }
    }
    CallSum();
}

void TfrmF_JFDH::PickGoods()
{
    // The picker is told to open 3 pixels under the search box, in screen coordinates: a box at
    // 200 that is 24 high gives a top of 227.
    const QPoint at = edtGoods->mapToGlobal(QPoint(0, 0));
    Params->Insert(QStringLiteral("Input"), edtGoods->text());
    Params->Insert(QStringLiteral("SelFormTop"), at.y() + edtGoods->height() + 3);
    Params->Insert(QStringLiteral("SelFormLeft"), at.x());
    Params->Insert(QStringLiteral("JFFILTER"), 1);
    const bool picked
        = ShowModalByName(QStringLiteral("TfrmF_QueryGoods")) && Params->GetInteger(BagKey::ModalResult) == mrOk;
    // Params is shared, so the filter is reset whether or not something was picked; otherwise it
    // would still be set for the next user of the dialog.
    Params->Insert(QStringLiteral("JFFILTER"), 0);
    if (!picked)
        return;
    bool added = false;
    // AddGoods stands on the left of the or, so it runs for every ID; the other way round, the
    // first success would skip the rest. Empty pieces between commas are dropped.
    for (const QString &id : Params->GetString(QStringLiteral("GoodsID")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        added = AddGoods(id) || added;
    if (added)
        edtGoods->clear();
}

// Puts the data set on the line to act on. The grid's current row comes first, then the last
// selected one; with neither, the data set's own position stands. False means there is no line.
bool TfrmF_JFDH::CurrentLine()
{
    MemDataSet *rows = pDataD->qry;
    if (!rows->isActive() || rows->recordCount() == 0)
        return false;
    int row = grdData->currentDataRow();
    // Several rows may be selected: the one picked last is the line acted on.
    const QList<int> selected = grdData->selectedDataRows();
    if (row < 0 && !selected.isEmpty())
        row = selected.last();
    if (row >= 0 && row != rows->recNo())
        rows->setRecNo(row);
    return rows->recNo() >= 0;
}

void TfrmF_JFDH::btnEditQtyClick()
{
    const qint64 qty = jfdhWhole(edtQty->value());
    // An empty box is refused along with 0 and negative figures, before any line is touched.
    if (edtQty->value().isNull() || qty < 1) {
        ShowWarn(QStringLiteral("请输入正确的数量！"), TipCaption);
        edtQty->setFocus();
        return;
    }
    if (CurrentLine()) {
        MemDataSet *rows = pDataD->qry;
        m_writing = true;
        rows->edit();
        rows->setValue(QStringLiteral("QTY"), qty);
        rows->setValue(QStringLiteral("JF"),
            JFDHPointsValue(platform::Int128(jfdhWhole(rows->value(QStringLiteral("DHJF")))) * qty));
        // With m_writing set, lineChanged skips the check that would record this quantity, so it
        // is recorded here. Without this, a later refused edit would fall back to the older
        // figure.
        m_acceptedQty.insert(rows->value(QStringLiteral("ID")).toString(), qty);
        rows->post();
        m_writing = false;
    }
    CallSum();
}

void TfrmF_JFDH::DelGoods()
{
    if (CurrentLine())
        pDataD->qry->remove();
    CallSum();
}

// Checks stock only when option ZEROOUT is 1. A read that fails or a good that is not found blocks
// the redemption, as does a shortage, and the first such line ends the check.
bool TfrmF_JFDH::stockAllows()
{
    if (AccOpt->GetInteger(QStringLiteral("ZEROOUT")) != 1)
        return true;
    const QString shop = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    for (const JFDHLine &line : lines()) {
        if (line.qty <= 0)
            continue;
        if (!QryPkg->DBSQL(
                QStringLiteral("select SERVICE from T_L_GOODS where ID=") + QuotedStr(line.goodsId), LastErrMsg)) {
            ShowWarn(QStringLiteral("数据读取失败，请联系管理员！"), TipCaption);
            return false;
        }
        if (QryPkg->IsNull()) {
            ShowWarn(QStringLiteral("商品不存在，请检查！"), TipCaption);
            return false;
        }
        // A good with a nonzero SERVICE is not held against stock.
        if (jfdhWhole(QryPkg->qry->value(QStringLiteral("SERVICE"))) != 0)
            continue;
        if (!QryPkg->DBSQL(JFDHStockSql(shop, line.goodsId), LastErrMsg)) {
            ShowWarn(QStringLiteral("数据读取失败，请联系管理员！"), TipCaption);
            return false;
        }
        // No stock row counts as too little. Stock equal to the quantity is enough: 3 on hand
        // covers 3, while 2 does not.
        if (QryPkg->IsNull() || QryPkg->qry->value(QStringLiteral("QTY")).toDouble() < double(line.qty)) {
            ShowWarn(QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！"), TipCaption);
            return false;
        }
    }
    return true;
}

bool TfrmF_JFDH::passwordAccepted()
{
    // The member is asked for the card password only when option JFDHPass is 1; otherwise the
    // redemption goes on without the dialog.
    if (AccOpt->GetInteger(QStringLiteral("JFDHPass")) != 1)
        return true;
    const QString password = QStringLiteral("ClientPassword");
    Params->Insert(QStringLiteral("ClientCode"), member.ClientCode());
    Params->Insert(BagKey::ClientName, member.RowStr(QStringLiteral("NAME")));
    Params->Insert(password, member.RowStr(QStringLiteral("Password")));
    const bool opened = ShowModalByName(QStringLiteral("TfrmF_InputClientPass"));
    // No later dialog needs the member's password: it does not stay in the shared bag.
    Params->Insert(password, QVariant());
    return opened && Params->GetInteger(BagKey::ModalResult) == mrOk;
}

void TfrmF_JFDH::btnOKClick()
{
    // afterSave disables the button, so a further call to this slot cannot book the same screen
    // again.
    if (!btnOK->isEnabled())
        return;
    // A redemption whose save failed may have been booked all the same: it is looked up
    // first, and saved, when it must, under its own ID, so that the points go only once.
    if (!m_kept.pressGoesOn([this](const QString &id) { afterSave(id, m_kept.bookedFace().cardNo); }))
        return;
    // A quantity still being typed in the grid counts.
    grdData->table()->setFocus();
    MemDataSet *rows = pDataD->qry;
    // Posting returns the set to Browse, which runs lineChanged directly. A bad quantity is thus
    // already put back, and m_qtyWarnPending raised, before the test below.
    if (rows->isActive() && rows->state() != platform::DataSetState::Browse)
        rows->post();
    // lineChanged only queues its total, so the box is brought up to date here without waiting for
    // the event loop.
    CallSum();
    if (m_qtyWarnPending) {
        // The quantity still being typed was refused: the operator sees why nothing is saved.
        m_qtyWarnPending = false;
        ShowWarn(QStringLiteral("请输入正确的数量！"), TipCaption);
        return;
    }
    if (!member.RequireClient())
        return;
    if (lines().isEmpty()) {
        ShowWarn(QStringLiteral("请输入需兑换商品！"), TipCaption);
        return;
    }
    if (!quantitiesAccepted())
        return;
    // A total past 64 bits is more than any member holds.
    const std::optional<qint64> total = totalPoints().points();
    // The total may equal the points held: 600 against 600 passes, 601 does not. An absent total
    // is tested first because it has no value to compare.
    if (!total || *total > jfdhWhole(member.RowValue(QStringLiteral("JF")))) {
        ShowWarn(QStringLiteral("会员积分不足，不能兑换！"), TipCaption);
        return;
    }
    // Evaluated left to right, stopping at the first refusal, so the password is asked for only
    // after the member's state and the stock have passed.
    if (!member.CheckState() || !stockAllows() || !passwordAccepted())
        return;
    save();
}

// Every line's quantity a whole number of at least 1, read as it stands: a decimal
// figure is refused rather than rounded into the batch.
bool TfrmF_JFDH::quantitiesAccepted()
{
    const MemDataSet *rows = pDataD->qry;
    const int qtyField = rows->findField(QStringLiteral("QTY"));
    for (int row = 0; row < rows->recordCount(); ++row) {
        qint64 qty = 0;
        if (!JFDHQuantity(rows->valueAt(row, qtyField), &qty)) {
            ShowWarn(QStringLiteral("请输入正确的数量！"), TipCaption);
            return false;
        }
    }
    return true;
}

// Expects the checks of btnOKClick to have passed. The bill and its lines go out in one statement;
// success leads to afterSave, and failure keeps the form open with its lines.
void TfrmF_JFDH::save()
{
    JFDHBill bill;
    // A kept ID is used again, so a repeated save names the same redemption; a new ID is made only
    // when none is kept.
    bill.id = m_kept.idOr(QString());
    if (bill.id.isEmpty())
        NewOrderedID(bill.id);
    bill.clientId = member.ClientID();
    bill.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    bill.userId = AppInfo->GetString(BagKey::UserID);
    bill.remark = edtREMARK->text();
    // Taken before the save: a save that lost its link leaves a screen that reads nothing.
    const KeptBillFace face = m_kept.face();
    // The lines' own IDs come from the callback, which makes a new one at each call, while bill.id
    // ties them to this redemption.
    const QString batch = JFDHLineBatch(bill.id, lines(), [] {
        QString id;
        NewOrderedID(id);
        return id;
    });
    if (!QryPkg->doSQL(JFDHExecText(bill, batch, totalPoints().points().value_or(0)), LastErrMsg)) {
        // The ID is kept together with the screen as it stood before the save, which lets the next
        // press look this redemption up.
        m_kept.keep(bill.id, {}, face);
        ShowError(QStringLiteral("积分兑换失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    m_kept.drop();
    ShowInfo(QStringLiteral("恭喜，积分兑换成功！"), TipCaption);
    afterSave(bill.id, member.ClientCode());
}

// The redemption on screen: its member, lines and remark.
KeptBillFace TfrmF_JFDH::face() const
{
    // Starts from the member's part and adds one text per line: good, quantity and points per item
    // joined by tabs, so 2 of good 7 at 100 points give 7, 2 and 100. Changing a quantity
    // therefore changes the face.
    KeptBillFace face = member.Face();
    for (const JFDHLine &line : lines())
        face.lines.append(line.goodsId + QLatin1Char('\t') + QString::number(line.qty) + QLatin1Char('\t')
            + QString::number(line.dhjf));
    face.booked = {edtREMARK->text()};
    return face;
}

// After the booked redemption: the operation log, then the form closes once the receipt
// and the notices are out.
void TfrmF_JFDH::afterSave(const QString &billId, const QString &cardNo)
{
    // cardNo is passed in because a redemption found booked on a later press may belong to another
    // card than the one now on screen; save passes the current member's.
    AddOpLog(OpLogBusiness, CardOpLogText(windowTitle(), cardNo));
    btnOK->setEnabled(false);
    member.SendNotices(billId, QStringLiteral("JFDH"));
    setModalResult(mrOk);
}

void TfrmF_JFDH::FormClose(QObject *sender, bool &freeOnClose)
{
    TfrmBaseFormStyle::FormClose(sender, freeOnClose);
    member.FormClose();
    // A closed form gives up its kept redemption, so a later opening does not start with an old
    // ID.
    m_kept.drop();
}

void TfrmF_JFDH::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    // Enter depends on where it is pressed: in the search box it searches, in the points or remark
    // box it confirms. F3 and F4 work from any field. A handled key is set to 0 to mark it as
    // used.
    if (enter && within(sender, edtGoods)) {
        Key = 0;
        btnFind->click();
    } else if (enter && (within(sender, edtDHJF) || within(sender, edtREMARK))) {
        Key = 0;
        btnOK->click();
    } else if (Key == Qt::Key_F3) {
        Key = 0;
        btnFind->click();
    } else if (Key == Qt::Key_F4) {
        Key = 0;
        btnEditQty->click();
    } else if (Key == Qt::Key_Delete && !qobject_cast<QLineEdit *>(sender)
        && !qobject_cast<QAbstractSpinBox *>(sender)) {
        // In a text box Delete edits the text: only elsewhere does it take the line away.
        Key = 0;
        DelGoods();
    }
}
