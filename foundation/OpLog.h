#pragma once

#include <QString>

// The kinds of rows of the operation log T_L_LOG.
enum OpLogType { OpLogSignIn = 1, OpLogSystem = 2, OpLogBusiness = 3 };

// Writes one row of T_L_LOG for the signed-in employee (AppInfo UserID) on LogPkg:
// the ID and the time come from the database server. A failed insert leaves the
// database's text in LastErrMsg and ErrorLog.txt and nothing else: the operation
// being logged has already happened.
void AddOpLog(int logType, const QString &text);
