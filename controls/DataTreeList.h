#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

namespace platform {
class MemDataSet;
}

namespace controls {

using platform::MemDataSet;

// A tree list over the rows of a data set that carry a key (ID) and a parent key (PID):
// one node per visible row, a row whose parent key names no other row (empty, itself,
// unknown, the root value -1) is a top-level node, and so is the row that would close a loop of parents, and children
// keep the data set's row order. The nodes are listed depth-first, so a node's descendants are exactly the nodes that
// follow it before the next node outside its subtree.
//
// The focused node and the data set's current row follow each other. With a check
// field (an integer column such as SEL) the first column carries a check box: checked
// when the value is not 0, and a click writes 1 or 0 to the row.
class DataTreeList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DataTreeList(QWidget *parent = nullptr);

    // Not owned; the tree rebuilds whenever the rows change.
    void setDataSet(MemDataSet *dataSet);
    MemDataSet *dataSet() const { return m_dataSet; }
    void setKeyFields(const QString &keyField, const QString &parentField);
    QString keyField() const { return m_keyField; }
    QString parentField() const { return m_parentField; }
    // The fields shown, one per column (captions are the field names until set otherwise).
    void setDisplayFields(const QStringList &fields);
    void setCheckField(const QString &field);
    QString checkField() const { return m_checkField; }

    void rebuild();

    // A narrow strip left of the nodes marking the focused node, as the grid's row
    // indicator does; 0 hides it.
    void setIndicatorWidth(int width);
    int indicatorWidth() const { return m_indicatorWidth; }

    // Nodes in tree order; null after the last.
    QTreeWidgetItem *firstNode() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    QTreeWidgetItem *nextNode(QTreeWidgetItem *node) const;
    QTreeWidgetItem *focusedNode() const { return currentItem(); }
    QTreeWidgetItem *nodeById(const QString &id) const { return m_nodes.value(id); }
    QString nodeId(const QTreeWidgetItem *node) const;
    QString parentIdOf(const QTreeWidgetItem *node) const;
    // Focuses the node and makes its row the data set's current row; false when the
    // row could not be made current (it left the data set, or an edit could not post).
    bool focusNode(QTreeWidgetItem *node);
    bool focusId(const QString &id) { return focusNode(nodeById(id)); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void placeIndicator();
    void syncRowToFocus(QTreeWidgetItem *node);
    void syncFocusToRow(int row);
    void refreshRow(int row);
    void fillNode(QTreeWidgetItem *node, int row);
    void writeCheck(QTreeWidgetItem *node, int column);
    int rowOf(const QTreeWidgetItem *node) const;

    QPointer<MemDataSet> m_dataSet;
    QString m_keyField = QStringLiteral("ID");
    QString m_parentField = QStringLiteral("PID");
    QString m_checkField;
    QStringList m_displayFields;
    QHash<QString, QTreeWidgetItem *> m_nodes;
    bool m_syncing = false;
    int m_indicatorWidth = 0;
    QWidget *m_indicator = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace controls
