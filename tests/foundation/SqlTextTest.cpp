/*
 * Checks the quoting of SQL literals and the test for names that may be put into a statement
 * unquoted, including the log entry for a refused one.
 */
#include "foundation/SqlText.h"

#include "platform/GbkCodec.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

TEST(SqlText, QuotedStrDoublesInnerQuotes)
{
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Brien")), "'O''Brien'");
    EXPECT_EQ(QuotedStr(QString()), "''");
}

// A dot is accepted between two name parts but not at either end or doubled; letters need not be
// ASCII.
TEST(SqlText, NamesThatMayGoIntoStatements)
{
    struct Case
    {
        const char *name;
        bool ok;
    };
    const Case cases[] = {
        {"T_L_CLIENT", true},
        {"dbo.T_L_CLIENT", true},
        {"会员表1", true},
        {"", false},
        {"T_L_CLIENT;drop table x", false},
        {"[T_L_CLIENT]", false},
        {"T L", false},
        {".T_L", false},
        {"T_L.", false},
        {"a..b", false},
        {"T_L'--", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsSqlName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST(SqlText, RefusedNamesAreLogged)
{
    TempProgramDir home;
    EXPECT_TRUE(CheckSqlName(QStringLiteral("T_L_AREA")));
    EXPECT_FALSE(CheckSqlName(QStringLiteral("T_L_AREA;--")));
    // The log is written in GBK, so it is decoded before the search.
    EXPECT_TRUE(
        platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("T_L_AREA;--")));
}
