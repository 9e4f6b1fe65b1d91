#include "platform/GbkCodec.h"

#include <gtest/gtest.h>

TEST(GbkCodec, ChineseTextHasItsGbkBytesAndComesBack)
{
    const QString text = QStringLiteral("数据读取失败，请联系管理员！ABC 123");
    const QByteArray gbk = platform::ToGbk(text);
    EXPECT_TRUE(gbk.startsWith(QByteArray::fromHex("cafdbeddb6c1c8a1caa7b0dc")));
    EXPECT_TRUE(gbk.endsWith("ABC 123"));
    EXPECT_EQ(platform::FromGbk(gbk), text);
    EXPECT_EQ(platform::ToGbk(QStringLiteral("中文")), QByteArray::fromHex("d6d0cec4"));
}

TEST(GbkCodec, UnrepresentableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(platform::ToGbk(QStringLiteral("a\U0001F600b中")), QByteArray("a?b") + QByteArray::fromHex("d6d0"));
}

TEST(GbkCodec, InvalidBytesBecomeReplacementCharactersAndTheRestSurvives)
{
    const QByteArray bytes
        = QByteArray("x") + QByteArray::fromHex("ff") + QByteArray::fromHex("d6d0") + "y" + QByteArray::fromHex("d6");
    EXPECT_EQ(platform::FromGbk(bytes), QStringLiteral("x\uFFFD中y\uFFFD"));
}

TEST(GbkCodec, LongTextCrossesTheConversionBuffer)
{
    const QString text = QString(QStringLiteral("中文ab")).repeated(5000);
    EXPECT_EQ(platform::FromGbk(platform::ToGbk(text)), text);
    EXPECT_TRUE(platform::ToGbk(QString()).isEmpty());
    EXPECT_TRUE(platform::FromGbk(QByteArray()).isEmpty());
}
