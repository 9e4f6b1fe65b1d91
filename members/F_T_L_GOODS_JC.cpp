/*
 * Edits one count good together with two dependent lists: its charge rules in pData1 and one row
 * per shop in the memory table dxmShop. MakeControl has to run before the form is shown, because
 * FormShow loads the rules through pData1. On saving, the rules are posted, checked and linked to
 * the good, and then good, rules and shop statements go out in one transaction. m_shopsRead
 * carries the outcome of the last shop load to the save, which depends on it.
 */
#include "members/F_T_L_GOODS_JC.h"

#include "controls/CheckBox.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBProbe.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "members/CountGoodsRules.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldDef;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

const QString SaveFailMsg = QStringLiteral("数据保存失败，请联系管理员");
const QString GoodsJcShopTable = QStringLiteral("T_L_GOODS_JC_SHOP");

// Field names are ASCII and go through Latin-1, while captions hold Chinese text and must be read
// as UTF-8.
controls::GridColumn column(const char *field, const char *caption, int width, bool readOnly = false)
{
    controls::GridColumn c;
    c.fieldName = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// Grids with their own data: never bound to the edited record.
void keepUnbound(QWidget *grid)
{
    grid->setProperty("Tag", 10);
}

QPushButton *goodsJcButton(const char *caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // Qt makes push buttons in a dialog auto-default, so Enter in an edit box could press one of
    // them. Switching this off prevents that.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmF_T_L_GOODS_JC::TfrmF_T_L_GOODS_JC(QWidget *parent)
    : TfrmBaseEdit(parent)
{
    pgcMain = new QTabWidget(pnlClient);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tabBase = new QWidget;
    tabBase->setObjectName(QStringLiteral("tabBase"));
    tabShop = new QWidget;
    tabShop->setObjectName(QStringLiteral("tabShop"));
    pgcMain->addTab(tabBase, QStringLiteral("基本信息"));
    pgcMain->addTab(tabShop, QStringLiteral("特殊设置"));

    edtCODE = new controls::LineEdit(tabBase);
    // MakeControl binds by object name, so changing this string would cut the box off from its
    // field.
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtNAME = new controls::LineEdit(tabBase);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    edtREMARK = new controls::LineEdit(tabBase);
    edtREMARK->setObjectName(QStringLiteral("edtREMARK"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("编号："), edtCODE);
    boxes->addRow(QStringLiteral("名称："), edtNAME);
    boxes->addRow(QStringLiteral("说明："), edtREMARK);

    auto *rules = new QGroupBox(QStringLiteral("充值计次规则"), tabBase);
    grdRule = new controls::GridView(rules);
    grdRule->setObjectName(QStringLiteral("grdRule"));
    keepUnbound(grdRule);
    grdRule->addColumn(column("NAME", "规则名称", 160));
    grdRule->addColumn(column("AMT", "充值金额", 100));
    grdRule->addColumn(column("NUMBER", "充值次数", 100));
    btnAddRule = goodsJcButton("增加规则", "btnAddRule", rules);
    btnDelRule = goodsJcButton("删除规则", "btnDelRule", rules);
    auto *ruleButtons = new QHBoxLayout;
    ruleButtons->addWidget(btnAddRule);
    ruleButtons->addWidget(btnDelRule);
    ruleButtons->addStretch(1);
    auto *ruleLayout = new QVBoxLayout(rules);
    ruleLayout->addLayout(ruleButtons);
    ruleLayout->addWidget(grdRule, 1);
    auto *baseLayout = new QVBoxLayout(tabBase);
    baseLayout->addLayout(boxes);
    baseLayout->addWidget(rules, 1);

    pnlShopTop = new QWidget(tabShop);
    pnlShopTop->setObjectName(QStringLiteral("pnlShopTop"));
    chkSHOPPRI = new controls::CheckBox(QStringLiteral("对此商品做单独门店设置（勾选后以下设置才生效）"), pnlShopTop);
    chkSHOPPRI->setObjectName(QStringLiteral("chkSHOPPRI"));
    btnSelAll = goodsJcButton("全选", "btnSelAll", pnlShopTop);
    btnSelNone = goodsJcButton("全不选", "btnSelNone", pnlShopTop);
    auto *shopTop = new QHBoxLayout(pnlShopTop);
    shopTop->setContentsMargins(0, 0, 0, 0);
    shopTop->addWidget(chkSHOPPRI);
    shopTop->addStretch(1);
    shopTop->addWidget(btnSelAll);
    shopTop->addWidget(btnSelNone);

    dxmShop = new MemDataSet(this);
    dxmShop->setObjectName(QStringLiteral("dxmShop"));
    // LoadShops appends its rows by position, so the order of these fields must match its value
    // list: good id, shop id, SHOW, code, name, points.
    dxmShop->setFields({{QStringLiteral("T_L_GOODS_JC_ID"), FieldType::String, 50},
        {QStringLiteral("T_L_SHOP_ID"), FieldType::String, 50}, {QStringLiteral("SHOW"), FieldType::Integer, 0},
        {QStringLiteral("CODE"), FieldType::String, 50}, {QStringLiteral("NAME"), FieldType::String, 50},
        {QStringLiteral("JF"), FieldType::Integer, 0}});
    dxmShop->open();
    grdShop = new controls::GridView(tabShop);
    grdShop->setObjectName(QStringLiteral("grdShop"));
    keepUnbound(grdShop);
    // Shop code and name only identify the row; SHOW and JF are the columns a user can change.
    grdShop->addColumn(column("CODE", "门店编号", 100, true));
    grdShop->addColumn(column("NAME", "门店名称", 160, true));
    controls::GridColumn show = column("SHOW", "此门店显示", 90);
    show.editor = controls::EditorKind::Check;
    grdShop->addColumn(show);
    grdShop->addColumn(column("JF", "获得积分", 90));
    grdShop->setDataSet(dxmShop);
    auto *shopLayout = new QVBoxLayout(tabShop);
    shopLayout->addWidget(pnlShopTop);
    shopLayout->addWidget(grdShop, 1);

    auto *clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->addWidget(pgcMain);
    resize(560, 460);

    // A plain save button: saving and starting a new good is not offered here.
    btnOK->setMenu(nullptr);
    btnOK->setPopupMode(QToolButton::DelayedPopup);
    // Qt runs every connected slot, so without this disconnect one click would run the base
    // handler as well as btnSaveClick.
    disconnect(btnOK, &QToolButton::clicked, this, &TfrmBaseEdit::btnOKClick);
    connect(btnOK, &QToolButton::clicked, this, &TfrmF_T_L_GOODS_JC::btnSaveClick);
    connect(btnAddRule, &QPushButton::clicked, this, &TfrmF_T_L_GOODS_JC::btnAddRuleClick);
    connect(btnDelRule, &QPushButton::clicked, this, &TfrmF_T_L_GOODS_JC::btnDelRuleClick);
    // Both selection buttons change only the memory table; nothing reaches the database before a
    // save.
    connect(btnSelAll, &QPushButton::clicked, this, [this] { SetAllFieldMem(dxmShop, QStringLiteral("SHOW"), 1); });
    connect(btnSelNone, &QPushButton::clicked, this, [this] { SetAllFieldMem(dxmShop, QStringLiteral("SHOW"), 0); });
}

TfrmF_T_L_GOODS_JC::~TfrmF_T_L_GOODS_JC()
{
    // pData1 stays null until MakeControl has run, and deleting null does nothing, so a form that
    // was never set up can also be destroyed.
    delete pData1;
}

void TfrmF_T_L_GOODS_JC::MakeControl()
{
    // The boxes are the form's own; they follow the edited record by their names.
    BindFormDataSource(this, pData);
    BindDataFields(this);
    // The rules need a package of their own: QryPkg is queried again by LoadShops and handed to
    // the probe in btnSaveClick, while the rules must stay loaded for as long as they are edited.
    pData1 = new DBPkg(this);
    pData1->SetConn(SQLConn);
    BindGridToPkg(pData1, grdRule);
}

// The layouts built in the constructor place the controls, so nothing is left to position here.
void TfrmF_T_L_GOODS_JC::SetPosition() { }

// The label texts are set in the constructor along with their form rows.
void TfrmF_T_L_GOODS_JC::MakeLabel() { }

void TfrmF_T_L_GOODS_JC::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // A window gets a show event each time it is shown again. The flag limits FormShow to the
    // first one, since another load would throw away unsaved rules and shop settings.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmF_T_L_GOODS_JC::FormShow()
{
    // A new good has no stored rules, so -1 is used as an id expected to match none. The select
    // still runs, because btnAddRuleClick needs an active set with its columns.
    const QString mid = bEdit ? Params->GetString(BagKey::SelID) : QStringLiteral("-1");
    QString error;
    pData1->DBSQL(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID=") + QuotedStr(mid), error);
    pgcMain->setCurrentIndex(0);
    // The shops are loaded even if their page is hidden below, because a save builds the shop
    // statements from dxmShop whatever the user's rights are.
    LoadShops();
    const QString user = AppInfo->GetString(BagKey::UserID);
    // Two separate rights apply: this one makes the shop page visible, the next one makes it
    // editable. A user with only the first sees the settings greyed out.
    pgcMain->setTabVisible(pgcMain->indexOf(tabShop), HasRight(user, QStringLiteral("T_L_GOODS_JC_SEESHOPPRI")));
    const bool control = HasRight(user, QStringLiteral("T_L_GOODS_JC_CONTROLSHOPPRI"));
    pnlShopTop->setEnabled(control);
    grdShop->setEnabled(control);
}

// The id comes from the record in pData, not from SelID. Rules and shop rows both take their link
// to the good from here.
QString TfrmF_T_L_GOODS_JC::masterId() const
{
    return RecordID(pData);
}

// Starts with one row per shop and lays the good's stored SHOW and JF over it. With shops A, B and
// C and a stored row only for B (SHOW 1, JF 5), B shows 1 and 5 while A and C keep null in both.
void TfrmF_T_L_GOODS_JC::LoadShops()
{
    dxmShop->clear();
    // Cleared first and set again only on the last line, so a failure of either query leaves it
    // false and a partial list is never taken for a complete one.
    m_shopsRead = false;
    QString error;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_SHOP"), error))
        return;
    const QString id = masterId();
    MemDataSet *shops = QryPkg->qry;
    for (int row = 0; row < shops->recordCount(); ++row) {
        const auto cell = [&](const char *f) { return shops->valueAt(row, shops->findField(QLatin1String(f))); };
        dxmShop->appendLoaded({id, cell("ID"), Value::null(), cell("CODE"), cell("NAME"), Value::null()});
    }
    // The second select reuses QryPkg, so all shops must have been copied into dxmShop by now. A
    // new good has no stored rows and skips this step.
    if (bEdit) {
        if (!QryPkg->DBSQL(
                QStringLiteral("select * from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID=") + QuotedStr(id), error))
            return;
        MemDataSet *set = QryPkg->qry;
        for (int row = 0; row < set->recordCount(); ++row) {
            const auto cell = [&](const char *f) { return set->valueAt(row, set->findField(QLatin1String(f))); };
            // Shop ids match regardless of case. A stored row whose shop is not in T_L_SHOP is
            // passed over and does not appear in the grid.
            if (!dxmShop->locate(QStringLiteral("T_L_SHOP_ID"), cell("T_L_SHOP_ID"), MemDataSet::CaseInsensitive))
                continue;
            dxmShop->edit();
            dxmShop->setValue(QStringLiteral("SHOW"), cell("SHOW"));
            dxmShop->setValue(QStringLiteral("JF"), cell("JF"));
            dxmShop->post();
        }
    }
    // The lookups above moved the current row, so the grid is put back to its first shop.
    dxmShop->first();
    m_shopsRead = true;
}

// The base step runs first, as LoadShops takes the good's id and bEdit as they stand afterwards.
// Shop changes not yet saved are dropped by the reload.
void TfrmF_T_L_GOODS_JC::SetPageChangeNotify()
{
    TfrmBaseEdit::SetPageChangeNotify();
    LoadShops();
}

// Adds a rule that holds only its own id and its link to the good; name, amount and number are
// then typed into the grid. Without an active rule set, or if the append is refused, nothing
// happens.
void TfrmF_T_L_GOODS_JC::btnAddRuleClick()
{
    MemDataSet *rules = pData1->qry;
    if (!rules->isActive() || !rules->append())
        return;
    QString id;
    NewOrderedID(id);
    rules->setValue(QStringLiteral("ID"), id);
    rules->setValue(QStringLiteral("MID"), masterId());
    rules->post();
    grdRule->setFocus();
}

void TfrmF_T_L_GOODS_JC::btnDelRuleClick()
{
    MemDataSet *rules = pData1->qry;
    // A negative recNo means there is no current row, as in an empty list.
    if (rules->isActive() && rules->recNo() >= 0)
        rules->remove();
}

// A cell still being edited must be posted first, or the check would judge its old value. The
// refusal text doubles as the result: empty means accepted, anything else is shown by
// btnSaveClick.
bool TfrmF_T_L_GOODS_JC::CheckSaveSelf()
{
    if (!PostPending(pData1->qry))
        return false;
    LastErrMsg = CountRuleRefusal(*pData1->qry);
    return LastErrMsg.isEmpty();
}

// Writes the link again on all rules, so they carry the id the good has at the time of saving,
// whatever they were given when added.
void TfrmF_T_L_GOODS_JC::SetValueSelf()
{
    SetFieldOfAllRows(pData1->qry, QStringLiteral("MID"), masterId());
}

bool TfrmF_T_L_GOODS_JC::saveAll(bool shopRows)
{
    // Must come before the shop statements are built and the packages are saved, so that both work
    // with the final values.
    SetValue();
    QString error;
    const QStringList shops = shopRows ? CountGoodShopStatements(masterId(), *dxmShop) : QStringList();
    // With ModName T_L_GOODS_JC the rules go to T_L_GOODS_JC_DETAIL, the table FormShow reads them
    // from. Sharing a transaction keeps a good from being stored without its rules.
    if (!SaveInOneTransaction({{pData, ModName}, {pData1, ModName + QStringLiteral("_DETAIL")}}, shops, &error)) {
        LastErrMsg = error;
        AddLogLine(ErrorLogFile, error);
        return false;
    }
    return true;
}

// Each test that can refuse the save comes before saveAll, so a refusal leaves the database
// untouched.
void TfrmF_T_L_GOODS_JC::btnSaveClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    // Without an answer the good would be saved without its shop rows.
    const ProbeResult shopTable = ProbeObject(QryPkg, GoodsJcShopTable);
    if (shopTable == ProbeResult::Failed) {
        AddLogLine(ErrorLogFile, LastErrMsg);
        ShowError(SaveFailMsg, QStringLiteral("错误"));
        return;
    }
    // A database without the shop table still saves the good and its rules, just with no shop
    // statements. An unread shop list does not matter in that case.
    const bool shopRows = shopTable == ProbeResult::Present;
    if (shopRows && !m_shopsRead) {
        // Rewriting the shop rows from a list that was never read would drop every shop's setting.
        ShowError(QStringLiteral("门店设置读取失败，不能保存，请关闭后重新打开！"), QStringLiteral("错误"));
        return;
    }
    // Takes over a shop cell still being edited, since saveAll builds its statements from the rows
    // of dxmShop.
    PostPending(dxmShop);
    if (!saveAll(shopRows)) {
        ShowError(SaveFailMsg, QStringLiteral("错误"));
        return;
    }
    FinishEditSave(this);
}
