#include "platform/CurlLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

template <typename Function> bool resolve(void *library, const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

const CurlLibrary *load()
{
    // The soname the headers belong to; libcurl has kept it since 2006.
    void *library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static CurlLibrary curl;
    const bool complete = resolve(library, "curl_easy_init", &curl.easyInit)
        && resolve(library, "curl_easy_cleanup", &curl.easyCleanup)
        && resolve(library, "curl_easy_setopt", &curl.easySetopt)
        && resolve(library, "curl_easy_perform", &curl.easyPerform)
        && resolve(library, "curl_easy_getinfo", &curl.easyGetinfo)
        && resolve(library, "curl_easy_strerror", &curl.easyStrerror)
        && resolve(library, "curl_slist_append", &curl.slistAppend)
        && resolve(library, "curl_slist_free_all", &curl.slistFreeAll);
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    return &curl;
}

} // namespace

const CurlLibrary *Curl()
{
    static const CurlLibrary *const curl = load();
    return curl;
}

} // namespace platform
