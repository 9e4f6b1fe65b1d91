/*
 * Seals credential options for storage and opens them again with a key derived from a configured
 * phrase. Both directions use the same derivation and prefix, so a sealed value opens only under
 * the phrase it was sealed with.
 */
#include "foundation/SecretOptions.h"

#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "foundation/LogFile.h"
#include "foundation/Pkg.h"
#include "platform/DataProtection.h"

#include <QCryptographicHash>

namespace {

QByteArray optionKey()
{
    const QString phrase
        = ReadIniStr(ConfigFileName, QStringLiteral("Security"), QStringLiteral("OptionKey"), ConfigDefault::OptionKey);
    // SHA-256 turns a phrase of any length into the 32 bytes that an AES-256 key needs.
    return QCryptographicHash::hash(phrase.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

bool IsSecretOption(const QString &name)
{
    const QString key = name.trimmed();
    for (const char *secret : {"APPKey", "WXSecret", "access_token", "SmsPassWord", "SENDPASSWORD"}) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ProtectOption(const QString &plain, QString *stored, QString *error)
{
    if (plain.isEmpty()) {
        stored->clear();
        return true;
    }
    return platform::SealText(optionKey(), SecretOptionPrefix, plain, stored, error);
}

QString UnprotectOption(const QString &stored, const QString &name)
{
    if (!stored.startsWith(SecretOptionPrefix))
        return stored;
    QString plain;
    QString error;
    if (platform::UnsealText(optionKey(), SecretOptionPrefix, stored, &plain, &error))
        return plain;
    // Both texts go into a single arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    AddLogLine(ErrorLogFile,
        QStringLiteral("secret option %1 does not open (Config.ini [Security] OptionKey): %2")
            .arg(name.isEmpty() ? QStringLiteral("?") : name, error));
    return QString();
}

QString AccOptSecret(const QString &name)
{
    // The name is passed along so that a failure's log line can tell which option it was.
    return AccOpt ? UnprotectOption(AccOpt->GetString(name), name) : QString();
}
