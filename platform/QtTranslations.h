#pragma once

#include <QString>

namespace platform {

// Installs Qt's own Chinese (PRC) texts, "qtbase_zh_CN" from Qt's translation folder
// (standard buttons such as "确定" and "是(&Y)", file and print dialogs),
// into the application. False with *errorText when the catalogue cannot be loaded;
// Qt's texts then stay English.
bool InstallQtTranslations(QString *errorText = nullptr);

// Takes the catalogue installed by InstallQtTranslations out again.
void RemoveQtTranslations();

} // namespace platform
