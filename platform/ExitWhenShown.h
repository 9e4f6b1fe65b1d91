#pragma once

namespace platform {

// For the start-up benchmark only: when TESMAR_EXIT_WHEN_SHOWN names a window class
// (for example "TfrmF_LoginS"), the process ends at once, with exit code 0, right after
// the first window of that class has been painted. Without the variable nothing is
// installed and nothing changes. Call it once the application object exists.
void InstallExitWhenShown();

} // namespace platform
