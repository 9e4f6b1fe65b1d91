#pragma once

#include "platform/CurlLibrary.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// What every request of the program sets the same way.
struct CurlTarget
{
    QByteArray url;
    int connectTimeoutMs = 15000; // 0: libcurl's own limit
    int timeoutMs = 0; // the whole transfer; 0: no limit
    QString caFile; // empty: the system's certificate store
};

// One libcurl easy handle with its header list, both released with the object.
// Nothing is kept between requests: each request makes its own.
class CurlEasy
{
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy &) = delete;
    CurlEasy &operator=(const CurlEasy &) = delete;

    // False when libcurl could not be loaded or could not make a handle; every option then
    // fails and perform() fails with CURLE_FAILED_INIT.
    bool isValid() const { return m_curl != nullptr; }

    // curl_easy_setopt and curl_easy_getinfo on this handle.
    template <typename T> CURLcode setOption(CURLoption option, T value)
    {
        return m_curl ? m_lib->easySetopt(m_curl, option, value) : CURLE_FAILED_INIT;
    }
    template <typename T> CURLcode info(CURLINFO item, T *value) const
    {
        return m_curl ? m_lib->easyGetinfo(m_curl, item, value) : CURLE_FAILED_INIT;
    }
    // A further list of lines for an option (the mail's recipients), released with the object.
    curl_slist *makeList(const QList<QByteArray> &lines);

    // The options every request shares: only http and https (also for redirects), no
    // proxy from the environment, no signals (the timeouts must not raise SIGALRM in a
    // Qt program), certificates and host names verified, and the timeouts.
    void setTarget(const CurlTarget &target);
    void addHeader(const QByteArray &line);
    // The TLS client certificate: PKCS#12 for .p12/.pfx files, else PEM with the key in it.
    void setClientCertificate(const QString &file, const QString &password);
    // The answer's body is appended to *body.
    void receiveBodyInto(QByteArray *body);

    // Runs the transfer. The header list goes out with it.
    CURLcode perform();
    // The answer's HTTP status; 0 when none arrived.
    int status() const;
    // libcurl's own words for the failure of the last perform().
    QString errorText(CURLcode code) const;

private:
    const CurlLibrary *m_lib = nullptr;
    CURL *m_curl = nullptr;
    curl_slist *m_headers = nullptr;
    QList<curl_slist *> m_lists;
    QByteArray m_caFile;
    QByteArray m_certFile;
    QByteArray m_certPassword;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace platform
