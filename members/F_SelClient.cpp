#include "members/F_SelClient.h"

#include "foundation/AppVar.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "members/CardInputRules.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's columns: design name, caption; each shows the field named like the column
// without its "clm" prefix.
struct GridColumn
{
    const char *name;
    const char *caption;
};
const GridColumn Columns[] = {
    {"clmT_L_CLIENTLEVEL_NAME", "级别"},
    {"clmCODE", "卡号"},
    {"clmNAME", "姓名"},
    {"clmCARDBACKNO", "卡面号"},
    {"clmMOBILE", "手机"},
    {"clmAMT", "余额"},
    {"clmJF", "积分"},
};

QString fieldOf(const GridColumn &column)
{
    return QString::fromLatin1(column.name).mid(3);
}

// The row indicator: the 1-based row number, bold and red on the current row.
class RowIndicatorModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    void setCurrentRow(int row)
    {
        const int old = m_current;
        m_current = row;
        for (int r : {old, row})
            if (r >= 0 && r < rowCount())
                Q_EMIT headerDataChanged(Qt::Vertical, r, r);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical && section == m_current) {
            if (role == Qt::FontRole) {
                QFont font;
                font.setBold(true);
                return font;
            }
            if (role == Qt::ForegroundRole)
                return QColor(Qt::red);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    int m_current = -1;
};

} // namespace

TfrmF_SelClient::TfrmF_SelClient(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("选择会员"));
    grdData = new QTableView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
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
    connect(grdData, &QTableView::doubleClicked, this, &TfrmF_SelClient::btnOKClick);

    InitFormControls(this);
    SetDialogBorder(this);

    // A plain view over the data source until the grids bind through the shared grid binding.
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    CODE = Params->GetString(QStringLiteral("TmpCode"));
    QString error;
    pData->DBSQL(CardInputSql(CODE), error); // a failure leaves the grid empty
    bindColumns();
}

TfrmF_SelClient::~TfrmF_SelClient()
{
    delete pData; // its data set and source belong to the form
}

void TfrmF_SelClient::bindColumns()
{
    auto *indicator = new RowIndicatorModel(this);
    indicator->setSourceModel(pData->ds);
    grdData->setModel(indicator);
    connect(grdData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [indicator](const QModelIndex &current) { indicator->setCurrentRow(current.row()); });

    platform::MemDataSet *set = pData->qry;
    QHeaderView *header = grdData->horizontalHeader();
    for (int col = 0; col < set->fieldCount(); ++col)
        grdData->setColumnHidden(col, true);
    int visual = 0;
    for (const GridColumn &column : Columns) {
        const int col = set->findField(fieldOf(column));
        if (col < 0)
            continue;
        pData->ds->setDisplayLabel(fieldOf(column), QString::fromUtf8(column.caption));
        grdData->setColumnHidden(col, false);
        header->moveSection(header->visualIndex(col), visual++);
    }
    if (indicator->rowCount() > 0)
        grdData->setCurrentIndex(indicator->index(0, header->logicalIndex(0)));
}

void TfrmF_SelClient::btnOKClick()
{
    platform::MemDataSet *set = pData->qry;
    if (!set->isActive() || set->recordCount() == 0) {
        ShowWarn(QStringLiteral("没有可选择会员！"), QStringLiteral("提示"));
        return;
    }
    const int row = qMax(0, grdData->currentIndex().row());
    Params->Insert(QStringLiteral("SelClientID"), set->valueAt(row, set->findField(QStringLiteral("ID"))).toString());
    setModalResult(mrOk);
}

void TfrmF_SelClient::FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift)
{
    TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
    auto *widget = qobject_cast<QWidget *>(sender);
    if (enter && widget && (widget == grdData || grdData->isAncestorOf(widget))) {
        Key = 0;
        btnOKClick();
    }
}
