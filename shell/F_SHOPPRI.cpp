/*
 * Edits which extra shops an employee may see, as a list of shops with a tick each. The
 * constructor takes the employee from Params, builds the grid over an in-memory dataset and loads
 * it from two queries, the shops on offer and the grants already stored. Ticking changes only that
 * dataset. OK collects the ticked rows and replaces the stored grants as a whole, which is why it
 * depends on the load having succeeded completely.
 */
#include "shell/F_SHOPPRI.h"

#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using controls::EditorKind;
using controls::GridColumn;
using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// Columns start read-only; the caller opens up the one that may be edited, which here is SEL.
GridColumn shopColumn(const char *field, const char *caption, int width)
{
    GridColumn c;
    c.fieldName = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.readOnly = true;
    return c;
}

QString shopRowText(const MemDataSet &ds, int row, const char *field)
{
    return ds.valueAt(row, ds.findField(QLatin1String(field))).toString();
}

} // namespace

// The delete must come first, or it would remove the rows just inserted. Two shops give three
// statements: one delete and two inserts. An empty list gives the delete alone, which takes all
// extra shops away from the employee.
QString ShopRightsBatch(const QString &employID, const QStringList &shopIDs)
{
    QStringList statements {QStringLiteral("delete from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + QuotedStr(employID)};
    for (const QString &shop : shopIDs)
        statements.append(QStringLiteral("insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values (")
            + QuotedStr(shop) + QLatin1Char(',') + QuotedStr(employID) + QLatin1Char(')'));
    return TransactionBatch(statements);
}

TfrmF_SHOPPRI::TfrmF_SHOPPRI(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("用户门店权限设置"));
    // Read once, here, so the caller has to put SelID into Params before the form is constructed.
    EmployID = Params->GetString(QStringLiteral("SelID"));

    mdShops = new MemDataSet(this);
    // T_L_SHOP_ID gets no grid column, but it is what links a row to its stored grant and what OK
    // writes back.
    mdShops->setFields(
        {{QStringLiteral("SEL"), FieldType::Integer}, {QStringLiteral("T_L_SHOP_ID"), FieldType::String, 50},
            {QStringLiteral("CODE"), FieldType::String, 50}, {QStringLiteral("NAME"), FieldType::WideString, 50}});
    mdShops->open();

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    GridColumn sel = shopColumn("SEL", "选择", 50);
    // SEL holds 1 or 0 and is shown as a check box; it is the only column the user can change.
    sel.editor = EditorKind::Check;
    sel.readOnly = false;
    grdData->addColumn(sel);
    grdData->addColumn(shopColumn("CODE", "门店编号", 100));
    grdData->addColumn(shopColumn("NAME", "门店名称", 200));
    grdData->setDataSet(mdShops);

    btnSelAll = new QPushButton(QStringLiteral("全选[&A]"), this);
    btnSelAll->setObjectName(QStringLiteral("btnSelAll"));
    btnUnSel = new QPushButton(QStringLiteral("全不选[&U]"), this);
    btnUnSel->setObjectName(QStringLiteral("btnUnSel"));
    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSelAll);
    buttons->addWidget(btnUnSel);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);
    resize(420, 400);

    connect(btnSelAll, &QPushButton::clicked, this, [this] { SelectAll(1); });
    connect(btnUnSel, &QPushButton::clicked, this, [this] { SelectAll(0); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SHOPPRI::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
    // Stays alive until the constructor returns, so it spans both queries made by loadShops.
    const QueryTimeoutNotice notice;
    m_loaded = loadShops();
}

// Fills mdShops in two passes, first a row with SEL 0 for each shop, then SEL 1 where a grant
// exists. False means that either query failed. After a failure of the second one the shops are
// already listed but without ticks, so a filled grid does not prove a complete load.
bool TfrmF_SHOPPRI::loadShops()
{
    const QString employ = QuotedStr(EmployID);
    // The employee's own shop is always visible to them, so it is not offered.
    if (!QryPkg->DBSQL(
            QStringLiteral("select * from T_L_SHOP WHERE ID NOT IN(SELECT T_L_SHOP_ID FROM T_L_EMPLOY WHERE ID=")
                + employ + QLatin1Char(')'),
            LastErrMsg))
        return false;
    // The rows are copied into mdShops now, because the next query goes through the same QryPkg
    // and its result is read from the same place.
    const MemDataSet &shops = *QryPkg->qry;
    for (int row = 0; row < shops.recordCount(); ++row)
        mdShops->appendLoaded({Value(0), Value(shopRowText(shops, row, "ID")), Value(shopRowText(shops, row, "CODE")),
            Value(shopRowText(shops, row, "NAME"))});
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + employ, LastErrMsg))
        return false;
    // Collecting the grants in a set first means one pass over the shops is enough. With shops A,
    // B, C and grants B and X, only B is ticked; X has no row here and is passed over.
    QSet<QString> granted;
    for (int row = 0; row < QryPkg->qry->recordCount(); ++row)
        granted.insert(shopRowText(*QryPkg->qry, row, "T_L_SHOP_ID"));
    const int sel = mdShops->findField(QStringLiteral("SEL"));
    const int shop = mdShops->findField(QStringLiteral("T_L_SHOP_ID"));
    for (int row = 0; row < mdShops->recordCount(); ++row) {
        if (!granted.contains(mdShops->valueAt(row, shop).toString()))
            continue;
        // Editing works on the current record, so the row has to be made current before edit(),
        // and post() must close it before the next one.
        mdShops->setRecNo(row);
        mdShops->edit();
        mdShops->setValue(sel, Value(1));
        mdShops->post();
    }
    mdShops->mergeChangeLog();
    mdShops->first();
    return true;
}

// Sets the ticks row by row by moving the current record, then returns to the first row, so the
// user's position in the grid is lost. Nothing reaches the database until OK.
void TfrmF_SHOPPRI::SelectAll(int sel)
{
    const int field = mdShops->findField(QStringLiteral("SEL"));
    for (int row = 0; row < mdShops->recordCount(); ++row) {
        mdShops->setRecNo(row);
        mdShops->edit();
        mdShops->setValue(field, Value(sel));
        mdShops->post();
    }
    mdShops->first();
}

void TfrmF_SHOPPRI::btnOKClick()
{
    // Without the shops or the grants as stored, the ticks say nothing: saving them would
    // delete every extra shop of the employee.
    if (!m_loaded) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"), TipCaption);
        return;
    }
    mdShops->post(); // a tick still being edited in the grid counts
    QStringList ticked;
    const int sel = mdShops->findField(QStringLiteral("SEL"));
    const int shop = mdShops->findField(QStringLiteral("T_L_SHOP_ID"));
    // All rows are walked, not just changed ones, because the batch deletes the old grants and
    // must contain every shop that is to remain.
    for (int row = 0; row < mdShops->recordCount(); ++row)
        if (mdShops->valueAt(row, sel).toInt() == 1)
            ticked << mdShops->valueAt(row, shop).toString();
    // On failure the dialog stays open with its ticks, so OK can be tried again.
    if (!QryPkg->doSQL(ShopRightsBatch(EmployID, ticked), LastErrMsg)) {
        ShowError(QStringLiteral("数据读取失败，请联系管理员！"), TipCaption);
        return;
    }
    ShowInfo(QStringLiteral("数据保存成功！"), TipCaption);
    setModalResult(mrOk);
}
