#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {
class MemDataSet;
}

namespace controls {

// A bar chart over a data set: every row of the set is one category, named by the data
// groups' fields, and every series draws one bar per category from its numeric field.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        QString caption;
        QString fieldName;
        bool operator==(const Item &) const = default;
    };

    explicit ChartView(QWidget *parent = nullptr);

    void setDataSet(platform::MemDataSet *set);
    platform::MemDataSet *dataSet() const { return m_set; }

    // Changes between beginUpdate and endUpdate repaint once, at the end.
    void beginUpdate();
    void endUpdate();

    void clear();
    void addSeries(const QString &caption, const QString &fieldName);
    void addDataGroup(const QString &caption, const QString &fieldName);
    const QList<Item> &series() const { return m_series; }
    const QList<Item> &dataGroups() const { return m_groups; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void changed();
    QString categoryText(int row) const;

    QPointer<platform::MemDataSet> m_set;
    QList<Item> m_series;
    QList<Item> m_groups;
    int m_updating = 0;
};

} // namespace controls
