/*
 * Fills a table of libcurl function pointers at run time; the first Curl() call loads it and later
 * ones return the same pointer.
 */
#include "platform/CurlLibrary.h"

#include "platform/LoadOnUse.h"

namespace platform {

namespace {

const CurlLibrary *load()
{
    static CurlLibrary curl;
    // The soname the headers belong to; libcurl has kept it since 2006.
    return LoadCallTable("libcurl.so.4", curl, [](void *library) {
        // The chain stops at the first name that does not resolve, and the lambda then answers
        // false.
        return ResolveCall(library, "curl_easy_init", &curl.easyInit)
            && ResolveCall(library, "curl_easy_cleanup", &curl.easyCleanup)
            && ResolveCall(library, "curl_easy_setopt", &curl.easySetopt)
            && ResolveCall(library, "curl_easy_perform", &curl.easyPerform)
            && ResolveCall(library, "curl_easy_getinfo", &curl.easyGetinfo)
            && ResolveCall(library, "curl_easy_strerror", &curl.easyStrerror)
            && ResolveCall(library, "curl_slist_append", &curl.slistAppend)
            && ResolveCall(library, "curl_slist_free_all", &curl.slistFreeAll);
    });
}

} // namespace

const CurlLibrary *Curl()
{
    // Initialised once, even with several threads calling; a null result is kept as well.
    static const CurlLibrary *const curl = load();
    return curl;
}

} // namespace platform
