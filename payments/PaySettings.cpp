/*
 * Turns the [Pay] entries of the configuration file into usable values. The getters read through
 * payText, then resolve paths with programPath or convert time-outs with timeoutMs; this code
 * keeps no value between calls.
 */
#include "payments/PaySettings.h"

#include "foundation/Config.h"
#include "platform/DataProtection.h"
#include "platform/ProgramDir.h"

#include <QDir>

namespace {

QString payText(const char *key, const QString &defaultValue = QString())
{
    const QString value
        = ReadIniStr(ConfigFileName, QStringLiteral("Pay"), QString::fromLatin1(key), defaultValue).trimmed();
    // A key that is present but blank counts as unset, so it gets the default too.
    return value.isEmpty() ? defaultValue : value;
}

QString programPath(const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return platform::ProgramFile(path);
}

int timeoutMs(int unsetMs)
{
    bool ok = false;
    const int seconds = payText("TimeoutSeconds").toInt(&ok);
    // 45 gives 45000 ms; a missing entry, "abc", 0 or -5 gives the caller's own default.
    return ok && seconds > 0 ? seconds * 1000 : unsetMs;
}

} // namespace

QString AlipayGatewayUrl()
{
    return payText("AlipayGateway", PayDefault::AlipayGateway);
}

QString WXPayHostUrl()
{
    QString host = payText("WXPayHost", PayDefault::WXPayHost);
    // All trailing slashes go, because the call paths are appended to this host.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString OskelPayUrl()
{
    return payText("OskelPayURL");
}

QString WXCertFile()
{
    return programPath(payText("WXCertFile"));
}

QString WXCertPassword()
{
    const QString stored = payText("WXCertPassword");
    if (!platform::IsProtectedText(stored))
        return stored;
    QString plain;
    // A failed unprotect gives an empty password, not the protected text itself.
    return platform::UnprotectText(stored, &plain) ? plain : QString();
}

QString PayCaFile()
{
    return programPath(payText("CAFile"));
}

int PayTimeoutMs()
{
    return timeoutMs(60000);
}

int PayRequestTimeoutMs()
{
    return timeoutMs(20000);
}
