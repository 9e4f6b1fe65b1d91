#pragma once

#include <QString>

// The refusal texts of the callers' warning boxes.
inline constexpr char NoModuleRightMsg[] = "您无权限打开此模块！";
inline constexpr char NoOperationRightMsg[] = "您无权限执行此操作！";

// Whether the employee userId may use the right (a form class, a module, a module with
// a command suffix, or a named operation). In order:
// - a user ID that reads as a negative integer (the built-in administrator "-1") may
//   do everything, without asking the database;
// - a code that has no row in T_L_PRI is not controlled: allowed;
// - otherwise allowed exactly when T_L_USERPRI grants it to the user.
// A lookup that fails denies the right (LastErrMsg holds the database's text), except
// on a database that has no rights tables at all (the catalogue shows no T_L_PRI),
// where every right is granted. Runs on QryPkg.
bool HasRight(const QString &userId, const QString &right);

// True when AppInfo UserID is exactly "-1".
bool IsSuperUser();
