/*
 * Moves the merchant's private key from the options into a sealed file and back into an OpenSSL
 * key object. WriteAppKeyFile seals the option's text and replaces the file; LoadPrivateKey reads,
 * unseals and parses it, handing ownership to the caller. OpenSSL is reached through
 * platform::CryptoCalls, also in the deleters.
 */
#include "payments/AppKeyFile.h"

#include "foundation/AppVar.h"
#include "foundation/LogFile.h"
#include "foundation/SecretOptions.h"
#include "platform/CryptoLibrary.h"
#include "platform/DataProtection.h"
#include "platform/ProgramDir.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString storePath()
{
    return platform::ProgramFile(QString::fromLatin1(AppKeyFileName));
}

void logAppKeyReason(const QString &text)
{
    WriteLogFile(ErrorLogFile, QStringLiteral("%1: %2").arg(QString::fromLatin1(AppKeyFileName), text));
}

// Without a callback OpenSSL would prompt on the terminal for a pass phrase.
int refusePassPhrase(char *, int, int, void *)
{
    // A negative length tells OpenSSL that no pass phrase was obtained, so an encrypted key fails
    // to parse and LoadPrivateKey returns null.
    return -1;
}

struct BioFree
{
    void operator()(BIO *bio) const { platform::CryptoCalls().BIO_free(bio); }
};

// The reason of the last OpenSSL failure: library and reason names only, no key data.
QString openSslReason()
{
    // Peeked before the queue is cleared, since clearing loses the code. The newest error is the
    // one reported.
    const unsigned long code = platform::CryptoCalls().ERR_peek_last_error();
    platform::CryptoCalls().ERR_clear_error();
    if (code == 0)
        return QStringLiteral("no private key in the store");
    char text[256] = {};
    platform::CryptoCalls().ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

void EvpPkeyFree::operator()(EVP_PKEY *key) const
{
    platform::CryptoCalls().EVP_PKEY_free(key);
}

void WriteAppKeyFile()
{
    const QString key = AccOptSecret(QStringLiteral("APPKey"));
    if (key.trimmed().isEmpty())
        return;
    QString sealed;
    QString error;
    if (!platform::ProtectText(key + QStringLiteral("\r\n"), &sealed, &error)) {
        logAppKeyReason(QStringLiteral("not written: ") + error);
        return;
    }
    // Written beside the old store and renamed over it, so a failure keeps the old key.
    QSaveFile out(storePath());
    if (!out.open(QIODevice::WriteOnly)) {
        logAppKeyReason(QStringLiteral("not written: ") + out.errorString());
        return;
    }
    // Set on the temporary file before any content goes in, so the wider default permissions never
    // apply to the sealed key.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result is not tested here because QSaveFile remembers a failed write and makes commit
    // return false.
    out.write(sealed.toLatin1());
    if (!out.commit())
        logAppKeyReason(QStringLiteral("not written: ") + out.errorString());
}

PrivateKey LoadPrivateKey(QString *reason)
{
    auto fail = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return PrivateKey();
    };
    QFile file(storePath());
    if (!file.exists())
        return fail(QStringLiteral("no key store"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the key store: ") + file.errorString());
    QString plain;
    QString error;
    if (!platform::UnprotectText(QString::fromLatin1(file.readAll()), &plain, &error))
        return fail(QStringLiteral("cannot unseal the key store: ") + error);
    const QByteArray pem = plain.toUtf8();
    // Drops errors left by earlier calls, which openSslReason would otherwise report as the cause.
    platform::CryptoCalls().ERR_clear_error();
    // The BIO reads pem in place without copying, so pem must outlive it; being declared first, it
    // is destroyed last.
    std::unique_ptr<BIO, BioFree> bio(platform::CryptoCalls().BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return fail(QStringLiteral("out of memory"));
    PrivateKey key(platform::CryptoCalls().PEM_read_bio_PrivateKey(bio.get(), nullptr, refusePassPhrase, nullptr));
    if (!key)
        return fail(QStringLiteral("cannot read the private key (") + openSslReason() + QLatin1Char(')'));
    return key;
}
