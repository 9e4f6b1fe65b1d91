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

// Opens the library by its soname and has resolve(library) fill table with its calls; null
// when the library or any of those calls is missing (the library is closed again then).
template <typename Table, typename Resolve>
const Table *LoadCallTable(const char *soname, const Table &table, Resolve resolve)
{
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    if (!resolve(library)) {
        dlclose(library);
        return nullptr;
    }
    return &table;
}

} // namespace platform
