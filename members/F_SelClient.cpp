/*
 * Lets the operator choose one of the members that match a code. The constructor lays out the
 * window, binds the data package to the grid, adds the columns and then runs the query that
 * CardInputSql builds from TmpCode. The button, a double click and Enter in the grid all end in
 * btnOKClick, which hands the chosen ID back through Params. TmpCode must therefore be set before
 * the form is created.
 */
#include "members/F_SelClient.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "members/CardInputRules.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's columns: design name, caption; each shows the field named like the column
// without its "clm" prefix.
struct DesignColumn
{
    const char *name;
    const char *caption;
};
const DesignColumn Columns[] = {
    {"clmT_L_CLIENTLEVEL_NAME", "级别"},
    {"clmCODE", "卡号"},
    {"clmNAME", "姓名"},
    {"clmCARDBACKNO", "卡面号"},
    {"clmMOBILE", "手机"},
    {"clmAMT", "余额"},
    {"clmJF", "积分"},
};

} // namespace

TfrmF_SelClient::TfrmF_SelClient(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("选择会员"));
    // The grid's own indicator numbers the rows from 1, the current one bold and red.
    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // An auto-default button in a dialog can be pressed by Enter from another control; with it
    // off, Enter in the grid is left to FormKeyDown.
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);
    resize(760, 320);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SelClient::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    // The index that doubleClicked passes is dropped, as btnOKClick takes the row from the data
    // set.
    connect(grdData->table(), &QTableView::doubleClicked, this, &TfrmF_SelClient::btnOKClick);

    InitFormControls(this);
    SetDialogBorder(this);

    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    BindGridToPkg(pData, grdData);
    for (const DesignColumn &column : Columns) {
        controls::GridColumn c;
        // Cutting three characters turns clmCODE into CODE, so a new entry in Columns needs a
        // prefix of that length.
        c.fieldName = QString::fromLatin1(column.name).mid(3);
        c.caption = QString::fromUtf8(column.caption);
        grdData->addColumn(c);
    }
    CODE = Params->GetString(QStringLiteral("TmpCode"));
    QString error;
    const QueryTimeoutNotice notice;
    pData->DBSQL(CardInputSql(CODE), error); // a failure leaves the grid empty
}

TfrmF_SelClient::~TfrmF_SelClient()
{
    delete pData; // its data set and source belong to the form
}

void TfrmF_SelClient::btnOKClick()
{
    platform::MemDataSet *set = pData->qry;
    if (!set->isActive() || set->recordCount() == 0) {
        ShowWarn(QStringLiteral("没有可选择会员！"), QStringLiteral("提示"));
        return;
    }
    // The grid and the data set share the focused row.
    const int row = qMax(0, set->recNo());
    // A recNo() below 0 has become row 0, which exists because the count was checked above. Cancel
    // leaves SelClientID as it was.
    Params->Insert(QStringLiteral("SelClientID"), set->valueAt(row, set->findField(QStringLiteral("ID"))).toString());
    setModalResult(mrOk);
}

void TfrmF_SelClient::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    // Key is tested after the base class had its turn, so a key it has set to 0 is not acted on
    // again.
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    auto *widget = qobject_cast<QWidget *>(sender);
    // The sender may be the grid or a widget inside it, such as its table view.
    if (enter && widget && (widget == grdData || grdData->isAncestorOf(widget))) {
        Key = 0;
        btnOKClick();
    }
}
