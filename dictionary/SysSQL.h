#pragma once

#include "foundation/DBPackage.h"
#include "foundation/DBProbe.h"
#include "foundation/Pkg.h"

#include <QList>
#include <QString>

class QComboBox;
class QWidget;

// Catalogued database calls. A caller names a call in a bag (key "SQLCode", usually the
// global SysSQLArgs, cleared before each call) with one key per argument; the catalogue
// view VIW_TBL_SYS_SQL says whether the name is a table ("T"), a view ("V"), a stored
// procedure ("P") or a table-valued function ("F"), and PRO_SYS_GetProcInfo lists the
// parameters of procedures and functions, so the database may change a call's kind or
// parameters without a new release of the program.

// "select * from VIW_TBL_SYS_SQL" into SysSQLPkg; false with the error text on failure.
bool LoadSysSQLCatalog(QString &ErrMsg);

// Composes the call described by Args and runs it as a select into pData. A name that
// the catalogue does not list is run as a statement of its own. False with ErrMsg when
// the select fails, when the parameter list of a procedure or function cannot be read
// (nothing is sent then, and pData holds no rows), or "数据集为空！" when pData is missing.
// A procedure's or function's parameter list comes from ReadSysSQLParams, kept for the link.
bool OpenSysSQL(DBPkg *pData, const Pkg &Args, QString &ErrMsg);

// Runs a check or saving call on QryPkg and reads its first row: ERRCODE 0 is success
// (a non-empty ERRMSG shown as information); otherwise ERRMSG as a warning and the focus
// moved to the enabled control of Form named by the row's CONTROL column. Quiet shows no
// box (the focus still moves). A failed call or no row: the box ReadFailMsg, false.
bool RunSysSQLCheck(QWidget *Form, const Pkg &Args, bool Quiet);

// Fills the combo box with one coded item per row of the call (text TextField, code
// CodeField, read back with GetComboCode), after an empty item when AddEmpty; the first
// item is selected whether or not the call worked.
void FillComboBySysSQL(
    const Pkg &Args, const QString &CodeField, const QString &TextField, bool AddEmpty, QComboBox *Combo);

// One row of PRO_SYS_GetProcInfo: the parameter's name with its "@" and its type name.
using SysSQLParam = ProcParam;

// The parameter list of a procedure or function, "EXEC PRO_SYS_GetProcInfo " + the quoted
// name on the connection of pData (SQLConn when it has none), leaving pData's rows alone. A
// list that answered is kept for the link (KeptProcParams) and used by the next calls while
// the link stays open and sound; fromKept tells which it was. False with ErrMsg when the list
// cannot be read (nothing is kept then).
bool ReadSysSQLParams(
    const QString &Name, DBPkg *pData, QList<SysSQLParam> *params, QString &ErrMsg, bool *fromKept = nullptr);
// After a call composed from a kept list failed: a refusal of the server's own (not a time-out
// nor a broken link) forgets every kept list, since the procedure may have changed under the
// program; the failed call is not sent again, the next one reads its list.
void SysSQLCallFailed(const DBPkg &pData, bool fromKept);

// For tests and benchmarks: while one lives, every call reads its parameter list again and
// keeps none, as the program did before the lists were kept.
class SysSQLParamsReadEveryCall
{
public:
    SysSQLParamsReadEveryCall();
    ~SysSQLParamsReadEveryCall();
    SysSQLParamsReadEveryCall(const SysSQLParamsReadEveryCall &) = delete;
    SysSQLParamsReadEveryCall &operator=(const SysSQLParamsReadEveryCall &) = delete;
};

// The statements of the four call kinds, from the catalogue entry, the parameter list and
// the bags (no database involved).
// "T" / "V": a select from the entry's table or view with one filter per text or date
// argument. The arguments are taken in name order so that a call always reads the same.
QString SysSQLTableStatement(const QString &source, const Pkg &Args);
// "P": "exec " + Name + " " and one positional value per parameter.
QString SysSQLProcStatement(
    const QString &Name, const QList<SysSQLParam> &params, const Pkg &Args, const Pkg *SysValues);
// "F": "select * from dbo." + Name + "(" values ")".
QString SysSQLFuncStatement(
    const QString &Name, const QList<SysSQLParam> &params, const Pkg &Args, const Pkg *SysValues);
