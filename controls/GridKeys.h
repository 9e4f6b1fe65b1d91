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
    GridKeys(const platform::MemDataSet &dataSet, int field, const std::vector<int> &dataRows);
    // Keys that are the given texts (the shown names of a lookup column).
    explicit GridKeys(std::vector<QString> texts);

    int compare(int a, int b) const; // positions in the row list: <0, 0, >0

private:
    enum class Kind { Integer, Float, Bytes, Text };
    Kind m_kind = Kind::Integer;
    std::vector<quint8> m_null;
    std::vector<qint64> m_ints;
    std::vector<double> m_floats;
    std::vector<std::string_view> m_bytes;
    std::vector<QString> m_texts;
};

// A numeric value of a record as an integer in 1/10000 (the currency precision), so
// that sums are exact; false for NULL and for values that are no number.
bool scaledNumber(const platform::ColumnStore &store, int record, int field, qint64 *scaled);
constexpr double SummaryScale = 10000.0;

} // namespace controls
