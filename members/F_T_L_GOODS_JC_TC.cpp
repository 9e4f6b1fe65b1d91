/*
 * Edits one count-card package: its own fields in pData and its lines in pData1. Lines are not
 * typed into the grid but made from the good and the count chosen below it, which lets btnAddClick
 * refuse a good that is already listed. MakeControl has to create pData1 before the form is shown,
 * because FormShow fills it. Saving checks the lines, links them to the package and stores both in
 * one transaction.
 */
#include "members/F_T_L_GOODS_JC_TC.h"

#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "dictionary/BaseReport.h"
#include "dictionary/EditBuilder.h"
#include "dictionary/GridStyle.h"
#include "dictionary/LookupSelect.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/LogFile.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"
#include "members/CountGoodsRules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using platform::MemDataSet;

TfrmF_T_L_GOODS_JC_TC::TfrmF_T_L_GOODS_JC_TC(QWidget *parent)
    : TfrmBaseEdit(parent)
{
    edtCODE = new controls::LineEdit(pnlClient);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtNAME = new controls::LineEdit(pnlClient);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    edtPRICE = new controls::NumberEdit(pnlClient);
    edtPRICE->setObjectName(QStringLiteral("edtPRICE"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("编号："), edtCODE);
    boxes->addRow(QStringLiteral("名称："), edtNAME);
    boxes->addRow(QStringLiteral("价格："), edtPRICE);

    // The grid's own indicator numbers the rows from 1, the current one bold and red.
    grdDetail = new controls::GridView(pnlClient);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    grdDetail->setProperty("Tag", 10); // the lines, never the edited package
    // With typing switched off, lines change only through the add button and the delete menu, so
    // the duplicate test in btnAddClick cannot be bypassed in the grid.
    grdDetail->setReadOnly(true);
    pmDetail = new QMenu(grdDetail);
    mnuDelete = pmDetail->addAction(QStringLiteral("删除[&D]"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    grdDetail->table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table view reports this position relative to its viewport, so the viewport must map it.
    // Mapping through the table would shift the menu by the size of the headers.
    connect(grdDetail->table(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmDetail->popup(grdDetail->table()->viewport()->mapToGlobal(at)); });

    edtT_L_GOODS_JC = new controls::ButtonEdit(pnlClient);
    edtT_L_GOODS_JC->setObjectName(QStringLiteral("edtT_L_GOODS_JC"));
    edtTIMES = new QSpinBox(pnlClient);
    edtTIMES->setObjectName(QStringLiteral("edtTIMES"));
    // The spin box keeps the count between 1 and 999999, which is why btnAddClick takes it without
    // a check of its own.
    edtTIMES->setRange(1, 999999);
    edtTIMES->setValue(1);
    btnAdd = new QPushButton(QStringLiteral("添加"), pnlClient);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setAutoDefault(false);
    auto *strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("商品："), pnlClient));
    strip->addWidget(edtT_L_GOODS_JC, 1);
    strip->addWidget(new QLabel(QStringLiteral("次数："), pnlClient));
    strip->addWidget(edtTIMES);
    strip->addWidget(btnAdd);

    auto *layout = new QVBoxLayout(pnlClient);
    layout->addLayout(boxes);
    layout->addWidget(grdDetail, 1);
    layout->addLayout(strip);
    resize(560, 440);

    // A plain save button: saving and starting a new package is not offered here.
    btnOK->setMenu(nullptr);
    btnOK->setPopupMode(QToolButton::DelayedPopup);
    // Slots add up in Qt: if the base handler stayed connected, one click would run it along with
    // btnSaveClick.
    disconnect(btnOK, &QToolButton::clicked, this, &TfrmBaseEdit::btnOKClick);
    connect(btnOK, &QToolButton::clicked, this, &TfrmF_T_L_GOODS_JC_TC::btnSaveClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmF_T_L_GOODS_JC_TC::btnAddClick);
    connect(mnuDelete, &QAction::triggered, this, &TfrmF_T_L_GOODS_JC_TC::mnuDeleteClick);
    connect(
        edtT_L_GOODS_JC, &controls::ButtonEdit::buttonClicked, this, [this] { SelectLookupValueSQL(edtT_L_GOODS_JC); });
}

TfrmF_T_L_GOODS_JC_TC::~TfrmF_T_L_GOODS_JC_TC()
{
    // Still null if MakeControl never ran; the delete then has no effect.
    delete pData1;
}

void TfrmF_T_L_GOODS_JC_TC::MakeControl()
{
    // The boxes are the form's own; they follow the edited record by their names.
    BindFormDataSource(this, pData);
    BindDataFields(this);
    // FormKeyDown designs and saves the grid's style under this same LineModule, so the name has
    // to stay equal in both places.
    pData1 = CreateGridPkg(this, LineModule, grdDetail);
}

// Placement is done by the constructor's layouts.
void TfrmF_T_L_GOODS_JC_TC::SetPosition() { }

// Captions are fixed in the constructor.
void TfrmF_T_L_GOODS_JC_TC::MakeLabel() { }

void TfrmF_T_L_GOODS_JC_TC::showEvent(QShowEvent *event)
{
    TfrmBaseEdit::showEvent(event);
    // Only the first show loads the lines; loading again after the form was hidden would discard
    // unsaved ones.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmF_T_L_GOODS_JC_TC::FormShow()
{
    // For a new package the id -1 is expected to match no line, but the select still opens the set
    // that btnAddClick appends to.
    const QString mid = bEdit ? Params->GetString(BagKey::SelID) : QStringLiteral("-1");
    QString error;
    pData1->DBSQL(QStringLiteral("select * from T_L_GOODS_JC_TC_DETAIL where MID=") + QuotedStr(mid), error);
}

QString TfrmF_T_L_GOODS_JC_TC::masterId() const
{
    return RecordID(pData);
}

// Turns the chosen good and count into a line. The tests run before the append, so a refused good
// leaves no half-filled row behind.
void TfrmF_T_L_GOODS_JC_TC::btnAddClick()
{
    const QString goods = edtT_L_GOODS_JC->keyValue().toString();
    if (goods.isEmpty()) {
        ShowWarn(QStringLiteral("请选择商品！"), QStringLiteral("提示"));
        edtT_L_GOODS_JC->setFocus();
        return;
    }
    MemDataSet *lines = pData1->qry;
    if (!lines->isActive())
        return;
    const int field = lines->findField(QStringLiteral("T_L_GOODS_JC_ID"));
    for (int row = 0; row < lines->recordCount(); ++row) {
        // Ids are compared without regard to case, so ab12 is refused when a line already holds
        // AB12. The count of the existing line is not raised; to change it, delete the line and
        // add the good again.
        if (lines->valueAt(row, field).toString().compare(goods, Qt::CaseInsensitive) == 0) {
            ShowWarn(QStringLiteral("商品已存在！"), QStringLiteral("提示"));
            edtT_L_GOODS_JC->setFocus();
            return;
        }
    }
    if (!lines->append())
        return;
    QString id;
    NewOrderedID(id);
    lines->setValue(QStringLiteral("ID"), id);
    // The link set here is renewed by SetValueSelf at saving.
    lines->setValue(QStringLiteral("MID"), masterId());
    lines->setValue(QStringLiteral("T_L_GOODS_JC_ID"), goods);
    lines->setValue(QStringLiteral("TIMES"), edtTIMES->value());
    lines->post();
    // The inputs are reset only once the line is posted, so after a refusal the user's choice is
    // still there.
    edtT_L_GOODS_JC->clearValue();
    edtTIMES->setValue(1);
}

void TfrmF_T_L_GOODS_JC_TC::mnuDeleteClick()
{
    MemDataSet *lines = pData1->qry;
    // The menu also opens over an empty grid, where there is no current row to remove.
    if (lines->isActive() && lines->recNo() >= 0)
        lines->remove();
}

// Pending changes are posted first so that PackageLineRefusal sees them. An empty text from it
// means the lines are accepted.
bool TfrmF_T_L_GOODS_JC_TC::CheckSaveSelf()
{
    if (!PostPending(pData1->qry))
        return false;
    LastErrMsg = PackageLineRefusal(*pData1->qry);
    return LastErrMsg.isEmpty();
}

// Gives all lines the package id as it stands at saving, replacing whatever they got when added.
void TfrmF_T_L_GOODS_JC_TC::SetValueSelf()
{
    SetFieldOfAllRows(pData1->qry, QStringLiteral("MID"), masterId());
}

void TfrmF_T_L_GOODS_JC_TC::btnSaveClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    SetValue();
    QString error;
    // The empty list means no further statements join the transaction. Package and lines are
    // stored together or not at all, and after a failure the form keeps the edits for another try.
    if (!SaveInOneTransaction({{pData, ModName}, {pData1, ModName + QStringLiteral("_DETAIL")}}, {}, &error)) {
        LastErrMsg = error;
        WriteLogFile(ErrorLogFile, error);
        ShowError(QStringLiteral("数据保存失败，请联系管理员"), QStringLiteral("错误"));
        return;
    }
    FinishEditSave(this);
}

// The base handler goes first, and Key is passed by reference, so a key it has set to 0 matches
// neither branch below.
void TfrmF_T_L_GOODS_JC_TC::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseEdit::FormKeyDown(sender, Key, Shift);
    auto *widget = qobject_cast<QWidget *>(sender);
    // Key events usually come from the table inside the grid, so its child widgets must count as
    // the grid too. Elsewhere on the form F5 and F6 are left to the base handler.
    if (!widget || (widget != grdDetail && !grdDetail->isAncestorOf(widget)))
        return;
    if (Key == Qt::Key_F6) {
        Key = 0;
        DesignGridStyle(grdDetail, LineModule);
    } else if (Key == Qt::Key_F5) {
        Key = 0;
        SaveStyleNow(grdDetail, LineModule);
    }
}
