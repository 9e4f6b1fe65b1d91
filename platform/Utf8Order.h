#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <vector>

namespace platform {

// Comparing stored texts by their UTF-8 bytes with the answers QString gives for the
// decoded texts, so that sorting, Locate and the filter need no QString per value.

// Whether the bytes decode one character per well-formed sequence, nothing dropped or
// replaced, and do not begin with a byte-order mark: only then do the bytes stand for
// the text in a comparison.
bool comparesAsBytes(QByteArrayView utf8);
bool isAsciiOnly(QByteArrayView bytes);

// The sign of QString::compare over the decoded texts (UTF-16 code units) for two texts
// that compare as bytes. UTF-8 bytes order by code point, which is UTF-16's order except
// that a character of U+E000..U+FFFF comes after a surrogate pair there.
int compareUtf8AsUtf16(QByteArrayView a, QByteArrayView b);

// The UTF-16 of a text that compares as bytes, written into *units (kept for the next text).
QStringView decodeUtf8(QByteArrayView utf8, std::vector<char16_t> *units);

// ASCII letters compared without their case, as QString compares ASCII texts.
bool equalsAsciiCaseless(QByteArrayView a, QByteArrayView b);
bool startsWithAsciiCaseless(QByteArrayView text, QByteArrayView prefix);

} // namespace platform
