/*
 * Joins the model, the table, its headers, the edit strips and the footer into one grid, and keeps
 * it in step with a MemDataSet. A change of current row travels both ways between the table and
 * the data set, and m_syncing stops each from answering the other. The user's selection is
 * remembered by data row outside Qt's selection model, because a sort or filter resets the model
 * and empties that one; rowsRebuilt then puts selection, current row and detail grids back. Column
 * order and visibility live in the header, while the model keeps the stored widths that automatic
 * fitting works from. Detail grids are further GridViews laid over the table's viewport by hand.
 */
#include "controls/GridView.h"

#include "controls/DisplayFormat.h"
#include "controls/GridModel.h"
#include "controls/GridParts.h"
#include "platform/DataSource.h"

#include <QDesktopServices>
#include <QEvent>
#include <QItemSelection>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace controls {

using platform::MemDataSet;
using platform::Value;

namespace {

// Restores a flag when the scope ends, also on early returns.
class FlagGuard
{
public:
    // Keeps the flag's former value instead of assuming false, so guards may nest: when
    // rowsRebuilt runs inside syncFromDataSet, its guard ends with m_syncing still set for the
    // outer one.
    explicit FlagGuard(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

// The most rows a detail grid is given height for; longer ones scroll inside their own table.
constexpr int DetailRowsShown = 8;

} // namespace

GridView::GridView(QWidget *parent)
    : QWidget(parent)
    , m_model(new GridModel(this))
    , m_table(new GridTable(this))
    , m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    m_header = new GridHeader(m_table);
    m_table->setHorizontalHeader(m_header);
    m_indicator = new IndicatorHeader(m_table);
    m_indicator->setGridModel(m_model);
    m_table->setVerticalHeader(m_indicator);
    m_table->setGridModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    m_indicator->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    // Turning sorting on sorts at once by the indicated section. With the indicator at -1, no
    // column is named and the rows keep the data set's order.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    // The columns and detail grids depend on the viewport's size, whose changes are seen in
    // eventFilter.
    m_table->viewport()->installEventFilter(this);

    m_strips = new QWidget;
    auto *stripLayout = new QVBoxLayout(m_strips);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    m_filterRow = new EditorStrip(m_table, QStringLiteral("filter"), m_strips);
    m_newItemRow = new EditorStrip(m_table, QStringLiteral("newItem"), m_strips);
    stripLayout->addWidget(m_filterRow);
    stripLayout->addWidget(m_newItemRow);
    m_filterRow->hide();
    m_newItemRow->hide();

    m_footer = new GridFooter(m_table, m_model, this);
    m_footer->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addWidget(m_footer);
    setIndicatorWidth(30);
    setReadOnly(false);

    // The table creates its selection model when it is given a model, so this must follow
    // setGridModel.
    QItemSelectionModel *selection = m_table->selectionModel();
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this] { syncToDataSet(); });
    connect(selection, &QItemSelectionModel::selectionChanged, this, &GridView::recordSelection);
    connect(m_model, &GridModel::rowsRebuilt, this, &GridView::rowsRebuilt);
    connect(m_model, &GridModel::summariesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GridView::placeDetailGrids);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &GridView::placeDetailGrids);
    // The strips, footer and detail grids are not moved by Qt's layout when sections change or the
    // table scrolls sideways, so each of the signals below runs this.
    auto relayout = [this] {
        m_filterRow->place();
        m_newItemRow->place();
        m_footer->update();
        placeDetailGrids();
    };
    connect(m_header, &QHeaderView::sectionResized, this, relayout);
    connect(m_header, &QHeaderView::sectionMoved, this, relayout);
    connect(m_header, &QHeaderView::geometriesChanged, this, relayout);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, relayout);
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridView::placeDetailGrids);
    connect(m_table, &GridTable::groupRowClicked, this,
        [this](int row) { m_model->setGroupExpanded(row, !m_model->isGroupExpanded(row)); });
    // A click on a row number opens or closes that master row. Group and detail rows have no data
    // row and are passed over.
    connect(m_indicator, &QHeaderView::sectionClicked, this, [this](int row) {
        const int dataRow = m_model->dataRowAt(row);
        if (m_model->detailEnabled() && dataRow >= 0)
            setMasterExpanded(dataRow, !m_model->isMasterExpanded(dataRow));
    });
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const int dataRow = m_model->dataRowAt(index.row());
        if (dataRow >= 0 && m_model->column(index.column()).editor == EditorKind::Url)
            openUrlAt(dataRow, index.column());
    });
    // Typing filters at once: the column and text go straight to the model, whose rebuild then
    // comes back through rowsRebuilt.
    connect(m_filterRow, &EditorStrip::textEdited, m_model, &GridModel::setFilterText);
    connect(m_newItemRow, &EditorStrip::returnPressed, this, &GridView::appendNewItem);
}

GridView::~GridView()
{
    // QWidget's destructor, which runs after this one, hides and deletes the children, and
    // they signal as they go (the header's geometriesChanged, the scroll bars): no slot of
    // this grid may run on what is left of it by then.
    const QObject *children[] = {m_header, m_indicator, m_table->horizontalScrollBar(), m_table->verticalScrollBar(),
        m_table, m_table->selectionModel(), m_filterRow, m_newItemRow, m_model};
    for (const QObject *child : children) {
        if (child)
            disconnect(child, nullptr, this, nullptr);
    }
    m_table->viewport()->removeEventFilter(this);
}

void GridView::commitEdit()
{
    m_table->commitOpenEditor();
}

// Follows a source that may switch data sets. The old source is disconnected first, so that its
// later resets cannot bring its data set back.
void GridView::setDataSource(platform::DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            // A reset with the same data set needs no new binding, and binding again would throw
            // the selection away.
            if (m_source && m_source->dataSet() != m_ds)
                setDataSet(m_source->dataSet());
        });
    }
    setDataSet(source ? source->dataSet() : nullptr);
}

// Selection entries are row numbers of one data set, so they are dropped on a change. The model is
// set last, since its rebuild reaches rowsRebuilt, which reads m_ds and the selection.
void GridView::setDataSet(MemDataSet *dataSet)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    m_selection.clear();
    if (dataSet) {
        // Connected before the model is: the rows renumber, so the selection must be
        // forgotten before the model's rebuild restores it.
        auto forget = [this] { m_selection.clear(); };
        m_connections << connect(dataSet, &MemDataSet::contentReset, this, forget)
                      << connect(dataSet, &MemDataSet::rowInserted, this, forget)
                      << connect(dataSet, &MemDataSet::rowRemoved, this, forget)
                      << connect(dataSet, &MemDataSet::currentChanged, this, [this](int row) { syncFromDataSet(row); });
    }
    m_model->setDataSet(dataSet);
}

MemDataSet *GridView::dataSet() const
{
    return m_ds;
}

QTableView *GridView::table() const
{
    return m_table;
}

// ---- columns ----

int GridView::addColumn(const GridColumn &column)
{
    const int index = m_model->addColumn(column);
    applyHeaderState(index);
    m_filterRow->rebuild();
    m_newItemRow->rebuild();
    m_footer->setVisible(m_footerWanted || m_model->hasSummaries());
    return index;
}

// The number of columns stays the same, so the strips keep their edits and texts. The footer is
// checked again because the new column may have gained or lost a summary.
void GridView::setColumn(int column, const GridColumn &value)
{
    m_model->setColumn(column, value);
    applyHeaderState(column);
    m_footer->setVisible(m_footerWanted || m_model->hasSummaries());
}

void GridView::removeColumn(int column)
{
    m_model->removeColumnAt(column);
    m_filterRow->rebuild();
    m_newItemRow->rebuild();
}

void GridView::clearColumns()
{
    m_model->clearColumns();
    m_filterRow->rebuild();
    m_newItemRow->rebuild();
    m_footer->setVisible(m_footerWanted);
}

int GridView::columnCount() const
{
    return m_model->columnCount();
}

// Returns a copy that carries the header's live state. A hidden section reports size 0, so its
// stored width is left as it is.
GridColumn GridView::column(int column) const
{
    GridColumn c = m_model->column(column);
    c.visible = !m_header->isSectionHidden(column);
    if (c.visible && !m_autoWidth) // fitted sections are not the column's own width
        c.width = m_header->sectionSize(column);
    return c;
}

int GridView::findColumn(const QString &fieldName) const
{
    return m_model->findColumn(fieldName);
}

// Pushes the model's width and visibility into the header, then fits again, since one column's
// change alters the share of the others.
void GridView::applyHeaderState(int column)
{
    const GridColumn &c = m_model->column(column);
    m_header->resizeSection(column, c.width);
    m_header->setSectionHidden(column, !c.visible);
    fitColumns();
}

// Fitted columns fill the viewport, so the horizontal scroll bar is switched off. Turning fitting
// off puts back the stored widths, which fitColumns never overwrites.
void GridView::setColumnAutoWidth(bool on)
{
    m_autoWidth = on;
    m_table->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (on) {
        fitColumns();
    } else {
        for (int i = 0; i < columnCount(); ++i)
            if (isColumnVisible(i))
                m_header->resizeSection(i, m_model->column(i).width);
    }
}

// Shares the viewport among the visible columns in proportion to their stored widths. Three
// columns of equal width in 100 pixels get their right edges at 33, 66 and 100, so the widths are
// 33, 33 and 34.
void GridView::fitColumns()
{
    const int available = m_table->viewport()->width();
    // Resizing sections can bring this method back through the viewport's resize event; m_fitting
    // ends that loop. Before the first layout the width may be 0, and there is nothing to share.
    if (!m_autoWidth || m_fitting || available <= 0)
        return;
    QList<int> shown; // in the order the user sees them
    qint64 total = 0;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (logical >= 0 && logical < columnCount() && isColumnVisible(logical)) {
            shown << logical;
            // Counting a width below 1 as 1 keeps the total above zero for the division.
            total += qMax(1, m_model->column(logical).width);
        }
    }
    if (shown.isEmpty())
        return;
    m_fitting = true;
    int used = 0;
    qint64 before = 0;
    for (int i = 0; i < shown.size(); ++i) {
        before += qMax(1, m_model->column(shown[i]).width);
        // Rounding the running edge keeps the last column flush with the right border.
        const int edge = i + 1 == shown.size() ? available : int(before * available / total);
        m_header->resizeSection(shown[i], qMax(1, edge - used));
        used = edge;
    }
    m_fitting = false;
}

void GridView::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    m_header->setSectionHidden(column, !visible);
    m_model->setColumnLayout(column, 0, visible);
    fitColumns();
}

bool GridView::isColumnVisible(int column) const
{
    return column >= 0 && column < columnCount() && !m_header->isSectionHidden(column);
}

void GridView::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    // With automatic widths on, the number acts as a weight: fitColumns rescales the section right
    // after it is set.
    m_model->setColumnLayout(column, width, isColumnVisible(column));
    if (isColumnVisible(column))
        m_header->resizeSection(column, width);
    fitColumns();
}

int GridView::columnWidth(int column) const
{
    return column >= 0 && column < columnCount() ? this->column(column).width : 0;
}

void GridView::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= columnCount())
        return;
    // Starts from the live copy, since the model replaces the whole column: the width and
    // visibility on screen go back in with the new caption.
    GridColumn c = this->column(column);
    c.caption = caption;
    m_model->setColumn(column, c);
}

void GridView::setColumnPosition(int column, int position)
{
    if (column < 0 || column >= columnCount())
        return;
    // The position counts all sections, hidden ones included, and is clamped: 10 in a grid of four
    // columns means 3.
    m_header->moveSection(m_header->visualIndex(column), qBound(0, position, columnCount() - 1));
}

int GridView::columnPosition(int column) const
{
    return m_header->visualIndex(column);
}

// The column's place among the visible ones only. In the order C, A (hidden), B, the answer for B
// is 1, while columnPosition gives 2.
int GridView::visibleIndex(int column) const
{
    if (!isColumnVisible(column))
        return -1;
    int n = 0;
    for (int c = 0; c < columnCount(); ++c)
        n += isColumnVisible(c) && m_header->visualIndex(c) < m_header->visualIndex(column);
    return n;
}

// ---- order, grouping, current row ----

void GridView::sortBy(int column, Qt::SortOrder order)
{
    m_header->setSortIndicator(column, order); // sorts the model through the view
    // With sorting enabled the table already sorts when the indicator changes; a direct call is
    // needed only when nothing listens to it.
    if (!m_table->isSortingEnabled())
        m_model->sortBy(column, order);
}

void GridView::setGroupColumns(const QList<int> &columns)
{
    m_model->setGroupColumns(columns);
}

void GridView::setAllGroupsExpanded(bool expanded)
{
    m_model->setAllGroupsExpanded(expanded);
}

// Gives -1 with no current cell and also on a group or detail row, which callers treat as "no data
// row chosen".
int GridView::currentDataRow() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? m_model->dataRowAt(current.row()) : -1;
}

// Puts back what a rebuild of the model's rows undoes. Detail grids are keyed by data row and so
// survive a sort; only those whose master row is closed, or which are already gone, are removed.
void GridView::rowsRebuilt()
{
    for (auto it = m_detailGrids.begin(); it != m_detailGrids.end();) {
        if (!it.value() || !m_model->isMasterExpanded(it.key())) {
            delete it.value();
            it = m_detailGrids.erase(it);
        } else {
            ++it;
        }
    }
    // Spans are held by display row, and those numbers now belong to other rows; placeDetailGrids
    // sets them afresh.
    m_table->clearSpans();
    restoreSelection();
    if (m_ds && m_ds->recNo() >= 0) {
        FlagGuard guard(m_syncing);
        // No reveal here: collapsing the group that holds the current row leads to this method,
        // and revealing would open it again at once.
        const int row = m_model->displayRowOf(m_ds->recNo());
        if (row >= 0) {
            const QModelIndex current = m_table->currentIndex();
            const int column = current.isValid() ? current.column() : m_header->logicalIndex(0);
            m_table->selectionModel()->setCurrentIndex(m_model->index(row, qMax(0, column)),
                m_table->selectionMode() == QAbstractItemView::SingleSelection
                    ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                    : QItemSelectionModel::NoUpdate);
        }
    }
    m_footer->update();
    placeDetailGrids();
}

// Shows the data set's current row in the table, opening collapsed groups around it and keeping
// the focused column. A row that the filter leaves out has no display row, and the table stays
// where it is.
void GridView::syncFromDataSet(int dataRow)
{
    if (m_syncing || dataRow < 0)
        return;
    FlagGuard guard(m_syncing);
    const int row = m_model->displayRowOf(dataRow, true);
    if (row < 0)
        return;
    const QModelIndex current = m_table->currentIndex();
    int column = current.isValid() ? current.column() : m_header->logicalIndex(0);
    const QModelIndex target = m_model->index(row, qMax(0, column));
    // In a multi-select list the cursor may walk the rows (a form reading them) without
    // dropping what the user selected.
    m_table->selectionModel()->setCurrentIndex(target,
        m_table->selectionMode() == QAbstractItemView::SingleSelection
            ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
            : QItemSelectionModel::NoUpdate);
    m_table->scrollTo(target);
}

// Carries the table's current row to the data set. Moving onto a group or detail row leaves the
// data set where it is.
void GridView::syncToDataSet()
{
    if (m_syncing || !m_ds)
        return;
    const int dataRow = currentDataRow();
    if (dataRow < 0 || m_ds->recNo() == dataRow)
        return;
    {
        // The block ends before the check below on purpose: syncFromDataSet returns at once while
        // m_syncing is set, so the table could not go back to the old row.
        FlagGuard guard(m_syncing);
        m_ds->setRecNo(dataRow);
    }
    // A pending edit that cannot post keeps the cursor where it was: show that row again.
    if (m_ds->recNo() != dataRow)
        syncFromDataSet(m_ds->recNo());
}

// ---- selection ----

void GridView::recordSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    // The indicator draws the numbers of selected rows in bold red, so it must repaint whenever
    // the selection changes.
    m_indicator->viewport()->update();
    // While restoreSelection runs, the rows reported are already recorded, and their numbers must
    // stay as they are.
    if (m_restoring)
        return;
    for (const QItemSelectionRange &range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            m_selection.erase(m_model->dataRowAt(row));
    }
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int dataRow = m_model->dataRowAt(row);
            if (dataRow >= 0 && !m_selection.count(dataRow))
                m_selection[dataRow] = ++m_selectionSeq;
        }
    }
}

// Selects the remembered data rows again at their new display rows. Rows now filtered out or
// inside a collapsed group are skipped but stay remembered, so they return when they can be shown.
void GridView::restoreSelection()
{
    if (m_selection.empty())
        return;
    FlagGuard guard(m_restoring);
    std::vector<int> rows;
    rows.reserve(m_selection.size());
    for (const auto &entry : m_selection) {
        const int row = m_model->displayRowOf(entry.first);
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = qMax(0, columnCount() - 1);
    // Neighbouring rows become one range: display rows 2, 3, 4 and 8 give 2 to 4 and 8 alone. A
    // large selection would otherwise hold one range for each row.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(m_model->index(rows[i], 0), m_model->index(rows[j], lastColumn));
        i = j + 1;
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::Select);
}

// The rows in the order they were picked: choosing 7, then 2, then 5 returns 7, 2, 5. Remembered
// rows that are not on display at the moment are included.
QList<int> GridView::selectedDataRows() const
{
    std::vector<std::pair<quint64, int>> order;
    order.reserve(m_selection.size());
    for (const auto &entry : m_selection)
        order.emplace_back(entry.second, entry.first);
    std::sort(order.begin(), order.end());
    QList<int> rows;
    rows.reserve(qsizetype(order.size()));
    for (const auto &entry : order)
        rows << entry.second;
    return rows;
}

// Table order means ascending row number in the data set (2, 5, 7 for the same picks), not the
// order the grid is sorted in.
QList<int> GridView::selectedDataRowsInTableOrder() const
{
    QList<int> rows = selectedDataRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList GridView::selectedValues(const QString &fieldName, bool tableOrder) const
{
    QStringList values;
    if (!m_ds)
        return values;
    const int field = m_ds->findField(fieldName);
    const QList<int> rows = tableOrder ? selectedDataRowsInTableOrder() : selectedDataRows();
    for (int row : rows)
        values << m_ds->valueAt(row, field).toString();
    return values;
}

// Changes the selection but not the current cell, so the data set's cursor does not move.
// Collapsed groups around the row are opened; a row the filter leaves out is ignored.
void GridView::selectDataRow(int dataRow, bool add)
{
    const int row = m_model->displayRowOf(dataRow, true);
    if (row < 0)
        return;
    const auto flags
        = (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows;
    m_table->selectionModel()->select(m_model->index(row, 0), flags);
}

void GridView::clearSelection()
{
    m_table->selectionModel()->clearSelection();
    // Needed besides the call above, because remembered rows that are not on display are unknown
    // to Qt's selection and would come back with the next rebuild.
    m_selection.clear();
}

void GridView::setMultiSelect(bool on)
{
    // The mode also decides what a moving data set cursor does: in single selection it takes the
    // selection along, in extended selection it leaves it alone.
    m_table->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// ---- options ----

void GridView::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    m_table->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

// A width of 0 hides the indicator. The fixed width also lets IndicatorHeader::sizeHint answer
// without measuring texts, and the footer repaints because its cells begin where the indicator
// ends.
void GridView::setIndicatorWidth(int width)
{
    m_indicator->setVisible(width > 0);
    if (width > 0)
        m_indicator->setFixedWidth(width);
    if (m_footer)
        m_footer->update();
}

void GridView::setFooterVisible(bool visible)
{
    m_footerWanted = visible;
    m_footer->setVisible(visible || m_model->hasSummaries());
}

// Visibility is set before rebuild, which creates edits only for a strip that is not hidden.
void GridView::setFilterRowVisible(bool visible)
{
    m_filterRow->setVisible(visible);
    m_filterRow->rebuild();
    if (!visible) {
        m_filterRow->clearTexts();
        // Hiding the row also ends its filters. Clearing edits by code sends no textEdited, so the
        // model has to be told column by column, or rows would stay filtered with no text to show
        // why.
        for (int c = 0; c < columnCount(); ++c)
            m_model->setFilterText(c, QString());
    }
    updateStrips();
}

void GridView::setNewItemRowVisible(bool visible)
{
    m_newItemRow->setVisible(visible);
    m_newItemRow->rebuild();
    updateStrips();
}

void GridView::setIncrementalSearch(bool on)
{
    m_table->setIncrementalSearch(on);
}

void GridView::updateStrips()
{
    // isHidden asks about the strip's own setting; isVisible would be false for a grid that is not
    // on screen yet.
    const bool any = !m_filterRow->isHidden() || !m_newItemRow->isHidden();
    m_strips->adjustSize();
    m_header->setStrip(any ? m_strips : nullptr);
    // Needed even when the strip widget is unchanged: showing a second row only makes it taller,
    // and setStrip returns early for the same widget. The edits are placed after this, once the
    // header has its new height.
    m_table->refreshGeometries();
    m_filterRow->place();
    m_newItemRow->place();
}

// Adds a row from the texts of the new-item strip as one edit of the data set: append, set the
// fields, post. Blank edits are skipped, so those fields keep what append gave them. The texts are
// cleared only after a successful post, so after a failure the user can correct them and try
// again.
void GridView::appendNewItem()
{
    if (!m_ds)
        return;
    auto fail = [this] {
        // The message is read before cancel, which may change the data set's state, and is sent
        // once the edit has been given up.
        const QString error = m_ds->errorString();
        m_ds->cancel();
        Q_EMIT newItemFailed(error);
    };
    if (!m_ds->append())
        return fail();
    for (int c = 0; c < columnCount(); ++c) {
        const QLineEdit *edit = m_newItemRow->editorAt(c);
        const QString text = edit ? edit->text() : QString();
        if (!text.isEmpty() && !m_ds->setValue(m_model->column(c).fieldName, Value(text)))
            return fail();
    }
    if (!m_ds->post())
        return fail();
    m_newItemRow->clearTexts();
}

void GridView::openUrlAt(int dataRow, int column)
{
    const QString text = m_model->displayText(dataRow, column).trimmed();
    if (text.isEmpty())
        return;
    // Fills in what a typed address leaves out, such as the scheme before a bare host name, so the
    // check below sees the URL that would really be opened. A refused one is reported by signal
    // and never reaches m_opener.
    const QUrl url = QUrl::fromUserInput(text);
    if (isOpenableUrl(url))
        m_opener(url);
    else
        Q_EMIT urlRefused(url);
}

QString GridView::footerText(int column) const
{
    return m_model->footerText(column);
}

// ---- detail level ----

void GridView::setDetail(
    MemDataSet *detail, const QString &masterField, const QString &detailField, const QList<GridColumn> &columns)
{
    m_detailSet = detail;
    m_masterField = masterField;
    m_detailField = detailField;
    m_detailColumns = columns;
    // This comes last because enabling details can lead to placeDetailGrids, which builds grids
    // from the four members set above. A null detail set turns the detail level off.
    m_model->setDetailEnabled(detail != nullptr);
}

void GridView::setMasterExpanded(int dataRow, bool expanded)
{
    m_model->setMasterExpanded(dataRow, expanded);
    // take removes the entry and gives an empty pointer when there was none, which delete accepts.
    // A grid already removed by rowsRebuilt is therefore no problem.
    if (!expanded)
        delete m_detailGrids.take(dataRow).data();
    placeDetailGrids();
}

void GridView::setAllMastersExpanded(bool expanded)
{
    m_model->setAllMastersExpanded(expanded);
}

GridView *GridView::detailGrid(int dataRow) const
{
    return m_detailGrids.value(dataRow);
}

// Builds the grid below one master row, without row indicator and read-only. All detail grids
// share one detail data set, and each narrows it in its own model to the rows whose field equals
// the master's value. That value is read once, when the grid is made.
GridView *GridView::makeDetailGrid(int masterRow)
{
    auto *grid = new GridView(m_table->viewport());
    grid->setReadOnly(true);
    grid->setIndicatorWidth(0);
    grid->setDataSet(m_detailSet);
    for (const GridColumn &c : std::as_const(m_detailColumns))
        grid->addColumn(c);
    grid->model()->setKeyFilter(m_detailField, m_ds->valueAt(masterRow, m_ds->findField(m_masterField)));
    m_detailGrids.insert(masterRow, grid);
    return grid;
}

// Detail grids lie over their spanned rows; they are placed by hand, since index
// widgets would be destroyed by every sort of the master rows.
void GridView::placeDetailGrids()
{
    // Brings every detail row's grid into being and into place. It runs after each scroll, resize
    // or change of rows, so it changes heights and spans only where they differ.
    if (!m_model->detailEnabled() || !m_detailSet || !m_ds)
        return;
    const int rows = m_model->rowCount();
    const int rowHeight = m_indicator->defaultSectionSize();
    for (int row = 0; row < rows; ++row) {
        if (m_model->rowKind(row) != GridModel::RowKind::Detail)
            continue;
        const int master = m_model->masterRowAt(row);
        GridView *grid = m_detailGrids.value(master);
        if (!grid)
            grid = makeDetailGrid(master);
        // Between 1 and 8 rows are given room. With a header of 24 and rows of 22 pixels, 3 detail
        // rows make 24 + 66 + 4 = 94, and 20 rows stop at 24 + 176 + 4 = 204. An empty detail grid
        // still gets one row's height.
        const int shown = qBound(1, grid->model()->rowCount(), DetailRowsShown);
        const int height = grid->m_header->sizeHint().height() + shown * rowHeight + 4;
        if (m_indicator->sectionSize(row) != height)
            m_indicator->resizeSection(row, height);
        if (m_table->columnSpan(row, 0) != qMax(1, columnCount()))
            m_table->setSpan(row, 0, 1, qMax(1, columnCount()));
        // Taken after the height and span are set, since both decide the rectangle. The 16 pixels
        // on the left indent the grid below its master row.
        const QRect rect = m_table->visualRect(m_model->index(row, 0));
        grid->setGeometry(rect.adjusted(16, 1, -1, -1));
        // A grid scrolled out of view is hidden but kept, so its state is still there when it
        // scrolls back in.
        grid->setVisible(rect.intersects(m_table->viewport()->rect()));
    }
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches the resize: the event is passed on to the base class, and the table still
    // handles it.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
        placeDetailGrids();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace controls
