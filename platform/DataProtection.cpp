/*
 * Encrypts short texts with AES-256-GCM and opens them again through the OpenSSL functions that
 * Crypto() hands out. ProtectText and UnprotectText fetch the installation's key with loadKey and
 * pass it, with the fixed prefix, to SealText and UnsealText, which do the cipher work for
 * whatever key they are given. Only the protecting side may create the key file, since a fresh key
 * could not open an older text. The text results are written on success alone; a failure answers
 * false and leaves a reason in *error when the caller passed one.
 */
#include "platform/DataProtection.h"

#include "platform/CryptoLibrary.h"
#include "platform/ProgramDir.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <memory>

namespace platform {

namespace {

// Sizes in bytes. Twelve is GCM's default nonce length, so no call has to set it on the context.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QString KeyFileName = QStringLiteral("DataProtection.key");

// Frees the context on each way out of a function. unique_ptr skips the deleter for a null
// pointer, so it does not run when no context was made.
struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { CryptoCalls().EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The installation's key; made (owner-only) when create is true and there is none yet.
bool loadKey(bool create, QByteArray *key, QString *error)
{
    const QString path = ProgramFile(KeyFileName);
    QFile file(path);
    // An existing file is never replaced, even when create is true: a new key would make every
    // text sealed under the old one unopenable.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return false;
        }
        *key = file.readAll();
        if (key->size() != KeySize) {
            setError(error, QStringLiteral("%1 is damaged").arg(path));
            return false;
        }
        return true;
    }
    if (!create) {
        setError(error, QStringLiteral("%1 is missing").arg(path));
        return false;
    }
    QByteArray fresh(KeySize, '\0');
    const CryptoLibrary *crypto = Crypto();
    // RAND_bytes answers 1 on success; without this test the zero-filled buffer could become the
    // key.
    if (!crypto || crypto->RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), KeySize) != 1) {
        setError(error, QStringLiteral("no random key available"));
        return false;
    }
    // QSaveFile writes beside the target and renames on commit, so a crash leaves no half-written
    // key. commit() also fails after an earlier write error, which covers the write below.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    // Narrowed before the key bytes go in, and set again under the final name after the rename.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(fresh);
    if (!out.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *key = fresh;
    return true;
}

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

} // namespace

bool IsProtectedText(const QString &text)
{
    return text.startsWith(QLatin1String(ProtectedTextPrefix));
}

bool ProtectText(const QString &plain, QString *protectedText, QString *error)
{
    QByteArray key;
    return loadKey(true, &key, error) && SealText(key, QLatin1String(ProtectedTextPrefix), plain, protectedText, error);
}

bool UnprotectText(const QString &protectedText, QString *plain, QString *error)
{
    // Tested before the key is loaded, so an unprotected text is reported as that and not as a
    // missing key.
    if (!IsProtectedText(protectedText)) {
        setError(error, QStringLiteral("not a protected text"));
        return false;
    }
    QByteArray key;
    if (!loadKey(false, &key, error))
        return false;
    return UnsealText(key, QLatin1String(ProtectedTextPrefix), protectedText, plain, error);
}

bool SealText(const QByteArray &key, const QString &prefix, const QString &plain, QString *sealed, QString *error)
{
    if (key.size() != KeySize) {
        setError(error, QStringLiteral("the sealing key must have 32 bytes"));
        return false;
    }
    const QByteArray input = plain.toUtf8();
    // A new nonce for each call: GCM must not see the same one twice under a key. Equal texts
    // therefore seal differently.
    QByteArray nonce(NonceSize, '\0');
    const CryptoLibrary *crypto = Crypto();
    if (!crypto || crypto->RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1) {
        setError(error, QStringLiteral("no random nonce available"));
        return false;
    }
    CipherContext ctx(crypto->EVP_CIPHER_CTX_new());
    QByteArray cipher(input.size() + 16, '\0');
    QByteArray tag(TagSize, '\0');
    int len = 0;
    int total = 0;
    // Each step runs only if the ones before it succeeded, so one test at the end covers them all.
    bool ok = ctx
        && crypto->EVP_EncryptInit_ex(ctx.get(), crypto->EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1;
    ok = ok
        && crypto->EVP_EncryptUpdate(
               ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &len, bytes(input), int(input.size()))
            == 1;
    total = len;
    ok = ok
        && crypto->EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()) + total, &len) == 1;
    total += len;
    // The tag exists only once the final step has run.
    ok = ok && crypto->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1;
    if (!ok) {
        setError(error, QStringLiteral("encryption failed"));
        return false;
    }
    cipher.truncate(total);
    *sealed = prefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
    return true;
}

bool UnsealText(const QByteArray &key, const QString &prefix, const QString &sealed, QString *plain, QString *error)
{
    if (!sealed.startsWith(prefix)) {
        setError(error, QStringLiteral("not a sealed text"));
        return false;
    }
    // A character outside base64 gives an empty array, which the length test below reports as
    // damage.
    const QByteArray packed
        = QByteArray::fromBase64(sealed.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // 12 + 16 = 28 bytes is the sealed form of an empty text, so exactly 28 is accepted.
    if (packed.size() < NonceSize + TagSize) {
        setError(error, QStringLiteral("protected text is damaged"));
        return false;
    }
    if (key.size() != KeySize) {
        setError(error, QStringLiteral("the sealing key must have 32 bytes"));
        return false;
    }
    // A 5-byte text packs to 33 bytes: 0-11 nonce, 12-16 cipher text, 17-32 tag.
    const QByteArray nonce = packed.left(NonceSize);
    const QByteArray tag = packed.right(TagSize);
    const QByteArray cipher = packed.mid(NonceSize, packed.size() - NonceSize - TagSize);
    QByteArray output(cipher.size() + 16, '\0');
    QByteArray tagCopy = tag;
    // Without the library no context is made, and the text does not open.
    const CryptoLibrary *crypto = Crypto();
    CipherContext ctx(crypto ? crypto->EVP_CIPHER_CTX_new() : nullptr);
    int len = 0;
    int total = 0;
    bool ok = ctx
        && crypto->EVP_DecryptInit_ex(ctx.get(), crypto->EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1;
    ok = ok
        && crypto->EVP_DecryptUpdate(
               ctx.get(), reinterpret_cast<unsigned char *>(output.data()), &len, bytes(cipher), int(cipher.size()))
            == 1;
    total = len;
    // The expected tag must be set before the final step, which compares it. Until that succeeds
    // the decrypted bytes are unverified and stay in output.
    ok = ok && crypto->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tagCopy.data()) == 1;
    ok = ok
        && crypto->EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(output.data()) + total, &len) == 1;
    if (!ok) {
        setError(error, QStringLiteral("sealed text does not open under this key"));
        return false;
    }
    total += len;
    output.truncate(total);
    *plain = QString::fromUtf8(output);
    return true;
}

} // namespace platform
