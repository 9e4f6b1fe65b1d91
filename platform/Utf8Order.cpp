/*
 * Orders, decodes and matches UTF-8 texts without building a QString. comparesAsBytes() is the
 * gate: compareUtf8AsUtf16() and decodeUtf8() check nothing themselves and rely on a text having
 * passed it. The ordering and the ASCII test read eight bytes at a time and finish the rest
 * singly.
 */
#include "platform/Utf8Order.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr quint64 kHighBits = 0x8080808080808080u;

// Little-endian on every machine: the first byte in memory becomes the lowest, which
// compareUtf8AsUtf16() needs to find the earliest difference.
quint64 eightBytes(const uchar *p)
{
    return qFromLittleEndian<quint64>(p);
}

const uchar *bytesOf(QByteArrayView v)
{
    return reinterpret_cast<const uchar *>(v.data());
}

uchar asciiLower(uchar c)
{
    return c >= 'A' && c <= 'Z' ? uchar(c + ('a' - 'A')) : c;
}

} // namespace

bool comparesAsBytes(QByteArrayView utf8)
{
    return !utf8.startsWith("\xEF\xBB\xBF") && utf8.isValidUtf8();
}

bool isAsciiOnly(QByteArrayView bytes)
{
    const uchar *p = bytesOf(bytes);
    const uchar *const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        if (eightBytes(p) & kHighBits)
            return false;
    }
    for (; p < end; ++p) {
        if (*p & 0x80)
            return false;
    }
    return true;
}

int compareUtf8AsUtf16(QByteArrayView a, QByteArrayView b)
{
    const uchar *x = bytesOf(a);
    const uchar *y = bytesOf(b);
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; n - i >= 8; i += 8) {
        const quint64 differ = eightBytes(x + i) ^ eightBytes(y + i);
        if (differ) {
            // The lowest set bit lies in the first differing byte. If that is byte 2, countr_zero
            // gives 16 to 23, and dividing by 8 gives 2; the loop below then stops at once.
            i += std::countr_zero(differ) / 8;
            break;
        }
    }
    while (i < n && x[i] == y[i])
        ++i;
    // One text begins with the other, or they are equal: the shorter sorts first.
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // The texts agree up to here, so both bytes start a character or both continue the same
    // one. Bytes from 0xEE up only start characters: EE and EF those of U+E000..U+FFFF,
    // F0..F4 those that UTF-16 writes as a surrogate pair (0xD800.. below 0xE000).
    const uchar u = x[i], v = y[i];
    // U+FFFD (EF BF BD) against U+1F600 (F0 9F 98 80) gives 1, though EF is below F0, because
    // UTF-16 compares FFFD with D83D.
    if (u >= 0xEE && v >= 0xEE && (u >= 0xF0) != (v >= 0xF0))
        return u >= 0xF0 ? -1 : 1;
    return u < v ? -1 : 1;
}

QStringView decodeUtf8(QByteArrayView utf8, std::vector<char16_t> *units)
{
    // Never more units than bytes: two bytes or more for each unit past ASCII.
    if (units->size() < std::size_t(utf8.size()))
        units->resize(std::size_t(utf8.size()));
    const uchar *p = bytesOf(utf8);
    const uchar *const end = p + utf8.size();
    char16_t *out = units->data();
    while (p < end) {
        // The lead byte alone decides how many bytes are read, with no test against end, so a
        // sequence cut short would be read past the text.
        const uchar lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
        } else if (lead < 0xE0) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (lead < 0xF0) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D make D83D, its lower ten bits
            // 0x200 make DE00.
            const char32_t cp = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
                | (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    // The vector is never shrunk, so the length comes from out. The view points into the vector
    // and holds only until the next decode into it.
    return QStringView(units->data(), out - units->data());
}

bool equalsAsciiCaseless(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && startsWithAsciiCaseless(a, b);
}

bool startsWithAsciiCaseless(QByteArrayView text, QByteArrayView prefix)
{
    if (text.size() < prefix.size())
        return false;
    const uchar *x = bytesOf(text);
    const uchar *y = bytesOf(prefix);
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (x[i] != y[i] && asciiLower(x[i]) != asciiLower(y[i]))
            return false;
    }
    return true;
}

} // namespace platform
