#pragma once

#include "platform/ServiceState.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Stands in for systemd while it lives: answers the state set for a unit (units not
// set are not installed) and records every question as "machine|unit".
class FakeServiceState : public platform::ServiceStateSource
{
public:
    FakeServiceState() { m_previous = platform::SetServiceStateSource(this); }
    ~FakeServiceState() override { platform::SetServiceStateSource(m_previous); }
    FakeServiceState(const FakeServiceState &) = delete;
    FakeServiceState &operator=(const FakeServiceState &) = delete;

    void setState(const QString &unit, int state) { m_states.insert(unit, state); }

    int serviceState(const QString &machine, const QString &unit) override
    {
        m_asked << machine + QLatin1Char('|') + unit;
        return m_states.value(unit, platform::ServiceUnknown);
    }

    // A start is recorded as "start|machine|unit"; the unit runs afterwards when it is
    // installed and startable (the default).
    bool startService(const QString &machine, const QString &unit) override
    {
        m_asked << QStringLiteral("start|") + machine + QLatin1Char('|') + unit;
        if (!m_states.contains(unit) || !m_startable)
            return false;
        m_states.insert(unit, platform::ServiceRunningState);
        return true;
    }
    void setStartable(bool startable) { m_startable = startable; }

    const QStringList &asked() const { return m_asked; }

private:
    platform::ServiceStateSource *m_previous = nullptr;
    QHash<QString, int> m_states;
    QStringList m_asked;
    bool m_startable = true;
};
