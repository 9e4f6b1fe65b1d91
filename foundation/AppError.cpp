/*
 * Routes otherwise unhandled error messages to the installed handler, or to the log file while
 * none is set.
 */
#include "foundation/AppError.h"

#include "foundation/LogFile.h"

namespace {

AppErrorHandler &currentHandler()
{
    // Built on first use, so static initialisation order does not matter.
    static AppErrorHandler handler;
    return handler;
}

} // namespace

AppErrorHandler SetAppErrorHandler(AppErrorHandler handler)
{
    AppErrorHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

void HandleAppError(const QString &message)
{
    if (currentHandler())
        currentHandler()(message);
    else
        AddLogLine(ErrorLogFile, message);
}
