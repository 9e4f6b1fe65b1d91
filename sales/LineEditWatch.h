#pragma once

#include "sales/SaleLines.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

namespace platform {
class MemDataSet;
}

// Finds which value of a sale line the operator changed in the grid. Once a line is
// posted, its list price, rate, price, quantity and amount are compared with those last
// seen for its ID; the first field that differs is handed to the callback, with the watch
// detached, so that the callback's own writes are not taken for edits.
//
// The values seen follow every posted change and inserted line, attached or not, so that
// attaching costs nothing however long the sale is; only a change the watch cannot follow
// row by row (a reload, a removed line, an unknown or repeated ID) makes the next attach
// read every line again.
class LineEditWatch : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(int row, const QString &field)>;

    LineEditWatch(platform::MemDataSet *lines, Callback onEdit, QObject *parent = nullptr);

    // Attaching takes the current values as seen; while detached nothing is reported.
    void setAttached(bool attached);
    bool isAttached() const { return m_attached; }
    // Within the callback: the line's values as last seen, before the edit reported, so
    // that an edit refused can be undone.
    SaleLineValues before() const;

private:
    using Values = std::array<double, 5>;

    void snapshot();
    void rowChanged(int row);
    void rowInserted(int row);
    void markStale() { m_stale = true; }

    QPointer<platform::MemDataSet> m_lines;
    Callback m_onEdit;
    bool m_attached = false;
    // The values as seen, by line ID.
    QHash<QString, Values> m_seen;
    Values m_before {};
    // Lines inserted while attached and not posted since: unseen until the next attach,
    // which takes them as they are.
    QHash<QString, Values> m_fresh;
    // The lines m_seen and m_fresh account for; another count means lines came in unseen.
    int m_rowsKnown = 0;
    bool m_stale = true;
};
