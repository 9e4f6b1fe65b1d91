#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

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

    // False when libcurl could not make a handle; perform() then fails with CURLE_FAILED_INIT.
    bool isValid() const { return m_curl != nullptr; }
    CURL *handle() const { return m_curl; }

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
    CURL *m_curl = nullptr;
    curl_slist *m_headers = nullptr;
    QByteArray m_caFile;
    QByteArray m_certFile;
    QByteArray m_certPassword;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace platform
