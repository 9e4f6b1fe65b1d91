/*
 * Lists a member's count goods and returns the one chosen. The constructor takes the member from
 * Params, creates the data package for the grid and runs a first search with both filter boxes
 * empty. Each later press of the find button runs the procedure again with the current filters and
 * replaces the rows. btnOKClick puts the focused row's goods ID into Params and closes the form,
 * so the search and the choice share nothing but the data set of pData.
 */
#include "members/F_SelGoods_JC.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/SqlText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The procedure takes its arguments by position, so their order matters. Client C1, no code and
// the name A give: exec PRO_GETGOODSJCTIMES 'C1','','A'.
QString GoodsJCTimesSql(const QString &clientId, const QString &code, const QString &name)
{
    return QStringLiteral("exec PRO_GETGOODSJCTIMES ") + QuotedStr(clientId) + QLatin1Char(',') + QuotedStr(code)
        + QLatin1Char(',') + QuotedStr(name);
}

TfrmF_SelGoods_JC::TfrmF_SelGoods_JC(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("选择计次商品"));
    resize(620, 380);
    edtCODE = new QLineEdit(this);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtNAME = new QLineEdit(this);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    btnFind = new QPushButton(QStringLiteral("查询(&F)"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    // The grid's own indicator numbers the rows from 1, the current one bold and red.
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnFind, btnOK, btnCancel})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编号："), this));
    top->addWidget(edtCODE, 1);
    top->addWidget(new QLabel(QStringLiteral("名称："), this));
    top->addWidget(edtNAME, 1);
    top->addWidget(btnFind);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);

    InitFormControls(this);
    SetDialogBorder(this);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_SelGoods_JC::btnFindClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelGoods_JC::btnOKClick);
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmF_SelGoods_JC::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    ClientID = Params->GetString(QStringLiteral("T_L_CLIENT_ID_JC"));
    // btnFindClick uses both ClientID and pData, so these two lines must stay ahead of the first
    // search.
    pData = CreateGridPkg(this, ModName, grdData);
    btnFindClick();
}

TfrmF_SelGoods_JC::~TfrmF_SelGoods_JC()
{
    // The destructor body runs before Qt deletes the form's child widgets, so the package goes
    // while the grid still exists.
    delete pData;
}

void TfrmF_SelGoods_JC::btnFindClick()
{
    QString error;
    // A failed call leaves the grid empty; the data layer has logged the reason.
    const QueryTimeoutNotice notice;
    // Closing the set removes the rows of an earlier search, and btnOKClick then finds it inactive
    // and returns.
    if (!pData->DBSQL(GoodsJCTimesSql(ClientID, edtCODE->text(), edtNAME->text()), error))
        pData->qry->close();
}

void TfrmF_SelGoods_JC::btnOKClick()
{
    platform::MemDataSet *set = pData->qry;
    // A negative index means the result has no such column; OK then does nothing, as it does
    // without rows.
    const int field = set->findField(QStringLiteral("T_L_GOODS_JC_ID"));
    if (!set->isActive() || set->recordCount() == 0 || field < 0)
        return;
    // The grid and the data set share the focused row.
    const int row = qMax(0, set->recNo());
    // The result has a key of its own, apart from T_L_CLIENT_ID_JC, which brought the member in.
    // It is written before the modal result, so it is in place when the form closes.
    Params->Insert(QStringLiteral("T_L_GOODS_JC_ID"), set->valueAt(row, field).toString());
    setModalResult(mrOk);
}
