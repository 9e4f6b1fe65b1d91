#include "platform/CurlEasy.h"

namespace platform {

namespace {

size_t appendBody(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

CurlEasy::CurlEasy()
    : m_curl(curl_easy_init())
{
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
}

CurlEasy::~CurlEasy()
{
    curl_slist_free_all(m_headers);
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

void CurlEasy::setTarget(const CurlTarget &target)
{
    if (!m_curl)
        return;
    curl_easy_setopt(m_curl, CURLOPT_URL, target.url.constData());
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    m_caFile = target.caFile.toLocal8Bit();
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_caFile.constData());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(0, target.connectTimeoutMs)));
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, long(qMax(0, target.timeoutMs)));
}

void CurlEasy::addHeader(const QByteArray &line)
{
    m_headers = curl_slist_append(m_headers, line.constData());
}

void CurlEasy::setClientCertificate(const QString &file, const QString &password)
{
    if (!m_curl)
        return;
    // libcurl keeps its own copies of string options; the members only keep the
    // texts alive for older versions that did not.
    m_certFile = file.toLocal8Bit();
    m_certPassword = password.toUtf8();
    const QString lower = file.toLower();
    const bool pkcs12 = lower.endsWith(QLatin1String(".p12")) || lower.endsWith(QLatin1String(".pfx"));
    curl_easy_setopt(m_curl, CURLOPT_SSLCERT, m_certFile.constData());
    curl_easy_setopt(m_curl, CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM");
    if (!pkcs12)
        curl_easy_setopt(m_curl, CURLOPT_SSLKEY, m_certFile.constData());
    if (!m_certPassword.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_KEYPASSWD, m_certPassword.constData());
}

void CurlEasy::receiveBodyInto(QByteArray *body)
{
    if (!m_curl)
        return;
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, body);
}

CURLcode CurlEasy::perform()
{
    if (!m_curl)
        return CURLE_FAILED_INIT;
    if (m_headers)
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    m_errorBuffer[0] = '\0';
    return curl_easy_perform(m_curl);
}

int CurlEasy::status() const
{
    long status = 0;
    if (m_curl)
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return int(status);
}

QString CurlEasy::errorText(CURLcode code) const
{
    if (!m_curl)
        return QStringLiteral("the HTTP library could not start");
    return QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : curl_easy_strerror(code));
}

} // namespace platform
