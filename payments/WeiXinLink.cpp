/*
 * Composes the SQL that saves an account's WeChat link settings and supplies the default address
 * and token for a new link. The statement is only returned as text, for the caller to run, while
 * the defaults are read from the configuration at each call.
 */
#include "payments/WeiXinLink.h"

#include "foundation/Config.h"
#include "foundation/SqlText.h"

// Writes every setting at once, so a field left at its default in the struct overwrites what the
// row held; fill the struct completely before calling.
QString WeiXinLinkUpdateSQL(const WeiXinLinkSettings &s, const QString &AccountID)
{
    // Flags go in as bare 1 or 0, while texts pass through QuotedStr.
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringLiteral("update VI_DAZUDID.dbo.T_L_DBINFO set AppClientLevel=") + QuotedStr(s.clientLevelId)
        + QStringLiteral(",LASTTOKENUPDATE=getdate(),TOKEN=") + QuotedStr(QString()) + QStringLiteral(",APPID=")
        + QuotedStr(s.appId) + QStringLiteral(",APPSERCET=") + QuotedStr(s.appSecret) + QStringLiteral(",APPTOKEN=")
        + QuotedStr(s.appToken) + QStringLiteral(",APPURL=") + QuotedStr(s.appUrl)
        + QStringLiteral(",APPAllowRegister=") + flag(s.allowRegister) + QStringLiteral(",AppCodeBind=")
        + flag(s.codeBind) + QStringLiteral(",WinXinShop=") + QuotedStr(s.shopName) + QStringLiteral(",WeiXinPhone=")
        + QuotedStr(s.shopPhone) + QStringLiteral(",WeiXinAddress=") + QuotedStr(s.shopAddress)
        + QStringLiteral(",WeiXinPri=") + QuotedStr(s.pri) + QStringLiteral(",WeiXinContactUs=")
        + QuotedStr(s.contactUs) + QStringLiteral(",WeiXinAboutUs=") + QuotedStr(s.aboutUs)
        + QStringLiteral(" where CODE=") + QuotedStr(AccountID);
}

QString WeiXinDefaultUrl(const QString &AccountID)
{
    // ServiceURL must end in its own slash, as none is added. Lower case covers the whole address,
    // the account included: "AB12" ends as "index.php?account=ab12".
    return (ReadIniStr(
                ConfigFileName, QStringLiteral("WeiXin"), QStringLiteral("ServiceURL"), ConfigDefault::WeiXinServiceURL)
        + QStringLiteral("Index.php?account=") + AccountID)
        .toLower();
}

QString WeiXinDefaultToken()
{
    return ReadIniStr(ConfigFileName, QStringLiteral("WeiXin"), QStringLiteral("Token"), ConfigDefault::WeiXinToken);
}
