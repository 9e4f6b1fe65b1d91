#include "sales/SaleTotal.h"

#include "platform/MemDataSet.h"
#include "sales/SaleCheckout.h"

#include <limits>

using platform::MemDataSet;

SaleTotal::SaleTotal(MemDataSet *lines, QObject *parent)
    : QObject(parent)
    , m_lines(lines)
{
    if (!lines)
        return;
    connect(lines, &MemDataSet::contentReset, this, &SaleTotal::recount);
    connect(lines, &MemDataSet::rowInserted, this, &SaleTotal::rowInserted);
    connect(lines, &MemDataSet::rowRemoved, this, &SaleTotal::rowRemoved);
    connect(lines, &MemDataSet::rowChanged, this, &SaleTotal::rowChanged);
    recount();
}

qint64 SaleTotal::total4()
{
    if (!m_lines || !m_lines->isActive())
        return 0;
    // A posted insert tells of the state change before the new row: until the row's own
    // signal arrives the total is the one before it. Any row signal that finds the count
    // off (rows that came in unannounced) counts the lines again. A sum beyond the
    // currency type (a line on its way to be refused) is shown at the type's bound.
    constexpr __int128 lo = std::numeric_limits<qint64>::min();
    constexpr __int128 hi = std::numeric_limits<qint64>::max();
    return qint64(m_total < lo ? lo : m_total > hi ? hi : m_total);
}

bool SaleTotal::fitsWith(int row, double amount) const
{
    if (!m_lines || !m_lines->isActive())
        return true;
    // Lines not yet counted (a change still on its way here) are walked instead.
    if (int(m_amounts.size()) != m_lines->recordCount())
        return LinesTotalFits(m_lines, row, amount);
    qint64 amount4 = 0;
    if (!AmountToTotal4(amount, &amount4))
        return false;
    const __int128 others = row >= 0 && row < int(m_amounts.size()) ? m_total - m_amounts[row] : m_total;
    const __int128 sum = others + amount4;
    return sum >= std::numeric_limits<qint64>::min() && sum <= std::numeric_limits<qint64>::max();
}

qint64 SaleTotal::amountOf(int row) const
{
    if (m_amt < 0)
        return 0;
    // A line beyond the currency type (posted before the form refuses it) counts as none.
    qint64 amount = 0;
    return AmountToTotal4(m_lines->valueAt(row, m_amt).toDouble(), &amount) ? amount : 0;
}

void SaleTotal::recount()
{
    m_total = 0;
    m_amounts.clear();
    if (!m_lines || !m_lines->isActive())
        return;
    m_amt = m_lines->findField(QStringLiteral("AMT"));
    m_amounts.reserve(std::size_t(m_lines->recordCount()));
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        m_amounts.push_back(amountOf(row));
        m_total += m_amounts.back();
    }
}

void SaleTotal::rowInserted(int row)
{
    if (row < 0 || row > int(m_amounts.size()) || int(m_amounts.size()) + 1 != m_lines->recordCount())
        return recount();
    const qint64 amount = amountOf(row);
    m_amounts.insert(m_amounts.begin() + row, amount);
    m_total += amount;
}

void SaleTotal::rowRemoved(int row)
{
    if (row < 0 || row >= int(m_amounts.size()) || int(m_amounts.size()) - 1 != m_lines->recordCount())
        return recount();
    m_total -= m_amounts[row];
    m_amounts.erase(m_amounts.begin() + row);
}

void SaleTotal::rowChanged(int row)
{
    if (row < 0 || row >= int(m_amounts.size()) || int(m_amounts.size()) != m_lines->recordCount())
        return recount();
    const qint64 amount = amountOf(row);
    m_total += __int128(amount) - m_amounts[row];
    m_amounts[row] = amount;
}
