/*
 * Checks a word filter for input, a trimming upper-case conversion and an MD5 digest in
 * hexadecimal, each by comparing given texts with fixed results.
 */
#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

// Entries match anywhere in the text and by exact letter case: sand fails because it contains and,
// while SELECT passes. A single quote passes, two in a row do not.
TEST(TextUtils, CheckSqlWordsCatchesTheLowerCaseFilterEntries)
{
    struct Row
    {
        const char *text;
        bool passes;
    } rows[] = {
        {"zhangsan", true},
        {"SELECT", true},
        {"Select", true},
        {"", true},
        {"a,b", true},
        {"select", false},
        {"1=1", false},
        {"o''brien", false},
        {"x--", false},
        {"a;b", false},
        {"a*b", false},
        {"a>b", false},
        {"a<b", false},
        {"sand", false},
        {"delete", false},
        {"exec", false},
        {"insert", false},
        {"union", false},
        {"update", false},
        {"count", false},
        {"join", false},
        {"goto", false},
        {"1=2", false},
        {"1<>1", false},
        {"left", false},
        {"right", false},
        {"mid", false},
        {"substring", false},
        {"replace", false},
        {"o'brien", true},
        {"UNION SELECT", true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CheckSqlWords(QString::fromLatin1(row.text)), row.passes) << row.text;
}

// Blanks inside the text stay, and letters beyond ASCII keep their case, as é shows.
TEST(TextUtils, TrimUpperDropsBlanksAndControlsAndUpperCasesAscii)
{
    EXPECT_EQ(TrimUpper(" \t t_l_goods \r\n"), "T_L_GOODS");
    EXPECT_EQ(TrimUpper(QStringLiteral(" 会员é ")), QStringLiteral("会员é"));
    EXPECT_EQ(TrimUpper("a b"), "A B");
    EXPECT_EQ(TrimUpper(""), "");
}

// The digest depends on the encoding: the same characters in GBK would give another value.
TEST(TextUtils, MD5UpperHashesTheUtf8Bytes)
{
    EXPECT_EQ(MD5Upper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5Upper("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5Upper(QStringLiteral("中文")), "A7BAC2239FCDCB3A067903D8077C4A07");
}
