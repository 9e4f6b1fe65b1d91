/*
 * Keeps a table in memory as numbered records in a column store; m_order lists the live record
 * numbers in row order, and m_view those shown while a filter is on. Edits and inserts fill a
 * scratch record, which post() puts into the order and logs and cancel() drops. The record before
 * a change stays in the store, so delta() can report both states, cancelUpdates() can go back and
 * mergeChangeLog() can accept the changes and compact. The cursor m_cur is a row position, not a
 * record number, and signals tell views what moved.
 */
#include "platform/MemDataSet.h"
#include "platform/ColumnSpare.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

namespace platform {

// A Field is only a dataset pointer and a column number; an invalid one answers with neutral
// values and never reaches through the pointer.
QString Field::name() const
{
    return isValid() ? m_ds->fieldName(m_index) : QString();
}

FieldType Field::type() const
{
    return isValid() ? m_ds->fieldType(m_index) : FieldType::String;
}

Value Field::value() const
{
    return isValid() ? m_ds->value(m_index) : Value();
}

bool Field::setValue(const Value &value) const
{
    return isValid() && m_ds->setValue(m_index, value);
}

MemDataSet::MemDataSet(QObject *parent)
    : QObject(parent)
{ }

MemDataSet::~MemDataSet() = default;

// Starts over as an empty, closed set: rows, change log, filter and index all go. Lookup fields
// and hidden names stay; clearFieldAttributes() drops those.
void MemDataSet::setFields(const QList<FieldDef> &fields)
{
    m_store.reset(fields);
    m_order.clear();
    m_view.clear();
    dropTotals();
    m_recStatus.clear();
    m_log.clear();
    m_logIndex.clear();
    m_liveLog = 0;
    m_scratch = -1;
    m_filterTerms.clear();
    m_filterText.clear();
    m_filtered = false;
    m_indexNames.clear();
    // The state is set directly, so listeners hear contentReset here but not stateChanged.
    m_state = DataSetState::Inactive;
    m_cur = -1;
    m_eof = m_bof = true;
    Q_EMIT contentReset();
}

// Adds one row while loading, without an entry in the change log. The row joins the order even
// when a value is refused; the result is then false and the error text begins with the field's
// name.
bool MemDataSet::appendLoaded(const std::vector<Value> &row, RowStatus status)
{
    dropTotals(); // they hold from the next opening
    const int rec = m_store.recordCount();
    int failedCol = -1;
    const bool ok = m_store.appendValues(row.data(), int(row.size()), &failedCol, &m_error);
    if (!ok)
        m_error = fields()[failedCol].name + QStringLiteral(": ") + m_error;
    else if (status != RowStatus::Unmodified || !m_recStatus.empty()) {
        // The status list stays empty while loaded rows are all unmodified. If the sixth row is
        // the first with another status, the list grows to 6 entries, of which 0 to 4 read
        // Unmodified.
        m_recStatus.resize(m_store.recordCount(), RowStatus::Unmodified);
        m_recStatus[rec] = status;
    }
    m_order.push_back(rec);
    return ok;
}

void MemDataSet::loadStore(ColumnStore &store)
{
    // An empty status list stands for unmodified rows, as rowStatus() reads it.
    std::vector<RowStatus> unmodified;
    adoptStore(store, unmodified);
}

void MemDataSet::reserve(int rows)
{
    m_store.reserve(rows);
    m_order.reserve(WithSpareRecords(std::size_t(std::max(rows, 0))));
}

// Copies the live records in row order, which renumbers them: an order of 4, 0, 2 becomes 0, 1, 2.
// The change log, the filter and a pending edit of the other set are not copied.
void MemDataSet::copyFrom(const MemDataSet &other)
{
    setFields(other.fields());
    m_store.reserve(int(other.m_order.size()));
    for (int rec : other.m_order)
        m_order.push_back(m_store.appendFrom(other.m_store, rec));
    if (!other.m_recStatus.empty()) {
        // The list can be shorter than the store, because records made by edits after loading do
        // not extend it.
        for (int rec : other.m_order)
            m_recStatus.push_back(rec < int(other.m_recStatus.size()) ? other.m_recStatus[rec] : RowStatus::Unmodified);
    }
    if (other.isActive())
        open();
}

// Moves the other set's rows in without copying them and leaves that set empty and closed. This
// set keeps its own filter and index.
void MemDataSet::takeContent(MemDataSet &other)
{
    // These three are saved first because setFields() clears them.
    const QString filterText = m_filterText;
    const bool filtered = m_filtered;
    const QString index = m_indexNames;
    setFields(other.fields());
    m_store = std::move(other.m_store);
    m_order = std::move(other.m_order);
    m_recStatus = std::move(other.m_recStatus);
    other.setFields({});
    // Filter and index are applied again before open(), so the view is built with them. A filter
    // that no longer fits the new fields is left off.
    if (!filterText.isEmpty() && setFilter(filterText))
        m_filtered = filtered;
    if (!index.isEmpty())
        setIndexFieldNames(index);
    open();
}

bool MemDataSet::addLookupField(const LookupFieldDef &def)
{
    if (def.name.trimmed().isEmpty())
        return fail(QStringLiteral("A lookup field needs a name"));
    if (findAnyField(def.name) >= 0)
        return fail(QStringLiteral("Field '%1' already exists").arg(def.name));
    m_lookups.append(def);
    // m_lookupIndex runs parallel to m_lookups; an entry in one needs its partner at the same
    // position in the other.
    m_lookupIndex.emplace_back();
    if (MemDataSet *set = def.lookupDataSet.data()) {
        // The cached indexes hold row positions of the lookup set, so any insert, removal, change
        // or reset there makes them stale. They are dropped before the signal, since listeners
        // read the values again at once.
        auto changed = [this] {
            dropLookupIndexes();
            Q_EMIT lookupValuesChanged();
        };
        m_lookupConnections << connect(set, &MemDataSet::contentReset, this, changed)
                            << connect(set, &MemDataSet::rowInserted, this, changed)
                            << connect(set, &MemDataSet::rowRemoved, this, changed)
                            << connect(set, &MemDataSet::rowChanged, this, changed)
                            << connect(set, &QObject::destroyed, this, changed);
    }
    Q_EMIT contentReset();
    return true;
}

// Lookup fields are numbered after the stored ones: with 5 stored fields, the second lookup field
// is column 6. These numbers therefore shift when the number of stored fields changes.
int MemDataSet::findAnyField(const QString &name) const
{
    const int col = findField(name);
    if (col >= 0 || m_lookups.isEmpty())
        return col;
    for (int i = 0; i < m_lookups.size(); ++i) {
        if (m_lookups[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return fieldCount() + i;
    }
    return -1;
}

QString MemDataSet::fieldName(int col) const
{
    if (col >= 0 && col < fieldCount())
        return fields()[col].name;
    return isLookupField(col) ? m_lookups[col - fieldCount()].name : QString();
}

FieldType MemDataSet::fieldType(int col) const
{
    if (col >= 0 && col < fieldCount())
        return fields()[col].type;
    return isLookupField(col) ? m_lookups[col - fieldCount()].type : FieldType::String;
}

void MemDataSet::setFieldVisible(const QString &name, bool visible)
{
    // Names are kept in upper case so that letter case makes no difference.
    if (visible)
        m_hidden.remove(name.toUpper());
    else
        m_hidden.insert(name.toUpper());
}

void MemDataSet::clearFieldAttributes()
{
    // The connections go first; otherwise a former lookup set would still make this one announce
    // changed lookup values.
    for (const auto &c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
    m_lookups.clear();
    m_lookupIndex.clear();
    m_hidden.clear();
    Q_EMIT contentReset();
}

void MemDataSet::dropLookupIndexes()
{
    for (LookupIndex &index : m_lookupIndex)
        index = LookupIndex();
}

// Finds the row of the lookup set whose key equals the given one and answers its result field.
// Keys are compared as text, so a number 7 matches the text "7". A missing or closed lookup set,
// an empty key or no match gives null.
Value MemDataSet::lookupValue(int lookup, const Value &key) const
{
    const LookupFieldDef &def = m_lookups[lookup];
    const MemDataSet *set = def.lookupDataSet.data();
    if (!set || !set->isActive() || !key.hasValue())
        return Value::null();
    LookupIndex &index = m_lookupIndex[lookup];
    if (!index.built) {
        // One pass over the lookup rows per change of the lookup set, so a grid reads each
        // lookup cell by a hash probe.
        index.built = true;
        index.resultCol = set->findAnyField(def.resultField);
        const int keyCol = set->findField(def.lookupKeyField);
        if (keyCol >= 0) {
            index.rows.reserve(set->recordCount());
            for (int row = 0; row < set->recordCount(); ++row) {
                const QString k = set->valueAt(row, keyCol).toString();
                if (!index.rows.contains(k)) // the first of equal keys, as Locate finds it
                    index.rows.insert(k, row);
            }
        }
    }
    const auto it = index.rows.constFind(key.toString());
    if (it == index.rows.constEnd() || index.resultCol < 0)
        return Value::null();
    const Value v = set->valueAt(*it, index.resultCol);
    // An unassigned value means "not changed" in a delta row, so it is turned into a plain null
    // here.
    return v.isUnassigned() ? Value::null() : v;
}

// Opening an open set does nothing and keeps the cursor. The view has to be built before
// resetContent(), which puts the cursor on its first row.
void MemDataSet::open()
{
    if (isActive())
        return;
    m_store.reserveSpare();
    // The row order gets the same spare room as the columns: an insert into an exactly
    // sized order would copy it, every row of it, onto fresh pages.
    if (m_order.capacity() < WithSpareRecords(m_order.size()))
        m_order.reserve(WithSpareRecords(m_order.size()));
    rebuildView();
    holdTotals();
    setState(DataSetState::Browse);
    resetContent();
}

// A pending edit is discarded, not posted. Records, order and change log stay, so open() shows the
// same rows again.
void MemDataSet::close()
{
    if (!isActive())
        return;
    if (m_state != DataSetState::Browse)
        cancel();
    setState(DataSetState::Inactive);
    m_cur = -1;
    m_eof = m_bof = true;
    Q_EMIT contentReset();
}

void MemDataSet::clear()
{
    const bool wasActive = isActive();
    // A copy of the field list is passed, so the definitions outlast the reset. Filter, index and
    // change log are lost with the rows.
    setFields(QList<FieldDef>(fields()));
    if (wasActive)
        open();
}

void MemDataSet::holdTotals()
{
    // One uncounted entry per stored column; the sum itself waits until openingTotal() asks for
    // it.
    m_totals.assign(std::size_t(fieldCount()), Total());
}

void MemDataSet::countTotal(int col) const
{
    // One pass over the column on the first ask after the set opened: a grid's footer over
    // a large set shows its sums without reading the values through the model, and an
    // open set nobody sums pays nothing.
    const ColumnStore::Column &c = m_store.column(col);
    const std::vector<int> &recs = rows();
    const auto present = std::uint8_t(ValueState::Present);
    const std::uint8_t *state = c.state.data();
    const char *fixed = c.fixed.data();
    ScaledSum sum;
    qint64 values = 0;
    for (const int rec : recs) {
        // A missing value adds 0.0 instead of taking a branch and is left out of the count: 2.5,
        // null and 4 count as two values.
        const bool here = state[rec] == present;
        double v;
        // Reads the column's raw bytes as doubles, which is valid only for the float columns
        // openingTotal() lets through; memcpy makes no demand on alignment.
        std::memcpy(&v, fixed + std::size_t(rec) * sizeof(double), sizeof(double));
        values += here;
        sum.addFigure(here ? v : 0.0);
    }
    m_totals[col] = Total {sum, values, true};
}

// Answers the sum and the number of present values of a float column, counted once and then
// remembered. False means there is no such total and the caller has to add up the rows itself.
bool MemDataSet::openingTotal(int col, ScaledSum *sum, qint64 *values) const
{
    if (col < 0 || col >= int(m_totals.size()) || !isFloatType(m_store.column(col).type))
        return false;
    if (!m_totals[col].counted)
        countTotal(col);
    *sum = m_totals[col].sum;
    *values = m_totals[col].values;
    return true;
}

// Puts the cursor on the first row. An empty set is at its beginning and its end at once, with
// cursor -1. currentChanged is sent even if the number is the same, because another row may stand
// behind it.
void MemDataSet::resetContent()
{
    m_cur = rows().empty() ? -1 : 0;
    m_bof = true;
    m_eof = rows().empty();
    Q_EMIT contentReset();
    Q_EMIT currentChanged(m_cur);
}

bool MemDataSet::fail(const QString &text)
{
    m_error = text;
    return false;
}

void MemDataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged();
}

bool MemDataSet::checkActive()
{
    return isActive() || fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Moving the cursor or starting an insert posts a pending edit instead of losing it.
bool MemDataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return post();
    return true;
}

// While editing or inserting, the current record is the scratch copy, so value() shows what was
// just set. Otherwise it is the cursor's record, or -1 when there is none.
int MemDataSet::currentRecord() const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_scratch;
    return m_cur >= 0 && m_cur < int(rows().size()) ? rows()[m_cur] : -1;
}

// Clamps the target, so row 7 of 5 becomes row 4, and signals only a changed number. Callers whose
// row content changed under the same number set m_cur to -1 first to force the signal. The begin
// and end flags are left to them.
void MemDataSet::moveTo(int row)
{
    const int n = recordCount();
    const int old = m_cur;
    m_cur = n == 0 ? -1 : std::clamp(row, 0, n - 1);
    if (m_cur != old)
        Q_EMIT currentChanged(m_cur);
}

bool MemDataSet::setRecNo(int row)
{
    // The row is tested before anything is posted, so a call with a bad number leaves a pending
    // edit open.
    if (!isActive() || row < 0 || row >= recordCount() || !checkBrowseMode())
        return false;
    m_bof = m_eof = false;
    moveTo(row);
    return true;
}

void MemDataSet::first()
{
    if (!isActive() || !checkBrowseMode())
        return;
    moveTo(0);
    m_bof = true;
    m_eof = isEmpty();
}

void MemDataSet::last()
{
    if (!isActive() || !checkBrowseMode())
        return;
    moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = isEmpty();
}

void MemDataSet::next()
{
    if (!isActive() || !checkBrowseMode())
        return;
    // The end flag rises only on the attempt to step past the last row. With 3 rows, the third
    // next() from row 0 sets it and stays on row 2, so a loop that runs until the end flag also
    // handles the last row.
    if (m_cur + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    moveTo(m_cur + 1);
}

void MemDataSet::prior()
{
    if (!isActive() || !checkBrowseMode())
        return;
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    m_eof = false;
    moveTo(m_cur - 1);
}

// Editing starts on a copy of the current record; the live one stays untouched for comparison, for
// the log and for cancel(). On an empty set an insert begins instead.
bool MemDataSet::edit()
{
    if (!checkActive())
        return false;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return true;
    if (isEmpty())
        return insert();
    m_scratch = m_store.copyRecord(rows()[m_cur]);
    setState(DataSetState::Edit);
    return true;
}

bool MemDataSet::insert()
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    // Only the place before the current row is noted; the order does not change until post(). In
    // an empty set m_cur is -1, which becomes position 0.
    m_insertPos = std::max(m_cur, 0);
    m_scratch = m_store.appendRecord(ValueState::Null);
    setState(DataSetState::Insert);
    return true;
}

bool MemDataSet::append()
{
    if (!checkActive() || !checkBrowseMode())
        return false;
    // The position lies one past the last shown row; orderPosOf() turns that into the end of the
    // whole order, even with a filter on.
    m_insertPos = recordCount();
    m_scratch = m_store.appendRecord(ValueState::Null);
    setState(DataSetState::Insert);
    return true;
}

// Translates a shown row into its place in m_order. With m_order 4, 7, 9 and m_view 7, 9, row 0 is
// place 1. This searches the order from the start when a filter is on.
int MemDataSet::orderPosOf(int viewRow) const
{
    if (!m_filtered)
        return viewRow;
    if (viewRow >= int(m_view.size()))
        return int(m_order.size());
    return int(std::find(m_order.begin(), m_order.end(), m_view[viewRow]) - m_order.begin());
}

// Ends an edit or insert by making the scratch record live. In other states there is nothing to
// do, and it answers true.
bool MemDataSet::post()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        dropTotals();
    if (m_state == DataSetState::Edit) {
        const int pos = orderPosOf(m_cur);
        const int old = m_order[pos];
        bool changed = false;
        for (int col = 0; col < fieldCount() && !changed; ++col)
            changed = !m_store.sameValue(old, m_scratch, col);
        // A record already in the log keeps its status and its first before-record: a row inserted
        // and then edited stays Inserted, and a row edited twice has one entry leading back to the
        // values before the first edit.
        if (changed) {
            // The edited copy becomes the live record; the old one keeps the values
            // before the change for the delta.
            if (logOf(old))
                relog(old, m_scratch, std::nullopt);
            else
                logChange(m_scratch, LogEntry {RowStatus::Modified, m_scratch, old});
            // The new record takes the old one's place in the order and in the view, without
            // filtering or sorting again, so the row does not jump or vanish on posting.
            m_order[pos] = m_scratch;
            if (m_filtered)
                m_view[m_cur] = m_scratch;
        } else {
            // An edit that changed nothing leaves no log entry and no spare record.
            dropScratch();
        }
        m_scratch = -1;
        setState(DataSetState::Browse);
        // Sent for an unchanged row too, because views may have drawn values from the scratch
        // copy.
        Q_EMIT rowChanged(m_cur);
        return true;
    }
    if (m_state == DataSetState::Insert) {
        const int pos = orderPosOf(m_insertPos);
        const int rec = m_scratch;
        m_order.insert(m_order.begin() + pos, rec);
        LogEntry entry;
        entry.status = RowStatus::Inserted;
        entry.rec = rec;
        logChange(rec, entry);
        m_scratch = -1;
        setState(DataSetState::Browse);
        if (m_filtered) {
            // The new row may not pass the filter, so the view is built anew. If the row is not in
            // it, the cursor goes to the first row.
            rebuildView();
            Q_EMIT contentReset();
            const auto it = std::find(m_view.begin(), m_view.end(), rec);
            m_cur = -1;
            moveTo(it == m_view.end() ? 0 : int(it - m_view.begin()));
        } else {
            Q_EMIT rowInserted(pos);
            // Forces currentChanged even when the new row has the number the cursor had before, as
            // after an insert above the current row.
            m_cur = -1;
            moveTo(pos);
        }
        m_bof = m_eof = false;
        return true;
    }
    return true;
}

// The live record was never written to, so dropping the scratch copy is the whole undo. The signal
// lets views read the old values again.
void MemDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    dropScratch();
    m_scratch = -1;
    setState(DataSetState::Browse);
    if (m_cur >= 0)
        Q_EMIT rowChanged(m_cur);
}

// Only the last record can be taken away without renumbering others. If records were added after
// the scratch one, it stays unused until mergeChangeLog() compacts the store.
void MemDataSet::dropScratch()
{
    // The copy taken for an edit or the new record of an insert: nothing else refers to it.
    if (m_scratch >= 0 && m_scratch == m_store.recordCount() - 1)
        m_store.removeLastRecord();
}

// Deletes the current row, or just gives up the new record while inserting. Unposted edits of the
// row are discarded first.
bool MemDataSet::remove()
{
    if (!checkActive())
        return false;
    if (m_state == DataSetState::Insert) {
        cancel();
        return true;
    }
    cancel();
    if (isEmpty())
        return fail(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_cur;
    const int pos = orderPosOf(row);
    const int rec = m_order[pos];
    dropTotals();
    if (LogEntry *e = logOf(rec)) {
        // A row inserted and deleted since the last merge leaves nothing to report.
        if (e->status == RowStatus::Inserted) {
            dropLog(rec);
        } else {
            // The entry goes back to the record before the edits, so the delta describes the
            // deleted row by the values it had before any change.
            relog(rec, e->before, RowStatus::Deleted);
        }
    } else {
        logChange(rec, LogEntry {RowStatus::Deleted, rec, -1});
    }
    m_order.erase(m_order.begin() + pos);
    if (m_filtered)
        m_view.erase(m_view.begin() + row);
    Q_EMIT rowRemoved(row);
    // The following row now has this number, so currentChanged must be sent although the number is
    // the same. After deleting the last of 5 rows, moveTo() clamps 4 to 3.
    m_cur = -1;
    moveTo(row);
    m_eof = isEmpty();
    return true;
}

Value MemDataSet::value(int col) const
{
    if (col < 0 || col >= fieldCount()) {
        if (!isLookupField(col))
            return Value();
        // A lookup value depends on the key field of the same row; the inner value() call reads
        // the scratch copy during an edit, so the lookup follows an unposted key.
        const int key = findField(m_lookups[col - fieldCount()].keyField);
        return currentRecord() < 0 ? Value() : lookupValue(col - fieldCount(), value(key));
    }
    const int rec = currentRecord();
    return rec < 0 ? Value() : m_store.get(rec, col);
}

// Writes into the scratch record only, so edit(), insert() or append() has to come first. A
// refused value gives false and an error text that starts with the field's name.
bool MemDataSet::setValue(int col, const Value &value)
{
    if (isLookupField(col))
        return fail(QStringLiteral("Field '%1' is a lookup field and cannot be modified").arg(fieldName(col)));
    if (col < 0 || col >= fieldCount())
        return fail(QStringLiteral("Field not found"));
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (!m_store.set(m_scratch, col, value, &m_error)) {
        m_error = fields()[col].name + QStringLiteral(": ") + m_error;
        return false;
    }
    // A record being inserted has no row yet, so there is nothing for views to redraw.
    if (m_state == DataSetState::Edit)
        Q_EMIT rowChanged(m_cur);
    return true;
}

bool MemDataSet::setValue(const QString &name, const Value &value)
{
    const int col = findAnyField(name);
    return col >= 0 ? setValue(col, value) : fail(QStringLiteral("Field '%1' not found").arg(name));
}

Value MemDataSet::valueAt(int row, int col) const
{
    const std::vector<int> &r = rows();
    // Cast to unsigned, a negative row becomes a huge number, so one comparison rejects both ends
    // of the range.
    if (std::size_t(unsigned(row)) >= r.size() || col < 0)
        return Value();
    if (col >= fieldCount())
        return lookupAt(row, col);
    // The row being edited shows its unposted values, just as value() does.
    const int rec = row == m_cur && m_state == DataSetState::Edit ? m_scratch : r[std::size_t(row)];
    return m_store.get(rec, col);
}

Value MemDataSet::lookupAt(int row, int col) const
{
    if (!isLookupField(col))
        return Value();
    const int key = findField(m_lookups[col - fieldCount()].keyField);
    return lookupValue(col - fieldCount(), valueAt(row, key));
}

// Gives a cell's text without building a Value. The view does not own its bytes, so it must be
// used before the set changes. Lookup fields and rows out of range answer false.
bool MemDataSet::textAt(int row, int col, QByteArrayView *utf8) const
{
    // One unsigned compare each for both ends of the row and field ranges.
    const std::vector<int> &r = rows();
    if (std::size_t(unsigned(row)) >= r.size() || unsigned(col) >= unsigned(fieldCount()))
        return false;
    const int rec = row == m_cur && m_state == DataSetState::Edit ? m_scratch : r[std::size_t(row)];
    return m_store.textView(rec, col, utf8);
}

RowStatus MemDataSet::rowStatus(int row) const
{
    if (row < 0 || row >= recordCount())
        return RowStatus::Unmodified;
    const int rec = rows()[row];
    // A change made here outranks the status the row was loaded with.
    const auto it = m_logIndex.find(rec);
    if (it != m_logIndex.end())
        return m_log[it->second].status;
    return rec < int(m_recStatus.size()) ? m_recStatus[rec] : RowStatus::Unmodified;
}

// The pointer leads into a vector and is good only until logChange() adds the next entry.
MemDataSet::LogEntry *MemDataSet::logOf(int rec)
{
    const auto it = m_logIndex.find(rec);
    return it == m_logIndex.end() ? nullptr : &m_log[it->second];
}

// Adds an entry for a record that has none yet; callers ask logOf() first. m_logIndex maps the
// record number to the entry's position in m_log.
void MemDataSet::logChange(int rec, const LogEntry &entry)
{
    m_logIndex[rec] = int(m_log.size());
    m_log.push_back(entry);
    ++m_liveLog;
}

// Moves an entry to another record number and leaves its before-record alone. The record must
// already be logged: the search result is used without a test.
void MemDataSet::relog(int rec, int newRec, std::optional<RowStatus> status)
{
    // The entry keeps its place in the log: the delta lists changes in the order they began.
    const auto it = m_logIndex.find(rec);
    const int index = it->second;
    m_logIndex.erase(it);
    m_logIndex[newRec] = index;
    m_log[index].rec = newRec;
    if (status)
        m_log[index].status = *status;
}

void MemDataSet::dropLog(int rec)
{
    const auto it = m_logIndex.find(rec);
    if (it == m_logIndex.end())
        return;
    // The entry is marked and not erased, because erasing would shift the positions kept in
    // m_logIndex. delta() and cancelUpdates() pass over such entries.
    m_log[it->second].status = RowStatus::Unmodified;
    m_logIndex.erase(it);
    --m_liveLog;
}

// Builds a separate, opened set from the log of posted changes; an edit still in progress is not
// part of it. Row statuses are written straight into the result, parallel to its records.
std::unique_ptr<MemDataSet> MemDataSet::delta() const
{
    auto out = std::make_unique<MemDataSet>();
    out->setFields(fields());
    // A modified row takes two records, the others one, so twice the live entries is the upper
    // bound.
    out->m_recStatus.reserve(m_liveLog * 2);
    auto add = [&](int rec, RowStatus status) {
        const int r = out->m_store.appendFrom(m_store, rec);
        out->m_order.push_back(r);
        out->m_recStatus.push_back(status);
        return r;
    };
    for (const LogEntry &e : m_log) {
        switch (e.status) {
        case RowStatus::Unmodified:
            break;
        case RowStatus::Modified: {
            add(e.before, RowStatus::Unmodified);
            const int r = add(e.rec, RowStatus::Modified);
            // Unchanged columns of the second record become unassigned, which sets them apart from
            // a change to null. A row 7, A, 3 changed to 7, B, 3 gives the full old row, then a
            // row where only B is assigned.
            for (int col = 0; col < fieldCount(); ++col) {
                if (m_store.sameValue(e.before, e.rec, col))
                    out->m_store.setState(r, col, ValueState::Unassigned);
            }
            break;
        }
        case RowStatus::Inserted:
        case RowStatus::Deleted:
            add(e.rec, e.status);
            break;
        }
    }
    out->open();
    return out;
}

// Accepts the current rows as the new unmodified state, posting a pending edit first. Afterwards
// delta() is empty and cancelUpdates() has nothing to take back.
void MemDataSet::mergeChangeLog()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
    m_log.clear();
    m_logIndex.clear();
    m_liveLog = 0;
    m_recStatus.clear();
    if (m_store.recordCount() != int(m_order.size())) {
        // Drop the before-change copies and edit leftovers now nothing refers to them.
        const int cur = m_cur;
        m_store.compact(m_order);
        // compact() leaves the records in row order, so an order of 5, 0, 3 is now 0, 1, 2.
        std::iota(m_order.begin(), m_order.end(), 0);
        // m_view still held the old record numbers.
        rebuildView();
        m_cur = cur;
    }
}

void MemDataSet::cancelUpdates()
{
    // The scratch record is not in the log, so it has to be dropped separately.
    cancel();
    dropTotals();
    // Put back the original records where they stood: modified rows in place, deleted
    // rows at the end, inserted rows out.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        // relog() keeps e.rec pointing at the record now in the order, so one step per entry
        // suffices however often the row was edited. For a deleted row, e.rec is already the
        // record before any edit.
        const LogEntry &e = *it;
        if (e.status == RowStatus::Modified)
            std::replace(m_order.begin(), m_order.end(), e.rec, e.before);
        else if (e.status == RowStatus::Inserted)
            m_order.erase(std::remove(m_order.begin(), m_order.end(), e.rec), m_order.end());
        else if (e.status == RowStatus::Deleted)
            m_order.push_back(e.rec);
    }
    m_log.clear();
    m_logIndex.clear();
    m_liveLog = 0;
    // A closed set has only its order restored; open() builds the view and places the cursor
    // later.
    if (isActive()) {
        rebuildView();
        resetContent();
    }
}

} // namespace platform
