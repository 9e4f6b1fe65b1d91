#pragma once

#include "tests/members/MembersFixture.h"

#include <QRegularExpression>

// The member tests of the count-card screens: probes of optional database objects and
// the statements with their new IDs masked.
class CountCardTest : public MembersTest
{
protected:
    // The database has (or, with present false, lacks) the table, view or procedure.
    void exists(const QString &name, bool present = true)
    {
        auto &rule = session.sql.on(QStringLiteral("select 1 from [sysobjects] where name='") + name + "'");
        if (present)
            rule.rows({{"X", platform::FieldType::Integer}}, {{1}});
        else
            rule.rows({{"X", platform::FieldType::Integer}});
    }
    // The procedure has the parameter (with its "@").
    void parameter(const QString &procedure, const QString &name)
    {
        session.sql
            .on(QStringLiteral("select 1 from [syscolumns] where id=object_id('") + procedure + "') and name='" + name
                + "'")
            .rows({{"X", platform::FieldType::Integer}}, {{1}});
    }
    // Every text sent (trimmed) whose start is one of starts, letter case ignored, new IDs as '<ID>'.
    QStringList sentStarting(const QStringList &starts) const
    {
        static const QRegularExpression id(
            QStringLiteral("'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}'"));
        QStringList out;
        for (const QString &sent : session.sql.plainTexts()) {
            QString t = sent.trimmed();
            for (const QString &s : starts) {
                if (t.startsWith(s, Qt::CaseInsensitive)) {
                    out.append(t.replace(id, QStringLiteral("'<ID>'")));
                    break;
                }
            }
        }
        return out;
    }
};
