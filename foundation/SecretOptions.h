#pragma once

#include <QLatin1String>
#include <QString>

// The account options that hold credentials (APPKey, WXSecret, access_token, SmsPassWord,
// SENDPASSWORD) are stored in T_F_ACCOPT sealed, so that the table, a backup or a log of
// the batch shows no secret, yet every client of the account opens them alike: the seal is
// AES-256-GCM under the digest of Config.ini [Security] OptionKey (ConfigDefault::OptionKey
// when unset), not under a key of one machine or user. A stored value reads
// "OPT1:" + base64(nonce, cipher text, tag). Values stored in clear by earlier versions
// are still read as they stand. Nothing here writes a secret to a log.

inline constexpr QLatin1String SecretOptionPrefix("OPT1:");

// Whether the option NAME (trimmed, letter case ignored) is one of the secret options.
bool IsSecretOption(const QString &name);

// The stored form of a secret option's value; an empty value stays empty (no secret
// set). False with *error when sealing fails.
bool ProtectOption(const QString &plain, QString *stored, QString *error = nullptr);

// The plain value of a stored secret option: a value without the prefix as it stands;
// a sealed one opened. A sealed value that does not open (another OptionKey, or changed)
// gives an empty text and one ErrorLog.txt line naming the option, never its value.
QString UnprotectOption(const QString &stored, const QString &name = QString());

// The plain value of the secret option NAME of the AccOpt bag (empty when absent).
QString AccOptSecret(const QString &name);
