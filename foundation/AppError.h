#pragma once

#include <QString>

#include <functional>

// The application's handler of errors that no caller handles (for example opening
// an unregistered form class modally). By default the message goes to
// ErrorLog.txt as one data-access-format line and no box is shown; the main window
// may install a handler of its own.
using AppErrorHandler = std::function<void(const QString &message)>;

// Installs a handler (an empty one restores the default) and returns the previous one.
AppErrorHandler SetAppErrorHandler(AppErrorHandler handler);

void HandleAppError(const QString &message);
