#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An RSA key made by the openssl command line: its private half goes to option APPKey,
// its public half checks the signatures the gateway receives, independently of the
// program's own signing code.
class OpensslKey
{
public:
    OpensslKey()
    {
        m_ready = run({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024", "-out", path("priv.pem")})
            && run({"pkey", "-in", path("priv.pem"), "-pubout", "-out", path("pub.pem")});
    }
    bool ready() const { return m_ready; }
    QString privatePem() const
    {
        QFile file(path("priv.pem"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    // True when sign (Base64 with line breaks) is the SHA-1/RSA signature of text.
    bool verifies(const QString &text, const QString &sign) const
    {
        QFile data(path("data.bin"));
        QFile sig(path("sig.bin"));
        if (!data.open(QIODevice::WriteOnly) || !sig.open(QIODevice::WriteOnly))
            return false;
        data.write(text.toUtf8());
        sig.write(QByteArray::fromBase64(QString(sign).remove(QStringLiteral("\r\n")).toLatin1()));
        data.close();
        sig.close();
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {"dgst", "-sha1", "-verify", path("pub.pem"), "-signature", path("sig.bin"), path("data.bin")});
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0
            && openssl.readAllStandardOutput().contains("Verified OK");
    }

private:
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    static bool run(const QStringList &args)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), args);
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    bool m_ready = false;
};
