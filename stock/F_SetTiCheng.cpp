/*
 * Edits one commission template: a page of per-bill settings and five item lists, held in memory
 * until OK writes them. The constructor builds the pages, takes the template's ID from Params and
 * loads the rows, so grids and boxes exist before data reaches them. A list's index ties together
 * its entry in Lists, its grid, buttons and package in m_lists. Adding, deleting and batch changes
 * touch only the in-memory rows. OK posts open edits, checks the ratios, gathers the statements of
 * all lists and the settings, and runs them as one batch.
 */
#include "stock/F_SetTiCheng.h"

#include "controls/CheckBox.h"
#include "controls/DisplayFormat.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using platform::MemDataSet;
using platform::Value;

namespace {

// One item list: its table, the column naming the item, the picker that chooses items,
// whether AMT is a ratio, and its page.
struct ListDesign
{
    const char *table;
    // AddItems writes the picked ID into this column, so it must exist in the list's table.
    const char *itemField;
    // Class name handed to ShowModalByName; the picker must answer through Params GoodsString and
    // ModalResult, as AddItems reads both.
    const char *picker;
    // Chooses the batch texts and makes BatchChange refuse 1 or more. CheckSave names its ratio
    // lists by index, so a change here needs one there too.
    bool ratio;
    const char *page;
    bool pageVisible;
};

// The position is the list index used everywhere, and index + 1 is the number in the object names:
// index 1 is T_L_TICHENG_2 with btnAdd2. Reordering entries would also break the fixed indexes in
// CheckSave. An entry left out would be filled with null pointers, not rejected by the compiler.
const ListDesign Lists[TfrmF_SetTiCheng::ListCount] = {
    {"T_L_TICHENG_1", "T_L_GOODS_ID", "TfrmF_SelGoods", false, "按单件商品固定金额", true},
    {"T_L_TICHENG_2", "T_L_GOODS_ID", "TfrmF_SelGoods", true, "按商品金额比例", true},
    {"T_L_TICHENG_3", "T_L_GOODS_ID", "TfrmF_SelGoods", true, "按商品利润比例", false},
    {"T_L_TICHENG_4", "T_L_GOODS_JC_ID", "TfrmF_SelJCGoods", false, "按计次商品固定金额", true},
    {"T_L_TICHENG_5", "T_L_GOODS_JS_ID", "TfrmF_SelJSGoods", false, "按计时项目固定金额", false},
};

// A row of the first page: its check box, its value box's decimals and upper limit
// (0 = none), and whether the value is an amount.
struct BillRowDesign
{
    const char *caption;
    // 2 selects the format "#0.00"; any other number gives "#0.000", so a new precision needs a
    // change in buildBillPage as well.
    int decimals;
    double maximum;
    // Affects only the label and the example beside the box, not how the value is rounded or
    // limited.
    bool amount;
};

// Must follow the order of TiChengBillRow, because the row index is cast to that enum to find the
// flag and rate columns. A swapped pair would show one setting's caption over another's value.
const BillRowDesign BillRows[TiChengBillRowCount] = {
    {"每进行一次商品消费，进行固定比例提成", 3, 1, false},
    {"每进行一次快速消费，进行固定比例提成", 3, 1, false},
    {"每进行一次计次消费，进行固定金额提成", 3, 0, true},
    {"每进行一次计时消费，进行固定比例提成", 2, 0, false},
    {"每进行一次会员充值，进行固定比例提成", 3, 1, false},
    {"每进行一次计次充值，进行固定比例提成", 3, 1, false},
};

const char *const TemplateHint = "以下所有的业务员提成设定都是叠加计算的，请根据自己需求设定相关参数。\n"
                                 "例如：按照单据金额比例提成0.05，则每100元的单据业务员提成5元；\n"
                                 "按商品金额比例为某商品设定0.1，则该商品每卖出100元业务员提成10元；\n"
                                 "按计次商品固定金额为某计次商品设定2，则每消费一次业务员提成2元。";

// A value as its box shows it: the box's decimals, halves away from zero on the value's
// 15-digit decimal reading (0.5005 is 0.501, 0.145 is 0.15).
double AsShown(const controls::NumberEdit *box, double value)
{
    return controls::formatFloat(box->displayFormat(), value).toDouble();
}

// Both states mean the current row holds input that has not been posted yet.
bool IsEditing(const MemDataSet *ds)
{
    return ds->state() == platform::DataSetState::Edit || ds->state() == platform::DataSetState::Insert;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog a push button is auto-default, so Enter pressed in an edit could otherwise click
    // it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmF_SetTiCheng::TfrmF_SetTiCheng(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SetTiCheng"));
    setWindowTitle(QStringLiteral("提成模版设置"));

    pnlHead = new QWidget(this);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    edtCODE = new QLineEdit(pnlHead);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtCODE->setReadOnly(true);
    edtNAME = new QLineEdit(pnlHead);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    edtNAME->setReadOnly(true);
    btnOK = MakeButton(pnlHead, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    btnCancel = MakeButton(pnlHead, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    mmoHint = new QPlainTextEdit(QString::fromUtf8(TemplateHint), pnlHead);
    mmoHint->setObjectName(QStringLiteral("mmoHint"));
    mmoHint->setReadOnly(true);
    mmoHint->setMaximumHeight(80);
    auto *head = new QGridLayout(pnlHead);
    head->addWidget(new QLabel(QStringLiteral("模版编号："), pnlHead), 0, 0);
    head->addWidget(edtCODE, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("模版名称："), pnlHead), 1, 0);
    head->addWidget(edtNAME, 1, 1);
    head->addWidget(btnOK, 0, 2);
    head->addWidget(btnCancel, 1, 2);
    auto *hintBox = new QVBoxLayout;
    hintBox->addWidget(new QLabel(QStringLiteral("模版设定说明"), pnlHead));
    hintBox->addWidget(mmoHint);
    head->addLayout(hintBox, 0, 3, 2, 1);
    head->setColumnStretch(3, 1);

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->addTab(buildBillPage(), QStringLiteral("按照单据金额比例"));
    for (int list = 0; list < ListCount; ++list) {
        // The settings page already holds tab 0, so list 0 lands on tab 1; the index returned by
        // addTab is used for the visibility, not the list index.
        tabList[list] = buildListPage(list);
        const int index = pgc1->addTab(tabList[list], QString::fromUtf8(Lists[list].page));
        pgc1->setTabVisible(index, Lists[list].pageVisible);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlHead);
    layout->addWidget(pgc1, 1);
    resize(860, 560);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SetTiCheng::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    // Starts disabled; loadTemplate enables it once the template's row is found, so OK cannot be
    // clicked for an unknown ID.
    pnlHead->setEnabled(false);
    // Kept in a member because Params is shared: the pickers and the input dialog exchange their
    // own values through it later.
    SelID = Params->GetString(BagKey::SelID);
    loadTemplate();
    loadLists();
    // The probe comes first, since loadBillSettings decides from its flags which charge rows to
    // show. After a failed probe the settings are not read at all and m_billUnread blocks OK.
    if (probeChargeColumns())
        loadBillSettings();
    pgc1->setCurrentIndex(0);
}

TfrmF_SetTiCheng::~TfrmF_SetTiCheng()
{
    // m_lists owns the packages; pData1 to pData5 are second pointers to the same objects and must
    // not be deleted too.
    for (DBPkg *list : m_lists)
        delete list;
}

DBPkg *TfrmF_SetTiCheng::pData(int list) const
{
    // An index out of range gives nullptr, as does a list not loaded yet; the item actions test
    // for it before use.
    return list >= 0 && list < ListCount ? m_lists[list] : nullptr;
}

// Builds one grid line per entry of BillRows. The object names carry the database column names,
// the same ones loadBillSettings reads from.
QWidget *TfrmF_SetTiCheng::buildBillPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabBill"));
    auto *grid = new QGridLayout(page);
    for (int row = 0; row < TiChengBillRowCount; ++row) {
        const BillRowDesign &d = BillRows[row];
        const TiChengBillRow which = TiChengBillRow(row);
        chkBill[row] = new controls::CheckBox(QString::fromUtf8(d.caption), page);
        chkBill[row]->setObjectName(QStringLiteral("chk") + TiChengFlagColumn(which));
        edtRate[row] = new controls::NumberEdit(page);
        edtRate[row]->setObjectName(QStringLiteral("edt") + TiChengRateColumn(which));
        edtRate[row]->setDisplayFormat(d.decimals == 2 ? QStringLiteral("#0.00") : QStringLiteral("#0.000"));
        edtRate[row]->setValue(Value(0.0));
        // The box keeps what it shows: its decimals, and no more than its limit.
        controls::NumberEdit *box = edtRate[row];
        // Rounds first and limits afterwards: with three decimals and a limit of 1, 0.1236 becomes
        // 0.124, 1.0004 becomes 1 by rounding, and 1.5 is cut to 1. An empty box becomes 0. The
        // lambda holds its own copy of the row's design, so it does not depend on the loop
        // variable.
        connect(box, &controls::NumberEdit::valueEdited, this, [box, d] {
            const Value v = box->value();
            double number = v.hasValue() ? AsShown(box, v.toDouble()) : 0.0;
            if (d.maximum > 0 && number > d.maximum)
                number = d.maximum;
            box->setValue(Value(number));
        });
        grid->addWidget(chkBill[row], row, 0);
        grid->addWidget(
            new QLabel(d.amount ? QStringLiteral("提成金额：") : QStringLiteral("提成比例："), page), row, 1);
        grid->addWidget(edtRate[row], row, 2);
        grid->addWidget(
            new QLabel(d.amount ? QStringLiteral("例如：提成2元填2") : QStringLiteral("例如：提成10%填0.1"), page), row,
            3);
    }
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(TiChengBillRowCount, 1);
    return page;
}

// Builds the page, grid, buttons and context menu of one list. Each button and its menu action
// call the same method, so both ways behave alike; the index is captured by value because the
// lambdas run long after this method has returned.
QWidget *TfrmF_SetTiCheng::buildListPage(int list)
{
    const ListDesign &d = Lists[list];
    const QString n = QString::number(list + 1);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabData") + n);
    auto *grid = new controls::GridView(page);
    grid->setObjectName(QStringLiteral("grdData") + n);
    // DeleteSelected and BatchChange work on the whole selection, so several rows must be
    // selectable.
    grid->setMultiSelect(true);
    grid->setToolTip(QStringLiteral("按住CTRL键或SHIFT键可以进行多选！"));
    grdData[list] = grid;

    const QString batchText = d.ratio ? QStringLiteral("批量修改提成比例") : QStringLiteral("批量修改提成金额");
    btnAdd[list] = MakeButton(page, QStringLiteral("btnAdd") + n, QStringLiteral("添加商品"));
    btnDelete[list] = MakeButton(page, QStringLiteral("btnDelete") + n, QStringLiteral("删除选中数据"));
    btnBatch[list] = MakeButton(page, QStringLiteral("btnBatch") + n, batchText);
    auto *menu = new QMenu(grid);
    mnuDelete[list] = menu->addAction(QStringLiteral("删除选中数据[&D]"));
    mnuDelete[list]->setObjectName(QStringLiteral("mnuDelete") + n);
    mnuBatch[list] = menu->addAction(batchText + QStringLiteral("[&B]"));
    mnuBatch[list]->setObjectName(QStringLiteral("mnuBatch") + n);
    grid->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is relative to the table's viewport, not to the table with its
    // headers, so it is mapped from the viewport.
    connect(grid->table(), &QWidget::customContextMenuRequested, this,
        [grid, menu](const QPoint &at) { menu->popup(grid->table()->viewport()->mapToGlobal(at)); });

    connect(btnAdd[list], &QPushButton::clicked, this, [this, list] { AddItems(list); });
    connect(btnDelete[list], &QPushButton::clicked, this, [this, list] { DeleteSelected(list); });
    connect(mnuDelete[list], &QAction::triggered, this, [this, list] { DeleteSelected(list); });
    connect(btnBatch[list], &QPushButton::clicked, this, [this, list] { BatchChange(list); });
    connect(mnuBatch[list], &QAction::triggered, this, [this, list] { BatchChange(list); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd[list]);
    buttons->addWidget(btnDelete[list]);
    buttons->addWidget(btnBatch[list]);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(grid, 1);
    return page;
}

void TfrmF_SetTiCheng::loadTemplate()
{
    // A failed query and a missing row end alike: the name boxes stay empty and the head panel
    // stays disabled.
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_TICHENG where ID=") + QuotedStr(SelID), LastErrMsg)
        || QryPkg->qry->isEmpty())
        return;
    edtCODE->setText(QryPkg->GetStr(QStringLiteral("CODE")));
    edtNAME->setText(QryPkg->GetStr(QStringLiteral("NAME")));
    pnlHead->setEnabled(true);
}

void TfrmF_SetTiCheng::loadLists()
{
    for (int list = 0; list < ListCount; ++list) {
        const QString table = QLatin1String(Lists[list].table);
        // The package is tied to the grid built earlier, so the pages must exist before this runs.
        DBPkg *pkg = CreateGridPkg(this, table, grdData[list]);
        m_lists[list] = pkg;
        pkg->DBSQL(
            QStringLiteral("select * from ") + table + QStringLiteral(" where T_L_TICHENG_ID=") + QuotedStr(SelID),
            LastErrMsg);
        // Only the amount or ratio is typed; the item columns come from the pickers.
        controls::GridView *grid = grdData[list];
        for (int col = 0; col < grid->columnCount(); ++col) {
            // column() fills a local copy; the read-only mark takes effect only when setColumn
            // hands it back.
            controls::GridColumn column = grid->column(col);
            column.readOnly = column.fieldName.compare(QLatin1String("AMT"), Qt::CaseInsensitive) != 0;
            grid->setColumn(col, column);
        }
    }
    // Public names for the same packages, which m_lists owns.
    pData1 = m_lists[0];
    pData2 = m_lists[1];
    pData3 = m_lists[2];
    pData4 = m_lists[3];
    pData5 = m_lists[4];
}

// The charge rows are shown and written only where the settings table has their columns.
bool TfrmF_SetTiCheng::probeChargeColumns()
{
    const struct
    {
        const char *column;
        bool *present;
    } probes[] = {{"CHARGEBILLTICHENG", &bChargeTiCheng}, {"CHARGEJCBILLTICHENG", &bChargeJCTiCheng}};
    for (const auto &p : probes) {
        const ProbeResult found = ProbeColumn(QStringLiteral("T_L_TICHENG_BILL"), QLatin1String(p.column));
        // A failed probe is not the same as an absent column. Absent just leaves the flag false,
        // while a failure says nothing about the table, so the error text is kept for btnOKClick
        // and loading stops.
        if (found == ProbeResult::Failed) {
            m_billUnread = true;
            m_billReadError = LastErrMsg;
            return false;
        }
        *p.present = found == ProbeResult::Present;
    }
    return true;
}

void TfrmF_SetTiCheng::loadBillSettings()
{
    if (!QryPkg->DBSQL(
            QStringLiteral("select * from T_L_TICHENG_BILL where T_L_TICHENG_ID=") + QuotedStr(SelID), LastErrMsg)) {
        // Remembered so that OK refuses to save; the boxes would otherwise show their defaults as
        // if they were the stored settings.
        m_billUnread = true;
        m_billReadError = LastErrMsg;
        return;
    }
    // No row: a template without settings, whose boxes OK writes as they stand.
    if (QryPkg->qry->isEmpty())
        return;
    // In the order of TiChengBillRow: the first four rows are taken as present in each database,
    // the last two depend on the probe.
    const bool present[TiChengBillRowCount] = {true, true, true, true, bChargeTiCheng, bChargeJCTiCheng};
    for (int row = 0; row < TiChengBillRowCount; ++row) {
        const TiChengBillRow which = TiChengBillRow(row);
        if (!present[row]) {
            chkBill[row]->hide();
            edtRate[row]->hide();
            continue;
        }
        // Only the value 1 ticks the box; other numbers load as unticked.
        chkBill[row]->setChecked(QryPkg->GetInt(TiChengFlagColumn(which)) == 1);
        // Set as stored, without the rounding done after typing; billSettings rounds it when
        // saving.
        edtRate[row]->setValue(Value(QryPkg->GetFloat(TiChengRateColumn(which))));
    }
}

// Opens the list's picker and appends one row per ID it returned. The rows live in the dataset
// until OK, and AMT is left for the user to type or to set by a batch change.
void TfrmF_SetTiCheng::AddItems(int list)
{
    DBPkg *pkg = pData(list);
    if (!pkg || !pkg->qry->isActive())
        return;
    if (!ShowModalByName(QLatin1String(Lists[list].picker)) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    const QString itemField = QLatin1String(Lists[list].itemField);
    // The rows already in the list are passed along with the picker's answer, together with the
    // column that identifies an item.
    StrLst = NewItemIDs(Params->GetString(QStringLiteral("GoodsString")), *pkg->qry, itemField);
    MemDataSet *rows = pkg->qry;
    for (const QString &item : std::as_const(StrLst)) {
        QString id;
        // Each row needs its own ID, because saveAll names ID as the key column when it asks for
        // the save statements.
        NewOrderedID(id);
        rows->append();
        rows->setValue(QStringLiteral("ID"), id);
        rows->setValue(itemField, item);
        // loadLists selects by this column, so a row saved without it would not come back with the
        // template.
        rows->setValue(QStringLiteral("T_L_TICHENG_ID"), SelID);
        rows->post();
    }
    StrLst.clear();
}

void TfrmF_SetTiCheng::DeleteSelected(int list)
{
    DBPkg *pkg = pData(list);
    if (!pkg || !pkg->qry->isActive())
        return;
    QList<int> rows = grdData[list]->selectedDataRowsInTableOrder();
    // From the last, so the rows still to go keep their places.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (pkg->qry->setRecNo(row))
            pkg->qry->remove();
    }
}

// Asks for one number and writes it into AMT of the selected rows. The selection is read before
// the dialog opens, so the rows are those the user had marked when starting.
void TfrmF_SetTiCheng::BatchChange(int list)
{
    DBPkg *pkg = pData(list);
    if (!pkg || !pkg->qry->isActive())
        return;
    const QList<int> rows = grdData[list]->selectedDataRowsInTableOrder();
    if (rows.isEmpty()) {
        ShowWarn(QStringLiteral("请选中待处理数据！"), TipCaption);
        return;
    }
    const bool ratio = Lists[list].ratio;
    const QString ask = ratio ? QStringLiteral("请输入提成金额比例") : QStringLiteral("请输入提成金额");
    Params->Insert(QStringLiteral("Caption"), ask);
    Params->Insert(QStringLiteral("Lbl"), ask);
    Params->Insert(QStringLiteral("bNumber"), true);
    Params->Insert(QStringLiteral("bInteger"), false);
    // Suggests the AMT of the dataset's current row, or 0 for an empty list. The dialog returns
    // its answer under the same key, Text, which is read back below.
    Params->Insert(QStringLiteral("Text"), pkg->qry->isEmpty() ? 0.0 : pkg->GetFloat(QStringLiteral("AMT")));
    Params->Insert(QStringLiteral("MustInput"), false);
    if (!ShowModalByName(QStringLiteral("TfrmF_Input")) || Params->GetInteger(BagKey::ModalResult) != 1)
        return;
    const double amount = Params->GetFloat(QStringLiteral("Text"));
    // A ratio is a fraction: 0.15 means 15%, so typing 15 is refused here, and so is exactly 1.
    // Lists of fixed amounts skip this test.
    if (ratio && amount >= 1.0) {
        ShowWarn(QStringLiteral("提成比例应小于1！"), TipCaption);
        return;
    }
    MemDataSet *ds = pkg->qry;
    for (int row : rows) {
        QCoreApplication::processEvents();
        // A row number that can no longer be reached is skipped, so the amount does not land on
        // whichever row is current.
        if (!ds->setRecNo(row))
            continue;
        ds->edit();
        ds->setValue(QStringLiteral("AMT"), amount);
        ds->post();
    }
}

// Brings pending input into the datasets before anything is checked or saved. Returns false when a
// row cannot be posted, after showing the dataset's own message, and btnOKClick then stops.
bool TfrmF_SetTiCheng::postLists()
{
    // A cell or box still being typed in writes its value when it loses the focus.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    for (DBPkg *pkg : m_lists) {
        if (pkg && IsEditing(pkg->qry) && !pkg->qry->post()) {
            ShowWarn(pkg->qry->errorString(), TipCaption);
            return false;
        }
    }
    return true;
}

// Checks the two ratio lists, indexes 1 and 2, and stops at the first with a bad row. The text
// goes into LastErrMsg for the caller to show. Needs the datasets posted, so postLists runs before
// it.
bool TfrmF_SetTiCheng::CheckSave()
{
    const struct
    {
        int list;
        const char *message;
    } ratioLists[] = {{1, "按金额比例提成-比例数据异常，请检查！"}, {2, "按利润比例提成-比例数据异常，请检查！"}};
    for (const auto &r : ratioLists) {
        const MemDataSet *rows = m_lists[r.list]->qry;
        if (rows->isActive() && FirstBadRatioRow(*rows) >= 0) {
            LastErrMsg = QString::fromUtf8(r.message);
            pgc1->setCurrentWidget(tabList[r.list]);
            return false;
        }
    }
    return true;
}

TiChengBillSettings TfrmF_SetTiCheng::billSettings() const
{
    TiChengBillSettings s;
    for (int row = 0; row < TiChengBillRowCount; ++row) {
        s.on[row] = chkBill[row]->isChecked();
        const Value v = edtRate[row]->value();
        // A loaded value has not passed through the edit handler, so it is rounded here too: a
        // stored 0.0456 shown as 0.046 is saved as 0.046. An empty box counts as 0.
        s.rate[row] = v.hasValue() ? AsShown(edtRate[row], v.toDouble()) : 0.0;
    }
    return s;
}

bool TfrmF_SetTiCheng::saveAll(QString &error)
{
    QStringList statements;
    // Collects statements only; an error in any list returns before the database has been written
    // to.
    for (int list = 0; list < ListCount; ++list) {
        QStringList part;
        if (!m_lists[list]->GetSaveSQL(QLatin1String(Lists[list].table), QStringLiteral("ID"), part, error))
            return false;
        statements += part;
    }
    // Passes on the probed flags, since the charge columns may not exist in this database.
    statements += TiChengBillStatements(SelID, billSettings(), bChargeTiCheng, bChargeJCTiCheng);
    // One transaction: a failing statement keeps every list and the settings as they were.
    if (!QryPkg->doSQL(TransactionBatch(statements), error))
        return false;
    // Only after the batch has succeeded are the changes marked as saved. After a failure the
    // change logs stay, so pressing OK again builds the same statements.
    for (DBPkg *pkg : m_lists)
        pkg->qry->mergeChangeLog();
    return true;
}

// The order matters: refuse if the settings could not be read, post open edits, check the ratios,
// then save. Each failing step shows its message and leaves the form open with the user's input;
// only a completed save sets mrOk.
void TfrmF_SetTiCheng::btnOKClick()
{
    if (m_billUnread) {
        ShowError(ReadFailMsg + QLatin1Char('\n') + m_billReadError, ErrorCaption);
        return;
    }
    if (!postLists())
        return;
    if (!CheckSave()) {
        ShowWarn(LastErrMsg, TipCaption);
        return;
    }
    QString error;
    if (!saveAll(error)) {
        LastErrMsg = error;
        WriteLogFile(ErrorLogFile, error);
        ShowError(QStringLiteral("数据保存失败，请联系管理员！\n") + error, QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("保存成功！"), TipCaption);
    setModalResult(mrOk);
}
