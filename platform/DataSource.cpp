/*
 * Presents a data set to Qt views as a flat, read-only table. Attaching a data set subscribes to
 * its signals, which are translated into model resets, row insertions and removals, and cell
 * changes. Cell and header requests then read straight from the attached set, with no copy kept
 * here. Captions are stored separately by field name, so they survive a change of data set.
 */
#include "platform/DataSource.h"

namespace platform {

DataSource::DataSource(QObject *parent)
    : QAbstractTableModel(parent)
{ }

DataSource::DataSource(MemDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(MemDataSet *dataSet)
{
    // The whole swap sits inside one model reset, so views discard their old indexes. Old
    // subscriptions go first, or the previous set would keep driving this model; null leaves it
    // empty.
    beginResetModel();
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_ds = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &MemDataSet::contentReset, this, [this] {
            beginResetModel();
            endResetModel();
        });
        m_connections << connect(dataSet, &MemDataSet::rowInserted, this, [this](int row) {
            beginInsertRows(QModelIndex(), row, row);
            endInsertRows();
        });
        m_connections << connect(dataSet, &MemDataSet::rowRemoved, this, [this](int row) {
            beginRemoveRows(QModelIndex(), row, row);
            endRemoveRows();
        });
        m_connections << connect(dataSet, &MemDataSet::rowChanged, this, [this](int row) {
            // A row outside the current range is ignored, as it would give invalid indexes.
            if (row >= 0 && row < rowCount())
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        m_connections << connect(dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_ds = nullptr;
            endResetModel();
        });
    }
    endResetModel();
}

void DataSource::setDisplayLabel(const QString &fieldName, const QString &label)
{
    // The upper-case key makes lookup case-insensitive. The label is kept even without a matching
    // column; only the header signal needs one.
    m_labels.insert(fieldName.toUpper(), label);
    if (m_ds) {
        const int col = m_ds->findField(fieldName);
        if (col >= 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
    }
}

int DataSource::rowCount(const QModelIndex &parent) const
{
    // A valid parent gives zero because cells have no children. An inactive set shows no rows but
    // still reports its columns.
    return parent.isValid() || !m_ds || !m_ds->isActive() ? 0 : m_ds->recordCount();
}

int DataSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->fieldCount();
}

QVariant DataSource::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    ++m_reads;
    const Value v = m_ds->valueAt(index.row(), index.column());
    // Tested before the type, so a null blob shows as blank and not as "(BLOB)".
    if (!v.hasValue())
        return QVariant();
    if (role == Qt::DisplayRole) {
        const FieldType type = m_ds->fields()[index.column()].type;
        if (type == FieldType::Blob)
            return QStringLiteral("(BLOB)");
        return v.toString();
    }
    return v.toVariant();
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_ds)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_ds->fieldCount())
        return QVariant();
    const QString name = m_ds->fields()[section].name;
    return m_labels.value(name.toUpper(), name);
}

} // namespace platform
