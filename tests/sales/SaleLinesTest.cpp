/*
 * Checks two calculations of a sale line against tables of worked cases: rounding to two decimals,
 * and what an edit of one field does to the other values of the line. Each table row carries its
 * own reason text, which is printed when that row fails. Doubles are compared exactly, so an
 * expected value has to be the very double the code produces, not merely a close one.
 */
#include "sales/SaleLines.h"
#include "sales/SaleRound.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase
{
    const char *why;
    double in;
    double out;
};

// Each tie shows which side of the half the stored double lies, as the extended
// product sees it; a plain double product gets 0.015, 0.025 and 1.115 wrong.
const RoundCase RoundCases[] = {
    {"0.005 is stored a little above the half", 0.005, 0.01},
    {"0.015 is stored a little below", 0.015, 0.01},
    {"0.025 is stored a little above", 0.025, 0.03},
    {"1.115 is stored a little below", 1.115, 1.11},
    {"0.155 is stored a little below", 0.155, 0.15},
    {"2.25 x 0.5 is an exact half: to even", 2.25 * 0.5, 1.12},
    {"2.75 x 0.5 is an exact half: to even", 2.75 * 0.5, 1.38},
    {"0.125 is an exact half: to even", 0.125, 0.12},
    {"0.135 is stored a little above", 0.135, 0.14},
    {"the product is a double before it is scaled", 173.5 * 0.81, 140.53},
    {"negative halves go to even too", -0.125, -0.12},
    {"whole numbers stay", 25.5, 25.5},
};

TEST(SaleRound, TiesFollowTheStoredValue)
{
    for (const RoundCase &c : RoundCases)
        EXPECT_EQ(SaleRound(c.in), c.out) << c.why;
}

struct EditCase
{
    const char *why;
    // Matched without regard to case, as the row with scrprice shows.
    const char *field;
    // Matters when AMT is edited: true keeps the price and derives the quantity (10 / 3), false
    // keeps the quantity and derives price and rate (10 / 4 = 2.5, then 2.5 / 3).
    bool amtToQty;
    SaleLineValues before; // SCRPRICE, DISCRATE, QTY, PRICE, AMT as typed
    SaleLineValues after;
};

// Amounts build on the rounded price: 2.75 x 0.5 = 1.375 becomes 1.38, and two of them make 2.76,
// not 2.75. A typed price stays as typed: 2 against list price 3 gives rate 0.67, yet the price is
// not reset to 3 x 0.67 = 2.01.
const EditCase EditCases[] = {
    {"rate: price and amount follow", "DISCRATE", false, {10, 0.85, 3, 10, 30}, {10, 0.85, 3, 8.5, 25.5}},
    {"list price: half a cent goes to even", "SCRPRICE", false, {2.25, 0.5, 1, 0, 0}, {2.25, 0.5, 1, 1.12, 1.12}},
    {"list price: the other half", "scrprice", false, {2.75, 0.5, 2, 0, 0}, {2.75, 0.5, 2, 1.38, 2.76}},
    {"price: the rate is derived and rounded", "PRICE", false, {3, 1, 2, 2, 6}, {3, 0.67, 2, 2, 4}},
    {"price without list price: it becomes the list price", "PRICE", false, {0, 0.5, 2, 7.5, 0}, {7.5, 1, 2, 7.5, 15}},
    {"quantity: amount rounded", "QTY", false, {1.115, 1, 1.5, 1.115, 0}, {1.115, 1, 1.5, 1.115, 1.67}},
    {"amount to quantity: not rounded", "AMT", true, {3, 1, 1, 3, 10}, {3, 1, 10.0 / 3, 3, 10}},
    {"amount to quantity without price: amount back to 0", "AMT", true, {0, 1, 2, 0, 10}, {0, 1, 2, 0, 0}},
    {"amount to price: price and rate not rounded", "AMT", false, {3, 1, 4, 3, 10}, {3, 2.5 / 3, 4, 2.5, 10}},
    {"amount to price with quantity 0: amount back to 0", "AMT", false, {3, 1, 0, 3, 10}, {3, 1, 0, 3, 0}},
    {"amount 0: rate 0", "AMT", false, {3, 1, 2, 3, 0}, {3, 0, 2, 0, 0}},
    {"amount without list price: rate 1, no division by 0", "AMT", false, {0, 0.5, 2, 0, 9}, {0, 1, 2, 4.5, 9}},
};

TEST(SaleLines, EditsKeepTheLineConsistent)
{
    for (const EditCase &c : EditCases) {
        SaleLineValues line = c.before;
        // An edit that is not accepted ends the test here, since the comparisons below would then
        // say nothing.
        ASSERT_TRUE(ApplyLineEdit(line, QString::fromLatin1(c.field), c.amtToQty)) << c.why;
        EXPECT_EQ(line.SCRPRICE, c.after.SCRPRICE) << c.why;
        EXPECT_EQ(line.DISCRATE, c.after.DISCRATE) << c.why;
        EXPECT_EQ(line.QTY, c.after.QTY) << c.why;
        EXPECT_EQ(line.PRICE, c.after.PRICE) << c.why;
        EXPECT_EQ(line.AMT, c.after.AMT) << c.why;
    }
}

TEST(SaleLines, OtherFieldsChangeNothing)
{
    // Price and amount disagree with 10 x 0.85 x 3 on purpose: a recalculation would show up as
    // 8.5 and 25.5.
    SaleLineValues line {10, 0.85, 3, 1, 1};
    EXPECT_FALSE(ApplyLineEdit(line, QStringLiteral("T_L_GOODS_ID"), false));
    EXPECT_EQ(line.PRICE, 1);
    EXPECT_EQ(line.AMT, 1);
}

} // namespace
