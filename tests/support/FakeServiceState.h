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

    const QStringList &asked() const { return m_asked; }

private:
    platform::ServiceStateSource *m_previous = nullptr;
    QHash<QString, int> m_states;
    QStringList m_asked;
};
