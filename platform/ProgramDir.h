#pragma once

#include <QString>

namespace platform {

// The folder that holds Config.ini, ErrorLog.txt and the program's other files:
// TESMAR_HOME when set, else the executable's folder when it is writable, else the
// per-user data folder. Every path beside the program is built from this one place.
QString ProgramDir();

// ProgramDir() + "/" + fileName.
QString ProgramFile(const QString &fileName);

// Forget the folder chosen so far (tests change TESMAR_HOME between cases).
void ResetProgramDir();

} // namespace platform
