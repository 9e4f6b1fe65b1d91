/*
 * Shows a module's rows as a tree and returns the chosen node, with its whole subtree, through
 * Params. All loading happens in the constructor: widgets first, then one select, then the tree is
 * built, the current value focused and the branches expanded. OK first moves the data set to the
 * focused node and reads the answer from there. Placement, dragging and the thin border come from
 * the helpers shared with the grid lookup.
 */
#include "dictionary/BEFindTree.h"

#include "controls/DataTreeList.h"
#include "dictionary/BEFindList.h"
#include "dictionary/ListFilters.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "foundation/TreeUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A null Params bag gives empty text, like a missing option.
QString param(const char *name)
{
    return Params ? Params->GetString(QLatin1String(name)) : QString();
}

} // namespace

QString TfrmBEFindTree::TreeSQL(const QString &ModName, const QString &AddSQL)
{
    // A select of the caller's own replaces everything, including the module's sort order.
    if (LookupSQLGiven(AddSQL))
        return AddSQL;
    // The name goes into the SQL text unquoted, so it has to pass as a plain SQL name. Otherwise
    // the empty answer makes the constructor send nothing, and the tree stays empty.
    if (!CheckSqlName(ModName))
        return {};
    // ORDERBY holds a whole "order by ..." clause, as the list forms read it.
    return QStringLiteral("select * from ") + ModName
        + OrderByFragment(ModuleValue(ModName, QStringLiteral("ORDERBY")));
}

TfrmBEFindTree::TfrmBEFindTree(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    SetDefaultCaption(QStringLiteral("选择分类"));
    QVBoxLayout *layout = LookupPopupLayout(this, QSize(392, 266));
    lstTree = new controls::DataTreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    // PID holds the ID of the parent row; these two fields alone decide the nesting.
    lstTree->setKeyFields(QStringLiteral("ID"), QStringLiteral("PID"));
    lstTree->setDisplayFields({QStringLiteral("CODE"), QStringLiteral("NAME")});
    lstTree->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    // A double click chooses the node, so it must not open a cell editor as well.
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTree->setIndicatorWidth(12);
    lstTree->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(lstTree, 1);
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *buttons = new QHBoxLayout(pnl1);
    buttons->setContentsMargins(6, 4, 6, 4);
    chkClear = new QCheckBox(QStringLiteral("清空现有数据"), pnl1);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    buttons->addWidget(chkClear);
    buttons->addStretch(1);
    btnOK = NewLookupButton(pnl1, "btnOK", QStringLiteral("确定(&O)"));
    btnCancel = NewLookupButton(pnl1, "btnCancel", QStringLiteral("取消(&C)"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addWidget(pnl1);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBEFindTree::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
    connect(lstTree, &QTreeWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
    (new PanelDrag(this, [this] { return bShow; }))->watch(pnl1);

    const QString ModName = param("SelModName");
    ParamSelf.Insert(BagKey::ModName, ModName);
    ParamSelf.Insert(QStringLiteral("AddSQL"), param("AddSQL"));
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);
    // The tree is attached before the select runs, but it is filled by the explicit rebuild()
    // further down.
    lstTree->setDataSet(pData->qry);
    const QString sql = TreeSQL(ModName, param("AddSQL"));
    QString error;
    // Declared ahead of the select so that it is alive while the query runs.
    const QueryTimeoutNotice notice;
    if (!sql.isEmpty())
        pData->DBSQL(sql, error);
    // Stays inactive when nothing was sent or the select failed; the form then opens with an empty
    // tree, and OK answers with the warning.
    if (pData->qry->isActive()) {
        lstTree->rebuild();
        const QString selId = param("SelID");
        // The node can be found only once rebuild() has made it. An empty SelID means the caller's
        // field has no value yet.
        if (!selId.isEmpty())
            lstTree->focusId(selId);
        lstTree->expandAll();
    }
}

void TfrmBEFindTree::btnOKClick()
{
    const bool clear = chkClear->isChecked();
    // Written before either exit, so the caller can tell a cleared field from a chosen node
    // without meeting an old flag.
    Params->Insert(QStringLiteral("bClear"), clear);
    if (clear) {
        setModalResult(mrOk);
        return;
    }
    platform::MemDataSet *ds = pData->qry;
    QTreeWidgetItem *node = lstTree->focusedNode();
    // focusNode() comes last in the test because the values below are read from the data set's
    // current row, which has to be the focused node's. If one of these conditions fails, the form
    // stays open.
    if (!ds->isActive() || ds->recordCount() == 0 || !node || !lstTree->focusNode(node)) {
        ShowWarn(QStringLiteral("没有数据可供选择！"), QStringLiteral("提示"));
        return;
    }
    Params->Insert(BagKey::SelID, ds->value(QStringLiteral("ID")).toString());
    if (ds->findField(QStringLiteral("NAME")) >= 0)
        Params->Insert(QStringLiteral("SelName"), ds->value(QStringLiteral("NAME")).toString());
    // Walking the subtree moves the focus past it: the node's own values are read first.
    QString ids;
    GetTreeChildIDs(lstTree, ids);
    // SelID stays the single node for the caller's field, while SelIDs serves filters over a
    // branch: a leaf gives just its own ID, a parent its ID and those below it.
    Params->Insert(QStringLiteral("SelIDs"), ids);
    setModalResult(mrOk);
}

void TfrmBEFindTree::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Guards against later show events, which would throw away a position the user has chosen by
    // dragging.
    if (!m_placed) {
        m_placed = true;
        MoveLookupForm(this, Params ? Params->GetInteger(QStringLiteral("SelFormTop")) : 0,
            Params ? Params->GetInteger(QStringLiteral("SelFormLeft")) : 0);
    }
    bShow = true;
}
