#pragma once

#include <QString>

// The WeChat link settings of a cloud account's row in the cloud information database
// (VI_DAZUDID.dbo.T_L_DBINFO).
struct WeiXinLinkSettings
{
    QString appId;
    QString appSecret;
    QString appToken;
    QString appUrl;
    bool allowRegister = false;
    bool codeBind = false;
    QString clientLevelId;
    QString shopName;
    QString shopPhone;
    QString shopAddress;
    QString pri;
    QString contactUs;
    QString aboutUs;
};

// The update of the account's row; it also empties the service's cached access token.
QString WeiXinLinkUpdateSQL(const WeiXinLinkSettings &settings, const QString &AccountID);

// The service address of a new link: Config.ini [WeiXin] ServiceURL + "Index.php?account="
// + the account, lower case.
QString WeiXinDefaultUrl(const QString &AccountID);
// The verification token of a new link: Config.ini [WeiXin] Token.
QString WeiXinDefaultToken();
