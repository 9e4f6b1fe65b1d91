/*
 * Turns the flat rows of a data set into a tree by matching parent keys to keys, and keeps focus
 * and check boxes in step with the rows in both directions. A rebuild makes the nodes and the key
 * index m_nodes; a later change of one row refills its node or, if the node has to move, rebuilds
 * the tree. Changes the code makes itself run with m_syncing set, so the handlers for user actions
 * do not send them back. Since row numbers shift, a node finds its row by key through rowOf. A
 * separate child widget paints the indicator strip in the viewport's left margin.
 */
#include "controls/DataTreeList.h"

#include "platform/MemDataSet.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace controls {

using platform::MemDataSet;

namespace {

constexpr int IdRole = Qt::UserRole;
constexpr int ParentRole = Qt::UserRole + 1;
// The row the node was built from; checked against the key before use, since sorting
// or filtering may have moved the rows since.
constexpr int RowHintRole = Qt::UserRole + 2;

// Restores a flag when the scope ends, also on early returns.
class SyncFlagGuard
{
public:
    explicit SyncFlagGuard(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~SyncFlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    // The value found on entry is put back, not false, so a guard nested in another leaves the
    // flag set until the outer one ends.
    bool m_old;
};

// Climbs from node to its top-level ancestor. rebuild asks this before it attaches a node, as
// hanging a node under its own descendant would close a loop that no walk over the tree could
// leave.
bool isAncestorOrSelf(const QTreeWidgetItem *candidate, const QTreeWidgetItem *node)
{
    for (const QTreeWidgetItem *p = node; p; p = p->parent()) {
        if (p == candidate)
            return true;
    }
    return false;
}

} // namespace

namespace {

// Paints a header cell beside every visible node and a triangle at the focused one.
class TreeIndicator : public QWidget
{
public:
    explicit TreeIndicator(DataTreeList *tree)
        : QWidget(tree)
        , m_tree(tree)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int top = 0; // the strip starts where the viewport does
        for (QTreeWidgetItem *node = m_tree->firstNode(); node; node = m_tree->nextNode(node)) {
            const QRect item = m_tree->visualItemRect(node);
            // Nodes under a collapsed parent have no valid rectangle, and scrolled-out ones lie
            // above 0 or below the viewport's height.
            if (!item.isValid() || item.bottom() < 0 || item.top() > m_tree->viewport()->height())
                continue;
            QStyleOptionHeader cell;
            cell.initFrom(this);
            // The item's rectangle is in viewport coordinates; they fit here unchanged because
            // placeIndicator gives the strip the viewport's top and height.
            cell.rect = QRect(0, top + item.top(), width(), item.height());
            style()->drawControl(QStyle::CE_Header, &cell, &painter, this);
            if (node == m_tree->currentItem()) {
                const QPoint c = cell.rect.center();
                painter.setPen(Qt::NoPen);
                painter.setBrush(palette().color(QPalette::WindowText));
                // Points right, around the cell's centre: in a cell 12 wide and 20 high at y 40
                // the centre is (5, 49) and the corners are (3, 45), (7, 49) and (3, 53).
                painter.drawPolygon(QPolygon({c + QPoint(-2, -4), c + QPoint(2, 0), c + QPoint(-2, 4)}));
            }
        }
    }

private:
    DataTreeList *m_tree;
};

} // namespace

DataTreeList::DataTreeList(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(false);
    // The flag breaks the echo: without it, a focus set from the data set's current row would go
    // straight back to the data set as a row change.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (!m_syncing)
            syncRowToFocus(current);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int column) {
        if (!m_syncing)
            writeCheck(node, column);
    });
    const auto repaintIndicator = [this] {
        if (m_indicator)
            m_indicator->update();
    };
    connect(this, &QTreeWidget::currentItemChanged, this, repaintIndicator);
    connect(this, &QTreeWidget::itemExpanded, this, repaintIndicator);
    connect(this, &QTreeWidget::itemCollapsed, this, repaintIndicator);
}

void DataTreeList::setIndicatorWidth(int width)
{
    m_indicatorWidth = qMax(0, width);
    if (!m_indicator)
        m_indicator = new TreeIndicator(this);
    m_indicator->setVisible(m_indicatorWidth > 0);
    // Run at once so that the margin changes with the width; at 0 only the base class's part runs,
    // which sets the margins without the strip.
    updateGeometries();
    placeIndicator();
}

void DataTreeList::updateGeometries()
{
    QTreeWidget::updateGeometries(); // sets the top margin for the header
    if (m_indicatorWidth <= 0)
        return;
    const int headerHeight = isHeaderHidden() ? 0 : header()->sizeHint().height();
    // Must follow the base call, which sets the viewport margins itself and would drop the left
    // one. The header is then moved to line up with the shifted viewport.
    setViewportMargins(m_indicatorWidth, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header()->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    placeIndicator();
}

void DataTreeList::placeIndicator()
{
    if (!m_indicator)
        return;
    const QRect area = viewport()->geometry();
    m_indicator->setGeometry(area.left() - m_indicatorWidth, area.top(), m_indicatorWidth, area.height());
    m_indicator->update();
}

void DataTreeList::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    placeIndicator();
}

void DataTreeList::scrollContentsBy(int dx, int dy)
{
    // The strip lies outside the viewport, so its cells do not scroll along and have to be painted
    // again at the new positions.
    QTreeWidget::scrollContentsBy(dx, dy);
    if (m_indicator)
        m_indicator->update();
}

void DataTreeList::setDataSet(MemDataSet *dataSet)
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        auto reset = [this] { rebuild(); };
        // Inserting or removing a row shifts the numbers of the rows after it and may give or take
        // a parent, so these signals rebuild instead of patching single nodes.
        m_connections << connect(dataSet, &MemDataSet::contentReset, this, reset)
                      << connect(dataSet, &MemDataSet::rowInserted, this, reset)
                      << connect(dataSet, &MemDataSet::rowRemoved, this, reset)
                      << connect(dataSet, &MemDataSet::rowChanged, this, [this](int row) { refreshRow(row); })
                      << connect(dataSet, &MemDataSet::currentChanged, this, [this](int row) {
                             if (!m_syncing)
                                 syncFocusToRow(row);
                         });
    }
    rebuild();
}

void DataTreeList::setKeyFields(const QString &keyField, const QString &parentField)
{
    m_keyField = keyField;
    m_parentField = parentField;
    rebuild();
}

void DataTreeList::setDisplayFields(const QStringList &fields)
{
    m_displayFields = fields;
    setColumnCount(qMax(1, int(fields.size())));
    setHeaderLabels(fields);
    rebuild();
}

void DataTreeList::setCheckField(const QString &field)
{
    m_checkField = field;
    rebuild();
}

void DataTreeList::rebuild()
{
    SyncFlagGuard guard(m_syncing);
    // Remembered as a key, since clear() deletes the nodes and a pointer would dangle.
    const QString focusedId = currentItem() ? nodeId(currentItem()) : QString();
    clear();
    m_nodes.clear();
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    const int keyCol = m_dataSet->findField(m_keyField);
    if (keyCol < 0)
        return;
    const int parentCol = m_dataSet->findField(m_parentField);
    const int rows = m_dataSet->recordCount();
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        auto *node = new QTreeWidgetItem;
        const QString id = m_dataSet->valueAt(row, keyCol).toString();
        node->setData(0, IdRole, id);
        node->setData(0, ParentRole, parentCol >= 0 ? m_dataSet->valueAt(row, parentCol).toString() : QString());
        fillNode(node, row);
        // The first row with a key owns it in the index. A later duplicate still gets a node, but
        // children and lookups by key go to the first.
        if (!m_nodes.contains(id))
            m_nodes.insert(id, node);
        nodes << node;
    }
    QList<QTreeWidgetItem *> tops;
    // A second pass, because a parent's row may come after its child's. In a loop the row handled
    // last stays on top: with A under B and B under A, A is hung under B first, then B is found
    // above A and becomes top-level.
    for (QTreeWidgetItem *node : std::as_const(nodes)) {
        QTreeWidgetItem *parent = m_nodes.value(node->data(0, ParentRole).toString());
        // A parent inside the node's own subtree would make a loop: such a node stays on top.
        if (parent && !isAncestorOrSelf(node, parent))
            parent->addChild(node);
        else
            tops << node;
    }
    addTopLevelItems(tops);
    // Expansion belongs to the view, so the nodes must be in the tree first. Branches the user had
    // collapsed open again on each rebuild.
    expandAll();
    // The node focused before wins if its key is still there; otherwise the data set's current row
    // decides.
    QTreeWidgetItem *focus = m_nodes.value(focusedId);
    if (!focus && m_dataSet->recNo() >= 0)
        focus = m_nodes.value(m_dataSet->valueAt(m_dataSet->recNo(), keyCol).toString());
    if (focus)
        setCurrentItem(focus);
}

QTreeWidgetItem *DataTreeList::nextNode(QTreeWidgetItem *node) const
{
    if (!node)
        return nullptr;
    if (node->childCount() > 0)
        return node->child(0);
    // Climbs until some ancestor has a next sibling. With A holding B and C, followed by D, the
    // walk goes A, B, C, D: from C it climbs to A, whose next sibling is D, and from D it finds
    // none and ends with null.
    for (QTreeWidgetItem *n = node; n;) {
        QTreeWidgetItem *parent = n->parent();
        const int index = parent ? parent->indexOfChild(n) : indexOfTopLevelItem(n);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        if (index >= 0 && index + 1 < count)
            return parent ? parent->child(index + 1) : topLevelItem(index + 1);
        n = parent;
    }
    return nullptr;
}

QString DataTreeList::nodeId(const QTreeWidgetItem *node) const
{
    return node ? node->data(0, IdRole).toString() : QString();
}

QString DataTreeList::parentIdOf(const QTreeWidgetItem *node) const
{
    return node ? node->data(0, ParentRole).toString() : QString();
}

bool DataTreeList::focusNode(QTreeWidgetItem *node)
{
    if (!node || node->treeWidget() != this || !m_dataSet)
        return false;
    {
        SyncFlagGuard guard(m_syncing);
        setCurrentItem(node);
    }
    const int row = rowOf(node);
    if (row < 0)
        return false;
    if (m_dataSet->recNo() != row) {
        SyncFlagGuard guard(m_syncing);
        if (!m_dataSet->setRecNo(row))
            return false;
    }
    // Compared once more after the move, so that true means the data set really stands on this
    // row.
    return m_dataSet->recNo() == row;
}

void DataTreeList::syncRowToFocus(QTreeWidgetItem *node)
{
    const int row = rowOf(node);
    // A row of 0 or more also proves that the data set exists, since rowOf gives -1 without one.
    if (row >= 0 && m_dataSet->recNo() != row) {
        SyncFlagGuard guard(m_syncing);
        m_dataSet->setRecNo(row);
    }
}

void DataTreeList::syncFocusToRow(int row)
{
    if (!m_dataSet || row < 0)
        return;
    const int keyCol = m_dataSet->findField(m_keyField);
    QTreeWidgetItem *node = m_nodes.value(m_dataSet->valueAt(row, keyCol).toString());
    // When no node has the row's key, the focus stays where it was.
    if (node && node != currentItem()) {
        SyncFlagGuard guard(m_syncing);
        setCurrentItem(node);
    }
}

void DataTreeList::refreshRow(int row)
{
    if (!m_dataSet || row < 0 || row >= m_dataSet->recordCount())
        return;
    const int keyCol = m_dataSet->findField(m_keyField);
    const int parentCol = m_dataSet->findField(m_parentField);
    // Looked up by the key the row has now: a changed key finds no node, which leads to the
    // rebuild below.
    QTreeWidgetItem *node = m_nodes.value(m_dataSet->valueAt(row, keyCol).toString());
    const QString parentId = parentCol >= 0 ? m_dataSet->valueAt(row, parentCol).toString() : QString();
    // A changed key or parent moves the node: only a rebuild puts it in its place.
    if (!node || parentIdOf(node) != parentId) {
        rebuild();
        return;
    }
    SyncFlagGuard guard(m_syncing);
    fillNode(node, row);
}

void DataTreeList::fillNode(QTreeWidgetItem *node, int row)
{
    // Fresh on every fill, so rowOf usually finds the row without a search.
    node->setData(0, RowHintRole, row);
    const QStringList shown = m_displayFields.isEmpty() ? QStringList {m_keyField} : m_displayFields;
    for (int c = 0; c < shown.size(); ++c)
        node->setText(c, m_dataSet->valueAt(row, m_dataSet->findField(shown[c])).toString());
    const int checkCol = m_checkField.isEmpty() ? -1 : m_dataSet->findField(m_checkField);
    if (checkCol >= 0) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        // Any value but 0 counts as checked, so 2 shows a check mark, and it stays 2 until the
        // user clicks.
        node->setCheckState(0, m_dataSet->valueAt(row, checkCol).toInt() != 0 ? Qt::Checked : Qt::Unchecked);
    }
}

void DataTreeList::writeCheck(QTreeWidgetItem *node, int column)
{
    if (column != 0 || m_checkField.isEmpty() || !m_dataSet)
        return;
    const int row = rowOf(node);
    // Read before focusNode moves the current row, because a refill from the data set during the
    // move would put the stored state back.
    const int value = node->checkState(0) == Qt::Checked ? 1 : 0;
    if (row < 0 || !focusNode(node))
        return;
    // itemChanged also reports changes other than the check mark, such as a new text; they end
    // here without opening an edit.
    if (m_dataSet->fieldByName(m_checkField).asInteger() == value)
        return;
    // The steps stop at the first failure; the edit is then cancelled and the node refilled, so
    // the box shows the stored value again.
    if (!m_dataSet->edit() || !m_dataSet->setValue(m_checkField, value) || !m_dataSet->post()) {
        m_dataSet->cancel();
        SyncFlagGuard guard(m_syncing);
        fillNode(node, row);
    }
}

int DataTreeList::rowOf(const QTreeWidgetItem *node) const
{
    if (!node || !m_dataSet)
        return -1;
    const int keyCol = m_dataSet->findField(m_keyField);
    if (keyCol < 0)
        return -1;
    const QString id = nodeId(node);
    const int hint = node->data(0, RowHintRole).toInt();
    // The hint counts only while its row still has the node's key. After a sort, row 5 may hold
    // another key, and the search below finds the new place or gives -1 if the row is gone.
    if (hint >= 0 && hint < m_dataSet->recordCount() && m_dataSet->valueAt(hint, keyCol).toString() == id)
        return hint;
    for (int row = 0; row < m_dataSet->recordCount(); ++row) {
        if (m_dataSet->valueAt(row, keyCol).toString() == id)
            return row;
    }
    return -1;
}

} // namespace controls
