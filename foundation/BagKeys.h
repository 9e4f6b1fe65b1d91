#pragma once

#include <QLatin1String>

// Names of the values that one part of the program puts into a shared bag and
// another part, often in another library, reads back. A name misspelt on one side
// reads as empty without any error, so both sides take it from here.
namespace BagKey {

// AppInfo: the installation (Config.ini) and the signed-in user.
inline constexpr QLatin1String DBUserName("DBUserName");
inline constexpr QLatin1String DBPassword("DBPassword");
inline constexpr QLatin1String Link("Link");
inline constexpr QLatin1String SkinName("SkinName");
inline constexpr QLatin1String bAccess("bAccess");
inline constexpr QLatin1String bSingle("bSingle");
inline constexpr QLatin1String bYun("bYun");
inline constexpr QLatin1String ServerIP("ServerIP");
inline constexpr QLatin1String AccountID("AccountID");
inline constexpr QLatin1String UserID("UserID");
inline constexpr QLatin1String T_L_SHOP_ID("T_L_SHOP_ID");
inline constexpr QLatin1String ShopPri("ShopPri");
// The dictionary's module and column tables.
inline constexpr QLatin1String DD_MOD("DD_MOD");
inline constexpr QLatin1String DD_COL("DD_COL");
// The width of the main window's page control, for panels that size themselves to it.
inline constexpr QLatin1String PgcWidth("PgcWidth");

// Params: what a caller hands to the form it opens and reads back afterwards.
inline constexpr QLatin1String ModalResult("ModalResult");
inline constexpr QLatin1String ModalType("ModalType");
inline constexpr QLatin1String ModName("ModName");
inline constexpr QLatin1String SelID("SelID");
inline constexpr QLatin1String ClientID("ClientID");
inline constexpr QLatin1String ClientName("ClientName");

// ParamSelf: a window's own bag, which its descendants read.
inline constexpr QLatin1String SelfName("SelfName");

} // namespace BagKey
