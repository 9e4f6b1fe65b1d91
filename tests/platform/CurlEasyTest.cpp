/*
 * Starts a local HTTPS server with a self-signed certificate and sends it requests through
 * HttpSend and DataSnapClient. Each case pairs a host name with the presence or absence of the
 * named authority, and both clients must accept or refuse it alike. The server has to be listening
 * before the first request, and the test is skipped when it could not be set up.
 */
#include "platform/DataSnapClient.h"
#include "platform/HttpClient.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

namespace {

// An HTTPS service on 127.0.0.1 with a certificate made for that address alone, signed by
// itself: trusted only when the caller names it as its certificate authority.
class TlsPeer
{
public:
    TlsPeer()
    {
        // -nodes leaves the key without a passphrase, so the server can load it unattended. The
        // certificate names the IP address only, which is what makes localhost fail later.
        const QStringList args = {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile(), "-out", certFile()};
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), args);
        m_ready = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
        if (!m_ready)
            return;
        m_server = std::make_unique<httplib::SSLServer>(
            certFile().toLocal8Bit().constData(), keyFile().toLocal8Bit().constData());
        m_server->Get(".*", [](const httplib::Request &, httplib::Response &r) { r.set_content("ok", "text/plain"); });
        m_server->Post(".*", [](const httplib::Request &, httplib::Response &r) {
            r.set_content(R"({"result":["PlatformName"]})", "application/json");
        });
        // Binding before the thread starts makes the port known to the caller; a failed bind gives
        // no positive port, and the wait below is then passed over.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // Wait until the server runs, so that neither the first request nor stop() in the
        // destructor comes too early.
        while (m_port > 0 && !m_server->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsPeer()
    {
        // Stop comes before join, because listen_after_bind returns only once the server stops.
        // Without openssl's files there is neither server nor thread, hence both checks.
        if (m_server)
            m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool ready() const { return m_ready && m_port > 0; }
    int port() const { return m_port; }
    QString certFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

private:
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }

    QTemporaryDir m_dir;
    bool m_ready = false;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = -1;
};

} // namespace

// Both clients share one libcurl set-up: the peer's certificate and the host name are checked.
TEST(CurlSetUp, BothClientsVerifyTheCertificateAndTheHostName)
{
    TlsPeer peer;
    if (!peer.ready())
        GTEST_SKIP() << "openssl could not make a certificate here";
    struct Case
    {
        const char *why;
        QString host;
        bool trusted;
        bool ok;
    };
    // Only the middle case may succeed: the first lacks the authority, and the last reaches for a
    // name that is not in the certificate.
    const Case cases[] = {
        {"an authority the system does not know", QStringLiteral("127.0.0.1"), false, false},
        {"the named authority and the certified address", QStringLiteral("127.0.0.1"), true, true},
        {"the named authority but a name the certificate does not hold", QStringLiteral("localhost"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        platform::HttpRequest request;
        request.url = QStringLiteral("https://%1:%2/").arg(c.host).arg(peer.port()).toUtf8();
        request.connectTimeoutMs = 3000;
        request.timeoutMs = 5000;
        if (c.trusted)
            request.caFile = peer.certFile();
        const platform::HttpReply reply = platform::HttpSend(request);
        EXPECT_EQ(reply.ok, c.ok) << reply.errorText.toStdString();
        if (reply.ok) {
            EXPECT_EQ(reply.body, "ok");
        }

        // The same host, port and authority again for the second client, so a difference in
        // outcome can only come from the client.
        platform::DataSnapSettings settings;
        settings.host = c.host;
        settings.port = peer.port();
        settings.https = true;
        settings.connectTimeoutMs = 3000;
        settings.communicationTimeoutMs = 5000;
        if (c.trusted)
            settings.caFile = peer.certFile();
        QString error;
        EXPECT_EQ(platform::DataSnapClient(settings).probe(&error), c.ok) << error.toStdString();
        // A refusal must be reported as a failed secure connection, not as some other error such
        // as a timeout.
        if (!c.ok) {
            EXPECT_TRUE(error.startsWith(QLatin1String("Socket Error: secure connection"))) << error.toStdString();
        }
    }
}
