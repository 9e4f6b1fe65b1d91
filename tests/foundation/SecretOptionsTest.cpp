/*
 * Covers sealing an option value in one temporary program folder and opening it in another, which
 * works when both use the same key setting. A value that cannot be opened gives an empty string
 * and a log line that names the option without showing the stored text. AccOptSecret is checked on
 * top of this for sealed, clear and absent options, and the last test fixes which option names
 * count as secret.
 */
#include "foundation/SecretOptions.h"

#include "foundation/AppVar.h"
#include "platform/GbkCodec.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString Secret = QStringLiteral("Wx密钥-0123456789abcdef");

// Two installations of one account: each its own program folder (so its own data
// protection key), the same Config.ini [Security] OptionKey, or the default.
QString sealOn(const QByteArray &configIni)
{
    // The folder goes away on return, so the text handed back has to open without anything left
    // from the place where it was sealed.
    TempProgramDir home;
    if (!configIni.isEmpty())
        home.writeFile(QStringLiteral("Config.ini"), configIni);
    QString stored;
    EXPECT_TRUE(ProtectOption(Secret, &stored));
    return stored;
}

} // namespace

TEST(SecretOptions, ASealedValueOpensOnAnotherClientOfTheAccount)
{
    const QString stored = sealOn({});
    EXPECT_TRUE(stored.startsWith(QStringLiteral("OPT1:")));
    // The sealed text is base64 of random bytes: a two-letter part of the secret may turn up by chance.
    EXPECT_FALSE(stored.contains(QStringLiteral("密钥")) || stored.contains(QStringLiteral("0123456789abcdef")))
        << "no part of the secret stays readable";
    EXPECT_NE(stored, sealOn({})) << "each seal has its own nonce";

    // No Config.ini is written here, so the default key applies, as it did when the value was
    // sealed.
    TempProgramDir other;
    EXPECT_EQ(UnprotectOption(stored, QStringLiteral("WXSecret")), Secret);
    InitGlobalObjects();
    AccOpt->Insert(QStringLiteral("WXSecret"), stored);
    AccOpt->Insert(QStringLiteral("access_token"), QStringLiteral("clear-token"));
    EXPECT_EQ(AccOptSecret(QStringLiteral("WXSecret")), Secret);
    EXPECT_EQ(AccOptSecret(QStringLiteral("access_token")), QStringLiteral("clear-token"))
        << "values stored in clear by earlier versions are read as they stand";
    // An option that was never inserted reads as empty.
    EXPECT_EQ(AccOptSecret(QStringLiteral("APPKey")), QString());
}

TEST(SecretOptions, AnotherOptionKeyOrAChangedValueOpensToNothingAndLogsNoSecret)
{
    const QString stored = sealOn("[Security]\r\nOptionKey=shop-own-phrase\r\n");
    {
        // Shows first that the matching key opens the value; the block ends this folder before the
        // next ones are set up.
        TempProgramDir same;
        same.writeFile(QStringLiteral("Config.ini"), "[Security]\r\nOptionKey=shop-own-phrase\r\n");
        EXPECT_EQ(UnprotectOption(stored), Secret);
    }
    QString changed = stored;
    // Index 10 lies past the five characters of "OPT1:". Swapping A and B guarantees a different
    // character that is still valid base64.
    changed[10] = changed[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const struct
    {
        const char *why;
        QString stored;
    } rows[] = {
        {"sealed under another OptionKey", stored},
        {"changed after sealing", changed},
        {"not even base64", QStringLiteral("OPT1:@@@")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // A folder for each row keeps the logs apart, so the line found must come from this row.
        TempProgramDir home;
        EXPECT_EQ(UnprotectOption(row.stored, QStringLiteral("SmsPassWord")), QString());
        const QString log = platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt")));
        EXPECT_TRUE(log.contains(QStringLiteral("SmsPassWord"))) << log.toStdString();
        EXPECT_FALSE(log.contains(row.stored)) << "the stored text is not logged";
    }
}

TEST(SecretOptions, TheFourCredentialsAreSecretWhateverTheirCase)
{
    // Case and surrounding blanks do not matter, but the rest must match in full: APPKeyX below is
    // not secret.
    for (const char *name : {"APPKey", "wxsecret", " access_token ", "SmsPassword", "SMSPASSWORD"})
        EXPECT_TRUE(IsSecretOption(QLatin1String(name))) << name;
    for (const char *name : {"SmsUserName", "WXAppID", "ClientPass", "APPKeyX", ""})
        EXPECT_FALSE(IsSecretOption(QLatin1String(name))) << name;
    TempProgramDir home;
    // The starting "x" shows that the output is really overwritten when the secret is empty.
    QString stored = QStringLiteral("x");
    EXPECT_TRUE(ProtectOption(QString(), &stored));
    EXPECT_EQ(stored, QString()) << "no secret set stays empty";
}
