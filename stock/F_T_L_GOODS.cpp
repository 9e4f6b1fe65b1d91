/*
 * Builds and runs the goods edit form: a first tab for the dictionary's editors, and a second with
 * a grid of shops held in the in-memory set dxmData. LoadGoodsShop fills that set from T_L_SHOP
 * and lays the stored T_L_GOODS_SHOP rows over it; GetSQL turns it back into one delete and an
 * insert per row. m_shopsLoaded ties the two together: it is true only after a complete read, and
 * both the editing of the grid and the writing of its rows depend on it. btnOKClick saves the
 * goods record first and the shop rows after it.
 */
#include "stock/F_T_L_GOODS.h"

#include "controls/CheckBox.h"
#include "controls/ControlLookup.h"
#include "controls/GridView.h"
#include "dictionary/BaseEditRules.h"
#include "dictionary/BillCode.h"
#include "dictionary/DDPackage.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MoneyRound.h"
#include "foundation/OpLog.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

const QString SaveFailMsg = QStringLiteral("数据保存失败，请联系管理员");

// A flag without a value counts as 0, so a shop that has no stored settings is written with SHOW 0
// and SHOWSPRICE 0 and the insert's value list has no gap.
int intOf(const Value &v)
{
    return v.hasValue() ? int(v.toInt()) : 0;
}

} // namespace

TfrmF_T_L_GOODS::TfrmF_T_L_GOODS(QWidget *parent)
    : TfrmBaseEdit(parent)
{
    setObjectName(QStringLiteral("frmF_T_L_GOODS"));
    auto *layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(4, 4, 4, 0);
    pgc1 = new QTabWidget(pnlClient);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    tabBase = new QWidget;
    tabBase->setObjectName(QStringLiteral("tabBase"));
    tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("tab2"));
    pgc1->addTab(tabBase, QStringLiteral("基本信息"));
    pgc1->addTab(tab2, QStringLiteral("特殊设置"));
    layout->addWidget(pgc1);
    buildShopTab();

    // A plain button here: saving and starting the next good is not offered.
    btnOK->setMenu(nullptr);
    btnOK->setPopupMode(QToolButton::DelayedPopup);
    // Drops whatever connections the base form made from this button to the form; otherwise a base
    // handler would run beside btnOKClick on the same click.
    disconnect(btnOK, nullptr, this, nullptr);
    connect(btnOK, &QToolButton::clicked, this, &TfrmF_T_L_GOODS::btnOKClick);
}

// Runs in the constructor, so the grid and its data set exist before FormShow and LoadGoodsShop
// use them.
void TfrmF_T_L_GOODS::buildShopTab()
{
    auto *layout = new QVBoxLayout(tab2);
    grpShop = new QGroupBox(tab2);
    grpShop->setObjectName(QStringLiteral("grpShop"));
    auto *row = new QHBoxLayout(grpShop);
    chkSHOPPRI = new controls::CheckBox(QStringLiteral("对此商品做单独门店设置（勾选后以下设置才生效）"), grpShop);
    chkSHOPPRI->setObjectName(QStringLiteral("chkSHOPPRI"));
    // Bound by FormShow, not by the dictionary's binding of the edit form.
    chkSHOPPRI->setProperty("Tag", 10);
    row->addWidget(chkSHOPPRI, 1);
    btnSelAll = new QPushButton(QStringLiteral("全选"), grpShop);
    btnSelAll->setObjectName(QStringLiteral("btnSelAll"));
    btnUnSel = new QPushButton(QStringLiteral("全不选"), grpShop);
    btnUnSel->setObjectName(QStringLiteral("btnUnSel"));
    row->addWidget(btnSelAll);
    row->addWidget(btnUnSel);
    layout->addWidget(grpShop);

    dxmData = new MemDataSet(this);
    dxmData->setObjectName(QStringLiteral("dxmData"));
    // The two ID fields have no grid column; they travel with each row so that GetSQL can write
    // them. CODE and NAME are the reverse: shown to the operator, read-only, and not written back.
    dxmData->setFields({{QStringLiteral("T_L_GOODS_ID"), FieldType::String, 50},
        {QStringLiteral("T_L_SHOP_ID"), FieldType::String, 50}, {QStringLiteral("SHOW"), FieldType::Integer, 0},
        {QStringLiteral("SHOWSPRICE"), FieldType::Integer, 0}, {QStringLiteral("CODE"), FieldType::String, 50},
        {QStringLiteral("NAME"), FieldType::String, 50}, {QStringLiteral("SPRICE"), FieldType::Bcd, 18}});
    dxmData->open();
    grdData = new controls::GridView(tab2);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setDataSet(dxmData);
    struct Col
    {
        const char *field;
        const char *caption;
        bool readOnly;
        controls::EditorKind editor;
    };
    const Col cols[] = {{"CODE", "门店编号", true, controls::EditorKind::Text},
        {"NAME", "门店名称", true, controls::EditorKind::Text},
        {"SHOW", "此门店显示", false, controls::EditorKind::Check},
        {"SHOWSPRICE", "启用门店销售价", false, controls::EditorKind::Check},
        {"SPRICE", "门店销售价", false, controls::EditorKind::Number}};
    for (const Col &c : cols) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.readOnly = c.readOnly;
        column.editor = c.editor;
        grdData->addColumn(column);
    }
    layout->addWidget(grdData, 1);
    connect(btnSelAll, &QPushButton::clicked, this, &TfrmF_T_L_GOODS::btnSelAllClick);
    connect(btnUnSel, &QPushButton::clicked, this, &TfrmF_T_L_GOODS::btnUnSelClick);
}

// ---- the base form's operations -------------------------------------------------

void TfrmF_T_L_GOODS::MakeControl()
{
    // Confined to the first tab, because the second tab's controls are made by hand in
    // buildShopTab.
    BuildEditControlsOnTab(this, tabBase, pData, ModName, pDD);
}

void TfrmF_T_L_GOODS::MakeLabel()
{
    AddEditLabelsOnTab(pDD, this, tabBase);
}

void TfrmF_T_L_GOODS::SetPosition()
{
    LayoutEditControls(pDD, this, MaxX, MaxY);
    // Room for the tab row above the editors, and for the shop grid when the layout is small.
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The floors of 640 and 260 keep the second tab usable: a layout of MaxX 500 and MaxY 200
    // gives a width of 640, since 540 is less, and a height of 260 plus the button panel, the
    // title bar and 60.
    setFixedSize(std::max(MaxX + 40, 640), pnlButtom->height() + std::max(MaxY, 260) + caption + 60);
}

void TfrmF_T_L_GOODS::SetPageChangeNotify()
{
    // The base goes first because both later steps read the record that is current by then:
    // LoadGoodsShop puts its ID into each shop row, and newCode writes into its CODE. The shop
    // rows start without stored settings here.
    TfrmBaseEdit::SetPageChangeNotify();
    LoadGoodsShop(true);
    newCode();
}

// ---- showing --------------------------------------------------------------------

void TfrmF_T_L_GOODS::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // A form gets a show event again after being hidden. FormShow runs for the first one only,
    // since a second run would reload the shop rows over the operator's changes.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmF_T_L_GOODS::FormShow()
{
    // The switch is a field of the goods record itself, so it belongs to that record's save and
    // not to the shop rows.
    chkSHOPPRI->setDataField(pData->qry, QStringLiteral("SHOPPRI"));
    LoadGoodsShop(!bEdit);
    pgc1->setCurrentIndex(0);
    // The dictionary decides which editors exist; without an edtCODE the focus stays where it is.
    if (auto *code = controls::findControl<QWidget>(this, QStringLiteral("edtCODE")))
        code->setFocus();
    const QString user = AppInfo ? AppInfo->GetString(BagKey::UserID) : QString();
    // One right decides whether the tab is seen, the other whether it can be changed. Neither has
    // a part in saving: with the tab hidden or disabled, rows that were loaded are still written
    // back as they stand in dxmData.
    pgc1->setTabVisible(pgc1->indexOf(tab2), HasRight(user, QStringLiteral("T_L_GOODS_SEESHOPPRI")));
    const bool control = HasRight(user, QStringLiteral("T_L_GOODS_CONTROLSHOPPRI"));
    // Rows that could not be read are not saved either: nothing to edit then.
    grdData->setEnabled(control && m_shopsLoaded);
    grpShop->setEnabled(control && m_shopsLoaded);
    newCode();
}

// Gives a new good its code, provided that the option GOODSCODE is 1 and a current record exists.
// When no code can be drawn, CODE keeps what it has.
void TfrmF_T_L_GOODS::newCode()
{
    if (bEdit || !AccOpt || AccOpt->GetInteger(QStringLiteral("GOODSCODE")) != 1)
        return;
    MemDataSet *ds = pData->qry;
    QString code;
    if (!ds->isActive() || ds->recNo() < 0 || !NewGoodsCode(ModName, code, QDateTime::currentDateTime()))
        return;
    // A row at rest is put into edit before the value is set; one already being inserted or edited
    // stays in that state. The row is not posted here.
    if (ds->state() == platform::DataSetState::Browse)
        ds->edit();
    ds->setValue(QStringLiteral("CODE"), code);
}

// Empty when there is no open set or no current record, the latter being a negative recNo.
QString TfrmF_T_L_GOODS::goodsID() const
{
    MemDataSet *ds = pData ? pData->qry : nullptr;
    if (!ds || !ds->isActive() || ds->recNo() < 0)
        return QString();
    return ds->value(QStringLiteral("ID")).toString();
}

void TfrmF_T_L_GOODS::LoadGoodsShop(bool bNew)
{
    dxmData->clear();
    // Lowered before the first query, so that each early return below leaves it false and the
    // stored rows are not rewritten from an incomplete list.
    m_shopsLoaded = false;
    QString error;
    if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_SHOP"), error))
        return;
    const QString id = goodsID();
    MemDataSet *shops = QryPkg->qry;
    for (shops->first(); !shops->eof(); shops->next()) {
        dxmData->append();
        dxmData->setValue(QStringLiteral("T_L_GOODS_ID"), id);
        dxmData->setValue(QStringLiteral("T_L_SHOP_ID"), shops->value(QStringLiteral("ID")));
        dxmData->setValue(QStringLiteral("CODE"), shops->value(QStringLiteral("CODE")));
        dxmData->setValue(QStringLiteral("NAME"), shops->value(QStringLiteral("NAME")));
        dxmData->post();
    }
    if (!bNew) {
        // QryPkg holds one result at a time: this query replaces the shop list, so the loop over
        // the shops has to be finished before it. If it fails, the rows already added are cleared,
        // as they would otherwise look like shops without settings.
        if (!QryPkg->DBSQL(QStringLiteral("select * from T_L_GOODS_SHOP where T_L_GOODS_ID=") + QuotedStr(id), error)) {
            dxmData->clear();
            return;
        }
        MemDataSet *stored = QryPkg->qry;
        for (stored->first(); !stored->eof(); stored->next()) {
            // A stored row whose shop is not in T_L_SHOP has no grid row to go to and is passed
            // over.
            if (!dxmData->locate(QStringLiteral("T_L_SHOP_ID"), stored->value(QStringLiteral("T_L_SHOP_ID"))))
                continue;
            dxmData->edit();
            for (const char *f : {"SHOW", "SHOWSPRICE", "SPRICE"})
                dxmData->setValue(QLatin1String(f), stored->value(QLatin1String(f)));
            dxmData->post();
        }
    }
    dxmData->mergeChangeLog();
    dxmData->first();
    m_shopsLoaded = true;
}

// Names SHOW alone, so each shop's own price and the switch for it stay as they are.
void TfrmF_T_L_GOODS::setAllShow(int value)
{
    SetAllFieldMem(dxmData, QStringLiteral("SHOW"), value);
    dxmData->first();
}

QString TfrmF_T_L_GOODS::GetSQL() const
{
    if (!m_shopsLoaded)
        return QString();
    // The delete comes first, or it would take the new rows too. With three shops the batch has
    // four statements; with none it is the delete alone. The delete uses the current record's ID
    // and the inserts the ID stored at loading, so the rows must have been loaded for this same
    // record.
    QStringList statements {QStringLiteral("delete from T_L_GOODS_SHOP where T_L_GOODS_ID=") + QuotedStr(goodsID())};
    for (int row = 0; row < dxmData->recordCount(); ++row) {
        // Reads by row index, which leaves the grid's cursor where the operator has it.
        auto value = [&](const char *field) { return dxmData->valueAt(row, dxmData->findField(QLatin1String(field))); };
        const Value price = value("SPRICE");
        // The price goes into the statement by way of fen and not as a printed double; a shop
        // without a price gets 0.
        statements.append(QStringLiteral("insert into T_L_GOODS_SHOP(ID, T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, "
                                         "SHOWSPRICE) values(newid(),")
            + QuotedStr(value("T_L_GOODS_ID").toString()) + QLatin1Char(',')
            + QuotedStr(value("T_L_SHOP_ID").toString()) + QLatin1Char(',') + QString::number(intOf(value("SHOW")))
            + QLatin1Char(',') + FenToText(price.hasValue() ? YuanToFen(price.toDouble()) : 0) + QLatin1Char(',')
            + QString::number(intOf(value("SHOWSPRICE"))) + QLatin1Char(')'));
    }
    return TransactionBatch(statements);
}

// ---- saving ---------------------------------------------------------------------

void TfrmF_T_L_GOODS::btnOKClick()
{
    // A grid row still being edited is posted first, so that GetSQL finds the last entry in it.
    if (dxmData->state() != platform::DataSetState::Browse)
        dxmData->post();
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    SetValue();
    QString error;
    bool saved = pData->SaveData(ModName, QStringLiteral("ID"), error);
    // The shop rows follow only a goods record that was saved. When they were not read, GetSQL is
    // empty and there is nothing to run, so the save counts by the goods record alone.
    if (saved && m_shopsLoaded)
        saved = QryPkg->doSQL(GetSQL(), error);
    if (!saved) {
        // The error text of the database goes to the log, while the operator sees a general
        // message. The form stays open with its data, so the save can be tried again.
        LastErrMsg = error;
        WriteLogFile(ErrorLogFile, LastErrMsg);
        ShowError(SaveFailMsg, QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，数据保存成功"), QStringLiteral("提示"));
    RefreshAllFKPkg();
    const bool hasName = pData->qry->findField(QStringLiteral("NAME")) >= 0;
    AddOpLog(OpLogBusiness,
        SaveLogText(
            windowTitle(), hasName, hasName ? pData->qry->value(QStringLiteral("NAME")).toString() : QString()));
    // Reached only when both writes went through, so mrOk tells the caller that the good is
    // stored.
    setModalResult(mrOk);
}
