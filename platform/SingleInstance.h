#pragma once

#include <QString>

#include <functional>

namespace platform {

// Only one copy of the program runs per user. The first copy holds a kernel lock
// (flock) on a file in the per-user runtime folder and listens on a local socket
// beside it, both named after the instance GUID. A later copy finds the lock taken,
// asks the first copy over the socket to restore its windows and bring its active
// modal dialog to the front, and ends. The kernel drops the lock of a copy that
// crashed, so it never blocks the next start; the socket file it left behind is
// removed by the next holder. Any other failure of the guard lets the program run.

// The name of the lock file (+ ".lock") and of the socket.
inline constexpr char InstanceName[] = "{DB539ED0-ECE2-4AD3-AF9A-E317FDF99DE5}";

// Takes the lock or finds it taken. Runs once, before the application object;
// a second call does nothing.
void OpenInstanceBlock();

// True when another copy holds the lock: it has been asked to restore itself and
// this process should end without creating a window. False for the first copy
// (which then starts listening for restore requests; needs the application object)
// and whenever the guard could not work.
bool AlreadyRunning();

// Releases the lock and the socket (at the end of the program).
void CloseInstanceBlock();

// What the first copy does on a restore request: every visible or minimised
// top-level window comes back to its normal state and to the front, then the
// active modal dialog, when there is one, goes on top.
void RestoreApplicationWindows();

// Called after each restore request has been carried out (tests and diagnostics).
void SetInstanceRestoreObserver(std::function<void()> observer);

} // namespace platform
