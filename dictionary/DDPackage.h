#pragma once

#include "foundation/DBPackage.h"

#include <QString>

class QObject;

// The dictionary caches. The module table lives whole in ModPkg; the column dictionary,
// find-panel rows, edit layout, saved grid styles and lookup data sets of a module are
// loaded on first request into the lists of AppVar.h and kept for the life of the
// process. The cached DBPkg objects have no owner, run on SQLConn and are shared by
// every form: callers never free them. Module names are compared trimmed and with
// their ASCII letters upper-cased; an entry keeps that form of the name.

// "select * from " + AppInfo DD_MOD into ModPkg; the outcome is not reported (an error
// text goes to LastErrMsg).
void LoadDDMod();

// The cached rows of a module, loaded on a miss. Null when the select fails (its text in
// LastErrMsg); nothing is cached then, so the next call tries again.
DBPkg *GetDDColPkg(const QString &ModName);
DBPkg *GetListFindPkg(const QString &ModName);
DBPkg *GetBaseEditPkg(const QString &ModName);
DBPkg *GetStylePkg(const QString &ModName);

// The lookup data set of a module (rows of the module itself, the columns whose ISCMB is
// not 0), with those dictionary rows as its pDD. A miss loads it and caches it whatever
// the outcome: a failed load answers null once (with the box "打开外键失败：" + statement
// when the rows could not be selected) and the unopened data set on every later call.
// Form is not used: the data set is shared by every form.
DBPkg *OpenFKPkg(const QString &ModName, QObject *Form = nullptr);
// The cached lookup data set, else OpenFKPkg(ModName).
DBPkg *GetFKPkg(const QString &ModName);

// Re-run the last statement of the cached lookup data sets of one module, or of all.
void RefreshFKPkg(const QString &ModName);
void RefreshAllFKPkg();
// Re-runs the cached styles of the module (nothing when they are not cached yet).
void RefreshStylePkg(const QString &ModName);

// The command "刷新缓存": the module table's select again, then every cached entry of
// DDColPkgList, BaseEditPkgList, StylePkgList and ListFindPkgList, in that order.
// Lookup data sets are left alone; the caller reloads AccOpt afterwards.
void RefreshDDCache();

// The cache entry of a module in a list; null when the list does not hold it.
DBPkg *FindCachedPkg(const FKDBPkgList *list, const QString &ModName);
