/*
 * Checks the pure phone helpers with plain values and no window or database: call length in
 * seconds, the number cut out of a caller-id buffer, and the names for key and device indexes.
 */
#include "shell/PhoneRules.h"

#include <gtest/gtest.h>

TEST(PhoneRules, CallLengthRoundsToTheNearestSecondAndHalvesToEven)
{
    const QDateTime begin(QDate(2026, 3, 1), QTime(9, 0));
    const struct
    {
        qint64 ms;
        // The ties tell half-to-even from ordinary rounding: 500 ms gives 0 and 2500 ms gives 2,
        // while 1500 ms gives 2. One millisecond past the tie, 2501, gives 3.
        qint64 seconds;
    } rows[] = {{0, 0}, {499, 0}, {500, 0}, {1500, 2}, {2500, 2}, {2501, 3}, {61500, 62}, {-1500, -2}};
    for (const auto &row : rows)
        EXPECT_EQ(CallSeconds(begin, begin.addMSecs(row.ms)), row.seconds) << row.ms << " ms";
    EXPECT_EQ(CallSeconds(QDateTime(), begin), 0) << "a moment never set";
}

TEST(PhoneRules, CallerIdTextStartsAtTheNinthCharacterAndEndsAtTheLengthOrNul)
{
    QByteArray buffer(128, '\0');
    const QByteArray text = "0301090013800138000";
    std::copy(text.begin(), text.end(), buffer.begin());
    // Eight characters, 03010900, come before the number, so the 19-character text leaves 11.
    EXPECT_EQ(CallerIdText(buffer, int(text.size())), QStringLiteral("13800138000"));
    EXPECT_EQ(CallerIdText(buffer, 128), QStringLiteral("13800138000")) << "the NULs after the text";
    // A length of 12 counts from the start of the buffer, leaving 12 - 8 = 4 characters.
    EXPECT_EQ(CallerIdText(buffer, 12), QStringLiteral("1380"));
    EXPECT_EQ(CallerIdText(buffer, 500), QStringLiteral("13800138000")) << "a length past the buffer";
    EXPECT_EQ(CallerIdText(buffer, -1), QString());
}

TEST(PhoneRules, KeyAndDeviceNamesByIndex)
{
    EXPECT_EQ(PhoneKeyName(9), QStringLiteral("9"));
    EXPECT_EQ(PhoneKeyName(10), QStringLiteral(" *号"));
    EXPECT_EQ(PhoneKeyName(16), QStringLiteral("免提"));
    EXPECT_EQ(PhoneKeyName(35), QStringLiteral("M10"));
    EXPECT_EQ(PhoneKeyName(47), QStringLiteral("无效按键"));
    // 47 is the last index with a name; indexes outside the range give an empty string.
    EXPECT_EQ(PhoneKeyName(48), QString());
    EXPECT_EQ(PhoneKeyName(-1), QString());
    EXPECT_EQ(PhoneDeviceKindName(4), QStringLiteral("录音盒"));
    EXPECT_EQ(PhoneDeviceKindName(6), QString());
}
