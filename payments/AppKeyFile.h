#pragma once

#include <openssl/types.h>

#include <QString>

#include <memory>

// The key store of the payment requests: the merchant's RSA private key (option
// APPKey, PEM text) kept in appkey.pem beside the program. The file holds the key
// sealed by the installation's data protection, owner-only, so the key never lies on
// disk in clear. A missing file, or one sealed under another installation's key,
// means there is no key. Nothing here shows a message or writes the key to a log.

inline constexpr char AppKeyFileName[] = "appkey.pem";

struct EvpPkeyFree
{
    void operator()(EVP_PKEY *key) const;
};
using PrivateKey = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

// Copies option APPKey into the key store when its trimmed value is not empty: the
// value as stored plus CR LF replaces the store's content. An empty option keeps the
// key written earlier. Failures leave the previous store in place; the reason goes to
// ErrorLog.txt.
void WriteAppKeyFile();

// The key of the store, unsealed in memory and parsed as any private-key PEM form; a
// key protected by a pass phrase is refused, never asked for. Null when anything fails,
// with the reason (never the key) in *reason when given.
PrivateKey LoadPrivateKey(QString *reason = nullptr);
