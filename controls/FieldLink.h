#pragma once

#include "platform/MemDataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace controls {

// Ties an editor to one field of a data set, as a data-bound control: the editor shows
// the current row's value whenever the cursor moves or the row changes, and a value the
// user enters is written to the row (the set goes into edit state; the form posts).
class FieldLink : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<platform::Value()>;
    using Shower = std::function<void(const platform::Value &)>;

    FieldLink(QObject *editor, Reader read, Shower show);

    void setField(platform::MemDataSet *dataSet, const QString &fieldName);
    platform::MemDataSet *dataSet() const { return m_ds; }
    QString fieldName() const { return m_field; }
    // The editor calls this after the user changed it.
    bool write();
    void refresh();
    QString errorString() const { return m_error; }

private:
    Reader m_read;
    Shower m_show;
    QPointer<platform::MemDataSet> m_ds;
    QString m_field;
    QList<QMetaObject::Connection> m_connections;
    bool m_showing = false;
    QString m_error;
};

} // namespace controls
