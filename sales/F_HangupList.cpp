/*
 * Lists a shop's suspended sales and lets the operator take one back or delete it. LoadData turns
 * the date boxes, the checkbox and the member in Params into a filter and selects into pData,
 * whose rows the grid shows. A click in the OPE column leads through cellClicked to DeleteRow,
 * which reloads the list after a successful delete. btnCallClick compares the chosen sale's member
 * with the one in Params, then hands the sale's ID back through Params and closes with mrOk.
 */
#include "sales/F_HangupList.h"

#include "controls/DateEdit.h"
#include "controls/IconCell.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "sales/SaleHangup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Ties the delete icon, the click and the double click to one column by field name; it must match
// the OPE entry in the column list below.
const QString OpeField = QStringLiteral("OPE");

} // namespace

TfrmF_HangupList::TfrmF_HangupList(QWidget *parent)
    : TfrmBaseFormStyle(parent)
    , imgDelete(controls::DeleteIcon())
{
    setObjectName(QStringLiteral("frmF_HangupList"));
    setWindowTitle(QStringLiteral("挂单单据列表"));

    edtBeginDate = new controls::DateEdit(this, true);
    edtBeginDate->setObjectName(QStringLiteral("edtBeginDate"));
    edtEndDate = new controls::DateEdit(this, true);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    // No bound at first: the first list is not limited by time.
    edtBeginDate->clearValue();
    edtEndDate->clearValue();
    btnFind = new QPushButton(QStringLiteral("查询[&F]"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("时间从："), this));
    top->addWidget(edtBeginDate);
    top->addWidget(new QLabel(QStringLiteral("至："), this));
    top->addWidget(edtEndDate);
    top->addWidget(btnFind);
    top->addStretch(1);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setToolTip(QStringLiteral("双击进行编辑"));
    // The delete column stays in sight at the right edge.
    grdData->setColumnAutoWidth(true);
    // The first entry spells out std::tuple because the list's element type is deduced from it;
    // the entries after it convert to that type.
    for (const auto &[field, caption, width, editor] : {
             std::tuple {"CODE", "卡号", 110, controls::EditorKind::Text},
             {"NAME", "姓名", 90, controls::EditorKind::Text},
             {"MOBILE", "手机", 110, controls::EditorKind::Text},
             {"AMT", "金额", 80, controls::EditorKind::Number},
             {"REMARK", "备注", 160, controls::EditorKind::Text},
             {"T_L_EMPLOY_NAME", "创建人", 80, controls::EditorKind::Text},
             {"CREATEDATE", "创建日期", 150, controls::EditorKind::DateTime},
             {"OPE", "删除", 50, controls::EditorKind::Text},
         }) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(field);
        column.caption = QString::fromUtf8(caption);
        column.width = width;
        column.editor = editor;
        grdData->addColumn(column);
    }
    // The columns must exist by now, or findColumn could not locate OPE. The view does not take
    // ownership of a delegate, so the table is made its parent.
    grdData->table()->setItemDelegateForColumn(
        grdData->findColumn(OpeField), new controls::IconCellDelegate(imgDelete, grdData->table()));

    btnCall = new QPushButton(QStringLiteral("取单[&O]"), this);
    btnCall->setObjectName(QStringLiteral("btnCall"));
    btnCancel = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    chkALL = new QCheckBox(QStringLiteral("显示全部会员挂单（默认只显示刷卡会员的挂单）"), this);
    chkALL->setObjectName(QStringLiteral("chkALL"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkALL);
    bottom->addStretch(1);
    bottom->addWidget(btnCall);
    bottom->addWidget(btnCancel);
    for (QPushButton *b : {btnFind, btnCall, btnCancel})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);
    resize(900, 480);

    connect(btnFind, &QPushButton::clicked, this, &TfrmF_HangupList::LoadData);
    connect(chkALL, &QCheckBox::toggled, this, &TfrmF_HangupList::LoadData);
    connect(btnCall, &QPushButton::clicked, this, &TfrmF_HangupList::btnCallClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(grdData->table(), &QAbstractItemView::clicked, this, &TfrmF_HangupList::cellClicked);
    connect(grdData->table(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double click on the delete icon has already asked about deleting.
        if (index.column() != grdData->findColumn(OpeField))
            btnCallClick();
    });

    InitFormControls(this);
    // The list has a package of its own, while deletes run through QryPkg. Connection and grid
    // binding come before the first LoadData, which needs the connection.
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    BindGridToPkg(pData, grdData);
    LoadData();
}

TfrmF_HangupList::~TfrmF_HangupList()
{
    // Freed here, before the base destructors delete the child widgets, so the grid still exists
    // when its data goes.
    delete pData;
}

// Runs on opening, on the find button, on toggling chkALL and after a delete. An empty date box
// leaves its bound in the filter unset; the member is passed along even when all is set.
void TfrmF_HangupList::LoadData()
{
    HangupFilter filter;
    filter.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
    if (!edtBeginDate->isNull())
        filter.begin = edtBeginDate->value().toDateTime();
    if (!edtEndDate->isNull())
        filter.end = edtEndDate->value().toDateTime();
    filter.clientId = Params->GetString(QStringLiteral("T_L_CLIENT_ID"));
    filter.all = chkALL->isChecked();
    // A failed select would leave the previous rows: the list shows none instead.
    const QueryTimeoutNotice notice;
    if (!pData->DBSQL(HangupListSQL(filter), LastErrMsg))
        pData->qry->clear();
}

void TfrmF_HangupList::cellClicked(const QModelIndex &index)
{
    if (index.column() != grdData->findColumn(OpeField))
        return;
    // The index counts rows as the view shows them, while DeleteRow expects a row of pData, so it
    // is translated first; a negative result means there is no data row.
    const int row = grdData->model()->dataRowAt(index.row());
    if (row >= 0)
        DeleteRow(row);
}

void TfrmF_HangupList::DeleteRow(int dataRow)
{
    platform::MemDataSet *rows = pData->qry;
    if (dataRow < 0 || dataRow >= rows->recordCount())
        return;
    // The ID is read before the question is asked, so the delete names the sale that was clicked
    // and does not depend on row positions afterwards.
    const QString id = rows->valueAt(dataRow, rows->findField(QStringLiteral("ID"))).toString();
    if (!AskOkCancel(QStringLiteral("确定要删除此条挂单数据？"), QStringLiteral("提示")))
        return;
    // A failed delete leaves the row as it is, without a message.
    if (QryPkg->doSQL(HangupDeleteSQL(id), LastErrMsg))
        LoadData();
}

void TfrmF_HangupList::btnCallClick()
{
    platform::MemDataSet *rows = pData->qry;
    if (!rows->isActive() || rows->recordCount() == 0)
        return;
    // The grid's current row comes first; the data set's own position stands in when the grid has
    // none. If both are negative, nothing is taken.
    const int row = grdData->currentDataRow() >= 0 ? grdData->currentDataRow() : rows->recNo();
    if (row < 0)
        return;
    const QString owner = rows->valueAt(row, rows->findField(QStringLiteral("T_L_CLIENT_ID"))).toString();
    // With chkALL ticked the list can hold other members' sales, so the owner is checked here.
    // Case is ignored: ab1 and AB1 are the same member. Two empty IDs also match. On a mismatch
    // the window stays open for another choice.
    if (Params->GetString(QStringLiteral("T_L_CLIENT_ID")).toUpper() != owner.toUpper()) {
        ShowWarn(QStringLiteral("所选挂单数据和扫描的会员信息不一致！"), QStringLiteral("提示"));
        return;
    }
    // Written after the checks have passed, so a refused press leaves both values in Params as
    // they were.
    Params->Insert(QStringLiteral("bHangup"), 1);
    Params->Insert(QStringLiteral("HangupID"), rows->valueAt(row, rows->findField(QStringLiteral("ID"))).toString());
    setModalResult(mrOk);
}
