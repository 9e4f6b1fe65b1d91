#pragma once

#include <functional>

namespace platform {

// Runs step once, two turns of the event loop after the program's first window has
// painted (the first turn finishes what that paint queued): start-up work no window
// needs waits until the user sees one. Call it once the application object exists;
// without a window that paints, step never runs.
void RunAfterFirstPaint(std::function<void()> step);

} // namespace platform
