/*
 * Checks three encoders that differ in what they leave alone. UrlEncodeText takes text and encodes
 * its UTF-8 bytes, EncodeWideChars touches just the characters above U+00FF, and UrlEncodeBytes
 * takes raw bytes in whatever encoding the caller chose. They are not interchangeable: a tilde
 * stays in the first and becomes %7E in the last.
 */
#include "foundation/UrlEncode.h"

#include <gtest/gtest.h>

// Suited to a single value, since separators such as & and = are encoded too.
TEST(UrlEncode, UrlEncodeTextEncodesUtf8BytesWithUpperCaseHex)
{
    const struct
    {
        const char *why;
        QString text;
        QString encoded;
    } cases[] = {
        {"unreserved characters stay", QStringLiteral("Az09-._~"), QStringLiteral("Az09-._~")},
        {"a blank is %20, not +", QStringLiteral("a b"), QStringLiteral("a%20b")},
        {"separators are encoded", QStringLiteral("&=?/+"), QStringLiteral("%26%3D%3F%2F%2B")},
        {"Chinese as UTF-8", QStringLiteral("张三"), QStringLiteral("%E5%BC%A0%E4%B8%89")},
        {"Latin-1 as two UTF-8 bytes", QStringLiteral("é"), QStringLiteral("%C3%A9")},
        {"outside the Basic Plane as four bytes", QString::fromUcs4(U"\U0001F600", 1), QStringLiteral("%F0%9F%98%80")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlEncodeText(c.text), c.encoded) << c.why;
}

// Meant for a query that is already put together: its separators and blanks must survive. 中 is
// U+4E2D, in UTF-8 the bytes E4 B8 AD, hence %E4%B8%AD.
TEST(UrlEncode, EncodeWideCharsEncodesOnlyCharactersAboveLatin1)
{
    const struct
    {
        const char *why;
        QString text;
        QString encoded;
    } cases[] = {
        {"ASCII and the blank stay, 中 is encoded", QStringLiteral("abc 中"), QStringLiteral("abc %E4%B8%AD")},
        {"separators stay for the caller's query", QStringLiteral("a=1&b=张"), QStringLiteral("a=1&b=%E5%BC%A0")},
        {"Latin-1 (U+00FF and below) stays", QStringLiteral("é\u00FF"), QStringLiteral("é\u00FF")},
        {"U+0100 is the first encoded", QStringLiteral("\u0100"), QStringLiteral("%C4%80")},
        {"a surrogate pair is one character", QString::fromUcs4(U"x\U0001F600", 2), QStringLiteral("x%F0%9F%98%80")},
    };
    for (const auto &c : cases) {
        // The result is replaced, not appended to.
        QString result = QStringLiteral("old");
        EncodeWideChars(c.text, result);
        EXPECT_EQ(result, c.encoded) << c.why;
    }
}

// The three marks are the hyphen, the dot and the underscore.
TEST(UrlEncode, UrlEncodeBytesCopiesOnlyLettersDigitsAndThreeMarks)
{
    const struct
    {
        const char *why;
        // Bytes, not characters: a zero byte is data like the rest, so a literal holding one needs
        // its length given.
        QByteArray data;
        bool spaceAsPlus;
        QByteArray encoded;
    } cases[] = {
        {"blank as +, tilde encoded", "a b~", true, "a+b%7E"},
        {"blank as %20", "a b~", false, "a%20b%7E"},
        {"kept marks", "A-z.9_", true, "A-z.9_"},
        {"reserved and control bytes", "&=+*\n", false, "%26%3D%2B%2A%0A"},
        {"GBK bytes of 中文 with upper-case hex", "\xD6\xD0\xCE\xC4", true, "%D6%D0%CE%C4"},
        {"zero and high bytes", QByteArray("\x00\xFF", 2), true, "%00%FF"},
        {"empty", "", true, ""},
    };
    for (const auto &c : cases) {
        QByteArray result = "old";
        UrlEncodeBytes(c.data, c.spaceAsPlus, result);
        EXPECT_EQ(result, c.encoded) << c.why;
    }
}
