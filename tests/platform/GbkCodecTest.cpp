/*
 * Checks the conversion between QString and GBK bytes in both directions: known byte sequences,
 * characters or bytes that cannot be converted, long and empty input, and the ASCII codes. The
 * ASCII results are compared with those of the system's iconv rather than with a table kept here.
 */
#include "platform/GbkCodec.h"

#include <gtest/gtest.h>

#include <iconv.h>

TEST(GbkCodec, ChineseTextHasItsGbkBytesAndComesBack)
{
    const QString text = QStringLiteral("数据读取失败，请联系管理员！ABC 123");
    const QByteArray gbk = platform::ToGbk(text);
    // Two bytes for each of the first six characters.
    EXPECT_TRUE(gbk.startsWith(QByteArray::fromHex("cafdbeddb6c1c8a1caa7b0dc")));
    EXPECT_TRUE(gbk.endsWith("ABC 123"));
    EXPECT_EQ(platform::FromGbk(gbk), text);
    EXPECT_EQ(platform::ToGbk(QStringLiteral("中文")), QByteArray::fromHex("d6d0cec4"));
}

TEST(GbkCodec, UnrepresentableCharactersBecomeQuestionMarks)
{
    // The emoji is a surrogate pair, two QChars, yet it gives a single question mark.
    EXPECT_EQ(platform::ToGbk(QStringLiteral("a\U0001F600b中")), QByteArray("a?b") + QByteArray::fromHex("d6d0"));
}

TEST(GbkCodec, InvalidBytesBecomeReplacementCharactersAndTheRestSurvives)
{
    // FF is no valid lead byte, and the final D6 lacks its second byte. The valid pair and the
    // letters around them must still be read.
    const QByteArray bytes
        = QByteArray("x") + QByteArray::fromHex("ff") + QByteArray::fromHex("d6d0") + "y" + QByteArray::fromHex("d6");
    EXPECT_EQ(platform::FromGbk(bytes), QStringLiteral("x\uFFFD中y\uFFFD"));
}

TEST(GbkCodec, LongTextCrossesTheConversionBuffer)
{
    // 20000 characters, which make 30000 bytes of GBK: two for each Chinese character and one for
    // each letter.
    const QString text = QString(QStringLiteral("中文ab")).repeated(5000);
    EXPECT_EQ(platform::FromGbk(platform::ToGbk(text)), text);
    EXPECT_TRUE(platform::ToGbk(QString()).isEmpty());
    EXPECT_TRUE(platform::FromGbk(QByteArray()).isEmpty());
}

// ASCII texts skip the tables: each of the 128 codes must still convert as the system's own
// code page does, both ways, alone and beside a Chinese character (which takes the tables).
TEST(GbkCodec, AsciiCodesConvertAsTheSystemCodePageDoes)
{
    iconv_t toGbk = iconv_open("CP936", "UTF-8");
    ASSERT_NE(toGbk, reinterpret_cast<iconv_t>(-1));
    for (int code = 0; code < 0x80; ++code) {
        SCOPED_TRACE(code);
        char in[1] = {char(code)};
        char out[4] = {};
        char *inAt = in;
        char *outAt = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // iconv moves outAt past what it wrote, so outAt - out is the length of the result.
        ASSERT_NE(iconv(toGbk, &inAt, &inLeft, &outAt, &outLeft), size_t(-1));
        const QByteArray system(out, qsizetype(outAt - out));
        const QString text {QChar(char16_t(code))};
        EXPECT_EQ(platform::ToGbk(text), system);
        EXPECT_EQ(platform::FromGbk(system), text);
        EXPECT_EQ(platform::ToGbk(text + QStringLiteral("中")), system + QByteArray::fromHex("d6d0"));
        EXPECT_EQ(platform::FromGbk(system + QByteArray::fromHex("d6d0")), text + QStringLiteral("中"));
    }
    iconv_close(toGbk);
    // Just above ASCII the code page has pairs, not the Latin-1 bytes.
    EXPECT_EQ(platform::ToGbk(QStringLiteral("é")), QByteArray::fromHex("a8a6"));
    EXPECT_EQ(platform::FromGbk(QByteArray::fromHex("a8a6")), QStringLiteral("é"));
}
