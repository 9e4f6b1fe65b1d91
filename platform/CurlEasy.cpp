/*
 * Wraps one libcurl handle from creation to cleanup, making its calls through the table from
 * Curl(). A caller sets target, headers and body buffer, runs perform(), then reads status() or
 * errorText(). Without a library or handle the setters do nothing and perform() reports failure.
 */
#include "platform/CurlEasy.h"

namespace platform {

namespace {

size_t appendBody(char *data, size_t size, size_t count, void *userData)
{
    // Called once per arriving piece; returning any count other than the bytes offered would make
    // libcurl abort the transfer.
    static_cast<QByteArray *>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

CurlEasy::CurlEasy()
    : m_lib(Curl())
{
    if (m_lib)
        m_curl = m_lib->easyInit();
    // libcurl keeps this pointer and writes through it, so the buffer has to live as long as the
    // handle.
    setOption(CURLOPT_ERRORBUFFER, m_errorBuffer);
}

CurlEasy::~CurlEasy()
{
    if (!m_lib)
        return;
    // libcurl does not copy lists given as options, so they are held until here; freeing a null
    // list does nothing.
    m_lib->slistFreeAll(m_headers);
    for (curl_slist *list : std::as_const(m_lists))
        m_lib->slistFreeAll(list);
    if (m_curl)
        m_lib->easyCleanup(m_curl);
}

void CurlEasy::setTarget(const CurlTarget &target)
{
    if (!m_curl)
        return;
    setOption(CURLOPT_URL, target.url.constData());
    setOption(CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    setOption(CURLOPT_NOSIGNAL, 1L);
    setOption(CURLOPT_PROXY, "");
    setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    setOption(CURLOPT_SSL_VERIFYHOST, 2L);
    m_caFile = target.caFile.toLocal8Bit();
    if (!m_caFile.isEmpty())
        setOption(CURLOPT_CAINFO, m_caFile.constData());
    // Negative limits count as 0, so -5 gives libcurl's default here and no limit below.
    setOption(CURLOPT_CONNECTTIMEOUT_MS, long(qMax(0, target.connectTimeoutMs)));
    setOption(CURLOPT_TIMEOUT_MS, long(qMax(0, target.timeoutMs)));
}

void CurlEasy::addHeader(const QByteArray &line)
{
    if (m_lib)
        m_headers = m_lib->slistAppend(m_headers, line.constData());
}

curl_slist *CurlEasy::makeList(const QList<QByteArray> &lines)
{
    if (!m_lib)
        return nullptr;
    curl_slist *list = nullptr;
    for (const QByteArray &line : lines)
        list = m_lib->slistAppend(list, line.constData());
    // The object owns the list, so the caller must not free it; no lines give a null list.
    m_lists.append(list);
    return list;
}

void CurlEasy::setClientCertificate(const QString &file, const QString &password)
{
    if (!m_curl)
        return;
    // libcurl keeps its own copies of string options; the members only keep the
    // texts alive for older versions that did not.
    m_certFile = file.toLocal8Bit();
    m_certPassword = password.toUtf8();
    // Lower case first, so "KEY.PFX" also counts as PKCS#12.
    const QString lower = file.toLower();
    const bool pkcs12 = lower.endsWith(QLatin1String(".p12")) || lower.endsWith(QLatin1String(".pfx"));
    setOption(CURLOPT_SSLCERT, m_certFile.constData());
    setOption(CURLOPT_SSLCERTTYPE, pkcs12 ? "P12" : "PEM");
    if (!pkcs12)
        setOption(CURLOPT_SSLKEY, m_certFile.constData());
    if (!m_certPassword.isEmpty())
        setOption(CURLOPT_KEYPASSWD, m_certPassword.constData());
}

void CurlEasy::receiveBodyInto(QByteArray *body)
{
    if (!m_curl)
        return;
    setOption(CURLOPT_WRITEFUNCTION, appendBody);
    // Only the pointer is stored: the array must outlive perform().
    setOption(CURLOPT_WRITEDATA, body);
}

CURLcode CurlEasy::perform()
{
    if (!m_curl)
        return CURLE_FAILED_INIT;
    if (m_headers)
        setOption(CURLOPT_HTTPHEADER, m_headers);
    // Cleared so that errorText() cannot report an earlier transfer's message.
    m_errorBuffer[0] = '\0';
    return m_lib->easyPerform(m_curl);
}

int CurlEasy::status() const
{
    // libcurl writes a long for this item; an int could be overrun.
    long status = 0;
    if (m_curl)
        info(CURLINFO_RESPONSE_CODE, &status);
    return int(status);
}

QString CurlEasy::errorText(CURLcode code) const
{
    if (!m_curl)
        return QStringLiteral("the HTTP library could not start");
    return QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : m_lib->easyStrerror(code));
}

} // namespace platform
