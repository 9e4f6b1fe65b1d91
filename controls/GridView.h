#pragma once

#include "controls/GridColumn.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <unordered_map>

class QItemSelection;
class QTableView;

namespace platform {
class DataSource;
}

namespace controls {

class EditorStrip;
class GridFooter;
class GridHeader;
class GridModel;
class GridTable;
class IndicatorHeader;

// The data grid of every list, report and edit form: a table view over a MemDataSet
// (usually reached through its DataSource) with the columns the form builds.
// - The focused row and the data set's cursor follow each other both ways, also
//   after the grid was sorted, grouped or filtered.
// - A header click sorts the grid (the data set's own order is left alone).
// - Footer and group summaries, grouping by columns, a filter row and a new-item row,
//   a numbered row indicator, incremental search in the focused column.
// - Multi-row selection gives the selected rows in the order they were selected and
//   in the table's own order.
// - A detail level: a master row opens into a grid of its detail rows.
// Rows are "data rows": the data set's visible row numbers (its recNo).
class GridView : public QWidget
{
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl &)>;

    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setDataSource(platform::DataSource *source); // follows the source's data set
    void setDataSet(platform::MemDataSet *dataSet);
    platform::MemDataSet *dataSet() const;

    // Columns. Positions and visibility are the header's; column() reads them back.
    int addColumn(const GridColumn &column);
    void setColumn(int column, const GridColumn &value);
    void removeColumn(int column);
    void clearColumns();
    int columnCount() const;
    GridColumn column(int column) const;
    int findColumn(const QString &fieldName) const; // letter case ignored; -1 when absent
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setColumnCaption(int column, const QString &caption);
    void setColumnPosition(int column, int position); // 0 = leftmost, hidden columns count
    int columnPosition(int column) const;
    int visibleIndex(int column) const; // among the visible columns; -1 when hidden

    // Order and grouping.
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void setGroupColumns(const QList<int> &columns);
    void setAllGroupsExpanded(bool expanded);

    // The focused row; -1 on group rows and when the grid is empty.
    int currentDataRow() const;
    // Closes the open cell editor, writing what was typed into its row (which is posted),
    // so that a command reading the rows sees the value the user sees. A button that
    // takes no focus leaves the editor open: every such command calls this first.
    void commitEdit();

    // Selection.
    void setMultiSelect(bool on);
    QList<int> selectedDataRows() const; // in the order they were selected
    QList<int> selectedDataRowsInTableOrder() const; // in the data set's row order
    QStringList selectedValues(const QString &fieldName, bool tableOrder = false) const;
    void selectDataRow(int dataRow, bool add = true);
    void clearSelection();

    // Options.
    void setReadOnly(bool readOnly);
    void setIndicatorWidth(int width); // 0 hides the indicator
    // Fitted columns share the view's width in proportion to their own widths, which stay
    // what the style gives and saves; no horizontal scroll bar.
    void setColumnAutoWidth(bool on);
    bool columnAutoWidth() const { return m_autoWidth; }
    void setFooterVisible(bool visible); // also shown when a column has a summary
    void setFilterRowVisible(bool visible);
    void setNewItemRowVisible(bool visible);
    void setIncrementalSearch(bool on);
    // How a URL column opens an address (the desktop's browser or mail program unless set).
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // Detail level: each master row opens into a grid of the detail rows whose
    // detailField equals the master row's masterField.
    void setDetail(platform::MemDataSet *detail, const QString &masterField, const QString &detailField,
        const QList<GridColumn> &columns);
    void setMasterExpanded(int dataRow, bool expanded);
    void setAllMastersExpanded(bool expanded);
    GridView *detailGrid(int dataRow) const; // null while the master row is closed

    QString footerText(int column) const;
    GridModel *model() const { return m_model; }
    QTableView *table() const;
    EditorStrip *filterRow() const { return m_filterRow; }
    EditorStrip *newItemRow() const { return m_newItemRow; }

Q_SIGNALS:
    void urlRefused(const QUrl &url);
    void newItemFailed(const QString &error);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowsRebuilt();
    void syncFromDataSet(int dataRow);
    void syncToDataSet();
    void recordSelection(const QItemSelection &selected, const QItemSelection &deselected);
    void restoreSelection();
    void applyHeaderState(int column);
    void updateStrips();
    void openUrlAt(int dataRow, int column);
    void appendNewItem();
    void placeDetailGrids();
    void fitColumns();
    GridView *makeDetailGrid(int masterRow);

    GridModel *m_model = nullptr;
    GridTable *m_table = nullptr;
    GridHeader *m_header = nullptr;
    IndicatorHeader *m_indicator = nullptr;
    GridFooter *m_footer = nullptr;
    QWidget *m_strips = nullptr;
    EditorStrip *m_filterRow = nullptr;
    EditorStrip *m_newItemRow = nullptr;
    QPointer<platform::DataSource> m_source;
    QPointer<platform::MemDataSet> m_ds;
    QList<QMetaObject::Connection> m_connections;
    bool m_syncing = false;
    bool m_restoring = false;
    bool m_footerWanted = false;
    bool m_autoWidth = false;
    bool m_fitting = false;
    std::unordered_map<int, quint64> m_selection; // data row -> order of selection
    quint64 m_selectionSeq = 0;
    UrlOpener m_opener;

    QPointer<platform::MemDataSet> m_detailSet;
    QString m_masterField;
    QString m_detailField;
    QList<GridColumn> m_detailColumns;
    QHash<int, QPointer<GridView>> m_detailGrids;
};

} // namespace controls
