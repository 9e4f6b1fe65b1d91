#include "foundation/DBProbe.h"

#include "foundation/AppVar.h"
#include "foundation/SqlText.h"

namespace {

ProbeResult probe(DBPkg *pkg, const QString &sql)
{
    if (!pkg || !pkg->DBSQL(sql, LastErrMsg))
        return ProbeResult::Failed;
    return pkg->IsNotNull() ? ProbeResult::Present : ProbeResult::Absent;
}

} // namespace

ProbeResult ProbeObject(DBPkg *pkg, const QString &name)
{
    return probe(pkg, QStringLiteral("select 1 from [sysobjects] where name=") + QuotedStr(name));
}

bool TableExists(const QString &name)
{
    return ProbeObject(QryPkg, name) == ProbeResult::Present;
}

bool TableExists2(const QString &name)
{
    return ProbeObject(QryPkg2, name) == ProbeResult::Present;
}

bool ColumnExists(const QString &table, const QString &column)
{
    return probe(QryPkg,
               QStringLiteral("select 1 from [syscolumns] where id=object_id(") + QuotedStr(table)
                   + QStringLiteral(") and name=") + QuotedStr(column))
        == ProbeResult::Present;
}
