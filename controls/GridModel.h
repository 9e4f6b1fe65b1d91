#pragma once

#include "controls/GridColumn.h"
#include "controls/GridKeys.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <unordered_set>
#include <vector>

namespace controls {

// The rows a grid view shows over a MemDataSet: its visible rows, narrowed by the
// filter row (and a detail grid's key), put in the grid's own order by index vectors
// (the data set's order is left alone), optionally grouped by columns into expandable
// group rows, and with detail rows below expanded master rows. Cells are read only
// when asked for; nothing here walks every row for painting. Sorting, grouping and
// filtering walk the rows once each time they change.
//
// "Data row" always means the data set's visible row number (its recNo); "display
// row" is a row of this model.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class RowKind { Data, Group, Detail };
    static constexpr int DataRowRole = Qt::UserRole + 1; // int: the data row, -1 on other rows

    explicit GridModel(QObject *parent = nullptr);

    void setDataSet(platform::MemDataSet *dataSet);
    platform::MemDataSet *dataSet() const { return m_ds; }

    // Columns.
    int addColumn(const GridColumn &column);
    void setColumn(int column, const GridColumn &value);
    void removeColumnAt(int column);
    void clearColumns();
    const GridColumn &column(int column) const { return m_cols[column]; }
    // Keeps the width and visibility the header shows (no signal: the header already shows them).
    void setColumnLayout(int column, int width, bool visible);
    int findColumn(const QString &fieldName) const; // letter case ignored; -1 when absent

    // Order, grouping and filtering.
    void sortBy(int column, Qt::SortOrder order);
    void clearSort();
    int sortColumn() const { return m_sortCol; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupCols; }
    // Keeps the rows whose shown text contains the text (letter case ignored); empty = all.
    void setFilterText(int column, const QString &text);
    QString filterText(int column) const { return m_filters.value(column); }
    // Keeps only rows whose field equals the value (a detail grid below its master row).
    void setKeyFilter(const QString &fieldName, const platform::Value &value);

    // Group rows.
    void setGroupExpanded(int displayRow, bool expanded);
    void setAllGroupsExpanded(bool expanded);
    int groupLevel(int displayRow) const;
    bool isGroupExpanded(int displayRow) const;

    // Detail rows: an expanded master row is followed by one detail row.
    void setDetailEnabled(bool on);
    bool detailEnabled() const { return m_detail; }
    void setMasterExpanded(int dataRow, bool expanded);
    bool isMasterExpanded(int dataRow) const { return m_expandedMasters.count(dataRow) > 0; }
    void setAllMastersExpanded(bool expanded);

    // Mapping between display and data rows.
    RowKind rowKind(int displayRow) const;
    int dataRowAt(int displayRow) const; // -1 on group rows and out of range
    int masterRowAt(int displayRow) const; // the data row a detail row belongs to
    // The display row of a data row; with reveal, collapsed groups around it are opened.
    int displayRowOf(int dataRow, bool reveal = false);
    // The data rows the grid holds (filters applied), in the grid's order.
    int shownRowCount() const;
    int shownRowAt(int position) const;

    // Every row as an export writes it: all groups open, no detail rows. An entry >= 0
    // is a data row, a negative one a group row whose text exportGroupText gives.
    std::vector<int> exportRows() const;
    QString exportGroupText(int entry) const;

    // Texts as the grid shows them.
    QString displayText(int dataRow, int column) const;
    QString footerText(int column) const;
    double summaryValue(int column) const; // footer summary of every shown row
    bool hasSummaries() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override { sortBy(column, order); }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void rowsRebuilt(); // after every reset of the rows (sort, group, filter, new content)
    void summariesChanged();

private:
    struct Group
    {
        int level = 0;
        int begin = 0; // positions in the shown rows
        int end = 0;
        QString text;
        bool expanded = false;
    };
    struct Entry
    {
        RowKind kind = RowKind::Data;
        int index = 0; // data row, group index, or master data row
    };

    void rebuild();
    void buildOrder();
    void buildGroups();
    void buildDisplay();
    void appendGroup(int group, std::vector<Entry> &out) const;
    void appendRows(int begin, int end, std::vector<Entry> &out) const;
    void dataSetChanged();
    void lookupChanged();
    void lookupValuesChanged();
    bool storedField(int column) const; // a field of the data set's own columns (not a lookup field)
    void rowChanged(int dataRow);
    int fieldOf(int column) const;
    QString lookupText(int column, const platform::Value &key) const;
    // A summary's running figures: the sum and the count of values it holds.
    struct Tally
    {
        platform::ScaledSum sum;
        qint64 count = 0;
        bool valid = false; // a footer tally that must be counted again
    };
    QString summaryText(int column, int begin, int end, const QString &format) const;
    QString summaryText(int column, const Tally &tally, const QString &format) const;
    double summarize(int column, int begin, int end, bool *empty) const;
    double summaryOf(int column, const Tally &tally, bool *empty) const;
    Tally tally(int column, int begin, int end) const;
    void addRecord(int column, int record, Tally &t) const;
    const Tally &footerTally(int column) const;
    void dropFooters();
    bool isShown(int dataRow) const;
    bool writeValue(int dataRow, int column, const platform::Value &value);
    bool direct() const { return m_display.empty() && !m_detail && m_groupCols.isEmpty(); }

    QPointer<platform::MemDataSet> m_ds;
    QList<QMetaObject::Connection> m_connections;
    QList<GridColumn> m_cols;
    std::vector<int> m_fields; // field index per column

    bool m_identity = true; // shown rows are the data set's rows as they stand
    bool m_everyRow = true; // shown rows are all of the data set's rows, in any order
    std::vector<int> m_shown;
    std::vector<Group> m_groups;
    std::vector<GridKeys> m_groupKeys; // from buildOrder to buildGroups
    std::vector<int> m_groupKeyOrder; // sorted position -> position in m_groupKeys
    std::vector<int> m_topGroups;
    std::vector<std::vector<int>> m_childGroups;
    std::vector<Entry> m_display;
    // The footer tallies, kept across edits: a posted edit moves them by the row's old and
    // new values, so that painting the footer never walks the rows.
    mutable std::vector<Tally> m_footer;
    // The row being edited and its stored values as the footer counts them until it is posted.
    int m_editRow = -1;
    std::vector<Tally> m_editTally;
    std::unordered_set<int> m_expandedMasters;

    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<int> m_groupCols;
    QHash<int, QString> m_filters;
    QString m_keyField;
    platform::Value m_keyValue;
    bool m_detail = false;
    bool m_readOnly = false;
    QString m_error;
    mutable QHash<int, QHash<QString, QString>> m_lookupCache;
    QList<QMetaObject::Connection> m_lookupConnections;
};

} // namespace controls
