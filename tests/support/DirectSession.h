#pragma once

#include "foundation/AppVar.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QString>

// The shared objects signed in directly to the scripted SQL double, in a fresh program
// folder (ErrorLog.txt lands there), with AppInfo UserID set. Everything the session
// touched is cleared again when it goes.
struct DirectSession
{
    explicit DirectSession(const QString &userId = QStringLiteral("0001"))
    {
        InitGlobalObjects();
        connected = SqlDouble::connect(SQLConn);
        AppInfo->Insert(QStringLiteral("UserID"), userId);
        LastErrMsg.clear();
    }
    ~DirectSession()
    {
        SQLConn->close();
        AppInfo->Clear();
        Params->Clear();
        LastErrMsg.clear();
    }
    DirectSession(const DirectSession &) = delete;
    DirectSession &operator=(const DirectSession &) = delete;

    TempProgramDir dir;
    SqlDouble sql;
    bool connected = false;
};
