#pragma once

#include "platform/MemDataSet.h"

#include <QString>

#include <string_view>
#include <vector>

namespace controls {

// The values of one field over a list of data rows, read once from the column store
// in a form that compares fast (integers, dates and times as integers, texts as their
// UTF-8 bytes), for sorting and grouping. A NULL sorts before every value.
class GridKeys
{
public:
    // With ranked, texts are kept as their ranks among the distinct texts: the same order
    // and the same equality, compared as integers. Worth it for a column of repeated values
    // (a group column): the texts are compared once per distinct pair, not once per row.
    GridKeys(const platform::MemDataSet &dataSet, int field, const std::vector<int> &dataRows, bool ranked = false);
    // Keys that are the given texts (the shown names of a lookup column).
    explicit GridKeys(std::vector<QString> texts);

    int compare(int a, int b) const // positions in the row list: <0, 0, >0
    {
        if (m_null[a] || m_null[b])
            return int(m_null[b] != 0) - int(m_null[a] != 0);
        if (m_kind == Kind::Integer)
            return m_ints[a] < m_ints[b] ? -1 : (m_ints[b] < m_ints[a] ? 1 : 0);
        return compareOther(a, b);
    }
    // Whether the two hold the same value, as the data set's values compare: NULL and
    // unassigned differ, a NaN equals nothing.
    bool same(int a, int b) const;

private:
    int compareOther(int a, int b) const;
    void rankTexts(
        const platform::ColumnStore::Column &c, const platform::MemDataSet &dataSet, const std::vector<int> &rows);

    enum class Kind { Integer, Float, Bytes, Text };
    Kind m_kind = Kind::Integer;
    std::vector<quint8> m_null; // the value's state when it is not present, else 0
    std::vector<qint64> m_ints;
    std::vector<double> m_floats;
    std::vector<std::string_view> m_bytes;
    std::vector<QString> m_texts;
};

// Adds a numeric value of a record to a sum, which keeps it exact (see ScaledSum); false,
// nothing added, for NULL and for values that are no number.
bool addNumber(const platform::ColumnStore &store, int record, int field, platform::ScaledSum *sum);

} // namespace controls
