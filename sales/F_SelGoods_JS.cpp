/*
 * Offers the timed items that are not stopped and hands the operator's choice back through Params.
 * The constructor builds the form, binds pData to the grid and reads the list once. The OK button
 * and a double click both end in btnOKClick, which takes the current record of pData together with
 * the two boxes and sets the modal result last. Cancel only sets its own result and leaves Params
 * as it was.
 */
#include "sales/F_SelGoods_JS.h"

#include "controls/ButtonEdit.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "sales/SalesmanPick.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

TfrmF_SelGoods_JS::TfrmF_SelGoods_JS(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setObjectName(QStringLiteral("frmF_SelGoods_JS"));
    setWindowTitle(QStringLiteral("选择计时项目"));

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setToolTip(QStringLiteral("双击确认选择"));
    for (const auto &[field, caption, width] : {std::tuple {"CODE", "项目编号", 120}, {"NAME", "项目名称", 220}}) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(field);
        // The captions are Chinese and need decoding as UTF-8; the field names are plain ASCII,
        // for which Latin-1 is enough.
        column.caption = QString::fromUtf8(caption);
        column.width = width;
        grdData->addColumn(column);
    }

    edtT_L_YEWUYUAN = new controls::ButtonEdit(this);
    edtT_L_YEWUYUAN->setObjectName(QStringLiteral("edtT_L_YEWUYUAN"));
    edtCARDNO = new QLineEdit(this);
    edtCARDNO->setObjectName(QStringLiteral("edtCARDNO"));
    auto *boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("业务员："), edtT_L_YEWUYUAN);
    boxes->addRow(QStringLiteral("手牌/桌台："), edtCARDNO);

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(400, 360);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelGoods_JS::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(grdData->table(), &QAbstractItemView::doubleClicked, this, &TfrmF_SelGoods_JS::btnOKClick);
    connect(edtT_L_YEWUYUAN, &controls::ButtonEdit::buttonClicked, this, [this] { PickSalesmen(edtT_L_YEWUYUAN); });

    SetDialogBorder(this);
    // Gets nothing but the form, so it runs after all controls have been created.
    InitFormControls(this);

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    grdData->setDataSource(pData->ds);
    const QueryTimeoutNotice notice;
    // An item whose ISSTOP is null counts as not stopped and is offered.
    pData->DBSQL(QStringLiteral("select * from T_L_GOODS_JS where isnull(ISSTOP,0)=0"), LastErrMsg);
}

TfrmF_SelGoods_JS::~TfrmF_SelGoods_JS()
{
    // Goes before the grid, which Qt deletes with the other child widgets only after this body.
    delete pData;
}

void TfrmF_SelGoods_JS::btnOKClick()
{
    const QString salesmanId = edtT_L_YEWUYUAN->keyValue().toString();
    // The question comes only when the option is 1 and no salesman is chosen. Declining it keeps
    // the dialog open; with any other option value an empty salesman is accepted silently.
    if (AccOpt->GetInteger(QStringLiteral("JSXF_YWY_HINT")) == 1 && salesmanId.isEmpty()
        && !AskOkCancel(QStringLiteral("当前未选择业务员，是否确定不选择业务员？")))
        return;
    // Nothing to pick: the dialog stays open and Params is left untouched.
    if (pData->IsNull()) {
        ShowWarn(QStringLiteral("没有待选择数据！"), QStringLiteral("提示"));
        return;
    }
    Params->Insert(QStringLiteral("T_L_GOODS_JS_ID"), pData->GetStr(QStringLiteral("ID")));
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_ID"), salesmanId);
    Params->Insert(QStringLiteral("T_L_YEWUYUAN_NAME"), edtT_L_YEWUYUAN->text());
    Params->Insert(QStringLiteral("CARDNO"), edtCARDNO->text());
    setModalResult(mrOk);
}
