#pragma once

#include <QByteArray>
#include <QString>

// Signatures of the requests sent to the payment gateway: SHA-1 with RSA (PKCS#1
// v1.5) under the merchant's key from the key store (payments/AppKeyFile.h), written
// as Base64 in lines of 76 characters.

// The signature text of text (converted to the system's ANSI code page first), or an
// empty text when the key store is missing or its key cannot be used; the reason then
// goes to ErrorLog.txt. The key is loaded for each call and released after it.
void SignWithAppKey(const QString &text, QString &sign);

// The signing steps for bytes already converted; the same empty result on failure.
void SignText(const QByteArray &bytes, QString &sign);

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding) with CR LF after every 76th
// character: a text whose length is a multiple of 76 ends with CR LF, any other
// does not.
QString EncodeBase64(const QByteArray &bytes);
