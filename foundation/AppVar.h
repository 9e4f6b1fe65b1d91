#pragma once

#include "foundation/Pkg.h"

#include <QString>

// The process-wide objects every screen shares. They are null until
// InitGlobalObjects() runs (once, when the main window is created) and then live
// until the process ends.
extern Pkg *AppInfo;
extern Pkg *Params;
extern Pkg *AccOpt;
extern Pkg *SysSQLArgs;

// The error text of the last failed data call or check, shown by the callers' boxes.
extern QString LastErrMsg;
// What callers show when a select fails: "数据读取失败，请联系管理员！".
extern const QString ReadFailMsg;

// Creates the shared objects in their fixed order. A second call creates nothing:
// objects already made are kept, since others may hold them.
void InitGlobalObjects();

// Empties LastErrMsg at process end.
void ReleaseGlobalTexts();
