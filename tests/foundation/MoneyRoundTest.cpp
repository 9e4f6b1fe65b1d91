/*
 * Checks the conversions between yuan, given as text, double or QVariant, and whole fen, and the
 * rules that round them. Three roundings are kept apart: to the fen with halves to the even
 * neighbour, to the fen with halves away from zero, and to the whole yuan, either half-even or
 * down. Whole-yuan results are still counted in fen, so 13 yuan is 1300. The text readers report
 * failure by false and leave their output alone, while the double and QVariant readings have no
 * failure result and answer 0.
 */
#include "foundation/MoneyRound.h"

#include "controls/DisplayFormat.h"

#include <QVariant>

#include <gtest/gtest.h>

TEST(MoneyRound, TextsFloatsAndBagValuesBecomeExactFen)
{
    struct Case
    {
        const char *text;
        bool ok;
        Fen fen;
    };
    // Half a fen goes to the even neighbour: 0.125 yuan is 12.5 fen and gives 12, 0.135 is 13.5
    // and gives 14, and 0.1251 lies past the half and gives 13. Outer blanks, group commas and a
    // missing digit on one side of the point are accepted; a text without digits, a second point
    // or full-width digits are not.
    const Case texts[] = {
        {"12.5", true, 1250},
        {"100", true, 10000},
        {"0", true, 0},
        {"-0.05", true, -5},
        {" 1,234.56 ", true, 123456},
        {".5", true, 50},
        {"3.", true, 300},
        {"0.125", true, 12},
        {"0.135", true, 14},
        {"0.1251", true, 13},
        {"", false, 0},
        {"-", false, 0},
        {"12abc", false, 0},
        {"1.2.3", false, 0},
        {"１２", false, 0},
    };
    for (const Case &c : texts) {
        // No row expects -999, so a failed read that still wrote to its output is caught.
        Fen fen = -999;
        EXPECT_EQ(TextToFen(QString::fromUtf8(c.text), &fen), c.ok) << c.text;
        EXPECT_EQ(fen, c.ok ? c.fen : -999) << c.text;
    }
    // A float goes through its shortest text: 0.29 * 100 in binary is 28.999...
    EXPECT_EQ(YuanToFen(0.29), 29);
    // The sum is slightly above 0.3 in binary, and the excess must not reach the fen.
    EXPECT_EQ(YuanToFen(0.1 + 0.2), 30);
    EXPECT_EQ(YuanToFen(-12.5), -1250);
    EXPECT_EQ(YuanToFen(1e-9), 0);
    // NaN has no decimal reading and counts as 0.
    EXPECT_EQ(YuanToFen(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(VariantToFen(QVariant(12.5)), 1250);
    EXPECT_EQ(VariantToFen(QVariant(100)), 10000);
    EXPECT_EQ(VariantToFen(QVariant(QStringLiteral("30"))), 3000);
    // Unreadable text and an empty QVariant come back as 0, which a caller cannot tell from a real
    // zero; TextToFen can tell them apart.
    EXPECT_EQ(VariantToFen(QVariant(QStringLiteral("x"))), 0);
    EXPECT_EQ(VariantToFen(QVariant()), 0);
}

TEST(MoneyRound, TextsUseThePointAndNoNeedlessDigits)
{
    // Zeros at the end go, but a zero between the point and a digit stays: 1250 is "12.5", 1205 is
    // "12.05" and 5 is "0.05".
    const std::pair<Fen, const char *> plain[]
        = {{0, "0"}, {10000, "100"}, {1250, "12.5"}, {1205, "12.05"}, {-310, "-3.1"}, {5, "0.05"}};
    for (const auto &[fen, text] : plain)
        EXPECT_EQ(FenToText(fen), QString::fromLatin1(text));
    // The sign takes no part in the grouping: -123456 gives "-1,234.56", and 999 yuan gets no
    // comma.
    const std::pair<Fen, const char *> grouped[]
        = {{123450, "1,234.5"}, {100000000, "1,000,000"}, {-123456, "-1,234.56"}, {99900, "999"}};
    for (const auto &[fen, text] : grouped)
        EXPECT_EQ(FenToGroupedText(fen), QString::fromLatin1(text));
    EXPECT_DOUBLE_EQ(FenToYuan(1250), 12.5);
}

TEST(MoneyRound, WholeYuanRules)
{
    struct Case
    {
        Fen fen;
        // With the sign too, the even yuan wins a half: -50 lies between -100 and 0 and gives 0,
        // -150 lies between -200 and -100 and gives -200.
        Fen halfEven;
        // Down means towards minus infinity, not towards zero: -1290 gives -1300, where plain
        // integer division would lead to -1200.
        Fen floor;
    };
    // Halves go to the even neighbour; anything above a half goes up.
    const Case cases[] = {
        {1250, 1200, 1200},
        {1350, 1400, 1300},
        {1290, 1300, 1200},
        {1251, 1300, 1200},
        {1249, 1200, 1200},
        {1200, 1200, 1200},
        {50, 0, 0},
        {150, 200, 100},
        {-50, 0, -100},
        {-150, -200, -200},
        {-1290, -1300, -1300},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RoundHalfEvenToYuan(c.fen), c.halfEven) << c.fen;
        EXPECT_EQ(FloorToYuan(c.fen), c.floor) << c.fen;
    }
}

// The whole-yuan rules on a value as passed act on the decimal it stands for in one step:
// 12.996 is neither 13.00 first nor 13 after; halves of a yuan go to the even neighbour.
TEST(MoneyRound, WholeYuanRulesOnTheValuePassed)
{
    struct Case
    {
        QVariant value;
        Fen halfEven;
        Fen floor;
    };
    // Rounding to the fen first would spoil both rules. 13.495 would become 1350 fen and then, as
    // a half, 1400; read in one step it lies below 13.5 and gives 1300. 12.996 would become 1300
    // fen and its floor 1300 instead of 1200.
    const Case cases[] = {
        {12.996, 1300, 1200},
        {13.495, 1300, 1300},
        {12.5, 1200, 1200},
        {13.5, 1400, 1300},
        {13.5000001, 1400, 1300},
        {12.0, 1200, 1200},
        {-0.5, 0, -100},
        {-12.996, -1300, -1300},
        {-12.0, -1200, -1200},
        {QStringLiteral("13.495"), 1300, 1300},
        {QStringLiteral("1,234.999"), 123500, 123400},
        {QVariant(), 0, 0},
        {QStringLiteral("abc"), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(VariantRoundHalfEvenToYuan(c.value), c.halfEven);
        EXPECT_EQ(VariantFloorToYuan(c.value), c.floor);
    }
}

TEST(MoneyRound, TextToFenHalfAwayFromZero)
{
    // These halves part from the half-even rule of TextToFen: 12.345 is 1234.5 fen and gives 1235,
    // not 1234; -0.005 is -0.5 fen and gives -1, not 0.
    const std::pair<const char *, Fen> cases[] = {
        {"140.005", 14001},
        {"140.004", 14000},
        {"12.345", 1235},
        {"-0.005", -1},
        {"2.5", 250},
        {" 1,000.125 ", 100013},
    };
    for (const auto &[text, fen] : cases) {
        Fen got = 0;
        EXPECT_TRUE(TextToFenHalfAway(QString::fromLatin1(text), &got)) << text;
        EXPECT_EQ(got, fen) << text;
    }
    // As with TextToFen, a refused text leaves the caller's variable as it was.
    Fen untouched = 7;
    EXPECT_FALSE(TextToFenHalfAway(QStringLiteral("12a"), &untouched));
    EXPECT_EQ(untouched, 7);
}

// The amount due is taken to the fen as a money display shows it: halves away from zero
// on the float's decimal reading, so a total the form shows as 2.83 is charged 2.83.
TEST(MoneyRound, DueToFenIsTheFigureShown)
{
    // 1.005 is stored slightly below its decimal value, so rounding the binary product with 100
    // would give 100 fen; the decimal reading gives 101. 0.125 gives 13 here but 12 under
    // TextToFen.
    const std::pair<double, Fen> cases[] = {
        {0, 0},
        {12, 1200},
        {12.5, 1250},
        {0.29, 29},
        {2.815, 282},
        {2.825, 283},
        {3.365, 337},
        {1.005, 101},
        {0.125, 13},
        {10.0 / 3, 333},
        {0.1 + 0.2, 30},
        {-2.825, -283},
        {-0.005, -1},
        {9999999.995, 1000000000},
        {123456789.125, 12345678913},
    };
    for (const auto &[yuan, fen] : cases) {
        EXPECT_EQ(YuanToFenHalfAway(yuan), fen) << yuan;
        EXPECT_EQ(VariantToFenHalfAway(QVariant(yuan)), fen) << yuan;
        // Ties the charged amount to the display: a change of rounding in either formatFloat or
        // the conversion alone breaks this line.
        EXPECT_EQ(controls::formatFloat(QStringLiteral("0.00"), yuan), QString::number(FenToYuan(fen), 'f', 2)) << yuan;
    }
    EXPECT_EQ(VariantToFenHalfAway(QVariant(QStringLiteral(" 2.825 "))), 283);
    EXPECT_EQ(VariantToFenHalfAway(QVariant(QStringLiteral("x"))), 0);
    EXPECT_EQ(VariantToFenHalfAway(QVariant()), 0);
    EXPECT_EQ(YuanToFenHalfAway(std::numeric_limits<double>::infinity()), 0);
}

// Texts of every length from 15 to 20 digits at the 64-bit edge, with and without decimals
// and sign: a figure fen holds is read whole; one whose fen, rounding or whole yuan pass 64
// bits is unreadable (false, or 0 for the whole-yuan readings), never a wrapped figure.
TEST(MoneyRound, TextsAtTheSixtyFourBitEdgeAreReadWholeOrRefused)
{
    // The expected figures are texts so that a number and a refusal can be compared in the same
    // way.
    struct Case
    {
        const char *text;
        const char *fen; // TextToFen; nullptr for false
        const char *fenHalfAway; // TextToFenHalfAway
        const char *halfEvenYuan; // VariantRoundHalfEvenToYuan, as fen
        const char *floorYuan; // VariantFloorToYuan, as fen
    };
    // The largest 64-bit figure, 9223372036854775807 fen, is 92233720368547758.07 yuan; .08 is one
    // fen too many. The whole-yuan readings are judged by their own result: for
    // -92233720368547758.07 half-even still gives -9223372036854775800, but the floor would be
    // -9223372036854775900, which does not fit, hence 0.
    const Case cases[] = {
        {"922337203685477", "92233720368547700", "92233720368547700", "92233720368547700", "92233720368547700"},
        {"-922337203685477", "-92233720368547700", "-92233720368547700", "-92233720368547700", "-92233720368547700"},
        {"922337203685477.075", "92233720368547708", "92233720368547708", "92233720368547700", "92233720368547700"},
        {"-922337203685477.075", "-92233720368547708", "-92233720368547708", "-92233720368547700",
            "-92233720368547800"},
        {"9223372036854775", "922337203685477500", "922337203685477500", "922337203685477500", "922337203685477500"},
        {"-9223372036854775", "-922337203685477500", "-922337203685477500", "-922337203685477500",
            "-922337203685477500"},
        {"9223372036854775.075", "922337203685477508", "922337203685477508", "922337203685477500",
            "922337203685477500"},
        {"-9223372036854775.075", "-922337203685477508", "-922337203685477508", "-922337203685477500",
            "-922337203685477600"},
        {"92233720368547758", "9223372036854775800", "9223372036854775800", "9223372036854775800",
            "9223372036854775800"},
        {"-92233720368547758", "-9223372036854775800", "-9223372036854775800", "-9223372036854775800",
            "-9223372036854775800"},
        // The half fen rounds up past 64 bits; the whole yuan cut to 92233720368547758 still fit.
        {"92233720368547758.075", nullptr, nullptr, "9223372036854775800", "9223372036854775800"},
        {"-92233720368547758.075", nullptr, nullptr, "-9223372036854775800", "0"},
        {"92233720368547758.07", "9223372036854775807", "9223372036854775807", "9223372036854775800",
            "9223372036854775800"},
        {"-92233720368547758.07", "-9223372036854775807", "-9223372036854775807", "-9223372036854775800", "0"},
        {"92233720368547758.08", nullptr, nullptr, "9223372036854775800", "9223372036854775800"},
        // 17 digits whose fen pass 64 bits: read as -9223372036854775716 fen before.
        {"92233720368547759", nullptr, nullptr, "0", "0"},
        {"-92233720368547759", nullptr, nullptr, "0", "0"},
        {"922337203685477580", nullptr, nullptr, "0", "0"},
        {"-922337203685477580", nullptr, nullptr, "0", "0"},
        {"922337203685477580.075", nullptr, nullptr, "0", "0"},
        {"-922337203685477580.075", nullptr, nullptr, "0", "0"},
        {"9223372036854775807", nullptr, nullptr, "0", "0"},
        {"-9223372036854775807", nullptr, nullptr, "0", "0"},
        {"9223372036854775807.075", nullptr, nullptr, "0", "0"},
        {"-9223372036854775807.075", nullptr, nullptr, "0", "0"},
        {"92233720368547758075", nullptr, nullptr, "0", "0"},
        {"-92233720368547758075", nullptr, nullptr, "0", "0"},
        {"92233720368547758075.075", nullptr, nullptr, "0", "0"},
        {"-92233720368547758075.075", nullptr, nullptr, "0", "0"},
    };
    // Folds a reader's outcome into one text. "false, changed" equals no expected value, so a
    // refusal that touched its output fails too.
    const auto read = [](bool (*convert)(const QString &, Fen *), const QString &text) {
        Fen fen = 7;
        const bool ok = convert(text, &fen);
        return ok ? QString::number(fen) : fen == 7 ? QStringLiteral("false") : QStringLiteral("false, changed");
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(TextToFen, text).toStdString(), c.fen ? c.fen : "false");
        EXPECT_EQ(read(TextToFenHalfAway, text).toStdString(), c.fenHalfAway ? c.fenHalfAway : "false");
        EXPECT_EQ(QString::number(VariantRoundHalfEvenToYuan(text)).toStdString(), c.halfEvenYuan);
        EXPECT_EQ(QString::number(VariantFloorToYuan(text)).toStdString(), c.floorYuan);
        // This limit lies far below what fen can hold: 922337203685477 is within it, while
        // 922337203685477.075 is beyond it although TextToFen reads it.
        EXPECT_EQ(TextBeyondMoneyLimit(text),
            std::string(c.text) != "922337203685477" && std::string(c.text) != "-922337203685477");
    }
}
