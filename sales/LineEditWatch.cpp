/*
 * Keeps the last seen values of every sale line by ID and reports the first field that a posted
 * edit changed. The signals of the line set feed two tables: m_seen, which edits are compared
 * with, and m_fresh, for lines inserted while attached. Whatever cannot be followed row by row
 * sets m_stale, and the next setAttached(true) reads all lines again. A report detaches the watch,
 * runs the callback and attaches it again.
 */
#include "sales/LineEditWatch.h"

#include "platform/MemDataSet.h"
#include "sales/SaleLines.h"

using platform::DataSetState;
using platform::MemDataSet;

namespace {

// Looks the columns up once, so that reading many rows costs no search by name for each cell. It
// holds column numbers of the set as it is now and is therefore made anew for each use.
struct LineReader
{
    explicit LineReader(MemDataSet *set)
        : set(set)
        , idCol(set->findField(QStringLiteral("ID")))
    {
        for (std::size_t i = 0; i < std::size(SaleLineFields); ++i)
            cols[i] = set->findField(QString::fromLatin1(SaleLineFields[i]));
    }

    QString key(int row) const { return set->valueAt(row, idCol).toString(); }

    std::array<double, 5> values(int row) const
    {
        std::array<double, 5> out {};
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = set->valueAt(row, cols[i]).toDouble();
        return out;
    }

    MemDataSet *set;
    int idCol;
    std::array<int, std::size(SaleLineFields)> cols {};
};

} // namespace

LineEditWatch::LineEditWatch(MemDataSet *lines, Callback onEdit, QObject *parent)
    : QObject(parent)
    , m_lines(lines)
    , m_onEdit(std::move(onEdit))
{
    connect(lines, &MemDataSet::rowChanged, this, &LineEditWatch::rowChanged);
    connect(lines, &MemDataSet::rowInserted, this, &LineEditWatch::rowInserted);
    connect(lines, &MemDataSet::rowRemoved, this, &LineEditWatch::markStale);
    connect(lines, &MemDataSet::contentReset, this, &LineEditWatch::markStale);
    // A closed set has no lines to compare with, and it may be opened again with others.
    connect(lines, &MemDataSet::stateChanged, this, [this] {
        if (!m_lines || !m_lines->isActive())
            markStale();
    });
}

void LineEditWatch::setAttached(bool attached)
{
    m_attached = attached;
    if (!attached)
        return;
    MemDataSet *lines = m_lines;
    // The count is a second guard beside m_stale: with 3 lines known and 4 in the set, one came in
    // without a signal being followed.
    if (m_stale || !lines || !lines->isActive() || m_rowsKnown != lines->recordCount()) {
        snapshot();
        return;
    }
    for (auto it = m_fresh.cbegin(); it != m_fresh.cend(); ++it) {
        // A fresh ID that is already seen means two lines share it, so the merge is given up for a
        // full read.
        if (m_seen.contains(it.key())) {
            snapshot();
            return;
        }
        m_seen.insert(it.key(), it.value());
    }
    m_fresh.clear();
    // A line still being edited is seen with the values typed so far.
    const int row = lines->recNo();
    if (lines->state() == DataSetState::Edit && row >= 0 && row < lines->recordCount()) {
        const LineReader read(lines);
        // Posting this line later then reports only what was changed after the attach.
        m_seen.insert(read.key(row), read.values(row));
    }
}

SaleLineValues LineEditWatch::before() const
{
    // In the order of SaleLineFields.
    SaleLineValues v;
    v.SCRPRICE = m_before[0];
    v.DISCRATE = m_before[1];
    v.PRICE = m_before[2];
    v.QTY = m_before[3];
    v.AMT = m_before[4];
    return v;
}

void LineEditWatch::snapshot()
{
    m_seen.clear();
    m_fresh.clear();
    m_rowsKnown = 0;
    m_stale = false;
    MemDataSet *lines = m_lines;
    if (!lines || !lines->isActive())
        return;
    const LineReader read(lines);
    m_rowsKnown = lines->recordCount();
    m_seen.reserve(m_rowsKnown);
    // A repeated ID overwrites the earlier entry: 3 rows with 2 IDs leave 2 entries, so the watch
    // stays stale and the next attach reads everything again.
    for (int row = 0; row < m_rowsKnown; ++row)
        m_seen.insert(read.key(row), read.values(row));
    // Lines sharing an ID cannot be followed one by one: the last of them is the one seen.
    m_stale = m_seen.size() != m_rowsKnown;
}

void LineEditWatch::rowInserted(int row)
{
    MemDataSet *lines = m_lines;
    // Nothing is recorded while stale, because the next attach rebuilds both tables anyway.
    if (m_stale || !lines || row < 0 || row >= lines->recordCount())
        return;
    const LineReader read(lines);
    const QString key = read.key(row);
    if (m_seen.contains(key) || m_fresh.contains(key)) {
        markStale();
        return;
    }
    ++m_rowsKnown;
    (m_attached ? m_fresh : m_seen).insert(key, read.values(row));
}

void LineEditWatch::rowChanged(int row)
{
    MemDataSet *lines = m_lines;
    // An edit is judged once it is posted; the values typed so far are not final.
    if (!lines || lines->state() != DataSetState::Browse || row < 0 || row >= lines->recordCount())
        return;
    if (!m_attached && m_stale)
        return;
    const LineReader read(lines);
    const QString key = read.key(row);
    const Values now = read.values(row);
    auto seen = m_seen.find(key);
    if (seen == m_seen.end()) {
        // A line not seen yet is taken as it is now. One inserted while attached is
        // known; any other (a changed ID) leaves an ID behind that the next attach drops.
        if (!m_fresh.remove(key))
            markStale();
        m_seen.insert(key, now);
        return;
    }
    // While detached the new values are taken over silently. This is how the callback's own writes
    // become the seen values.
    if (!m_attached) {
        *seen = now;
        return;
    }
    // The order of SaleLineFields decides when several values differ: if QTY and AMT both changed,
    // QTY is reported, as it stands before AMT.
    int changed = -1;
    for (std::size_t i = 0; i < now.size() && changed < 0; ++i) {
        if (now[i] != (*seen)[i])
            changed = int(i);
    }
    // Copied before the entry is overwritten, and both before the callback runs: its writes may
    // alter m_seen, after which the iterator must not be used.
    m_before = *seen;
    *seen = now;
    if (changed < 0)
        return;
    setAttached(false);
    // The callback finds the set standing on the edited line, even if the cursor had already moved
    // on.
    if (lines->recNo() != row)
        lines->setRecNo(row);
    m_onEdit(row, QString::fromLatin1(SaleLineFields[changed]));
    setAttached(true);
}
