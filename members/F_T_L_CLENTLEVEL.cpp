/*
 * Edits one member level: its discount, points rate and validity, plus two lists of exceptions
 * with their own rates, one by shop and one by goods type. The constructor builds the three pages,
 * MakeControl binds them to the level row and creates a data package for each list, and LoadSets
 * fills the lists for the current level. Adding or deleting an exception changes the rows in
 * memory; SaveStatementsSelf turns them into SQL that replaces the stored lists. A list that could
 * not be read is left out of the save, so the flags set by LoadSets decide what may be rewritten.
 */
#include "members/F_T_L_CLENTLEVEL.h"

#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/IconCell.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/CountGoodsRules.h"
#include "platform/MemDataSet.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using platform::MemDataSet;
using platform::Value;

namespace {

// This field name marks the delete column: exceptionGrid draws its icon there and deleteOnClick
// compares the clicked column with it, so both must use the same constant.
const QString DeleteField = QStringLiteral("OPE");
const QString LevelShopTable = QStringLiteral("T_L_CLIENTLEVEL_DETAIL");
const QString TypeTable = QStringLiteral("T_L_CLIENTLEVEL_GOODSTYPE");

// The object name is more than a label: MakeControl ties boxes to the level row by name, so
// renaming a box can cut it off from its column.
controls::NumberEdit *number(const char *name, QWidget *parent, bool whole = false)
{
    auto *e = new controls::NumberEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setIntegerOnly(whole);
    return e;
}

QPushButton *levelButton(const char *caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter in a dialog's box from pressing this button and adding an exception by accident.
    b->setAutoDefault(false);
    return b;
}

controls::GridView *exceptionGrid(
    const char *name, QWidget *parent, std::initializer_list<std::pair<const char *, const char *>> columns)
{
    auto *grid = new controls::GridView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setProperty("Tag", 10); // its own rows, never the level's
    // Rows are added by the buttons and removed through the delete column, not typed into the
    // grid.
    grid->setReadOnly(true);
    for (const auto &[field, caption] : columns) {
        controls::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.width = c.fieldName == DeleteField ? 50 : 100;
        grid->addColumn(c);
    }
    grid->addColumn([] {
        controls::GridColumn c;
        c.fieldName = DeleteField;
        c.caption = QStringLiteral("删除");
        c.width = 50;
        return c;
    }());
    // The delegate is set by column position, so this must come after the delete column has been
    // added; otherwise findColumn has nothing to find.
    grid->table()->setItemDelegateForColumn(
        grid->findColumn(DeleteField), new controls::IconCellDelegate(controls::DeleteIcon(), grid->table()));
    return grid;
}

// A cell of the delete column removes its row from the list.
void deleteOnClick(QObject *owner, controls::GridView *grid, DBPkg **set)
{
    // Takes the address of the package pointer because the constructor connects this before
    // MakeControl creates the package. The handler looks at the pointer on each click and does
    // nothing while it is null.
    QObject::connect(grid->table(), &QAbstractItemView::clicked, owner, [grid, set](const QModelIndex &index) {
        if (index.column() != grid->findColumn(DeleteField) || !*set)
            return;
        MemDataSet *rows = (*set)->qry;
        // The clicked row is a position in the view; the model translates it into the row of the
        // data set, and a negative result is ignored. Removing by the view's own number could hit
        // another row.
        const int row = grid->model()->dataRowAt(index.row());
        if (rows->isActive() && row >= 0 && rows->setRecNo(row))
            rows->remove();
    });
}

// The plain decimal text of a number, 0 for an empty one.
QString decimal(const Value &v)
{
    // Fifteen significant digits hide the binary remainder of a double: a rate of 0.8 is written
    // as 0.8 and not as 0.80000000000000004.
    return v.isNull() ? QStringLiteral("0") : QString::number(v.toDouble(), 'g', 15);
}

// A whole-number box's value, raised to the next whole number when it has a fraction.
int wholeUp(const controls::NumberEdit *box)
{
    const Value v = box->value();
    // The small subtraction absorbs rounding noise before the ceiling. 10.2 becomes 11, 10 stays
    // 10, and 10.0000000001 also gives 10 instead of 11. An empty box gives 0.
    return v.isNull() ? 0 : static_cast<int>(std::ceil(v.toDouble() - 1e-9));
}

bool listed(MemDataSet *rows, const QString &field, const QString &id)
{
    const int col = rows->findField(field);
    // Compares IDs without regard to case, so the same key in other letters counts as a duplicate.
    // A missing column makes the loop end at once, with the answer false.
    for (int row = 0; col >= 0 && row < rows->recordCount(); ++row)
        if (rows->valueAt(row, col).toString().compare(id, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void setIfPresent(MemDataSet *rows, const char *field, const Value &v)
{
    // Columns the opened set does not have are skipped, which lets the shop and goods type lists
    // share appendException.
    if (rows->findField(QLatin1String(field)) >= 0)
        rows->setValue(QLatin1String(field), v);
}

// One exception of the level (a shop or a goods type with its own rate): refused with a
// warning when nothing is chosen, the rate is not positive or the key is listed already;
// otherwise a new row is appended with its ID, name, level, key and rate, left for the
// caller to complete and post.
struct ExceptionRow
{
    const char *keyField;
    QString key;
    QString name;
    Value rate;
    QString missing; // the warning when nothing is chosen
    QString exists; // the warning when the key is listed already
};

bool appendException(MemDataSet *rows, const ExceptionRow &e, const QString &levelId)
{
    const QString tip = QStringLiteral("提示");
    // All checks come before append, so a refusal leaves no half-filled row in the list. The user
    // sees the first problem found: nothing chosen, then the rate, then a duplicate.
    if (e.key.isEmpty()) {
        ShowWarn(e.missing, tip);
        return false;
    }
    if (e.rate.isNull() || e.rate.toDouble() <= 0) {
        ShowWarn(QStringLiteral("请输入正确的折扣率！"), tip);
        return false;
    }
    // A set that was not opened takes no row, and the caller learns of it through the false
    // result, without a warning.
    if (!rows->isActive())
        return false;
    if (listed(rows, QLatin1String(e.keyField), e.key)) {
        ShowWarn(e.exists, tip);
        return false;
    }
    if (!rows->append())
        return false;
    QString id;
    NewOrderedID(id);
    // This ID serves the row in memory; the inserts built by setStatements do not carry it.
    setIfPresent(rows, "ID", id);
    setIfPresent(rows, "NAME", e.name);
    setIfPresent(rows, "T_L_CLIENTLEVEL_ID", levelId);
    setIfPresent(rows, e.keyField, e.key);
    setIfPresent(rows, "DISCRATE", e.rate);
    // The row is still being edited here. btnAddShopClick adds the points figures before posting,
    // while btnAddGoodsTypeClick posts straight away.
    return true;
}

} // namespace

TfrmF_T_L_CLENTLEVEL::TfrmF_T_L_CLENTLEVEL(QWidget *parent)
    : TfrmBaseEdit(parent)
{
    pgcMain = new QTabWidget(pnlClient);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tabBase = new QWidget;
    tabBase->setObjectName(QStringLiteral("tabBase"));
    tabShop = new QWidget;
    tabShop->setObjectName(QStringLiteral("tabShop"));
    tabGoodsType = new QWidget;
    tabGoodsType->setObjectName(QStringLiteral("tabGoodsType"));
    pgcMain->addTab(tabBase, QStringLiteral("基本设置"));
    pgcMain->addTab(tabShop, QStringLiteral("门店特殊设置"));
    pgcMain->addTab(tabGoodsType, QStringLiteral("商品类别设置"));

    edtCODE = new controls::LineEdit(tabBase);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtNAME = new controls::LineEdit(tabBase);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    edtDISCRATE = number("edtDISCRATE", tabBase);
    edtJFCOST = number("edtJFCOST", tabBase);
    edtJFGET = number("edtJFGET", tabBase);
    cbxENDTYPE = new controls::ComboBox(tabBase);
    cbxENDTYPE->setObjectName(QStringLiteral("cbxENDTYPE"));
    // SetEndEnabled compares the chosen text with these words, so a changed entry here needs the
    // same change there.
    cbxENDTYPE->setItemList(QStringLiteral("永久;年;月;周;天;指定时间"));
    cbxENDTYPE->setFixedList(true);
    edtENDQTY = number("edtENDQTY", tabBase, true);
    edtENDDATE = new controls::DateEdit(tabBase);
    edtENDDATE->setObjectName(QStringLiteral("edtENDDATE"));

    auto *base = new QGridLayout(tabBase);
    base->addWidget(new QLabel(QStringLiteral("编号："), tabBase), 0, 0);
    base->addWidget(edtCODE, 0, 1, 1, 4);
    base->addWidget(new QLabel(QStringLiteral("名称："), tabBase), 1, 0);
    base->addWidget(edtNAME, 1, 1, 1, 4);
    base->addWidget(new QLabel(QStringLiteral("消费折扣："), tabBase), 2, 0);
    base->addWidget(edtDISCRATE, 2, 1, 1, 4);
    base->addWidget(new QLabel(QStringLiteral("例如：8折填0.8，默认为1不打折"), tabBase), 3, 1, 1, 4);
    base->addWidget(new QLabel(QStringLiteral("消费"), tabBase), 4, 0);
    base->addWidget(edtJFCOST, 4, 1);
    base->addWidget(new QLabel(QStringLiteral("元获得"), tabBase), 4, 2);
    base->addWidget(edtJFGET, 4, 3);
    base->addWidget(new QLabel(QStringLiteral("积分"), tabBase), 4, 4);
    base->addWidget(new QLabel(QStringLiteral("有效期："), tabBase), 5, 0);
    base->addWidget(cbxENDTYPE, 5, 1);
    base->addWidget(edtENDQTY, 5, 2, 1, 3);
    base->addWidget(new QLabel(QStringLiteral("指定时间："), tabBase), 6, 0);
    base->addWidget(edtENDDATE, 6, 1, 1, 4);
    // Row 7 stays free for the NOTCHARGE box, which FormShow may add later; the stretch sits below
    // it in row 8.
    base->setRowStretch(8, 1);

    edtT_L_SHOP = new controls::ButtonEdit(tabShop);
    edtT_L_SHOP->setObjectName(QStringLiteral("edtT_L_SHOP"));
    edtDISCRATES = number("edtDISCRATES", tabShop);
    // A rate of 1 means no discount and passes the check for a positive rate, so a shop can be
    // added for its points figures alone.
    edtDISCRATES->setValue(1);
    edtJFCOSTS = number("edtJFCOSTS", tabShop, true);
    edtJFGETS = number("edtJFGETS", tabShop, true);
    btnAddShop = levelButton("添加", "btnAddShop", tabShop);
    grdData = exceptionGrid("grdData", tabShop,
        {{"NAME", "门店名称"}, {"DISCRATE", "折扣率"}, {"JFCOST", "消费金额"}, {"JFGET", "获得积分"}});
    auto *shopTop = new QHBoxLayout;
    shopTop->addWidget(new QLabel(QStringLiteral("门店："), tabShop));
    shopTop->addWidget(edtT_L_SHOP, 2);
    shopTop->addWidget(new QLabel(QStringLiteral("折扣率："), tabShop));
    shopTop->addWidget(edtDISCRATES, 1);
    shopTop->addWidget(new QLabel(QStringLiteral("消费"), tabShop));
    shopTop->addWidget(edtJFCOSTS, 1);
    shopTop->addWidget(new QLabel(QStringLiteral("元获得"), tabShop));
    shopTop->addWidget(edtJFGETS, 1);
    shopTop->addWidget(new QLabel(QStringLiteral("积分"), tabShop));
    shopTop->addWidget(btnAddShop);
    auto *shopLayout = new QVBoxLayout(tabShop);
    shopLayout->addLayout(shopTop);
    shopLayout->addWidget(grdData, 1);

    edtT_L_GOODSTYPE = new controls::ButtonEdit(tabGoodsType);
    edtT_L_GOODSTYPE->setObjectName(QStringLiteral("edtT_L_GOODSTYPE"));
    edtDISCRATES_G = number("edtDISCRATES_G", tabGoodsType);
    edtDISCRATES_G->setValue(1);
    btnAddGoodsType = levelButton("添加", "btnAddGoodsType", tabGoodsType);
    grdGoodsType = exceptionGrid("grdGoodsType", tabGoodsType, {{"NAME", "商品类别名称"}, {"DISCRATE", "折扣率"}});
    auto *typeTop = new QHBoxLayout;
    typeTop->addWidget(new QLabel(QStringLiteral("商品类别："), tabGoodsType));
    typeTop->addWidget(edtT_L_GOODSTYPE, 2);
    typeTop->addWidget(new QLabel(QStringLiteral("折扣率："), tabGoodsType));
    typeTop->addWidget(edtDISCRATES_G, 1);
    typeTop->addWidget(btnAddGoodsType);
    auto *typeLayout = new QVBoxLayout(tabGoodsType);
    typeLayout->addLayout(typeTop);
    typeLayout->addWidget(grdGoodsType, 1);

    auto *clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->addWidget(pgcMain);
    resize(600, 420);

    // The lambda copies the pointer, so each box opens the lookup for itself; a reference to the
    // loop variable would be dead by the time of the click.
    for (controls::ButtonEdit *lookup : {edtT_L_SHOP, edtT_L_GOODSTYPE})
        connect(lookup, &controls::ButtonEdit::buttonClicked, this, [lookup] { SelectLookupValueSQL(lookup); });
    connect(btnAddShop, &QPushButton::clicked, this, &TfrmF_T_L_CLENTLEVEL::btnAddShopClick);
    connect(btnAddGoodsType, &QPushButton::clicked, this, &TfrmF_T_L_CLENTLEVEL::btnAddGoodsTypeClick);
    connect(cbxENDTYPE, &QComboBox::currentIndexChanged, this, &TfrmF_T_L_CLENTLEVEL::SetEndEnabled);
    // The constructor passes the addresses of the pointers, since the packages themselves are
    // created later, in MakeControl.
    deleteOnClick(this, grdData, &pSet);
    deleteOnClick(this, grdGoodsType, &pSetGoodsType);
}

TfrmF_T_L_CLENTLEVEL::~TfrmF_T_L_CLENTLEVEL()
{
    // Runs before the base destructor destroys the child widgets, so the packages go while the
    // grids bound to them still exist.
    delete pSet;
    delete pSetGoodsType;
}

void TfrmF_T_L_CLENTLEVEL::MakeControl()
{
    // The boxes are the form's own; they follow the level row by their names.
    BindFormDataSource(this, pData);
    BindDataFields(this);
    // Both packages need their connection and grid before LoadSets queries through them. They are
    // separate from pData, so moving within an exception list does not move the level row.
    pSet = new DBPkg(this);
    pSet->SetConn(SQLConn);
    BindGridToPkg(pSet, grdData);
    pSetGoodsType = new DBPkg(this);
    pSetGoodsType->SetConn(SQLConn);
    BindGridToPkg(pSetGoodsType, grdGoodsType);
    // A probe without an answer hides its page, and the save then leaves the stored exceptions
    // of that page as they are (neither read nor rewritten).
    m_hasShopTable = TableExists(LevelShopTable);
    m_hasTypeTable = TableExists(TypeTable);
    pgcMain->setTabVisible(pgcMain->indexOf(tabShop), m_hasShopTable);
    pgcMain->setTabVisible(pgcMain->indexOf(tabGoodsType), m_hasTypeTable);
}

// Nothing to place or label here: the constructor has already put the boxes and their captions
// into layouts.
void TfrmF_T_L_CLENTLEVEL::SetPosition() { }

void TfrmF_T_L_CLENTLEVEL::MakeLabel() { }

void TfrmF_T_L_CLENTLEVEL::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // A window can receive more than one show event. The flag lets FormShow run on the first, so
    // showing the form again neither reloads the lists over unsaved changes nor jumps back to the
    // first page.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmF_T_L_CLENTLEVEL::FormShow()
{
    PostPending(pData->qry);
    // The signal of the validity list fires on a change of choice, so the first state of the two
    // boxes has to be set by hand.
    SetEndEnabled();
    // Unanswered: no box, and the level's stored NOTCHARGE is written only when a box changed it.
    if (!chkNOTCHARGE && ColumnExists(QStringLiteral("T_L_CLIENTLEVEL"), QStringLiteral("NOTCHARGE"))) {
        // Made here rather than in the constructor because it is bound to pData->qry and depends
        // on the column being in the database. The null test keeps a second call from adding
        // another box.
        chkNOTCHARGE = new controls::CheckBox(QStringLiteral("不允许充值"), tabBase);
        chkNOTCHARGE->setObjectName(QStringLiteral("chkNOTCHARGE"));
        chkNOTCHARGE->setStoredValues(1, 0);
        chkNOTCHARGE->setDataField(pData->qry, QStringLiteral("NOTCHARGE"));
        static_cast<QGridLayout *>(tabBase->layout())->addWidget(chkNOTCHARGE, 7, 1, 1, 4);
        // The form grows by the height of the new row plus a little spacing, so the rows above
        // keep their room.
        resize(width(), height() + chkNOTCHARGE->sizeHint().height() + 6);
    }
    LoadSets();
    pgcMain->setCurrentIndex(0);
}

// Not posting here: the list also changes while a new row is being filled in.
void TfrmF_T_L_CLENTLEVEL::SetEndEnabled()
{
    const QString unit = cbxENDTYPE->currentText();
    // Year, month, week and day need a quantity, and a fixed date needs the date box. For 永久 both
    // boxes are off. The text in a disabled box is not cleared.
    const bool counted = unit == QStringLiteral("年") || unit == QStringLiteral("月") || unit == QStringLiteral("周")
        || unit == QStringLiteral("天");
    edtENDQTY->setEnabled(counted);
    edtENDDATE->setEnabled(unit == QStringLiteral("指定时间"));
}

QString TfrmF_T_L_CLENTLEVEL::levelId() const
{
    return RecordID(pData);
}

void TfrmF_T_L_CLENTLEVEL::LoadSets()
{
    const QString id = QuotedStr(levelId());
    QString error;
    // The flag records whether this read worked, and setStatements refuses to rewrite the table
    // when it did not. Each call sets it anew, so a later successful read allows the rewrite
    // again.
    if (m_hasShopTable)
        m_shopsRead = pSet->DBSQL(
            QStringLiteral("SELECT * FROM VIW_T_L_CLIENTLEVEL_DETAIL WHERE T_L_CLIENTLEVEL_ID=") + id, error);
    if (!m_shopsRead && m_hasShopTable)
        AddLogLine(ErrorLogFile, error);
    // The two lists are read independently: a failure with the shops neither stops the goods types
    // from loading nor blocks their save.
    if (m_hasTypeTable)
        m_typesRead = pSetGoodsType->DBSQL(
            QStringLiteral("SELECT * FROM VIW_T_L_CLIENTLEVEL_GOODSTYPE WHERE T_L_CLIENTLEVEL_ID=") + id, error);
    if (!m_typesRead && m_hasTypeTable)
        AddLogLine(ErrorLogFile, error);
}

void TfrmF_T_L_CLENTLEVEL::SetPageChangeNotify()
{
    TfrmBaseEdit::SetPageChangeNotify();
    // The lists belong to one level, so they are read again after the base class has handled the
    // change. Rows kept from another level would otherwise be saved under the current level's ID.
    LoadSets();
}

void TfrmF_T_L_CLENTLEVEL::btnAddShopClick()
{
    MemDataSet *rows = pSet->qry;
    if (!appendException(rows,
            {"T_L_SHOP_ID", edtT_L_SHOP->keyValue().toString(), edtT_L_SHOP->text(), edtDISCRATES->value(),
                QStringLiteral("请选择门店！"), QStringLiteral("请门店已存在！")},
            levelId()))
        return;
    // Stored as whole numbers, with an empty box as 0, and set before the post so that they belong
    // to the new row.
    setIfPresent(rows, "JFCOST", wholeUp(edtJFCOSTS));
    setIfPresent(rows, "JFGET", wholeUp(edtJFGETS));
    rows->post();
}

void TfrmF_T_L_CLENTLEVEL::btnAddGoodsTypeClick()
{
    MemDataSet *rows = pSetGoodsType->qry;
    // A goods type has a rate but no points figures, so nothing is left to fill in between the
    // append and the post.
    if (appendException(rows,
            {"T_L_GOODSTYPE_ID", edtT_L_GOODSTYPE->keyValue().toString(), edtT_L_GOODSTYPE->text(),
                edtDISCRATES_G->value(), QStringLiteral("请选择商品类别！"), QStringLiteral("请商品类别已存在！")},
            levelId()))
        rows->post();
}

QStringList TfrmF_T_L_CLENTLEVEL::setStatements(
    DBPkg *set, bool read, const QString &table, const QString &keyField, bool points)
{
    if (!read) {
        // Rewriting from a list that was never read would drop every saved exception.
        AddLogLine(ErrorLogFile, table + QStringLiteral(" not rewritten: its rows could not be read"));
        return {};
    }
    MemDataSet *rows = set->qry;
    // An exception still being edited is posted first, so that the loop below reads its final
    // values.
    PostPending(rows);
    const QString level = QuotedStr(levelId());
    // The table is replaced, not compared: one delete for the level, then one insert for each row.
    // Two rows give three statements, and an empty list gives the delete alone, which is how
    // removing the last exception reaches the database. The delete must stay first, or it would
    // wipe out the new rows.
    QStringList statements {
        QStringLiteral("delete from ") + table + QStringLiteral(" where T_L_CLIENTLEVEL_ID=") + level};
    const int key = rows->findField(keyField);
    const int rate = rows->findField(QStringLiteral("DISCRATE"));
    // The two points columns may be missing from the goods type list; their positions are used in
    // the points branch alone.
    const int cost = rows->findField(QStringLiteral("JFCOST"));
    const int get = rows->findField(QStringLiteral("JFGET"));
    for (int row = 0; row < rows->recordCount(); ++row) {
        // The level comes from the current record, not from the row. For level L1 and shop S1 at
        // 0.8 with 5 points per 100 yuan, this holds the two quoted IDs and 0.8, and the points
        // branch then adds 100 and 5. The order must match the column lists below.
        const QString values = level + QLatin1Char(',') + QuotedStr(rows->valueAt(row, key).toString())
            + QLatin1Char(',') + decimal(rows->valueAt(row, rate));
        if (points)
            statements.append(QStringLiteral("insert into ") + table
                + QStringLiteral("(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, JFGET) values(") + values
                + QLatin1Char(',') + decimal(rows->valueAt(row, cost)) + QLatin1Char(',')
                + decimal(rows->valueAt(row, get)) + QLatin1Char(')'));
        else
            statements.append(QStringLiteral("insert into ") + table
                + QStringLiteral("(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE ) values(") + values
                + QLatin1Char(')'));
    }
    return statements;
}

QStringList TfrmF_T_L_CLENTLEVEL::SaveStatementsSelf()
{
    // Both exception lists go into the level's own transaction: a refused write leaves
    // the level and its exceptions as they were, and the form says the save failed.
    QStringList statements;
    // A table that was not found adds no statement at all, since even the delete would fail on it
    // and take the level's save down too.
    if (m_hasShopTable)
        statements += setStatements(pSet, m_shopsRead, LevelShopTable, QStringLiteral("T_L_SHOP_ID"), true);
    if (m_hasTypeTable)
        statements += setStatements(pSetGoodsType, m_typesRead, TypeTable, QStringLiteral("T_L_GOODSTYPE_ID"), false);
    return statements;
}
