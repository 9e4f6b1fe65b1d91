#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {
class MemDataSet;
}

// Finds which value of a sale line the operator changed in the grid. Once a line is
// posted, its list price, rate, price, quantity and amount are compared with those last
// seen for its ID; the first field that differs is handed to the callback, with the watch
// detached, so that the callback's own writes are not taken for edits.
class LineEditWatch : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(int row, const QString &field)>;

    LineEditWatch(platform::MemDataSet *lines, Callback onEdit, QObject *parent = nullptr);

    // Attaching takes the current values as seen; while detached nothing is reported.
    void setAttached(bool attached);
    bool isAttached() const { return m_attached; }

private:
    void snapshot();
    void rowChanged(int row);

    QPointer<platform::MemDataSet> m_lines;
    Callback m_onEdit;
    bool m_attached = false;
    QHash<QString, QList<double>> m_seen;
};
