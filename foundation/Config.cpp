/*
 * Reads and writes INI settings beside the program and fills the shared bags AppInfo and Params
 * from them. The typed readers go through readText and ReadIniStr, so the file location and the
 * fallback to a default are settled in one place. LoadConfig copies the values once; a later
 * change to the file reaches the bags only when they are filled again.
 */
#include "foundation/Config.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "platform/DataProtection.h"
#include "platform/IniFile.h"
#include "platform/ProgramDir.h"

namespace {

QString readText(const char *section, const char *key, const QString &defaultValue)
{
    return ReadIniStr(ConfigFileName, QLatin1String(section), QLatin1String(key), defaultValue);
}

QString readText(const char *section, const char *key)
{
    return readText(section, key, QString());
}

// A missing key comes back as empty text, which fails to parse just as "30s" does, so both give
// defaultValue. Base 10 is fixed, so a leading zero does not turn the number octal: "030" is 30.
int readInteger(const char *section, const char *key, int defaultValue)
{
    bool ok = false;
    const int value = readText(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

} // namespace

QString ReadIniStr(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue)
{
    return platform::IniReadString(platform::ProgramFile(fileName), section, key, defaultValue);
}

bool WriteIniStr(const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    return platform::IniWriteString(platform::ProgramFile(fileName), section, key, value);
}

int ReadCommandTimeout()
{
    const int seconds = readInteger("DBLogin", "CommandTimeout", ConfigDefault::CommandTimeout);
    // Zero must pass this test, since it is a valid setting of its own; only negative numbers fall
    // back.
    return seconds >= 0 ? seconds : ConfigDefault::CommandTimeout;
}

QString ReadDBPassword()
{
    const QString stored = readText("DBLogin", "Password", ConfigDefault::DBPassword);
    // Clear text is returned before any attempt to unprotect it, so an old entry keeps working
    // until SaveDBPassword replaces it.
    if (!platform::IsProtectedText(stored))
        return stored;
    QString plain;
    if (!platform::UnprotectText(stored, &plain))
        return ConfigDefault::DBPassword;
    return plain;
}

bool SaveDBPassword(const QString &password)
{
    QString stored;
    // Nothing is written when protection fails: the earlier entry stays, and the password never
    // reaches the file in clear. The bags are not updated here either.
    if (!platform::ProtectText(password, &stored))
        return false;
    return WriteIniStr(ConfigFileName, QStringLiteral("DBLogin"), QStringLiteral("Password"), stored);
}

void LoadConfig()
{
    AppInfo->Insert(QStringLiteral("DDName"), readText("DBLogin", "DDName", QStringLiteral("QZ_DD")));
    AppInfo->Insert(QStringLiteral("AccName"), readText("DBLogin", "AccName", QStringLiteral("QZ_Acc")));
    AppInfo->Insert(QStringLiteral("SqlPort"), readText("DBLogin", "SqlPort"));
    AppInfo->Insert(BagKey::DBUserName, readText("DBLogin", "UserName", QStringLiteral("sa")));
    AppInfo->Insert(BagKey::DBPassword, ReadDBPassword());
    // The sign-in name and password go into both bags; a change to a key or default here must be
    // made in both places.
    Params->Insert(BagKey::DBUserName, readText("DBLogin", "UserName", QStringLiteral("sa")));
    Params->Insert(BagKey::DBPassword, ReadDBPassword());
    Params->Insert(QStringLiteral("Socket1"), readInteger("DBLogin", "Socket1", 9527));

    AppInfo->Insert(QStringLiteral("CorpName"), readText("Corp", "CorpName"));
    AppInfo->Insert(QStringLiteral("WebAddr"), readText("Corp", "WebAddr"));
    AppInfo->Insert(QStringLiteral("ProductName"), readText("Corp", "ProductName"));
    AppInfo->Insert(QStringLiteral("ProductVer"), readText("Corp", "ProductVer", QStringLiteral("V1.0")));
    AppInfo->Insert(BagKey::Link, readText("Corp", "Link"));

    Params->Insert(BagKey::SkinName, readText("Version", "SkinName"));
    AppInfo->Insert(BagKey::SkinName, readText("Version", "SkinName"));
    // Stored as a Boolean that is true for exactly 1, so 2 counts as false. The next two settings
    // keep their integer value.
    AppInfo->Insert(BagKey::bAccess, readInteger("Version", "bAccess", 0) == 1);
    AppInfo->Insert(BagKey::bSingle, readInteger("Version", "bSingle", 0));
    AppInfo->Insert(BagKey::bYun, readInteger("Version", "bYun", 0));

    const QString serverIP = readText("Login", "ServerIP", ConfigDefault::ServerIP);
    const int serverWebPort = readInteger("Login", "ServerWebPort", ConfigDefault::ServerWebPort);
    AppInfo->Insert(BagKey::ServerIP, serverIP);
    AppInfo->Insert(QStringLiteral("ServerWebPort"), serverWebPort);
    // Joined from the two values just read, with the port in decimal, so 9528 gives ":9528/?"
    // after the host. It is a finished text: changing ServerIP or ServerWebPort in the bag later
    // does not alter it.
    AppInfo->Insert(QStringLiteral("ServerWebAddr"),
        QStringLiteral("http://") + serverIP + QLatin1Char(':') + QString::number(serverWebPort)
            + QStringLiteral("/?"));
}
