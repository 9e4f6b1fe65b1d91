#include "shell/UserPri.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/FormControls.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/OrderedID.h"
#include "foundation/SqlText.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using platform::MemDataSet;

namespace {

constexpr int PriRole = Qt::UserRole;

// A group as the tree shows it: unticked when its own code is not granted, ticked when
// it and everything below it is, partly ticked when it is granted but not all below.
Qt::CheckState groupState(const QTreeWidgetItem *item, bool granted)
{
    if (!granted)
        return Qt::Unchecked;
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->checkState(0) != Qt::Checked)
            return Qt::PartiallyChecked;
    }
    return Qt::Checked;
}

void setSubtree(QTreeWidgetItem *item, Qt::CheckState state)
{
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i)
        setSubtree(item->child(i), state);
}

} // namespace

TfrmUserPri::TfrmUserPri(QWidget *parent)
    : TfrmBaseFormStyle(parent)
{
    setWindowTitle(QStringLiteral("用户权限设置"));
    UserID = Params->GetString(QStringLiteral("SelID"));
    pData = new DBPkg(this);
    pData->SetConn(SQLConn);

    trvPri = new QTreeWidget(this);
    trvPri->setObjectName(QStringLiteral("trvPri"));
    trvPri->setHeaderHidden(true);
    trvPri->setContextMenuPolicy(Qt::CustomContextMenu);
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    mnuExpand = pmTree->addAction(QStringLiteral("全部展开[&E]"));
    mnuExpand->setObjectName(QStringLiteral("mnuExpand"));
    mnuCollaspe = pmTree->addAction(QStringLiteral("全部收缩[&C]"));
    mnuCollaspe->setObjectName(QStringLiteral("mnuCollaspe"));

    btnOK = new QPushButton(QStringLiteral("确定[&0]"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCANCEL = new QPushButton(QStringLiteral("取消[&C]"), this);
    btnCANCEL->setObjectName(QStringLiteral("btnCANCEL"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCANCEL);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(trvPri, 1);
    layout->addLayout(buttons);
    resize(400, 520);

    connect(trvPri, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { pmTree->popup(trvPri->viewport()->mapToGlobal(at)); });
    connect(mnuExpand, &QAction::triggered, trvPri, &QTreeWidget::expandAll);
    connect(mnuCollaspe, &QAction::triggered, trvPri, &QTreeWidget::collapseAll);
    connect(trvPri, &QTreeWidget::itemChanged, this, &TfrmUserPri::trvPriItemChanged);
    connect(btnOK, &QPushButton::clicked, this, &TfrmUserPri::btnOKClick);
    connect(btnCANCEL, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    InitFormControls(this);
    SetDialogBorder(this);
    loadTree();
}

void TfrmUserPri::loadTree()
{
    const QueryTimeoutNotice notice;
    if (!pData->DBSQL(QStringLiteral("select B.USERID,A.*,CASE(ISNULL(B.ID,'')) WHEN '' THEN 0 ELSE 1 END AS SEL "
                                     "from T_L_PRI A LEFT JOIN T_L_USERPRI B ON A.PRI=B.PRI AND B.USERID=")
                + QuotedStr(UserID) + QStringLiteral(" ORDER BY A.CODE,A.SEQ"),
            LastErrMsg))
        return;
    const MemDataSet &rows = *pData->qry;
    const int pri = rows.findField(QStringLiteral("PRI"));
    const int name = rows.findField(QStringLiteral("NAME"));
    const int grade = rows.findField(QStringLiteral("GRADE"));
    const int sel = rows.findField(QStringLiteral("SEL"));
    m_updating = true;
    // The most recent node of each grade: a row of grade g hangs under the last of g - 1.
    QHash<int, QTreeWidgetItem *> lastOfGrade;
    QList<QTreeWidgetItem *> items;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const int g = int(rows.valueAt(row, grade).toInt());
        QTreeWidgetItem *parent = g > 1 ? lastOfGrade.value(g - 1) : nullptr;
        // A row whose upper grade never came is shown at the top rather than lost.
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trvPri);
        item->setText(0, rows.valueAt(row, name).toString());
        item->setData(0, PriRole, rows.valueAt(row, pri).toString());
        // The tree keeps each node's own grant: a check tree that derives a group's state
        // from its children would show a granted group without granted children unticked,
        // and OK would then withdraw it.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        item->setCheckState(0, rows.valueAt(row, sel).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        lastOfGrade.insert(g, item);
        items.append(item);
    }
    // Children before their groups: the reversed tree order.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        if ((*it)->childCount() > 0)
            (*it)->setCheckState(0, groupState(*it, (*it)->checkState(0) != Qt::Unchecked));
    }
    m_updating = false;
    trvPri->collapseAll();
}

void TfrmUserPri::trvPriItemChanged(QTreeWidgetItem *item, int column)
{
    if (m_updating || column != 0)
        return;
    m_updating = true;
    const Qt::CheckState state = item->checkState(0);
    // Ticking or unticking a node does the same to everything below it.
    if (state != Qt::PartiallyChecked)
        setSubtree(item, state);
    // A ticked right needs its groups: they are granted too. An unticked one leaves its
    // groups granted as they are; they only show that not all below them is granted.
    for (QTreeWidgetItem *group = item->parent(); group; group = group->parent())
        group->setCheckState(0, groupState(group, state == Qt::Checked || group->checkState(0) != Qt::Unchecked));
    m_updating = false;
}

QString TfrmUserPri::ChangeBatch()
{
    const MemDataSet &rows = *pData->qry;
    const int pri = rows.findField(QStringLiteral("PRI"));
    const int sel = rows.findField(QStringLiteral("SEL"));
    QHash<QString, int> granted; // the catalogue's codes with their SEL as read
    for (int row = 0; row < rows.recordCount(); ++row)
        granted.insert(rows.valueAt(row, pri).toString(), int(rows.valueAt(row, sel).toInt()));
    const QString user = QuotedStr(UserID);
    QStringList statements;
    for (QTreeWidgetItemIterator it(trvPri); *it; ++it) {
        const QString code = (*it)->data(0, PriRole).toString();
        if (code.trimmed().isEmpty() || !granted.contains(code))
            continue;
        // A group with only some of its rights ticked is granted as well.
        const bool ticked = (*it)->checkState(0) != Qt::Unchecked;
        const int was = granted.value(code);
        if (ticked && was == 0) {
            QString id;
            NewOrderedID(id);
            statements.append(QStringLiteral("insert into T_L_USERPRI(ID,USERID,PRI) VALUES(") + QuotedStr(id)
                + QLatin1Char(',') + user + QLatin1Char(',') + QuotedStr(code) + QLatin1Char(')'));
        } else if (!ticked && was == 1) {
            statements.append(QStringLiteral("delete from T_L_USERPRI where USERID=") + user
                + QStringLiteral(" AND PRI=") + QuotedStr(code));
        }
    }
    // One transaction: a failing statement leaves the rights as they were, not half changed.
    return statements.isEmpty() ? QString() : TransactionBatch(statements);
}

void TfrmUserPri::btnOKClick()
{
    const QString batch = ChangeBatch();
    if (!batch.isEmpty()) {
        if (!QryPkg->doSQL(batch, LastErrMsg)) {
            ShowError(QStringLiteral("权限保存失败，请联系管理员！"), TipCaption);
            return;
        }
        ShowInfo(QStringLiteral("权限保存成功！"), TipCaption);
        AddOpLog(OpLogBusiness, QStringLiteral("用户进行了权限维护操作"));
    } else {
        ShowInfo(QStringLiteral("权限保存成功！"), TipCaption);
    }
    setModalResult(mrOk);
}
