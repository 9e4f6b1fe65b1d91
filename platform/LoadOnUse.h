#pragma once

#include <dlfcn.h>

namespace platform {

// Libraries that only some work needs (web requests, workbooks) are loaded at their first
// use instead of with the program: each one mapped and relocated at start-up delays the
// first window. The loader of each fills a table of the calls it makes.

// Fills *function with the library's entry point name; false when it is missing.
template <typename Function> bool ResolveCall(void *library, const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

} // namespace platform
