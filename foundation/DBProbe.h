#pragma once

#include <QList>
#include <QString>

#include <optional>

class DBPkg;

namespace platform {
class SqlConnection;
}

// Probes of the database catalogue: optional tables, views, procedures, functions and
// procedure parameters are used only when the database has them. The structure does not
// change while a shop works, so an answer is asked once and kept for the account database
// and back end it came from; the kept answers are forgotten whenever the link is opened
// again, and by ForgetProbes. A kept answer sends nothing and leaves the shared object's
// rows alone; a probe that is sent replaces them. A probe that got no answer is not kept
// (the next one asks again) and fills LastErrMsg.

// What a probe found; Failed when the catalogue could not be read at all.
enum class ProbeResult { Present, Absent, Failed };

// "select 1 from [sysobjects] where name=" + the quoted name, on pkg.
ProbeResult ProbeObject(DBPkg *pkg, const QString &name);
// "select 1 from [syscolumns] where id=object_id(" + the quoted table + ") and name=" + the
// quoted column, on QryPkg: a column of a table or view, or a parameter of a procedure (with
// its "@", for example "@TRADENO").
ProbeResult ProbeColumn(const QString &table, const QString &column);

// True when a table, view, procedure or function of that name exists (on QryPkg);
// false when it does not and when the probe fails: only for what a failed probe may
// safely leave out (an optional control, page or tender).
bool TableExists(const QString &name);
// The same on QryPkg2, for a caller still walking the rows of QryPkg.
bool TableExists2(const QString &name);
// True when the table, view or procedure has a column or parameter of that name; false
// when it has not and when the probe fails (as TableExists).
bool ColumnExists(const QString &table, const QString &column);

// Forgets every kept answer and every kept parameter list: the program restored, attached or
// cleared a database, whose structure may differ from the one probed.
void ForgetProbes();

// One parameter of a procedure or function as PRO_SYS_GetProcInfo lists it: its name with its
// "@" and its type name.
struct ProcParam
{
    QString Name;
    QString Type;
};

// The parameter lists of procedures and functions, kept in the same store as the probes'
// answers and forgotten with them, under the name as the read sent it. A list is used only
// while the link is open and sound: otherwise every kept list is forgotten, and the read that
// follows opens the link again as any call does.
std::optional<QList<ProcParam>> KeptProcParams(platform::SqlConnection *conn, const QString &name);
// Keeps a list that was read (an empty one too) for the connection as it stands after the read.
void KeepProcParams(platform::SqlConnection *conn, const QString &name, const QList<ProcParam> &params);
// Forgets every kept parameter list, the probes' answers staying: a call composed from a kept
// list was refused by the server, whose procedure may have changed under the program.
void ForgetProcParams();
