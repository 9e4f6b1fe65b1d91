#pragma once

#include "platform/ColumnStore.h"
#include "platform/FieldValue.h"
#include "platform/ScaledSum.h"

#include <QByteArray>
#include <QList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class MemDataSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// The status of a row in a change log. In a delta, an Unmodified row holds the values
// before a change and always comes right before the Modified row it belongs to.
// The numbers are part of the data packet format.
enum class RowStatus : std::uint8_t { Unmodified = 0, Modified = 1, Inserted = 2, Deleted = 3 };

// A field whose value is not stored: the resultField of the row of lookupDataSet whose
// lookupKeyField equals this set's keyField, found when the value is read. Such a field
// is read-only; it follows the lookup set's rows as they change and reads null while no
// row matches (or while the lookup set is closed or gone).
struct LookupFieldDef
{
    QString name;
    FieldType type = FieldType::String; // the type the field is declared with
    int size = 0;
    QString keyField;
    QPointer<MemDataSet> lookupDataSet;
    QString lookupKeyField;
    QString resultField;
};

// A handle on one field of a data set; reads and writes the current row (or the row
// being edited). An invalid handle (field not found) reads as unassigned and refuses writes.
class Field
{
public:
    Field() = default;
    Field(MemDataSet *dataSet, int index)
        : m_ds(dataSet)
        , m_index(index)
    { }

    bool isValid() const { return m_ds && m_index >= 0; }
    int index() const { return m_index; }
    QString name() const;
    FieldType type() const;

    Value value() const;
    bool isNull() const { return !value().hasValue(); }
    QString asString() const { return value().toString(); }
    int asInteger() const { return int(value().toInt()); }
    qint64 asLargeInt() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    bool asBoolean() const { return value().toBool(); }
    QDateTime asDateTime() const { return value().toDateTime(); }
    QByteArray asBytes() const { return value().toBytes(); }
    bool setValue(const Value &value) const;

private:
    MemDataSet *m_ds = nullptr;
    int m_index = -1;
};

// The in-memory client data set: every row of a result in memory (column by column),
// a cursor with browse/edit/insert states, a change log that can be taken as a delta,
// a client-side filter, sorting, Locate, and data/delta packets (docs/data-packet.md).
//
// Failures (a value that does not convert, an edit of a closed set, a bad filter) answer
// false and leave a text in errorString(); nothing throws.
class MemDataSet : public QObject
{
    Q_OBJECT
public:
    enum LocateOption { NoLocateOptions = 0, CaseInsensitive = 1, PartialKey = 2 };

    explicit MemDataSet(QObject *parent = nullptr);
    ~MemDataSet() override;

    // Structure and loading. setFields closes the set and drops every row and the log.
    // The lookup fields and the visible flags belong to the set, not to a load: they
    // stay through setFields and every reload (clearFieldAttributes drops them).
    void setFields(const QList<FieldDef> &fields);
    const QList<FieldDef> &fields() const { return m_store.fields(); }
    int fieldCount() const { return m_store.fieldCount(); }
    int findField(const QString &name) const { return m_store.findField(name); }
    Field fieldByName(const QString &name) { return Field(this, findAnyField(name)); }
    Field field(int index) { return Field(this, index >= 0 && index < fieldCount() ? index : -1); }
    // Appends a loaded row (not a change) while the set is being filled; values convert to the field types.
    bool appendLoaded(const std::vector<Value> &row, RowStatus status = RowStatus::Unmodified);
    // Takes the records of a store that was filled column by column (a driver's block fill)
    // with its fields, and opens the set with an empty log; the store is left empty.
    void loadStore(ColumnStore &store);
    void reserve(int rows);
    void copyFrom(const MemDataSet &other); // fields, rows and statuses; the change log is not copied
    // Moves the fields and rows of another set into this one (the other is left empty) and
    // opens it with an empty log. The filter text, Filtered flag and sort order stay as set,
    // like a reload of a client data set; a filter that no longer fits the fields is switched off.
    void takeContent(MemDataSet &other);

    void open();
    void close(); // keeps fields and rows; only the cursor goes away
    void clear(); // drops rows and the log, keeps fields and the open state
    bool isActive() const { return m_state != DataSetState::Inactive; }

    // Lookup fields are numbered after the stored ones: field index fieldCount() + i is
    // lookupFields()[i], so value(), valueAt() and Field handles read both alike; the
    // stored-data calls (store(), packets, filter, Locate, sorting) see only stored fields.
    // False (errorString) for an empty name or one that a field already has.
    bool addLookupField(const LookupFieldDef &def);
    const QList<LookupFieldDef> &lookupFields() const { return m_lookups; }
    bool isLookupField(int col) const { return col >= fieldCount() && col < fieldCount() + int(m_lookups.size()); }
    // A stored field, else a lookup field (letter case ignored); -1 when neither.
    int findAnyField(const QString &name) const;
    QString fieldName(int col) const;
    FieldType fieldType(int col) const;
    // Whether grids built from the fields show a field; every field is visible until hidden.
    void setFieldVisible(const QString &name, bool visible);
    bool isFieldVisible(const QString &name) const { return !m_hidden.contains(name.toUpper()); }
    bool isFieldVisible(int col) const { return isFieldVisible(fieldName(col)); }
    // Drops the lookup fields and shows every field again.
    void clearFieldAttributes();
    DataSetState state() const { return m_state; }

    // Cursor over the visible rows (filtered and sorted). recNo is 0-based, -1 when there is no row.
    int recordCount() const { return int(rows().size()); }
    bool isEmpty() const { return rows().empty(); }
    int recNo() const { return m_cur; }
    bool setRecNo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();

    // Editing. Moving the cursor posts a pending edit first.
    bool edit(); // on an empty set this starts an insert
    bool insert();
    bool append();
    bool post();
    void cancel();
    bool remove(); // deletes the current row; in insert state the same as cancel

    Value value(int col) const;
    Value value(const QString &name) const { return value(findAnyField(name)); }
    bool setValue(int col, const Value &value);
    bool setValue(const QString &name, const Value &value);
    // The value at a visible row without moving the cursor (for grids).
    Value valueAt(int row, int col) const;
    // valueAt's text as the UTF-8 it is stored in, without making a QString (for reading
    // every value: comparing, measuring, copying); false where valueAt gives no stored text
    // (a null, a number, a date, a lookup field): read valueAt there. Valid until the set changes.
    bool textAt(int row, int col, QByteArrayView *utf8) const;
    // The physical record shown at a visible row (an index into store()); -1 when out of range.
    int recordAt(int row) const { return row >= 0 && row < recordCount() ? rows()[row] : -1; }
    RowStatus rowStatus(int row) const; // Modified/Inserted for changed rows; a delta's own statuses

    // Change log.
    int changeCount() const { return m_liveLog; }
    std::unique_ptr<MemDataSet> delta() const;
    void mergeChangeLog();
    void cancelUpdates();

    // Search, filter and order.
    bool locate(const QString &fieldNames, const QList<Value> &values, int options = NoLocateOptions);
    bool locate(const QString &fieldName, const Value &value, int options = NoLocateOptions)
    {
        return locate(fieldName, QList<Value> {value}, options);
    }
    // The filter forms: FIELD in('a','b'), FIELD = 'a', FIELD <> 'a'; several joined by "and".
    bool setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    bool setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Rows ordered by these fields ("A;B"); an empty text keeps the loaded order.
    bool setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return m_indexNames; }

    // Packets of all live rows (the filter does not apply) and of the change log.
    QByteArray dataPacket() const;
    QByteArray deltaPacket() const;
    bool loadPacket(const QByteArray &packet); // replaces fields and rows, empty log, opens the set
    // The same from the packet's zlib stream, inflated straight into the columns: no unpacked
    // copy of the packet is held, so a large select needs about its own size in memory.
    bool loadCompressedPacket(const QByteArray &zlibStream);
    bool isDelta() const { return !m_recStatus.empty(); }

    QString errorString() const { return m_error; }
    const ColumnStore &store() const { return m_store; }

    // The total of a number field (Float, Currency, Bcd) over the visible rows as they were
    // when the set opened (counted once, on the first ask): the sum of the present values and how many there are.
    // False for other fields and once a row was posted, added, removed or filtered since the set opened (a reader
    // then counts the rows itself).
    bool openingTotal(int col, ScaledSum *sum, qint64 *values) const;

Q_SIGNALS:
    void contentReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();
    // A lookup set changed under the lookup fields: their values may read differently.
    void lookupValuesChanged();

private:
    struct LogEntry
    {
        RowStatus status = RowStatus::Unmodified; // Unmodified = entry dropped
        int rec = -1; // current values (Deleted: the values to report)
        int before = -1; // before-change values of a Modified row
    };
    struct FilterTerm
    {
        int col = -1;
        bool negate = false;
        QStringList values;
    };

    const std::vector<int> &rows() const { return m_filtered ? m_view : m_order; }
    int currentRecord() const; // physical record shown at the cursor
    bool checkActive();
    bool checkBrowseMode();
    bool fail(const QString &text);
    void setState(DataSetState s);
    void moveTo(int row);
    void rebuildView();
    bool parseFilter(const QString &text, std::vector<FilterTerm> *terms);
    void logChange(int rec, const LogEntry &entry);
    LogEntry *logOf(int rec);
    void dropLog(int rec);
    void relog(int rec, int newRec, std::optional<RowStatus> status);
    int orderPosOf(int viewRow) const;
    void dropScratch();
    void resetContent();
    bool adoptStore(ColumnStore &store, std::vector<RowStatus> &statuses);
    Value lookupValue(int lookup, const Value &key) const;
    // valueAt of a lookup field, kept out of valueAt: a stored field's read needs no frame.
    Q_NEVER_INLINE Value lookupAt(int row, int col) const;
    void dropLookupIndexes();
    void holdTotals();
    void countTotal(int col) const;
    void dropTotals() { m_totals.clear(); }

    ColumnStore m_store;
    std::vector<int> m_order; // live records in logical order
    std::vector<int> m_view; // the filtered subset of m_order
    struct Total
    {
        ScaledSum sum;
        qint64 values = 0;
        bool counted = false;
    };
    // Per stored field from the opening on, each counted on its first ask; empty once the
    // rows changed.
    mutable std::vector<Total> m_totals;
    std::vector<RowStatus> m_recStatus; // a loaded delta's statuses, by record; empty otherwise
    std::vector<LogEntry> m_log;
    std::unordered_map<int, int> m_logIndex; // record -> entry in m_log
    int m_liveLog = 0;

    DataSetState m_state = DataSetState::Inactive;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_scratch = -1; // the record being edited or inserted
    int m_insertPos = -1;

    QString m_filterText;
    bool m_filtered = false;
    std::vector<FilterTerm> m_filterTerms;
    QString m_indexNames;
    QString m_error;

    struct LookupIndex
    {
        bool built = false;
        int resultCol = -1;
        QHash<QString, int> rows; // key text -> the lookup set's visible row (the first one)
    };
    QList<LookupFieldDef> m_lookups;
    mutable std::vector<LookupIndex> m_lookupIndex; // built on the first read after a change
    QList<QMetaObject::Connection> m_lookupConnections;
    QSet<QString> m_hidden; // upper-cased names of hidden fields
};

} // namespace platform
