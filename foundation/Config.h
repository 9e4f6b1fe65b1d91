#pragma once

#include <QLatin1String>
#include <QString>

// Config.ini beside the program: the connection, the mode, the server address and
// the other settings of this installation.
inline constexpr QLatin1String ConfigFileName("Config.ini");

// The defaults of the settings that belong to an installation rather than to the
// program. Every reader of these keys takes its default from here.
namespace ConfigDefault {
inline constexpr QLatin1String ServerIP("127.0.0.1");
inline constexpr QLatin1String ServerPort("210");
inline constexpr int ServerWebPort = 9528;
inline constexpr QLatin1String SendMsgURL("http://127.0.0.1/tx/");
inline constexpr QLatin1String BalanceURL("http://127.0.0.1/mm/");
// [WeiXin] ServiceURL and Token: the WeChat service that cloud accounts link their
// official account to, and the verification token offered for a new link.
inline constexpr QLatin1String WeiXinServiceURL("http://127.0.0.1/weixin/");
inline constexpr QLatin1String WeiXinToken("weixin");
inline constexpr QLatin1String ICPass("FFFFFFFFFFFF");
inline constexpr QLatin1String HotKey("F8");
// The pass phrase whose digest seals the account's secret options (Config.ini
// [Security] OptionKey); every client of one account must hold the same one.
inline constexpr QLatin1String OptionKey("Tesmar account options 2026");
// The database administrator's password when Config.ini holds none.
inline constexpr QLatin1String DBPassword("");
// [DBLogin] CommandTimeout: the seconds a call after the sign-in may go without an answer.
inline constexpr int CommandTimeout = 30;
} // namespace ConfigDefault

// Reads Config.ini into AppInfo and Params (DDName, AccName, SqlPort, DBUserName,
// DBPassword, Socket1, the [Corp] texts, SkinName, bAccess, bSingle, bYun, ServerIP,
// ServerWebPort and the derived ServerWebAddr). A missing file or key, or an integer
// key holding no number, gives the default. Writes and connects nothing. The bags
// must exist (InitGlobalObjects).
void LoadConfig();

// The value of key in section of the INI file fileName beside the program, or defaultValue.
QString ReadIniStr(const QString &fileName, const QString &section, const QString &key, const QString &defaultValue);

// Writes value under key in section of that file, creating file, section or key as
// needed. False when the file cannot be written or a name or the value would break
// the file's lines (see platform::IniWriteString); callers may ignore it.
bool WriteIniStr(const QString &fileName, const QString &section, const QString &key, const QString &value);

// The database administrator's password of Config.ini [DBLogin] Password. It is kept
// protected (platform/DataProtection.h); a clear value that earlier installations left
// there is taken as it stands. Absent, or protected under a key this installation no
// longer has: ConfigDefault::DBPassword.
QString ReadDBPassword();

// Saves the password to [DBLogin] Password in protected form; false when that fails.
bool SaveDBPassword(const QString &password);

// Config.ini [DBLogin] CommandTimeout: how many seconds a call after the sign-in may wait for
// the server's answer (0: as long as the server works on it, for a shop whose reports run
// longer). Absent, not a number or negative: ConfigDefault::CommandTimeout.
int ReadCommandTimeout();
