/*
 * Ties one editor to one field of a data set through two callbacks, one reading the editor and one
 * showing a value in it. Data set signals lead to refresh, and the editor calls write after a
 * change. Both set m_showing, so neither can set off the other.
 */
#include "controls/FieldLink.h"

namespace controls {

using platform::DataSetState;
using platform::MemDataSet;

FieldLink::FieldLink(QObject *editor, Reader read, Shower show)
    : QObject(editor)
    , m_read(std::move(read))
    , m_show(std::move(show))
{ }

void FieldLink::setField(MemDataSet *dataSet, const QString &fieldName)
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    m_field = fieldName;
    if (dataSet) {
        auto again = [this] { refresh(); };
        // An append or an insert starts an empty record and a cancel drops it without
        // moving the cursor: only the state tells the editor to show the other record.
        m_connections << connect(dataSet, &MemDataSet::currentChanged, this, again)
                      << connect(dataSet, &MemDataSet::contentReset, this, again)
                      << connect(dataSet, &MemDataSet::stateChanged, this, again)
                      << connect(dataSet, &MemDataSet::rowChanged, this, [this](int row) {
                             if (m_ds && row == m_ds->recNo())
                                 refresh();
                         });
    }
    refresh();
}

void FieldLink::refresh()
{
    if (m_showing)
        return;
    m_showing = true;
    const bool hasRow = m_ds && m_ds->isActive() && m_ds->recNo() >= 0;
    // Without an active data set and a current row, the editor is shown NULL instead of keeping
    // the last record's value.
    m_show(hasRow ? m_ds->value(m_field) : platform::Value::null());
    m_showing = false;
}

bool FieldLink::write()
{
    if (m_showing || !m_ds || !m_ds->isActive())
        return false;
    m_showing = true;
    // A browsing data set must enter edit mode first; one already editing or inserting takes the
    // value directly. Nothing is posted here.
    const bool ok = (m_ds->state() != DataSetState::Browse || m_ds->edit()) && m_ds->setValue(m_field, m_read());
    m_error = ok ? QString() : m_ds->errorString();
    m_showing = false;
    return ok;
}

} // namespace controls
