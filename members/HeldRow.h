#pragma once

#include "platform/FieldValue.h"

#include <QString>

#include <memory>

namespace platform {
class MemDataSet;
}

// A row kept apart from the data set it was read into: what a read that answered gave, read
// back whatever the connection answers now (a data set reads nothing while it is closed).
// Texts read as DBPkg::GetStr reads them; a field that is not there, or no row, reads empty / 0.
class HeldRow
{
public:
    HeldRow();
    ~HeldRow();
    HeldRow(const HeldRow &) = delete;
    HeldRow &operator=(const HeldRow &) = delete;

    // The current row of from, kept; from is left as it is.
    void keep(const platform::MemDataSet &from);
    void forget();
    bool isHeld() const;
    const platform::MemDataSet &set() const { return *m_row; }

    platform::Value value(const QString &field) const;
    QString text(const QString &field) const;
    double number(const QString &field) const;
    int whole(const QString &field) const;

    // A row's text as DBPkg::GetStr gives it: numbers, Booleans and dates in the user's formats.
    static QString textOf(const platform::Value &value);

private:
    std::unique_ptr<platform::MemDataSet> m_row;
};
