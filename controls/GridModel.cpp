/*
 * Presents a data set to table views as filtered, sorted and grouped rows, with detail rows and
 * summaries. Three numberings are in play: a data row belongs to the data set, a position indexes
 * the filtered and sorted list m_shown, and a display row is what a view asks for and indexes
 * m_display. rebuild() runs buildOrder, buildGroups and buildDisplay in that order, each using
 * what the one before left. With no filter, sort, group or open detail the lists stay empty and
 * the three numbers coincide. Signals of the data set lead to a full rebuild or, for one changed
 * row, to a correction of the footers.
 */
#include "controls/GridModel.h"

#include "controls/DisplayFormat.h"
#include "controls/GridKeys.h"
#include "platform/DateTimeText.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string_view>

namespace controls {

using platform::MemDataSet;
using platform::Value;

namespace {

// Compares as text, so a stored "1" matches a checked value given as the integer 1. A missing
// value matches nothing, not even an empty checked value.
bool sameText(const QVariant &stored, const Value &v)
{
    return v.hasValue() && v.toString() == stored.toString();
}

// The characters a text read as a number may hold besides other scripts' ones: digits,
// signs, the point, the exponent, separators and blanks, and the letters of "nan",
// "inf" and "infinity" in either case. A text with any other ASCII character in it does
// not read as a number.
constexpr std::array<bool, 128> kNumberChars = [] {
    std::array<bool, 128> chars {};
    for (const char c : std::string_view("0123456789+-.,eE \t\n\v\f\rafintyAFINTY"))
        chars[size_t(c)] = true;
    return chars;
}();

// The value of a plain decimal, [+-]digits[.digits] with at most 15 digits and nothing
// else, as the text reads as a number: the digits as a whole number are exact in a
// double, and so is the power of ten, so their one division rounds as reading the
// decimal does. False for any other form (which is read the general way).
bool plainDecimal(QByteArrayView text, double *value)
{
    // Fifteen digits at most means fifteen decimals at most, so the index never passes the last
    // entry.
    static constexpr double kPowers[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    // The sign is kept apart and applied to the finished quotient, so the digits are gathered as a
    // whole number that is not negative.
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (!text.isEmpty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    qint64 whole = 0;
    int digits = 0;
    int decimals = -1; // digits after the point; -1 = no point
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Past 15 digits the text is read the general way, before the digits overflow.
            if (++digits > 15)
                return false;
            whole = whole * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0 && digits > 0) {
            // A point is taken only after a digit and only once, so ".5" and "1.2.3" leave through
            // the branch below and are read the general way.
            decimals = 0;
        } else {
            return false;
        }
    }
    // No digit at all (an empty text, a lone sign) or a point with nothing behind it, as in "5.",
    // is left to the general reading too.
    if (digits == 0 || decimals == 0)
        return false;
    // "-12.50" arrives here as whole 1250 with 2 decimals: 1250 / 100 gives 12.5, and the sign
    // makes it -12.5.
    const double v = double(whole) / kPowers[decimals < 0 ? 0 : decimals];
    *value = negative ? -v : v;
    return true;
}

// A text field's figure as addNumber reads it, taken from the stored UTF-8 without a
// QString where the text is short and ASCII (every number written in digits is): its
// UTF-16 units are then its bytes, read as QString::trimmed().toDouble() reads them.
// A text with an ASCII character no number holds is no figure; any other text goes
// through its value.
bool addText(const platform::ColumnStore &store, int record, int field, platform::ScaledSum *sum)
{
    constexpr qsizetype kLongest = 64;
    QByteArrayView utf8;
    if (record < 0 || !store.textView(record, field, &utf8))
        return false;
    bool ascii = true;
    for (const char c : utf8) {
        const auto b = uchar(c);
        if (b >= 0x80)
            ascii = false;
        else if (!kNumberChars[b])
            return false;
    }
    // The limit is also the size of the buffer below, so this test is what keeps the copy inside
    // it. Longer texts and texts with other scripts' characters take the slower way through a
    // value.
    if (!ascii || utf8.size() > kLongest)
        return addNumber(store, record, field, sum);
    double plain = 0;
    if (plainDecimal(utf8, &plain)) {
        sum->addFigure(plain);
        return true;
    }
    char16_t units[kLongest];
    // One byte becomes one UTF-16 unit, which is right for ASCII only; the test above has made
    // sure of that.
    std::copy(utf8.begin(), utf8.end(), units);
    bool ok = false;
    const double v = QStringView(units, utf8.size()).trimmed().toDouble(&ok);
    if (ok)
        sum->addFigure(v);
    return ok;
}

} // namespace

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

// Passing null detaches the model and leaves it without rows. The old connections go first, so a
// set given twice does not report each change twice.
void GridModel::setDataSet(MemDataSet *dataSet)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    m_editRow = -1;
    if (dataSet) {
        // Insertions and removals shift the data rows behind them, so they take the full rebuild
        // like a reset. A change within one row leaves the numbering alone and has its own slot.
        m_connections << connect(dataSet, &MemDataSet::contentReset, this, &GridModel::dataSetChanged)
                      << connect(dataSet, &MemDataSet::rowInserted, this, &GridModel::dataSetChanged)
                      << connect(dataSet, &MemDataSet::rowRemoved, this, &GridModel::dataSetChanged)
                      << connect(dataSet, &MemDataSet::rowChanged, this, &GridModel::rowChanged)
                      << connect(dataSet, &MemDataSet::lookupValuesChanged, this, &GridModel::lookupValuesChanged)
                      << connect(dataSet, &QObject::destroyed, this, [this] { rebuild(); });
    }
    m_expandedMasters.clear();
    rebuild();
}

int GridModel::addColumn(const GridColumn &column)
{
    beginInsertColumns(QModelIndex(), int(m_cols.size()), int(m_cols.size()));
    const int field = m_ds ? m_ds->findAnyField(column.fieldName) : -1;
    m_cols << column;
    // A field the data set hides starts as a hidden column (a style may show it later).
    if (field >= 0 && !m_ds->isFieldVisible(field))
        m_cols.last().visible = false;
    // m_fields and m_footer run parallel to m_cols, one entry per column under the same index, so
    // all three grow inside the same begin/end pair.
    m_fields.push_back(field);
    m_footer.push_back(Tally());
    m_editRow = -1;
    endInsertColumns();
    lookupChanged();
    return int(m_cols.size()) - 1;
}

// Replaces a column in place without rebuilding: order, filters and groups stay as they were
// computed until the next rebuild. An index out of range is ignored.
void GridModel::setColumn(int column, const GridColumn &value)
{
    if (column < 0 || column >= m_cols.size())
        return;
    m_cols[column] = value;
    m_fields[column] = m_ds ? m_ds->findAnyField(value.fieldName) : -1;
    m_footer[column] = Tally();
    // The tallies kept for a row in edit were taken with the old field and summary kind, so they
    // are given up.
    m_editRow = -1;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    lookupChanged();
    Q_EMIT summariesChanged();
}

void GridModel::setColumnLayout(int column, int width, bool visible)
{
    if (column < 0 || column >= m_cols.size())
        return;
    // A width of zero or less keeps the present one, while the visibility is always taken. No
    // signal tells the views about either.
    if (width > 0)
        m_cols[column].width = width;
    m_cols[column].visible = visible;
}

void GridModel::removeColumnAt(int column)
{
    if (column < 0 || column >= m_cols.size())
        return;
    beginRemoveColumns(QModelIndex(), column, column);
    m_cols.removeAt(column);
    m_fields.erase(m_fields.begin() + column);
    m_footer.erase(m_footer.begin() + column);
    m_editRow = -1;
    endRemoveColumns();
    m_groupCols.removeAll(column);
    // Group columns are held by index, so those behind the removed column move down by one: with
    // groups 1 and 3, removing column 2 leaves 1 and 2.
    for (int &g : m_groupCols)
        g -= g > column ? 1 : 0;
    // The filters are keyed by column index as well; they are all dropped rather than renumbered.
    m_filters.clear();
    // Removing the sort column ends the sorting. The value -1 for "no sort" is never greater than
    // a valid column, so it stays -1.
    m_sortCol = m_sortCol == column ? -1 : m_sortCol - (m_sortCol > column ? 1 : 0);
    rebuild();
}

void GridModel::clearColumns()
{
    beginResetModel();
    m_cols.clear();
    m_fields.clear();
    m_footer.clear();
    m_editRow = -1;
    m_groupCols.clear();
    m_filters.clear();
    m_sortCol = -1;
    endResetModel();
    rebuild();
}

int GridModel::findColumn(const QString &fieldName) const
{
    for (int i = 0; i < m_cols.size(); ++i) {
        if (m_cols[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void GridModel::sortBy(int column, Qt::SortOrder order)
{
    // An index out of range turns sorting off instead of being refused.
    m_sortCol = column >= 0 && column < m_cols.size() ? column : -1;
    m_sortOrder = order;
    rebuild();
}

void GridModel::clearSort()
{
    m_sortCol = -1;
    rebuild();
}

void GridModel::setGroupColumns(const QList<int> &columns)
{
    m_groupCols.clear();
    for (int c : columns) {
        // The place in the list becomes the group level. A column named twice would only give a
        // level that repeats an outer one, so the first mention counts.
        if (c >= 0 && c < m_cols.size() && !m_groupCols.contains(c))
            m_groupCols << c;
    }
    rebuild();
}

void GridModel::setFilterText(int column, const QString &text)
{
    // value() gives an empty text for a column without a filter, so clearing a filter that is not
    // there ends here without a rebuild.
    if (column < 0 || column >= m_cols.size() || m_filters.value(column) == text)
        return;
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, text);
    rebuild();
}

// Limits the rows to those whose field has the given value, on top of the column filters. An empty
// field name switches the limit off.
void GridModel::setKeyFilter(const QString &fieldName, const Value &value)
{
    m_keyField = fieldName;
    m_keyValue = value;
    rebuild();
}

void GridModel::setDetailEnabled(bool on)
{
    m_detail = on;
    m_expandedMasters.clear();
    rebuild();
}

int GridModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[column] : -1;
}

// ---- rows ----

void GridModel::rebuild()
{
    beginResetModel();
    // Fields are looked up again by name, since a reset of the data set may have renumbered them.
    // This must come first, as the three steps below all go through m_fields.
    for (int i = 0; i < m_cols.size(); ++i)
        m_fields[i] = m_ds ? m_ds->findAnyField(m_cols[i].fieldName) : -1;
    buildOrder();
    buildGroups();
    buildDisplay();
    // Footers are only marked stale here; footerTally counts a column when somebody asks for it.
    dropFooters();
    endResetModel();
    Q_EMIT rowsRebuilt();
    Q_EMIT summariesChanged();
}

// Computes the list of data rows to show, in order, and leaves the group columns' keys for
// buildGroups, so it has to run directly before that.
void GridModel::buildOrder()
{
    m_shown.clear();
    m_groupKeys.clear();
    m_groupKeyOrder.clear();
    m_identity = false;
    m_everyRow = false;
    if (!m_ds || !m_ds->isActive())
        return;
    const int n = m_ds->recordCount();
    const int keyField = m_keyField.isEmpty() ? -1 : m_ds->findField(m_keyField);
    const bool filtering = !m_keyField.isEmpty() || !m_filters.isEmpty();
    // Sorting and grouping do not change a total, so only filters clear this flag; footerTally
    // relies on it to take the totals the data set already holds.
    m_everyRow = !filtering;
    if (!filtering && m_sortCol < 0 && m_groupCols.isEmpty()) {
        // Positions equal data rows here, so no list is stored; shownRowAt and shownRowCount
        // answer from this flag.
        m_identity = true;
        return;
    }
    m_shown.reserve(n);
    const QString key = m_keyValue.toString();
    for (int row = 0; row < n; ++row) {
        // Keys are compared as text. A key field the data set does not know hides every row
        // instead of switching the limit off.
        if (!m_keyField.isEmpty() && (keyField < 0 || m_ds->valueAt(row, keyField).toString() != key))
            continue;
        bool keep = true;
        // A row must pass every filter. The text searched is the one the cell shows, so a filter
        // on a formatted number has to match its format.
        for (auto it = m_filters.cbegin(); keep && it != m_filters.cend(); ++it)
            keep = displayText(row, it.key()).contains(it.value(), Qt::CaseInsensitive);
        if (keep)
            m_shown.push_back(row);
    }
    // Group columns sort first, so that equal values end up side by side, and the sort column
    // orders the rows inside the groups. If it is a group column itself, it is not added again and
    // only sets that level's direction.
    QList<int> keyCols = m_groupCols;
    if (m_sortCol >= 0 && !keyCols.contains(m_sortCol))
        keyCols << m_sortCol;
    if (keyCols.isEmpty())
        return;
    std::vector<GridKeys> keys;
    keys.reserve(keyCols.size());
    for (int c : std::as_const(keyCols)) {
        // A lookup column is ordered by the name it shows, not by its key. A field without a
        // column in the store has nothing to read raw, so its shown text serves too.
        if (m_cols[c].editor == EditorKind::Lookup || !storedField(c)) {
            std::vector<QString> texts;
            texts.reserve(m_shown.size());
            for (int row : m_shown)
                texts.push_back(displayText(row, c));
            keys.emplace_back(std::move(texts));
        } else {
            keys.emplace_back(*m_ds, fieldOf(c), m_shown, m_groupCols.contains(c));
        }
    }
    std::vector<int> perm(m_shown.size());
    std::iota(perm.begin(), perm.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // perm holds positions in the unsorted m_shown, which is also how the keys are indexed. The
    // sort is stable, so rows with equal keys keep the data set's order.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
        for (int k = 0; k < keyCols.size(); ++k) {
            int r = keys[k].compare(a, b);
            // Only the sort column is turned around, and by sign rather than by reversing the
            // result, so rows that compare equal keep their order in descending sorts as well.
            if (descending && keyCols[k] == m_sortCol)
                r = -r;
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    std::vector<int> sorted(perm.size());
    for (std::size_t i = 0; i < perm.size(); ++i)
        sorted[i] = m_shown[perm[i]];
    m_shown.swap(sorted);
    // The group columns' keys, read once, split the sorted rows into groups.
    for (int level = 0; level < m_groupCols.size(); ++level) {
        const int c = m_groupCols[level];
        if (m_cols[c].editor == EditorKind::Lookup || !storedField(c))
            break; // grouped by the stored key, sorted by the shown name: read the values
        // keyCols begins with the group columns, so keys[level] belongs to this level. Stopping at
        // the first level without usable keys leaves a gapless run from level 0, which buildGroups
        // tests by count.
        m_groupKeys.push_back(std::move(keys[level]));
    }
    // The keys still follow the order before sorting; the permutation goes along so that position
    // p of the sorted list finds its key at entry perm[p].
    if (!m_groupKeys.empty())
        m_groupKeyOrder = std::move(perm);
}

// Splits the sorted rows into nested groups and composes their heading texts. It relies on m_shown
// being sorted by the group columns, outermost first.
void GridModel::buildGroups()
{
    m_groups.clear();
    m_topGroups.clear();
    m_childGroups.clear();
    // Keys left by buildOrder serve this one split only (a later refresh reads the values).
    const std::vector<GridKeys> groupKeys = std::move(m_groupKeys);
    const std::vector<int> keyOrder = std::move(m_groupKeyOrder);
    m_groupKeys.clear();
    m_groupKeyOrder.clear();
    if (m_groupCols.isEmpty())
        return;
    // Splits [begin, end) into runs of one value of the level's column, then each run
    // by the next level; the rows are already sorted by the group columns.
    std::function<void(int, int, int, std::vector<int> &)> split
        = [&](int level, int begin, int end, std::vector<int> &out) {
              const int col = m_groupCols[level];
              const int field = fieldOf(col);
              const GridKeys *keys = level < int(groupKeys.size()) ? &groupKeys[level] : nullptr;
              int start = begin;
              while (start < end) {
                  int stop = start + 1;
                  if (keys) {
                      while (stop < end && keys->same(keyOrder[stop], keyOrder[start]))
                          ++stop;
                  } else {
                      const Value first = m_ds->valueAt(shownRowAt(start), field);
                      while (stop < end && m_ds->valueAt(shownRowAt(stop), field) == first)
                          ++stop;
                  }
                  Group g;
                  g.level = level;
                  g.begin = start;
                  g.end = stop;
                  // The index is taken before the recursion, so a parent always stands before its
                  // children in m_groups.
                  const int index = int(m_groups.size());
                  m_groups.push_back(g);
                  m_childGroups.emplace_back();
                  out.push_back(index);
                  if (level + 1 < m_groupCols.size()) {
                      // The children are collected in a local list because the recursive call
                      // appends to m_childGroups and may move its storage; a reference into it
                      // would not survive.
                      std::vector<int> children;
                      split(level + 1, start, stop, children);
                      m_childGroups[index] = std::move(children);
                  }
                  start = stop;
              }
          };
    // Rows with the values A/x, A/y, B/x at two levels give the groups A [0,2), A/x [0,1), A/y
    // [1,2), B [2,3) and B/x [2,3), numbered 0 to 4, and the top groups are 0 and 3.
    split(0, 0, shownRowCount(), m_topGroups);
    for (Group &g : m_groups) {
        const int col = m_groupCols[g.level];
        // The rows of a group share the value, so the first row speaks for all. With caption City,
        // value North and two summaries the heading reads "City : North (12 3)".
        QString text = m_cols[col].shownCaption() + QStringLiteral(" : ") + displayText(shownRowAt(g.begin), col);
        QStringList sums;
        for (int c = 0; c < m_cols.size(); ++c) {
            if (m_cols[c].summary != SummaryKind::None)
                sums << summaryText(c, g.begin, g.end, m_cols[c].groupFormat);
        }
        if (!sums.isEmpty())
            text += QStringLiteral(" (") + sums.join(QLatin1Char(' ')) + QLatin1Char(')');
        g.text = text;
    }
}

void GridModel::appendRows(int begin, int end, std::vector<Entry> &out) const
{
    for (int p = begin; p < end; ++p) {
        const int row = shownRowAt(p);
        // A detail line always directly follows its master; setMasterExpanded counts on that when
        // it inserts or removes the line.
        out.push_back({RowKind::Data, row});
        if (m_detail && m_expandedMasters.count(row))
            out.push_back({RowKind::Detail, row});
    }
}

// Appends what lies below a group, not the group's own line, and nothing for a closed one. Only
// the innermost groups bring data rows; the others bring the headings of their subgroups.
void GridModel::appendGroup(int group, std::vector<Entry> &out) const
{
    const Group &g = m_groups[group];
    if (!g.expanded)
        return;
    if (!m_childGroups[group].empty()) {
        for (int child : m_childGroups[group]) {
            out.push_back({RowKind::Group, child});
            appendGroup(child, out);
        }
    } else {
        appendRows(g.begin, g.end, out);
    }
}

void GridModel::buildDisplay()
{
    m_display.clear();
    // An empty list tells the lookups that display rows are the positions themselves, which spares
    // an entry per row in the plain case.
    if (m_groupCols.isEmpty() && (!m_detail || m_expandedMasters.empty()))
        return;
    if (m_groupCols.isEmpty()) {
        m_display.reserve(shownRowCount() + m_expandedMasters.size());
        appendRows(0, shownRowCount(), m_display);
        return;
    }
    for (int g : m_topGroups) {
        m_display.push_back({RowKind::Group, g});
        appendGroup(g, m_display);
    }
}

// Opens or closes one group by inserting or removing just its lines, so the rest of the view keeps
// its rows.
void GridModel::setGroupExpanded(int displayRow, bool expanded)
{
    if (rowKind(displayRow) != RowKind::Group)
        return;
    const int g = m_display[displayRow].index;
    if (m_groups[g].expanded == expanded)
        return;
    std::vector<Entry> children;
    // appendGroup gives nothing for a closed group, so the group is opened for this call in either
    // direction: the lines to add and the lines to take away are the same list. Subgroups keep
    // their own state, so reopening restores what was open inside.
    m_groups[g].expanded = true;
    appendGroup(g, children);
    m_groups[g].expanded = expanded;
    if (children.empty()) {
        Q_EMIT dataChanged(index(displayRow, 0), index(displayRow, 0));
        return;
    }
    // With the group at display row 4 and three lines below it, the range is 5 to 7, both ends
    // included, as the begin calls expect.
    const int first = displayRow + 1;
    const int last = displayRow + int(children.size());
    if (expanded) {
        beginInsertRows(QModelIndex(), first, last);
        m_display.insert(m_display.begin() + first, children.begin(), children.end());
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), first, last);
        m_display.erase(m_display.begin() + first, m_display.begin() + last + 1);
        endRemoveRows();
    }
    // The heading itself carries the [+] or [-] mark and has to be painted again.
    Q_EMIT dataChanged(index(displayRow, 0), index(displayRow, 0));
}

void GridModel::setAllGroupsExpanded(bool expanded)
{
    for (Group &g : m_groups)
        g.expanded = expanded;
    beginResetModel();
    buildDisplay();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

int GridModel::groupLevel(int displayRow) const
{
    if (rowKind(displayRow) == RowKind::Group)
        return m_groups[m_display[displayRow].index].level;
    // Data and detail rows count as one level deeper than the innermost group, which is 0 when
    // nothing is grouped.
    return int(m_groupCols.size());
}

bool GridModel::isGroupExpanded(int displayRow) const
{
    return rowKind(displayRow) == RowKind::Group && m_groups[m_display[displayRow].index].expanded;
}

void GridModel::setMasterExpanded(int dataRow, bool expanded)
{
    if (!m_detail || isMasterExpanded(dataRow) == expanded)
        return;
    const int display = displayRowOf(dataRow);
    if (expanded)
        m_expandedMasters.insert(dataRow);
    else
        m_expandedMasters.erase(dataRow);
    // A master that is filtered out or inside a closed group has no line now. It is remembered all
    // the same, and appendRows adds its detail line once the row is listed again.
    if (display < 0)
        return;
    if (m_display.empty()) {
        // The first expanded master switches from the direct rows to the entry list.
        beginResetModel();
        buildDisplay();
        endResetModel();
        Q_EMIT rowsRebuilt();
        return;
    }
    if (expanded) {
        beginInsertRows(QModelIndex(), display + 1, display + 1);
        m_display.insert(m_display.begin() + display + 1, Entry {RowKind::Detail, dataRow});
        endInsertRows();
    } else {
        // When the last detail line goes, m_display stays filled with data rows only, which
        // describes the same rows as an empty list would.
        beginRemoveRows(QModelIndex(), display + 1, display + 1);
        m_display.erase(m_display.begin() + display + 1);
        endRemoveRows();
    }
}

void GridModel::setAllMastersExpanded(bool expanded)
{
    if (!m_detail)
        return;
    m_expandedMasters.clear();
    if (expanded) {
        // Takes the rows that pass the filters, including those in closed groups.
        for (int p = 0; p < shownRowCount(); ++p)
            m_expandedMasters.insert(shownRowAt(p));
    }
    beginResetModel();
    buildDisplay();
    endResetModel();
    Q_EMIT rowsRebuilt();
}

GridModel::RowKind GridModel::rowKind(int displayRow) const
{
    if (!m_display.empty())
        return displayRow >= 0 && displayRow < int(m_display.size()) ? m_display[displayRow].kind : RowKind::Data;
    // A display row out of range is reported as Data too, so a caller that needs a real row must
    // check the range, as dataRowAt does.
    return RowKind::Data;
}

int GridModel::dataRowAt(int displayRow) const
{
    if (displayRow < 0 || displayRow >= rowCount())
        return -1;
    if (!m_display.empty())
        return m_display[displayRow].kind == RowKind::Data ? m_display[displayRow].index : -1;
    return shownRowAt(displayRow);
}

int GridModel::masterRowAt(int displayRow) const
{
    return rowKind(displayRow) == RowKind::Detail ? m_display[displayRow].index : -1;
}

// Finds the line of a data row, or -1. With reveal, groups that hide the row are opened, which
// resets the model, so views lose their indexes.
int GridModel::displayRowOf(int dataRow, bool reveal)
{
    if (!m_ds || dataRow < 0 || dataRow >= m_ds->recordCount())
        return -1;
    if (m_identity && m_display.empty() && m_groupCols.isEmpty())
        return dataRow;
    // A walk over the shown rows (a fraction of a millisecond for 100,000 of them)
    // instead of a second index vector as large as the first.
    int position = dataRow;
    if (!m_identity) {
        const auto it = std::find(m_shown.cbegin(), m_shown.cend(), dataRow);
        position = it == m_shown.cend() ? -1 : int(it - m_shown.cbegin());
    }
    if (position < 0)
        return -1;
    if (m_display.empty() && m_groupCols.isEmpty())
        return position;
    for (int d = 0; d < int(m_display.size()); ++d) {
        if (m_display[d].kind == RowKind::Data && m_display[d].index == dataRow)
            return d;
    }
    // The row is among the shown ones but has no line, so it sits in a closed group.
    if (!reveal || m_groups.empty())
        return -1;
    // The ranges of nested groups contain each other, so this one test opens the row's group on
    // every level: in a list split into [0,2) and [1,2), position 1 opens both.
    for (Group &g : m_groups) {
        if (g.begin <= position && position < g.end)
            g.expanded = true;
    }
    beginResetModel();
    buildDisplay();
    endResetModel();
    Q_EMIT rowsRebuilt();
    // The second search is made without reveal, so it cannot come back here again.
    return displayRowOf(dataRow, false);
}

int GridModel::shownRowCount() const
{
    if (m_identity)
        return m_ds ? m_ds->recordCount() : 0;
    return int(m_shown.size());
}

int GridModel::shownRowAt(int position) const
{
    // No range check: the caller must pass a position below shownRowCount().
    return m_identity ? position : m_shown[position];
}

std::vector<int> GridModel::exportRows() const
{
    std::vector<int> out;
    if (m_groupCols.isEmpty()) {
        out.reserve(shownRowCount());
        for (int p = 0; p < shownRowCount(); ++p)
            out.push_back(shownRowAt(p));
        return out;
    }
    std::function<void(int)> walk = [&](int group) {
        // Group n is coded as -1 - n, so group 0 becomes -1 and no code meets a data row.
        // exportGroupText undoes it: -3 stands for group 2. The walk pays no heed to closed groups
        // and leaves out detail lines.
        out.push_back(-1 - group);
        if (!m_childGroups[group].empty()) {
            for (int child : m_childGroups[group])
                walk(child);
            return;
        }
        for (int p = m_groups[group].begin; p < m_groups[group].end; ++p)
            out.push_back(shownRowAt(p));
    };
    for (int g : m_topGroups)
        walk(g);
    return out;
}

QString GridModel::exportGroupText(int entry) const
{
    const int group = -1 - entry;
    if (group < 0 || group >= int(m_groups.size()))
        return QString();
    return QString(m_groups[group].level * 4, QLatin1Char(' ')) + m_groups[group].text;
}

// ---- texts ----

QString GridModel::displayText(int dataRow, int column) const
{
    const int field = fieldOf(column);
    if (!m_ds || field < 0)
        return QString();
    const GridColumn &c = m_cols[column];
    const Value v = m_ds->valueAt(dataRow, field);
    switch (c.editor) {
    case EditorKind::Check:
        return sameText(c.checkedValue, v) ? c.checkedText : c.uncheckedText;
    case EditorKind::Lookup:
        return lookupText(column, v);
    case EditorKind::Number:
        if (!v.hasValue())
            return QString();
        if (c.displayFormat.isEmpty())
            return v.toString();
        // A whole number shows its last digit, as its footer sums it; a float its 15
        // significant digits, which its footer reads too.
        if (v.kind() == Value::Kind::Int)
            return formatDecimalText(c.displayFormat, QString::number(v.toInt()));
        return formatFloat(c.displayFormat, v.toDouble());
    case EditorKind::Date:
        return v.hasValue() ? platform::ShortDateText(QDateTime(v.toDate(), QTime(0, 0))) : QString();
    case EditorKind::DateTime:
        if (!v.hasValue())
            return QString();
        return platform::ShortDateText(v.toDateTime()) + QLatin1Char(' ') + platform::LongTimeText(v.toDateTime());
    default:
        // Raw bytes are never shown; the mark only tells that there are some.
        if (m_ds->fieldType(field) == platform::FieldType::Blob)
            return v.hasValue() ? QStringLiteral("(BLOB)") : QString();
        return valueDisplayText(v);
    }
}

QString GridModel::lookupText(int column, const Value &key) const
{
    const GridColumn &c = m_cols[column];
    if (!key.hasValue() || !c.lookupSet || !c.lookupSet->isActive())
        return QString();
    // The names of a column's whole lookup set are read in one pass on first use, so painting
    // costs a hash lookup per cell. lookupChanged and the signals it connects empty the cache; if
    // a field name is unknown, an empty map is kept and the cells stay blank.
    auto it = m_lookupCache.find(column);
    if (it == m_lookupCache.end()) {
        QHash<QString, QString> names;
        const MemDataSet &set = *c.lookupSet;
        const int keyField = set.findField(c.lookupKeyField);
        const int listField = set.findField(c.lookupListField);
        if (keyField >= 0 && listField >= 0) {
            for (int row = 0; row < set.recordCount(); ++row) {
                const QString k = set.valueAt(row, keyField).toString();
                // If a key occurs twice in the lookup set, the first row's name counts.
                if (!names.contains(k))
                    names.insert(k, set.valueAt(row, listField).toString());
            }
        }
        it = m_lookupCache.insert(column, names);
    }
    return it->value(key.toString());
}

void GridModel::addRecord(int column, int record, Tally &t) const
{
    // The field number indexes the store directly, so callers must have checked storedField()
    // first.
    const int field = fieldOf(column);
    const platform::ColumnStore &store = m_ds->store();
    // A Count column counts every present value whatever its type. Otherwise the count covers only
    // values that added a figure, as an average divides by it.
    if (m_cols[column].summary == SummaryKind::Count) {
        const auto &state = store.column(field).state;
        if (record >= 0 && platform::ValueState(state[record]) == platform::ValueState::Present)
            ++t.count;
        return;
    }
    const bool text = platform::isTextType(store.column(field).type);
    if (text ? addText(store, record, field, &t.sum) : addNumber(store, record, field, &t.sum))
        ++t.count;
}

GridModel::Tally GridModel::tally(int column, int begin, int end) const
{
    Tally t;
    t.valid = true;
    if (!m_ds || !storedField(column))
        return t;
    const platform::ColumnStore::Column &c = m_ds->store().column(fieldOf(column));
    const bool count = m_cols[column].summary == SummaryKind::Count;
    // Whole numbers and texts need a conversion per value and take the record-by-record way; only
    // doubles and pure counts suit the loop below.
    if (!count && !platform::isFloatType(c.type)) {
        for (int p = begin; p < end; ++p)
            addRecord(column, m_ds->recordAt(shownRowAt(p)), t);
        return t;
    }
    // The common footers (counts, money and quantities) in one pass over the column: the
    // figures stay in registers, the record list is read straight from the data set, and a
    // value that is not present adds nothing instead of taking a branch.
    const MemDataSet &ds = *m_ds;
    const auto present = std::uint8_t(platform::ValueState::Present);
    const std::uint8_t *state = c.state.data();
    const char *fixed = c.fixed.data();
    platform::ScaledSum sum;
    qint64 values = 0;
    // Row lookup and counting come in as types, so each of the four calls below gets a loop of its
    // own without a test per row.
    const auto walk = [&](auto rowAt, auto counting) {
        for (int p = begin; p < end; ++p) {
            const int rec = ds.recordAt(rowAt(p));
            if (rec < 0)
                continue;
            const bool here = state[rec] == present;
            values += here;
            // Decided when compiled: a counted column may hold texts or narrower values, and
            // reading it as doubles would run past its data.
            if constexpr (!decltype(counting)::value) {
                double v;
                std::memcpy(&v, fixed + std::size_t(rec) * sizeof(double), sizeof(double));
                sum.addFigure(here ? v : 0.0);
            }
        }
    };
    const auto same = [](int p) { return p; };
    // The raw pointer is good only while m_shown stays unchanged, which holds during this pass.
    const auto shown = [rows = m_shown.data()](int p) { return rows[p]; };
    if (count && m_identity)
        walk(same, std::true_type());
    else if (count)
        walk(shown, std::true_type());
    else if (m_identity)
        walk(same, std::false_type());
    else
        walk(shown, std::false_type());
    t.sum = sum;
    t.count = values;
    return t;
}

double GridModel::summaryOf(int column, const Tally &t, bool *empty) const
{
    *empty = true;
    if (!m_ds || !storedField(column))
        return 0;
    const SummaryKind kind = m_cols[column].summary;
    if (kind == SummaryKind::Count) {
        *empty = false;
        return double(t.count);
    }
    // An average over no values is reported as empty and shows blank, while a sum or a count over
    // none gives 0.
    if (kind == SummaryKind::Average) {
        *empty = t.count == 0;
        return t.count ? double(t.sum.value() / t.count) : 0.0;
    }
    *empty = false;
    return double(t.sum.value());
}

double GridModel::summarize(int column, int begin, int end, bool *empty) const
{
    return summaryOf(column, tally(column, begin, end), empty);
}

QString GridModel::summaryText(int column, const Tally &t, const QString &format) const
{
    if (m_cols[column].summary == SummaryKind::None)
        return QString();
    // A sum shows its exact figure while it has one (a double rounds a total past 15 digits),
    // and past that the floats' sum, which a double may not hold either.
    if (m_cols[column].summary == SummaryKind::Sum && m_ds && storedField(column)) {
        if (const QString sum = t.sum.text(); !sum.isEmpty())
            return formatDecimalText(format, sum);
    }
    bool empty = false;
    const double v = summaryOf(column, t, &empty);
    return empty ? QString() : formatFloat(format, v);
}

QString GridModel::summaryText(int column, int begin, int end, const QString &format) const
{
    if (m_cols[column].summary == SummaryKind::None)
        return QString();
    return summaryText(column, tally(column, begin, end), format);
}

// Counts a column on first request and keeps the result in m_footer until dropFooters or a change
// to the column; the reference returned points at that entry.
const GridModel::Tally &GridModel::footerTally(int column) const
{
    Tally &t = m_footer[column];
    if (t.valid)
        return t;
    // Over every row of the data set, a number column's figures are the ones the set
    // counted as it opened, if it still holds them; else the rows are counted here.
    const SummaryKind kind = m_cols[column].summary;
    // The opening totals cover the whole data set, so they serve only while no filter is set. If
    // the call declines, whatever it left in t is replaced by the count below.
    if (m_everyRow && storedField(column) && kind != SummaryKind::None
        && m_ds->openingTotal(fieldOf(column), &t.sum, &t.count)) {
        t.valid = true;
        return t;
    }
    t = tally(column, 0, shownRowCount());
    return t;
}

void GridModel::dropFooters()
{
    std::fill(m_footer.begin(), m_footer.end(), Tally());
}

double GridModel::summaryValue(int column) const
{
    if (column < 0 || column >= m_cols.size())
        return 0;
    bool empty = false;
    return summaryOf(column, footerTally(column), &empty);
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_cols.size() || m_cols[column].summary == SummaryKind::None)
        return QString();
    return summaryText(column, footerTally(column), m_cols[column].footerFormat);
}

bool GridModel::hasSummaries() const
{
    return std::any_of(
        m_cols.cbegin(), m_cols.cend(), [](const GridColumn &c) { return c.summary != SummaryKind::None; });
}

// ---- change notifications ----

void GridModel::dataSetChanged()
{
    // Open details are remembered by data row. Those numbers no longer mean the same rows after an
    // insertion or removal, so all are closed.
    m_expandedMasters.clear();
    m_editRow = -1;
    rebuild();
}

bool GridModel::isShown(int dataRow) const
{
    if (m_identity)
        return m_ds && dataRow >= 0 && dataRow < m_ds->recordCount();
    return std::find(m_shown.cbegin(), m_shown.cend(), dataRow) != m_shown.cend();
}

void GridModel::rowChanged(int dataRow)
{
    if (m_ds && m_ds->state() == platform::DataSetState::Edit && dataRow == m_ds->recNo()) {
        // Until the edit is posted the footer counts the row's stored values; they are
        // kept here to be taken out again when the new ones come in.
        if (m_editRow != dataRow) {
            // Set at the first change of an edit; further changes to the same row find it set and
            // keep the tallies taken first.
            m_editRow = dataRow;
            m_editTally.assign(m_cols.size(), Tally());
            const int record = m_ds->recordAt(dataRow);
            for (int c = 0; c < m_cols.size(); ++c) {
                if (storedField(c))
                    addRecord(c, record, m_editTally[c]);
            }
        }
    } else if (m_editRow == dataRow && m_ds && m_editTally.size() == std::size_t(m_cols.size())) {
        // The row has left the edit, so each footer swaps its old figures for the new. A sum of
        // 100 over 4 values, with 30 changed to 45, goes to 70 over 3 and then to 115 over 4,
        // without a pass over all rows.
        m_editRow = -1;
        const bool shown = isShown(dataRow);
        const int record = m_ds->recordAt(dataRow);
        for (int c = 0; c < m_cols.size(); ++c) {
            Tally &t = m_footer[c];
            // A footer not yet counted will read the new value anyway, and a row hidden by a
            // filter was never part of one.
            if (!t.valid || !shown || !storedField(c))
                continue;
            // A sum gone past its exact figures is counted afresh.
            t.valid = t.sum.subtract(m_editTally[c].sum);
            t.count -= m_editTally[c].count;
            addRecord(c, record, t);
        }
    } else {
        // Without the old figures there is nothing to subtract, so the footers are counted again
        // when next asked for.
        m_editRow = -1;
        dropFooters();
    }
    if (!m_groups.empty()) {
        // Group texts carry summaries: refresh them, the rows stay where they are.
        std::vector<bool> open;
        for (const Group &g : m_groups)
            open.push_back(g.expanded);
        buildGroups();
        for (std::size_t i = 0; i < m_groups.size() && i < open.size(); ++i)
            m_groups[i].expanded = open[i];
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
    }
    // The row keeps its place even if its new value would sort or filter differently; only a
    // rebuild moves it. Inside a closed group it has no line and nothing to repaint.
    const int display = displayRowOf(dataRow);
    if (display >= 0 && !m_cols.isEmpty())
        Q_EMIT dataChanged(index(display, 0), index(display, int(m_cols.size()) - 1));
    Q_EMIT summariesChanged();
}

void GridModel::lookupChanged()
{
    m_lookupCache.clear();
    for (const auto &c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
    // Several columns may share one lookup set; it is connected once, or each change would repaint
    // the grid once per column.
    QList<MemDataSet *> sets;
    for (const GridColumn &c : std::as_const(m_cols)) {
        if (c.lookupSet && !sets.contains(c.lookupSet.data()))
            sets << c.lookupSet.data();
    }
    for (MemDataSet *set : std::as_const(sets)) {
        auto refresh = [this] {
            // The names are dropped before the signal, because the views answer it by asking for
            // the texts again.
            m_lookupCache.clear();
            if (rowCount() > 0 && !m_cols.isEmpty())
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, int(m_cols.size()) - 1));
        };
        m_lookupConnections << connect(set, &MemDataSet::contentReset, this, refresh)
                            << connect(set, &MemDataSet::rowChanged, this, refresh)
                            << connect(set, &MemDataSet::rowInserted, this, refresh)
                            << connect(set, &MemDataSet::rowRemoved, this, refresh);
    }
}

void GridModel::lookupValuesChanged()
{
    dropFooters();
    if (rowCount() > 0 && !m_cols.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, int(m_cols.size()) - 1));
    Q_EMIT summariesChanged();
}

bool GridModel::storedField(int column) const
{
    const int field = fieldOf(column);
    // findAnyField may return numbers from fieldCount() upwards. Such fields can be displayed but
    // have no column in the store, so everything that reads the store asks here first.
    return m_ds && field >= 0 && field < m_ds->fieldCount();
}

// ---- model interface ----

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->isActive())
        return 0;
    // With group columns an empty list means there are no rows, not that display rows map straight
    // to positions.
    if (!m_display.empty() || !m_groupCols.isEmpty())
        return int(m_display.size());
    return shownRowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds)
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    switch (rowKind(row)) {
    case RowKind::Group: {
        const Group &g = m_groups[m_display[row].index];
        // The heading is given for the first column only, with four spaces of indentation per
        // level.
        if (role == Qt::DisplayRole && col == 0)
            return QString(g.level * 4, QLatin1Char(' '))
                + (g.expanded ? QStringLiteral("[-] ") : QStringLiteral("[+] ")) + g.text;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole)
            return QColor(0xEE, 0xEE, 0xEE);
        return QVariant();
    }
    case RowKind::Detail:
        return QVariant();
    case RowKind::Data:
        break;
    }
    const int dataRow = dataRowAt(row);
    const GridColumn &c = m_cols[col];
    switch (role) {
    case DataRowRole:
        return dataRow;
    case Qt::DisplayRole:
        // A check column draws only its box; displayText still gives its words to filters and
        // exports.
        return c.editor == EditorKind::Check ? QVariant() : QVariant(displayText(dataRow, col));
    case Qt::EditRole:
        // The stored value without its display format, so an editor starts from the full figure
        // and a lookup column yields its key.
        return m_ds->valueAt(dataRow, fieldOf(col)).toVariant();
    case Qt::CheckStateRole:
        if (c.editor != EditorKind::Check)
            return QVariant();
        return sameText(c.checkedValue, m_ds->valueAt(dataRow, fieldOf(col))) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c.editor == EditorKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole:
        return c.editor == EditorKind::Url ? QVariant(QColor(Qt::blue)) : QVariant();
    case Qt::FontRole:
        if (c.editor == EditorKind::Url) {
            QFont f;
            f.setUnderline(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

// Writes one cell as a complete edit: move the data set's cursor to the row, edit, set, post. No
// signal is sent from here; the views learn of the new value through the data set's own signals.
bool GridModel::writeValue(int dataRow, int column, const Value &value)
{
    const int field = fieldOf(column);
    if (!m_ds || field < 0 || dataRow < 0)
        return false;
    // The data set edits its current row only. If it refuses to move, nothing is written.
    if (m_ds->recNo() != dataRow && !m_ds->setRecNo(dataRow)) {
        m_error = m_ds->errorString();
        return false;
    }
    // Each step runs only if the one before succeeded. On a refusal the error text is fetched
    // before cancel() so that it is the refusal's own, and the row then leaves the edit state.
    if (!m_ds->edit() || !m_ds->setValue(field, value) || !m_ds->post()) {
        m_error = m_ds->errorString();
        m_ds->cancel();
        return false;
    }
    return true;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags serve as the gate for writing too, so a call from code cannot change a read-only
    // column or a heading.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridColumn &c = m_cols[index.column()];
    const int dataRow = dataRowAt(index.row());
    if (role == Qt::CheckStateRole && c.editor == EditorKind::Check) {
        const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
        return writeValue(dataRow, index.column(), Value::fromVariant(checked ? c.checkedValue : c.uncheckedValue));
    }
    if (role == Qt::EditRole)
        return writeValue(dataRow, index.column(), Value::fromVariant(value));
    return false;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Headings and detail lines can be selected but take no input.
    if (rowKind(index.row()) != RowKind::Data || m_readOnly)
        return f;
    const GridColumn &c = m_cols[index.column()];
    if (c.readOnly || (m_ds && m_ds->isLookupField(fieldOf(index.column()))))
        return f;
    switch (c.editor) {
    case EditorKind::Check:
        return f | Qt::ItemIsUserCheckable;
    case EditorKind::Text:
    case EditorKind::Number:
    case EditorKind::Date:
    case EditorKind::DateTime:
    case EditorKind::Memo:
        return f | Qt::ItemIsEditable;
    // Lookup, Button, Image and Url columns get no in-place editing, and setData refuses them for
    // the same reason.
    default:
        return f;
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The number counts lines of the view, headings and details included: with a heading on
    // display row 0, the first data row below it shows 2.
    if (orientation == Qt::Vertical)
        return rowKind(section) == RowKind::Data ? QVariant(section + 1) : QVariant();
    return section >= 0 && section < m_cols.size() ? QVariant(m_cols[section].shownCaption()) : QVariant();
}

} // namespace controls
