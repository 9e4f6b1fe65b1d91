#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

namespace platform {
class MemDataSet;
}

// The total of a sale's lines (the AMT field, in ten-thousandths), kept per change: each
// inserted, removed or changed line adjusts it by that line's amount, so that a sale of
// thousands of lines is not added up again after every scan or edit. A reset of the lines
// (a load, a reorder, a filter) counts them again. The amounts are rounded as the checkout
// rounds them (LinesTotal4), so the kept total is the one a fresh walk over the lines gives.
class SaleTotal : public QObject
{
    Q_OBJECT

public:
    // Follows the set's changes from now on; connect it before anything that reads total4().
    explicit SaleTotal(platform::MemDataSet *lines, QObject *parent = nullptr);

    qint64 total4();
    // Whether the total stays within the currency type once line row has the amount given
    // (row -1: a line still to be added), and that amount itself fits (AmountToTotal4).
    bool fitsWith(int row, double amount) const;

private:
    qint64 amountOf(int row) const;
    void recount();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

    QPointer<platform::MemDataSet> m_lines;
    int m_amt = -1;
    // Wider than the currency type: a line the form is still to refuse may take the sum
    // beyond it for a moment, and the sum must not wrap on its way back.
    __int128 m_total = 0;
    std::vector<qint64> m_amounts; // per visible row, as last counted
};
