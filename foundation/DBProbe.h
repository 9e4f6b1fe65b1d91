#pragma once

#include <QString>

class DBPkg;

// Probes of the database catalogue: optional tables, views, procedures, functions and
// procedure parameters are used only when the database has them. Each probe replaces
// the result of the shared object it runs on and fills LastErrMsg when its select fails.

// What a probe found; Failed when the catalogue could not be read at all.
enum class ProbeResult { Present, Absent, Failed };

// "select 1 from [sysobjects] where name=" + the quoted name, on pkg.
ProbeResult ProbeObject(DBPkg *pkg, const QString &name);

// True when a table, view, procedure or function of that name exists (on QryPkg);
// false when it does not and when the probe fails.
bool TableExists(const QString &name);
// The same on QryPkg2, for a caller still walking the rows of QryPkg.
bool TableExists2(const QString &name);
// True when the table, view or procedure has a column or parameter of that name (a
// parameter with its "@", for example "@TRADENO"); on QryPkg; false when the probe fails.
bool ColumnExists(const QString &table, const QString &column);
