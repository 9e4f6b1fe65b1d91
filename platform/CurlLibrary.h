#pragma once

#include <curl/curl.h>

namespace platform {

// The libcurl calls the program makes. The library is loaded at the first request, not
// with the program: it and the two dozen libraries it needs (TLS, Kerberos, LDAP, SSH,
// IDN) cost more at start-up than everything else before the sign-in window.
struct CurlLibrary
{
    CURL *(*easyInit)();
    void (*easyCleanup)(CURL *);
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyPerform)(CURL *);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    const char *(*easyStrerror)(CURLcode);
    curl_slist *(*slistAppend)(curl_slist *, const char *);
    void (*slistFreeAll)(curl_slist *);
};

// The loaded library; null when it or one of its calls is missing (then every request
// fails as one whose handle could not be made). Loaded once, kept until the program ends.
const CurlLibrary *Curl();

} // namespace platform
