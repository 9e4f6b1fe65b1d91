/*
 * Turns request text into a Base64 RSA signature: SignWithAppKey converts the text to bytes,
 * SignText loads the key and signs them through OpenSSL, and EncodeBase64 writes the result.
 * Failure travels as an empty sign and a line in the error log, so callers have to test the text
 * they get back.
 */
#include "payments/RequestSign.h"

#include "foundation/LogFile.h"
#include "payments/AppKeyFile.h"
#include "platform/CryptoLibrary.h"
#include "platform/GbkCodec.h"

#include <memory>

namespace {

struct MdContextFree
{
    void operator()(EVP_MD_CTX *ctx) const { platform::CryptoCalls().EVP_MD_CTX_free(ctx); }
};

void logReason(const QString &text)
{
    WriteLogFile(ErrorLogFile, QStringLiteral("request not signed: ") + text);
}

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int LineLength = 76;

} // namespace

QString EncodeBase64(const QByteArray &bytes)
{
    QString out;
    // Three bytes give four characters and 57 bytes one CR LF, so size / 28 covers the breaks: 256
    // bytes reserve 341 + 9 + 8 = 358, and the text takes 344 + 8 = 352.
    out.reserve(int(bytes.size() * 4 / 3 + bytes.size() / 28 + 8));
    int column = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; i += 3) {
        const qsizetype left = size - i;
        const unsigned b0 = p[i];
        // Missing bytes count as zero bits and show as "=" below: the single byte 0x41 gives
        // "QQ==".
        const unsigned b1 = left > 1 ? p[i + 1] : 0;
        const unsigned b2 = left > 2 ? p[i + 2] : 0;
        out += QLatin1Char(Alphabet[b0 >> 2]);
        out += QLatin1Char(Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)]);
        out += left > 1 ? QLatin1Char(Alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)]) : QLatin1Char('=');
        out += left > 2 ? QLatin1Char(Alphabet[b2 & 0x3F]) : QLatin1Char('=');
        column += 4;
        if (column >= LineLength) {
            out += QStringLiteral("\r\n");
            column = 0;
        }
    }
    return out;
}

void SignText(const QByteArray &bytes, QString &sign)
{
    sign.clear();
    QString reason;
    PrivateKey key = LoadPrivateKey(&reason);
    if (!key) {
        logReason(reason);
        return;
    }
    const platform::CryptoLibrary &crypto = platform::CryptoCalls(); // the key was read with it
    if (crypto.EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        logReason(QStringLiteral("the key is not an RSA key"));
        return;
    }
    // Drops errors left on this thread by earlier calls, so that the reason logged below belongs
    // to this attempt.
    crypto.ERR_clear_error();
    std::unique_ptr<EVP_MD_CTX, MdContextFree> ctx(crypto.EVP_MD_CTX_new());
    EVP_PKEY_CTX *keyCtx = nullptr; // owned by ctx
    size_t length = 0;
    // The null buffer asks only for the largest signature size; the call that signs follows once
    // the buffer exists, and is skipped if a step here fails.
    bool ok = ctx && crypto.EVP_DigestSignInit(ctx.get(), &keyCtx, crypto.EVP_sha1(), nullptr, key.get()) == 1
        && crypto.EVP_PKEY_CTX_set_rsa_padding(keyCtx, RSA_PKCS1_PADDING) == 1
        && crypto.EVP_DigestSign(ctx.get(), nullptr, &length,
               reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()))
            == 1;
    QByteArray signature(qsizetype(length), '\0');
    ok = ok
        && crypto.EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
               reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()))
            == 1;
    if (!ok) {
        char text[256] = {};
        crypto.ERR_error_string_n(crypto.ERR_peek_last_error(), text, sizeof text);
        crypto.ERR_clear_error();
        logReason(QString::fromLatin1(text));
        return;
    }
    // The second call sets length to the bytes it wrote, which may be fewer than the size first
    // announced.
    signature.truncate(qsizetype(length));
    sign = EncodeBase64(signature);
}

void SignWithAppKey(const QString &text, QString &sign)
{
    SignText(platform::ToGbk(text), sign);
}
