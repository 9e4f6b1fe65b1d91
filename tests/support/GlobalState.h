#pragma once

// Puts the process back as a fresh test program finds it: no modal watcher left armed,
// every top-level window freed, the shared objects of AppVar.h (connection, bags, data
// objects, caches, proxy) freed and null, the message presenter, main window and error
// handler back to their defaults, the program folder forgotten, no quit request left. The test main runs it after every
// case, so that no case passes or fails because of the one that ran before it.
void ResetGlobalState();
