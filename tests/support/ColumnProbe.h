#pragma once

#include <QString>

// The select that asks whether a table, view or stored procedure has a column or
// parameter (the program adapts to older databases by it).
inline QString probeSql(const QString &object, const QString &name)
{
    return QStringLiteral("select 1 from [syscolumns] where id=object_id('%1') and name='%2'").arg(object, name);
}
