/*
 * Shows the items of one table in a searchable grid and hands the chosen IDs back through the
 * shared Params bag. The search runs once by itself at the first showing and again at each press
 * of btn1, with the two boxes as its filters; its rows reach the grid through pData's data source.
 * OK and a double click share one path, which stores GoodsString before setting mrOk, while Cancel
 * leaves GoodsString as it was.
 */
#include "stock/ItemPicker.h"

#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/MessageBoxes.h"
#include "stock/TiChengRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmItemPicker::TfrmItemPicker(QWidget *parent, const QString &Table, const QString &Caption, const QString &EmptyText)
    : TfrmBaseFormStyle(parent)
    , m_table(Table)
    , m_emptyText(EmptyText)
{
    setWindowTitle(Caption);

    edtCODE = new QLineEdit(this);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtNAME = new QLineEdit(this);
    edtNAME->setObjectName(QStringLiteral("edtNAME"));
    btn1 = new QPushButton(QStringLiteral("确定(&0)"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // In a dialog an auto-default button answers the Enter key. It is off for all three buttons,
    // so Enter in a search box does not close the picker.
    btn1->setAutoDefault(false);
    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("编号："), this));
    find->addWidget(edtCODE, 1);
    find->addWidget(new QLabel(QStringLiteral("名称："), this));
    find->addWidget(edtNAME, 1);
    find->addWidget(btn1);

    grdData = new controls::GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setReadOnly(true);
    grdData->setMultiSelect(true);
    grdData->setIndicatorWidth(30);
    const struct
    {
        const char *field;
        const char *caption;
        int width;
        controls::EditorKind editor;
    } columns[] = {{"CODE", "编号", 100, controls::EditorKind::Text}, {"NAME", "名称", 180, controls::EditorKind::Text},
        {"REMARK", "备注", 160, controls::EditorKind::Text}, {"ISSTOP", "停用", 50, controls::EditorKind::Check}};
    for (const auto &c : columns) {
        controls::GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.width = c.width;
        column.editor = c.editor;
        grdData->addColumn(column);
    }

    btnOK = new QPushButton(QStringLiteral("确定(&0)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addWidget(grdData, 1);
    layout->addLayout(buttons);
    resize(600, 420);

    connect(btn1, &QPushButton::clicked, this, &TfrmItemPicker::btn1Click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmItemPicker::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(grdData->table(), &QAbstractItemView::doubleClicked, this, &TfrmItemPicker::btnOKClick);

    InitFormControls(this);
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    grdData->setDataSource(pData->ds);
}

// The rows go before the grid that shows them: child widgets are deleted by the base destructor,
// after this body.
TfrmItemPicker::~TfrmItemPicker()
{
    delete pData;
}

void TfrmItemPicker::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Only the first showing searches; a later one keeps the operator's filters and the rows
    // found.
    if (!m_loaded) {
        m_loaded = true;
        btn1Click();
    }
}

void TfrmItemPicker::btn1Click()
{
    const QString sql = ItemListSQL(m_table, edtCODE->text(), edtNAME->text());
    const QueryTimeoutNotice notice;
    // An empty statement runs no query and keeps the present rows. A failure that the timeout
    // notice already speaks for gets no second message here.
    if (!sql.isEmpty() && !pData->DBSQL(sql, LastErrMsg) && !QueryTimeoutNotice::speaksFor(pData->LastFailure()))
        ShowError(LastErrMsg, QStringLiteral("错误"));
}

void TfrmItemPicker::btnOKClick()
{
    platform::MemDataSet *rows = pData->qry;
    if (!rows->isActive() || rows->isEmpty()) {
        ShowWarn(m_emptyText, QStringLiteral("提示"));
        return;
    }
    // Two or more selected rows count as the choice; with fewer, the current row is taken instead,
    // so a plain click or a double click is enough. Selected IDs 7 and 9 give "7,9", and a single
    // current row 7 gives "7".
    QStringList ids = grdData->selectedValues(QStringLiteral("ID"), true);
    if (ids.size() < 2)
        ids = QStringList {pData->GetStr(QStringLiteral("ID"))};
    Params->Insert(QStringLiteral("GoodsString"), ids.join(QLatin1Char(',')));
    setModalResult(mrOk);
}
