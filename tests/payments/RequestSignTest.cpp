#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "payments/AppKeyFile.h"
#include "payments/RequestSign.h"
#include "platform/DataProtection.h"
#include "platform/GbkCodec.h"
#include "tests/support/TempProgramDir.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

namespace {

// A fresh RSA key pair made for the test, with its PEM texts.
struct TestKey
{
    QString privatePem;
    QByteArray publicPem;
};

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, size);
}

enum class PemForm { Pkcs8, Traditional, PassPhrase };

TestKey makeKey(int bits, PemForm form = PemForm::Pkcs8)
{
    TestKey key;
    EVP_PKEY *pkey = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (!pkey)
        return key;
    BIO *priv = BIO_new(BIO_s_mem());
    BIO *pub = BIO_new(BIO_s_mem());
    static char pass[] = "secret";
    switch (form) {
    case PemForm::Pkcs8:
        PEM_write_bio_PrivateKey(priv, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        break;
    case PemForm::Traditional:
        PEM_write_bio_PrivateKey_traditional(priv, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        break;
    case PemForm::PassPhrase:
        PEM_write_bio_PrivateKey(
            priv, pkey, EVP_aes_128_cbc(), reinterpret_cast<unsigned char *>(pass), 6, nullptr, nullptr);
        break;
    }
    PEM_write_bio_PUBKEY(pub, pkey);
    key.privatePem = QString::fromLatin1(bioText(priv));
    key.publicPem = bioText(pub);
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(pkey);
    return key;
}

// Keys take a moment to make: each size is made once per run.
const TestKey &key1024()
{
    static const TestKey key = makeKey(1024);
    return key;
}
const TestKey &key2048()
{
    static const TestKey key = makeKey(2048);
    return key;
}

QByteArray signatureBytes(const QString &sign)
{
    return QByteArray::fromBase64(QString(sign).remove(QStringLiteral("\r\n")).toLatin1());
}

// The openssl command-line tool as the independent verifier: true when it reports
// that signature is the SHA-1/RSA signature of data under the public key.
bool opensslVerifies(const QByteArray &publicPem, const QByteArray &data, const QString &sign)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (!write(QStringLiteral("pub.pem"), publicPem) || !write(QStringLiteral("data.bin"), data)
        || !write(QStringLiteral("sig.bin"), signatureBytes(sign)))
        return false;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), dir.filePath("pub.pem"),
            QStringLiteral("-signature"), dir.filePath("sig.bin"), dir.filePath("data.bin")});
    if (!openssl.waitForFinished(30000))
        return false;
    return openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0
        && openssl.readAllStandardOutput().contains("Verified OK");
}

QStringList linesOf(const QString &sign)
{
    return sign.split(QStringLiteral("\r\n"));
}

class RequestSignTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        AccOpt->Clear();
    }
    void TearDown() override { AccOpt->Clear(); }

    void storeKey(const QString &pem)
    {
        AccOpt->Insert(QStringLiteral("APPKey"), pem);
        WriteAppKeyFile();
    }

    TempProgramDir home;
};

const QString RequestText = QStringLiteral(
    "app_id=2014072300007148&biz_content={\"out_trade_no\":\"2026121508000012345\",\"total_amount\":\"88.80\"}"
    "&charset=utf-8&method=alipay.trade.pay&sign_type=RSA&timestamp=2026-12-15 08:00:00&version=1.0");

} // namespace

TEST(EncodeBase64, MatchesStandardBase64WithLinesOf76)
{
    // Every remainder of 3 and of the 76-character line, across several 510-byte blocks.
    for (int size : {0, 1, 2, 3, 56, 57, 58, 114, 128, 256, 509, 510, 511, 512, 1020, 1500}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 37 + 11) & 0xFF);
        const QString text = EncodeBase64(bytes);
        const QString expected = QString::fromLatin1(bytes.toBase64());
        EXPECT_EQ(QString(text).remove(QStringLiteral("\r\n")), expected) << size;
        const QStringList lines = linesOf(text);
        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76) << size << " line " << i;
        // A length that is a multiple of 76 ends with CR LF (an empty last line).
        const bool exactLines = !expected.isEmpty() && expected.size() % 76 == 0;
        EXPECT_EQ(text.endsWith(QStringLiteral("\r\n")), exactLines) << size;
        EXPECT_EQ(lines.last().size(), exactLines ? 0 : expected.size() % 76) << size;
    }
}

TEST_F(RequestSignTest, SignaturesOfBothKeySizesVerifyWithTheirLineLayout)
{
    struct Case
    {
        const char *why;
        const TestKey &key;
        int signatureBytes;
        QList<int> lineLengths;
    };
    const Case cases[] = {
        {"1024 bits: 128 bytes in 172 characters", key1024(), 128, {76, 76, 20}},
        {"2048 bits: 256 bytes in 344 characters", key2048(), 256, {76, 76, 76, 76, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(c.key.privatePem.isEmpty());
        storeKey(c.key.privatePem);
        QString sign = QStringLiteral("stale");
        SignWithAppKey(RequestText, sign);
        QList<int> lengths;
        for (const QString &line : linesOf(sign))
            lengths << int(line.size());
        EXPECT_EQ(lengths, c.lineLengths) << c.why;
        EXPECT_EQ(signatureBytes(sign).size(), c.signatureBytes) << c.why;
        EXPECT_TRUE(opensslVerifies(c.key.publicPem, RequestText.toLatin1(), sign)) << c.why;
        EXPECT_FALSE(opensslVerifies(c.key.publicPem, RequestText.toLatin1() + "&x=1", sign))
            << c.why << ": the verifier refuses another text";
    }
}

TEST_F(RequestSignTest, TextIsSignedInTheAnsiCodePage)
{
    storeKey(key1024().privatePem);
    const QString text = QStringLiteral("subject=会员充值&total_amount=10.00");
    QString sign;
    SignWithAppKey(text, sign);
    EXPECT_TRUE(opensslVerifies(key1024().publicPem, platform::ToGbk(text), sign));
}

TEST_F(RequestSignTest, TraditionalRsaPemIsAcceptedToo)
{
    const TestKey key = makeKey(1024, PemForm::Traditional);
    ASSERT_TRUE(key.privatePem.startsWith(QStringLiteral("-----BEGIN RSA PRIVATE KEY-----")));
    storeKey(key.privatePem);
    QString sign;
    SignWithAppKey(RequestText, sign);
    EXPECT_TRUE(opensslVerifies(key.publicPem, RequestText.toLatin1(), sign));
}

TEST_F(RequestSignTest, StoreIsSealedOwnerOnlyAndHoldsTheOptionPlusCrLf)
{
    const QString option = key1024().privatePem + QStringLiteral("\r\n  "); // stored untrimmed
    storeKey(option);
    const QByteArray file = home.readFile(QString::fromLatin1(AppKeyFileName));
    EXPECT_FALSE(file.contains("PRIVATE KEY"));
    EXPECT_FALSE(file.contains(key1024().privatePem.mid(40, 40).toLatin1()));
    EXPECT_TRUE(home.isOwnerOnly(QString::fromLatin1(AppKeyFileName)));
    QString plain;
    ASSERT_TRUE(platform::UnprotectText(QString::fromLatin1(file), &plain));
    EXPECT_EQ(plain, option + QStringLiteral("\r\n"));
    EXPECT_TRUE(LoadPrivateKey());
}

TEST_F(RequestSignTest, EmptyOptionKeepsTheEarlierKeyAndANewKeyReplacesIt)
{
    storeKey(key1024().privatePem);
    for (const char *empty : {"", "  \r\n "}) {
        storeKey(QString::fromLatin1(empty));
        QString sign;
        SignWithAppKey(RequestText, sign);
        EXPECT_TRUE(opensslVerifies(key1024().publicPem, RequestText.toLatin1(), sign)) << '"' << empty << '"';
    }
    AccOpt->Clear();
    WriteAppKeyFile();
    QString sign;
    SignWithAppKey(RequestText, sign);
    EXPECT_TRUE(opensslVerifies(key1024().publicPem, RequestText.toLatin1(), sign)) << "option absent";

    // As the settings store it: sealed for every client of the account.
    QString sealed;
    ASSERT_TRUE(ProtectOption(key2048().privatePem, &sealed));
    storeKey(sealed);
    SignWithAppKey(RequestText, sign);
    EXPECT_TRUE(opensslVerifies(key2048().publicPem, RequestText.toLatin1(), sign));
    EXPECT_FALSE(opensslVerifies(key1024().publicPem, RequestText.toLatin1(), sign));
}

TEST_F(RequestSignTest, UnusableStoresGiveAnEmptySignatureAndALoggedReason)
{
    struct Case
    {
        const char *why;
        std::function<void(const TempProgramDir &)> prepare;
        const char *logged;
    };
    const auto storeKey = [this](const QString &pem) { this->storeKey(pem); };
    const Case cases[] = {
        {"no key store", [](const TempProgramDir &) {}, "no key store"},
        {"a key with a pass phrase",
            [&](const TempProgramDir &) { storeKey(makeKey(1024, PemForm::PassPhrase).privatePem); },
            "cannot read the private key"},
        {"not a key",
            [&](const TempProgramDir &) { storeKey(QStringLiteral("-----BEGIN PRIVATE KEY-----\r\nAAAA\r\n")); },
            "cannot read the private key"},
        {"sealed under another installation's key",
            [&](const TempProgramDir &dir) {
                storeKey(key1024().privatePem);
                QFile::remove(dir.filePath(QStringLiteral("DataProtection.key")));
            },
            "cannot unseal"},
        {"changed on disk",
            [&](const TempProgramDir &dir) {
                storeKey(key1024().privatePem);
                const QString name = QString::fromLatin1(AppKeyFileName);
                QByteArray bytes = dir.readFile(name);
                bytes[bytes.size() / 2] = bytes[bytes.size() / 2] == 'A' ? 'B' : 'A';
                dir.writeFile(name, bytes);
            },
            "cannot unseal"},
    };
    for (const Case &c : cases) {
        const TempProgramDir dir; // each case in a program folder of its own
        c.prepare(dir);
        QString sign = QStringLiteral("stale");
        SignWithAppKey(RequestText, sign);
        EXPECT_TRUE(sign.isEmpty()) << c.why;
        const QString log = platform::FromGbk(dir.readFile(QStringLiteral("ErrorLog.txt")));
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << c.why << ": " << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("MII"))) << c.why << ": no key material in the log";
    }
}
