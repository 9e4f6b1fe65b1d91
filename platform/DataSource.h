#pragma once

#include "platform/MemDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace platform {

// A grid's view of a MemDataSet: one table row per visible data set row, one column per
// field. Cells are read on demand from the data set's columns, so a grid over a large
// result touches only the rows it paints. Follows the data set's change notifications.
class DataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(MemDataSet *dataSet, QObject *parent = nullptr);

    void setDataSet(MemDataSet *dataSet);
    MemDataSet *dataSet() const { return m_ds; }

    // A caption other than the field name for a column.
    void setDisplayLabel(const QString &fieldName, const QString &label);
    // The caption of a field (a lookup field too): its label, else its name.
    QString displayLabel(const QString &fieldName) const { return m_labels.value(fieldName.toUpper(), fieldName); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Cells read since the last reset of the counter (benchmarks and tests check that a
    // grid reads only what it shows).
    qint64 cellReads() const { return m_reads; }
    void resetCellReads() { m_reads = 0; }

private:
    QPointer<MemDataSet> m_ds;
    QHash<QString, QString> m_labels;
    QList<QMetaObject::Connection> m_connections;
    mutable qint64 m_reads = 0;
};

} // namespace platform
