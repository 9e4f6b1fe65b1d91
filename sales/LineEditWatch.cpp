#include "sales/LineEditWatch.h"

#include "platform/MemDataSet.h"
#include "sales/SaleLines.h"

using platform::MemDataSet;

namespace {

QList<double> ruleValues(MemDataSet *set, int row)
{
    QList<double> values;
    for (const char *name : SaleLineFields)
        values << set->valueAt(row, set->findField(QString::fromLatin1(name))).toDouble();
    return values;
}

QString lineKey(MemDataSet *set, int row)
{
    return set->valueAt(row, set->findField(QStringLiteral("ID"))).toString();
}

} // namespace

LineEditWatch::LineEditWatch(MemDataSet *lines, Callback onEdit, QObject *parent)
    : QObject(parent)
    , m_lines(lines)
    , m_onEdit(std::move(onEdit))
{
    connect(lines, &MemDataSet::rowChanged, this, &LineEditWatch::rowChanged);
}

void LineEditWatch::setAttached(bool attached)
{
    m_attached = attached;
    if (attached)
        snapshot();
}

void LineEditWatch::snapshot()
{
    m_seen.clear();
    for (int row = 0; m_lines && m_lines->isActive() && row < m_lines->recordCount(); ++row)
        m_seen.insert(lineKey(m_lines, row), ruleValues(m_lines, row));
}

void LineEditWatch::rowChanged(int row)
{
    MemDataSet *lines = m_lines;
    // An edit is judged once it is posted; the values typed so far are not final.
    if (!m_attached || !lines || lines->state() != platform::DataSetState::Browse || row < 0
        || row >= lines->recordCount())
        return;
    const QString key = lineKey(lines, row);
    const QList<double> now = ruleValues(lines, row);
    const QList<double> before = m_seen.value(key, now);
    int changed = -1;
    for (int i = 0; i < now.size() && changed < 0; ++i) {
        if (now[i] != before[i])
            changed = i;
    }
    if (changed < 0) {
        m_seen.insert(key, now);
        return;
    }
    setAttached(false);
    if (lines->recNo() != row)
        lines->setRecNo(row);
    m_onEdit(row, QString::fromLatin1(SaleLineFields[changed]));
    setAttached(true);
}
