/*
 * Checks reading and writing a card number through a simulated card reader that records the calls
 * made to it. Opening yields a handle that later calls use; a read or write then picks a key,
 * selects and authenticates the card, and moves one block of 32 hexadecimal digits, beeping on
 * success. The key comes from AccOpt or Config.ini and the number's length from AccOpt, so the
 * fixture starts with neither set. The last test stands apart and concerns floating-point traps.
 */
#include "foundation/AppVar.h"
#include "foundation/ReadCard.h"
#include "tests/support/SimulatedCardReader.h"
#include "tests/support/TempProgramDir.h"

#include <cfenv>
#include <cmath>

#include <gtest/gtest.h>

namespace {

const QByteArray FactoryKey = "FFFFFFFFFFFF";
const QByteArray ShopKey = "A0A1A2A3A4A5";
const QByteArray OtherKey = "B0B1B2B3B4B5";

// Builds the expected block content: the number in the last digits with zeros in front, so 5678
// becomes 28 zeros and 5678. An empty number gives 32 zeros.
QByteArray blockOf(const QByteArray &number)
{
    return number.rightJustified(32, '0');
}

// A reader opened on a simulated card, with no account options and no Config.ini.
class CardReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        AccOpt->Clear();
        ASSERT_TRUE(OpenCardReader());
        // Opening has already logged its own calls; dropping them lets a test compare the call
        // list from its own first step.
        m_card.clearCalls();
    }
    void TearDown() override
    {
        CloseCardReader();
        AccOpt->Clear();
    }

    // An invalid variant means that the option is not set at all. It does not remove an ICLENGTH
    // inserted earlier, so loops call AccOpt->Clear() first.
    void setCardNoLength(const QVariant &length)
    {
        if (length.isValid())
            AccOpt->Insert(QStringLiteral("ICLENGTH"), length);
    }
    void writeConfigKey(const QByteArray &key)
    {
        // An empty key still writes the line ICPass=, which is a different case from having no
        // file. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(m_home.writeFile(QStringLiteral("Config.ini"), "[Login]\r\nICPass=" + key + "\r\n"));
    }

    TempProgramDir m_home;
    SimulatedCardReader m_card;
};

} // namespace

TEST(CardReaderOpen, KeepsTheHandleOnlyWhenTheReaderAnswers)
{
    struct Case
    {
        const char *why;
        bool present;
        bool answers;
        bool opens;
        // The exact calls in order: a reader that was initialised but gives no status must be
        // followed by rf_exit, while a failed rf_init has nothing to release.
        QStringList calls;
    };
    const Case cases[] = {
        {"no reader: nothing to release", false, true, false, {"rf_init"}},
        {"a reader that does not answer is released", true, false, false, {"rf_init", "rf_get_status", "rf_exit"}},
        {"a reader that answers", true, true, true, {"rf_init", "rf_get_status"}},
    };
    TempProgramDir home;
    for (const Case &c : cases) {
        SimulatedCardReader card;
        card.setReaderPresent(c.present);
        card.setReaderAnswers(c.answers);
        EXPECT_EQ(OpenCardReader(), c.opens) << c.why;
        EXPECT_EQ(CardReaderHandle(), c.opens ? SimulatedCardReader::Handle : 0) << c.why;
        EXPECT_EQ(card.calls(), c.calls) << c.why;
        EXPECT_EQ(card.isOpen(), c.opens) << c.why;
        // Comes after the checks so that its rf_exit is not in the compared list, and before card
        // goes out of scope.
        CloseCardReader();
    }
}

TEST_F(CardReaderTest, CloseReleasesOnceAndReopenReleasesFirst)
{
    ASSERT_TRUE(OpenCardReader());
    EXPECT_EQ(m_card.calls(), QStringList({"rf_exit", "rf_init", "rf_get_status"}));
    m_card.clearCalls();
    CloseCardReader();
    CloseCardReader();
    EXPECT_EQ(m_card.calls(), QStringList({"rf_exit"}));
    EXPECT_EQ(CardReaderHandle(), 0);
    EXPECT_FALSE(m_card.isOpen());
}

TEST_F(CardReaderTest, NoReaderNoCardOrWrongKeyGiveNothingAndNoBeep)
{
    struct Case
    {
        const char *why;
        void (*spoil)(SimulatedCardReader &);
    };
    const Case cases[] = {
        {"reader closed", [](SimulatedCardReader &) { CloseCardReader(); }},
        {"no reader at all",
            [](SimulatedCardReader &card) {
                CloseCardReader();
                card.setReaderPresent(false);
                EXPECT_FALSE(OpenCardReader());
            }},
        {"no card in the field", [](SimulatedCardReader &card) { card.setCardPresent(false); }},
        {"the card wants another key", [](SimulatedCardReader &card) { card.setSectorKey(CardNoSector, ShopKey); }},
    };
    // With length 10 the number 1234 passes the checks on its form, so the write fails because of
    // the reader, card or key.
    setCardNoLength(10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedCardReader card;
        card.setBlockHex(CardNoBlock, blockOf("5678"));
        EXPECT_TRUE(OpenCardReader());
        c.spoil(card);

        // A failed read must empty the output, or the caller would take an earlier number for this
        // card's.
        QString cardNo = QStringLiteral("stale");
        ReadICCardNo(cardNo);
        EXPECT_EQ(cardNo, QString()) << c.why;
        QString error;
        EXPECT_FALSE(WriteICCardNo(QStringLiteral("1234"), &error)) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
        EXPECT_EQ(card.beepCount(), 0) << c.why;
        EXPECT_EQ(card.writeCount(), 0) << c.why;
        EXPECT_EQ(card.blockHex(CardNoBlock), blockOf("5678")) << c.why;
        CloseCardReader();
    }
}

TEST_F(CardReaderTest, ReadFitsTheNumberToTheFixedLength)
{
    struct Case
    {
        const char *why;
        QVariant length;
        QByteArray block;
        QString cardNo;
    };
    const Case cases[] = {
        {"shorter numbers are padded to the length", 10, blockOf("5678"), "0000005678"},
        {"the last characters when the length is shorter", 4, blockOf("5678"), "5678"},
        {"and a number longer than the length is cut", 2, blockOf("5678"), "78"},
        {"no fixed length: the pad is stripped", 0, blockOf("5678"), "5678"},
        {"no ICLENGTH option: likewise", QVariant(), blockOf("12AB"), "12AB"},
        {"a negative length counts as none", -3, blockOf("5678"), "5678"},
        {"an all-zero block without fixed length is no number", 0, blockOf(""), ""},
        {"the full block", 32, "0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"},
    };
    for (const Case &c : cases) {
        // Needed for the row without an ICLENGTH option, which would otherwise inherit the length
        // of the row before it.
        AccOpt->Clear();
        setCardNoLength(c.length);
        m_card.setBlockHex(CardNoBlock, c.block);
        const int beeps = m_card.beepCount();
        QString cardNo;
        ReadICCardNo(cardNo);
        EXPECT_EQ(cardNo, c.cardNo) << c.why;
        // The beep tells that the card was read, not that a number was found: the all-zero block
        // beeps too.
        EXPECT_EQ(m_card.beepCount(), beeps + 1) << c.why << ": a read card beeps";
    }
}

TEST_F(CardReaderTest, WrittenNumbersReadBackWithTheSameLength)
{
    struct Case
    {
        const char *why;
        int length;
        QString written;
        QByteArray block;
        QString readBack;
    };
    const Case cases[] = {
        {"padded to the fixed length", 6, "5678", blockOf("5678"), "005678"},
        {"a number of the full length", 10, "1234567890", blockOf("1234567890"), "1234567890"},
        {"leading zeros are kept with a fixed length", 6, "000042", blockOf("42"), "000042"},
        {"no fixed length", 0, "98765", blockOf("98765"), "98765"},
        {"letters are stored as the card gives them back", 0, "a1b2", blockOf("A1B2"), "A1B2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AccOpt->Clear();
        setCardNoLength(c.length);
        const int beeps = m_card.beepCount();
        QString error;
        EXPECT_TRUE(WriteICCardNo(c.written, &error)) << error.toStdString();
        // Checking the block as well as the number read back shows where the zeros come from:
        // 000042 is stored as the same block as 42, and the fixed length 6 restores its four
        // zeros.
        EXPECT_EQ(m_card.blockHex(CardNoBlock), c.block) << c.why;
        EXPECT_EQ(m_card.beepCount(), beeps + 1) << c.why;
        QString cardNo;
        ReadICCardNo(cardNo);
        EXPECT_EQ(cardNo, c.readBack) << c.why;
    }
}

TEST_F(CardReaderTest, WriteRefusesNumbersThatWouldReadBackAsAnother)
{
    struct Case
    {
        const char *why;
        QVariant length;
        QString cardNo;
        QString error;
    };
    // By the reading rules, 12345 with length 4 would come back as 2345, and 0123 without a length
    // as 123. A length of 40 is refused even for the number 1, since a block holds 32 digits.
    const Case cases[] = {
        {"longer than the fixed length", 4, "12345", "卡号长度不能超过IC卡固定长度4位！"},
        {"empty", 10, "", "卡号不能为空！"},
        {"not hexadecimal digits", 10, "12-34", "IC卡号只能由数字0-9和字母A-F组成！"},
        {"not hexadecimal digits", 10, "会员01", "IC卡号只能由数字0-9和字母A-F组成！"},
        {"a leading zero is lost without fixed length", 0, "0123", "未设置IC卡固定长度时，卡号不能以0开头！"},
        {"likewise with no ICLENGTH option", QVariant(), "0", "未设置IC卡固定长度时，卡号不能以0开头！"},
        {"more than a block holds", 0, QString(33, QLatin1Char('1')), "卡号长度不能超过32位！"},
        {"a fixed length beyond the block", 40, "1", "卡号长度不能超过32位！"},
    };
    m_card.setBlockHex(CardNoBlock, blockOf("77"));
    for (const Case &c : cases) {
        AccOpt->Clear();
        setCardNoLength(c.length);
        m_card.clearCalls();
        QString error;
        EXPECT_FALSE(WriteICCardNo(c.cardNo, &error)) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
        EXPECT_TRUE(m_card.calls().isEmpty()) << c.why << ": refused before touching the card";
    }
    EXPECT_EQ(m_card.blockHex(CardNoBlock), blockOf("77"));
}

TEST_F(CardReaderTest, KeyComesFromTheOptionThenConfigThenFactory)
{
    struct Case
    {
        const char *why;
        QByteArray option;
        QByteArray config; // "-" = no Config.ini
        QByteArray key;
    };
    const Case cases[] = {
        {"nothing set: the factory key", "", "-", FactoryKey},
        {"Config.ini when the option is empty", "", OtherKey, OtherKey},
        {"the option wins over Config.ini", ShopKey, OtherKey, ShopKey},
        {"the option alone", ShopKey, "-", ShopKey},
        {"Config.ini holding the factory key", "", FactoryKey, FactoryKey},
        {"an empty Config.ini key counts as not set", "", "", FactoryKey},
    };
    setCardNoLength(4);
    for (const Case &c : cases) {
        AccOpt->Clear();
        setCardNoLength(4);
        if (!c.option.isEmpty())
            AccOpt->Insert(QStringLiteral("ICPass"), QString::fromLatin1(c.option));
        if (c.config == "-")
            QFile::remove(m_home.filePath(QStringLiteral("Config.ini")));
        else
            writeConfigKey(c.config);
        // The sector accepts only the key the case expects, so a key taken from the wrong source
        // also fails the write and the read.
        m_card.setSectorKey(CardNoSector, c.key);

        EXPECT_TRUE(WriteICCardNo(QStringLiteral("4321"))) << c.why;
        EXPECT_EQ(m_card.loadedKey(CardNoSector), c.key) << c.why;
        QString cardNo;
        ReadICCardNo(cardNo);
        EXPECT_EQ(cardNo, QStringLiteral("4321")) << c.why;
    }
}

TEST_F(CardReaderTest, KeyThatIsNotTwelveHexDigitsNeverReachesTheReader)
{
    setCardNoLength(4);
    // One digit short, one too many, the right length with wrong letters, and blanks. The blanks
    // count as a key that is set but unusable, so the factory key does not take its place.
    for (const char *key : {"FFFFFFFFFFF", "FFFFFFFFFFFFF", "GGGGGGGGGGGG", "  "}) {
        AccOpt->Insert(QStringLiteral("ICPass"), QString::fromLatin1(key));
        m_card.clearCalls();
        QString cardNo;
        ReadICCardNo(cardNo);
        EXPECT_EQ(cardNo, QString()) << key;
        EXPECT_FALSE(WriteICCardNo(QStringLiteral("12"))) << key;
        EXPECT_FALSE(m_card.calls().contains(QStringLiteral("rf_load_key_hex"))) << key;
        EXPECT_EQ(m_card.writeCount(), 0) << key;
    }
}

TEST_F(CardReaderTest, BlockRoutinesFollowTheCardsProtocol)
{
    // The key is loaded once, before the block routines: the write below makes no further
    // rf_load_key_hex call, but selects and authenticates the card itself.
    ASSERT_TRUE(LoadCardKey(1, QString::fromLatin1(FactoryKey)));
    EXPECT_TRUE(WriteCardBlock(1, 5, QStringLiteral("ABC")));
    EXPECT_EQ(
        m_card.calls(), QStringList({"rf_load_key_hex", "rf_card", "rf_authentication", "rf_write_hex", "rf_beep"}));
    QString text;
    ReadCardBlock(1, 5, text);
    EXPECT_EQ(text, QString::fromLatin1(blockOf("ABC")));

    m_card.clearCalls();
    EXPECT_FALSE(WriteCardBlock(1, 5, QString(33, QLatin1Char('1'))));
    EXPECT_FALSE(WriteCardBlock(16, 64, QStringLiteral("1")));
    // text still holds the block read above, so the empty result shows that a refused read clears
    // it. Sector -1, like sector 16 and the 33-digit text, is turned away before any call to the
    // reader.
    ReadCardBlock(-1, 5, text);
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(m_card.calls().isEmpty());
    // The block must lie in the opened sector.
    ReadCardBlock(1, 9, text);
    EXPECT_EQ(text, QString());
}

TEST(FloatingPoint, MaskedExceptionsGiveInfinities)
{
    // Switches on traps, so that without the masking below a division by zero would end the test
    // with SIGFPE.
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    MaskFloatingPointExceptions();
    // volatile keeps the compiler from working out the divisions itself, so they run with the mask
    // in force.
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
    feclearexcept(FE_ALL_EXCEPT);
}
