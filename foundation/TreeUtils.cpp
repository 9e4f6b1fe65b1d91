/*
 * Works on the subtree below a tree's focused node, either collecting its IDs as an SQL list or
 * copying the start row's check value down to each descendant. Both jobs go through one walk that
 * moves the focus from node to node, and the second reads and writes the tree's data set at the
 * row the focus has made current. Failures are logged by a helper and reach the caller as an empty
 * list or false.
 */
#include "foundation/TreeUtils.h"

#include "foundation/LogFile.h"
#include "foundation/SqlText.h"
#include "controls/DataTreeList.h"
#include "platform/MemDataSet.h"

#include <QSet>
#include <QWidget>

namespace {

// Suspends painting of a window for the lifetime of the object.
class PaintingSuspended
{
public:
    // The former state is read before painting is switched off, so an inner instance on the same
    // widget leaves it off and the outer one restores it.
    explicit PaintingSuspended(QWidget *widget)
        : m_widget(widget)
        , m_was(widget && widget->updatesEnabled())
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~PaintingSuspended()
    {
        if (m_widget)
            m_widget->setUpdatesEnabled(m_was);
    }

private:
    QWidget *m_widget;
    bool m_was;
};

// Returning false lets a caller log and leave in one statement.
bool fail(const char *routine, const QString &reason)
{
    WriteLogFile(ErrorLogFile, QLatin1String(routine) + QStringLiteral(": ") + reason);
    return false;
}

// Walks the nodes after start in tree order, focusing each, and hands every descendant
// of start to visit; stops on the first node outside the subtree. A descendant is a node
// whose parent is start or a descendant found before it: in depth-first order that is
// exactly the subtree.
template <typename Visit>
bool walkSubtree(controls::DataTreeList *tree, QTreeWidgetItem *start, const char *routine, Visit visit)
{
    // With A focused, A1 (parent A) and A11 (parent A1) are accepted and their IDs added; a
    // following B with another parent ends the loop. B is already focused by then, because the
    // focus moves before the parent is tested.
    QSet<QString> ids {tree->nodeId(start)};
    for (QTreeWidgetItem *node = tree->nextNode(start); node; node = tree->nextNode(node)) {
        if (!tree->focusNode(node))
            return fail(routine, QStringLiteral("row %1 cannot be made current").arg(tree->nodeId(node)));
        if (!ids.contains(tree->parentIdOf(node)))
            break;
        ids.insert(tree->nodeId(node));
        if (!visit(node))
            return false;
    }
    return true;
}

} // namespace

void GetTreeChildIDs(controls::DataTreeList *tree, QString &ids)
{
    ids.clear();
    QTreeWidgetItem *start = tree ? tree->focusedNode() : nullptr;
    if (!start || !tree->focusNode(start)) {
        fail("GetTreeChildIDs", QStringLiteral("the tree has no focused row"));
        return;
    }
    QStringList quoted {QuotedStr(tree->nodeId(start))};
    const bool ok = walkSubtree(tree, start, "GetTreeChildIDs", [&](QTreeWidgetItem *node) {
        quoted << QuotedStr(tree->nodeId(node));
        return true;
    });
    // A walk that broke off leaves the list empty, so a caller cannot mistake part of a subtree
    // for the whole.
    if (ok)
        ids = quoted.join(QLatin1Char(','));
}

bool CascadeTreeSel(controls::DataTreeList *tree)
{
    QTreeWidgetItem *start = tree ? tree->focusedNode() : nullptr;
    platform::MemDataSet *ds = tree ? tree->dataSet() : nullptr;
    if (!start || !ds)
        return fail("CascadeTreeSel", QStringLiteral("the tree has no focused row"));
    PaintingSuspended suspended(tree->parentWidget() ? tree->parentWidget() : tree);
    const platform::DataSetState state = ds->state();
    // A pending edit is saved first, so the value read below is the stored one. The error text is
    // fetched before cancel() so that it describes the failed post.
    if ((state == platform::DataSetState::Edit || state == platform::DataSetState::Insert) && !ds->post()) {
        const QString reason = ds->errorString();
        ds->cancel();
        return fail("CascadeTreeSel", reason);
    }
    if (!tree->focusNode(start))
        return fail("CascadeTreeSel", QStringLiteral("row %1 cannot be made current").arg(tree->nodeId(start)));
    const platform::Field sel = ds->fieldByName(QLatin1String(TreeSelField));
    if (!sel.isValid())
        return fail("CascadeTreeSel", QStringLiteral("the tree's rows have no Sel field"));
    // Value and ID are taken now because the walk moves the current row away from the start.
    const int value = sel.asInteger();
    const QString startId = tree->nodeId(start);
    const bool ok = walkSubtree(tree, start, "CascadeTreeSel", [&](QTreeWidgetItem *) {
        if (ds->edit() && ds->setValue(QLatin1String(TreeSelField), value) && ds->post())
            return true;
        const QString reason = ds->errorString();
        ds->cancel();
        return fail("CascadeTreeSel", reason);
    });
    // The start row is focused again even after a failed walk. If the walk has already logged its
    // reason, the && skips a second entry; otherwise this failure is logged and false returned.
    if (!tree->focusId(startId))
        return ok && fail("CascadeTreeSel", QStringLiteral("row %1 cannot be made current again").arg(startId));
    return ok;
}
