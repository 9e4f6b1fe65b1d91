#pragma once

#include <QByteArray>
#include <QString>

// Percent-encoding of URL parts for the web services (SMS gateway, cloud service,
// notice service). Hexadecimal digits are upper case throughout.

// The standard URL encoding of text: its UTF-8 bytes percent-encoded, all but the
// unreserved characters A-Z, a-z, 0-9, "-", ".", "_" and "~" (a blank is "%20").
QString UrlEncodeText(const QString &text);

// Text with every character above U+00FF replaced by its UrlEncodeText; ASCII,
// Latin-1, blanks, "&" and "=" stay as they are. The cloud service expects its
// values so.
void EncodeWideChars(const QString &text, QString &result);

// Byte-wise encoding: A-Z, a-z, 0-9, "-", "." and "_" are copied, a blank becomes "+"
// (spaceAsPlus) or "%20", every other byte "%" and two hexadecimal digits. The SMS
// senders pass their text in GBK, so the gateway receives it percent-encoded in GBK.
void UrlEncodeBytes(const QByteArray &data, bool spaceAsPlus, QByteArray &result);
