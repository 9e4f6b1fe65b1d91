#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Protection of secrets kept in settings files (the database administrator's password
// in Config.ini): AES-256-GCM under a random key of this installation, held in the
// owner-only file DataProtection.key beside the program and made on first use. A
// protected text reads "ENC1:" + base64(nonce, cipher text, tag); it is not readable by
// eye and any change to it is detected.

inline constexpr char ProtectedTextPrefix[] = "ENC1:";

// The protected form of plain; false with *error when the key cannot be made or kept.
bool ProtectText(const QString &plain, QString *protectedText, QString *error = nullptr);

// Whether text has the protected form (it may still fail to open).
bool IsProtectedText(const QString &text);

// The plain text of a protected text; false with *error when it was made under another
// key or has been changed.
bool UnprotectText(const QString &protectedText, QString *plain, QString *error = nullptr);

// The same AES-256-GCM sealing under a 32-byte key the caller holds, for secrets that
// several installations must open alike: prefix + base64(nonce, cipher text, tag).
bool SealText(
    const QByteArray &key, const QString &prefix, const QString &plain, QString *sealed, QString *error = nullptr);
// False with *error when sealed lacks the prefix, was made under another key or was changed.
bool UnsealText(
    const QByteArray &key, const QString &prefix, const QString &sealed, QString *plain, QString *error = nullptr);

} // namespace platform
