/*
 * Tests reading an identity card through a simulated reader, from opening the port to the
 * KEY=value lines that ReadIDCard appends to a list. The simulated reader supplies the bytes of
 * wz.txt, which pass through a folder under XDG_RUNTIME_DIR and are then decoded into lines. The
 * fixture points that variable at a private folder, loads a sample card and opens the port before
 * a test body runs. Tests then alter the card, the file size or the reader's state and read again.
 * The last two tests need no fixture: they cover a failed open and the date formatting.
 */
#include "foundation/IDCardReader.h"
#include "tests/support/SimulatedIdCardReader.h"
#include "tests/support/TempProgramDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds the values in the card's own coded form. ReadIDCard turns sex 1 into 男, nation 01 into 汉
// and birthday 19800704 into 1980-07-04.
IdCardFields sampleCard()
{
    IdCardFields card;
    card.name = QStringLiteral("张三");
    card.sex = QStringLiteral("1");
    card.nation = QStringLiteral("01");
    card.birthday = QStringLiteral("19800704");
    card.address = QStringLiteral("北京市东城区景山前街4号");
    card.idNumber = QStringLiteral("11010119800704123X");
    card.office = QStringLiteral("北京市公安局东城分局");
    card.validFrom = QStringLiteral("20100101");
    card.validTo = QStringLiteral("20300101");
    return card;
}

// Counts characters, not bytes, and does not cut longer text. The sample address has 12
// characters, so a width of 35 adds 23 spaces.
QString padded(const QString &text, int characters)
{
    return text.leftJustified(characters, QLatin1Char(' '));
}

// Gives an empty string when no line has the key. That differs from a line with an empty value,
// which comes back as "NATION=", and the tests rely on the difference.
QString lineOf(const QStringList &lines, const QString &key)
{
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line;
    }
    return {};
}

// A simulated reader with a card, and a private runtime folder for wz.txt.
class IDCardReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The variable belongs to the whole process, so it is changed before the port is opened
        // and the earlier value is kept for TearDown.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_reader.setWzFile(sampleCard().toWzFile());
        ASSERT_TRUE(OpenIDReader());
    }
    // Runs before the members are destroyed, so the variable no longer names the private folder
    // when m_runtime deletes it.
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_oldRuntime); }

    QString wzPath() const { return m_runtime.path() + QStringLiteral("/tesmar/wz.txt"); }

    // Starts from an empty list each time, because ReadIDCard appends; the size is then the number
    // of lines from this one read.
    QStringList read()
    {
        QStringList lines;
        ReadIDCard(lines);
        return lines;
    }

    TempProgramDir m_home;
    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    SimulatedIdCardReader m_reader;
};

} // namespace

TEST_F(IDCardReaderTest, CardGivesTheEightLinesWithTheirPadding)
{
    const QStringList expected = {
        QStringLiteral("NAME=") + padded(QStringLiteral("张三"), 15),
        QStringLiteral("SEX=男"),
        QStringLiteral("BIRTHDAY=1980-07-04"),
        QStringLiteral("NATION=汉"),
        QStringLiteral("ADDRESS=") + padded(QStringLiteral("北京市东城区景山前街4号"), 35),
        QStringLiteral("OFFICE=") + padded(QStringLiteral("北京市公安局东城分局"), 15),
        QStringLiteral("CARDNO=11010119800704123X"),
        QStringLiteral("DATELEN=2010.01.01-2030.01.01"),
    };
    // An entry already in the list must stay in front, with the eight card lines added after it in
    // a fixed order.
    QStringList lines = {QStringLiteral("KEPT=1")};
    ReadIDCard(lines);
    EXPECT_EQ(lines, QStringList {QStringLiteral("KEPT=1")} + expected);
    // The two-character name keeps its thirteen padding characters.
    EXPECT_EQ(lines.at(1).size(), 5 + 15);
}

TEST_F(IDCardReaderTest, WzTxtLivesInTheRuntimeFolderOnlyWhileItIsRead)
{
    // A read that enters the runtime folder has to return to the earlier working directory, since
    // that directory is shared by the whole process.
    const QString before = QDir::currentPath();
    EXPECT_EQ(read().size(), 8);
    EXPECT_EQ(QDir(m_reader.writtenInFolder()).canonicalPath(), QDir(m_runtime.path() + "/tesmar").canonicalPath());
    EXPECT_FALSE(QFile::exists(wzPath()));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(IDCardReaderTest, OnlyAFileOfExactly256BytesIsRead)
{
    struct Case
    {
        int size;
        int lines;
    };
    // 255 and 257 miss the required size by one byte on either side, and 0 is an empty file. A
    // refused file must be deleted just like an accepted one.
    for (const Case c : {Case {255, 0}, Case {256, 8}, Case {257, 0}, Case {0, 0}}) {
        QByteArray bytes = sampleCard().toWzFile();
        // Cuts the card for 255 and 0 and adds one space for 257, so the card data itself is
        // intact in the oversized file.
        bytes.resize(c.size, ' ');
        m_reader.setWzFile(bytes);
        EXPECT_EQ(read().size(), c.lines) << c.size << " bytes";
        EXPECT_FALSE(QFile::exists(wzPath())) << c.size << " bytes";
    }
}

TEST_F(IDCardReaderTest, SexLineOnlyForTheListedCodes)
{
    struct Case
    {
        QString code;
        QString line;
    };
    const Case cases[] = {
        {"0", "SEX=未知"},
        {"1", "SEX=男"},
        {"2", "SEX=女"},
        {"9", "SEX=未说明"},
        {"5", ""},
        {" ", ""},
        {"X", ""},
    };
    for (const Case &c : cases) {
        IdCardFields card = sampleCard();
        card.sex = c.code;
        m_reader.setWzFile(card.toWzFile());
        const QStringList lines = read();
        EXPECT_EQ(lineOf(lines, QStringLiteral("SEX")), c.line) << "code '" << c.code.toStdString() << "'";
        // An unlisted code removes the SEX line altogether, leaving seven lines, and the rest of
        // the card is still read.
        EXPECT_EQ(lines.size(), c.line.isEmpty() ? 7 : 8) << "code '" << c.code.toStdString() << "'";
    }
}

TEST_F(IDCardReaderTest, NationNamesAndUnknownCodes)
{
    struct Case
    {
        QString code;
        QString line;
    };
    // Unlike sex, an unknown nation code keeps its line and leaves the value empty.
    const Case cases[] = {
        {"01", "NATION=汉"},
        {"29", "NATION=柯尔克孜"},
        {"56", "NATION=基诺"},
        {"99", "NATION="},
        {"  ", "NATION="},
    };
    for (const Case &c : cases) {
        IdCardFields card = sampleCard();
        card.nation = c.code;
        m_reader.setWzFile(card.toWzFile());
        EXPECT_EQ(lineOf(read(), QStringLiteral("NATION")), c.line) << c.code.toStdString();
    }
    // Stops the test on a wrong size, because the indexed lookups below would otherwise go out of
    // range. Entries are in code order, so code 44 sits at index 43.
    ASSERT_EQ(NationNames().size(), 56);
    EXPECT_EQ(NationNames().first(), QStringLiteral("01=汉"));
    EXPECT_EQ(NationNames().at(43), QStringLiteral("44=俄罗斯"));
    EXPECT_EQ(NationNames().last(), QStringLiteral("56=基诺"));
}

TEST_F(IDCardReaderTest, NoReaderNoCardOrNoReadLeaveTheListAlone)
{
    struct Case
    {
        const char *why;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(SimulatedIdCardReader &);
    };
    const Case cases[] = {
        {"no card on the reader", [](SimulatedIdCardReader &r) { r.setCardPresent(false); }},
        {"the port is closed", [](SimulatedIdCardReader &r) { r.CloseComm(); }},
        {"the read never finishes", [](SimulatedIdCardReader &r) { r.setFailedReads(-1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        SimulatedIdCardReader reader;
        reader.setWzFile(sampleCard().toWzFile());
        EXPECT_TRUE(OpenIDReader());
        // The port is opened successfully first and spoiled afterwards, so the failure arises in
        // the read and not in the open.
        c.spoil(reader);
        // A file left from an earlier read must not pass for this card.
        QDir().mkpath(QFileInfo(wzPath()).absolutePath());
        QFile stale(wzPath());
        EXPECT_TRUE(stale.open(QIODevice::WriteOnly));
        // The leftover is a complete, valid card. If ReadIDCard took it without a successful read,
        // eight lines would follow KEPT=1.
        stale.write(sampleCard().toWzFile());
        stale.close();

        QStringList lines = {QStringLiteral("KEPT=1")};
        ReadIDCard(lines);
        EXPECT_EQ(lines, QStringList {QStringLiteral("KEPT=1")}) << c.why;
    }
}

TEST_F(IDCardReaderTest, ReadIsRetriedWithinASecond)
{
    // Three failed reads and the one that succeeds make four calls for a single card.
    m_reader.setFailedReads(3);
    EXPECT_EQ(read().size(), 8);
    EXPECT_EQ(m_reader.readCalls(), 4);
    // The next card starts afresh.
    m_reader.setFailedReads(1);
    // The call counter keeps running across cards: one failure and one success bring it from 4 to
    // 6.
    EXPECT_EQ(read().size(), 8);
    EXPECT_EQ(m_reader.readCalls(), 6);
}

TEST(IDCardReaderOpen, ClosesThePortWhenItDidNotOpen)
{
    TempProgramDir home;
    SimulatedIdCardReader reader;
    reader.setReaderPresent(false);
    EXPECT_FALSE(OpenIDReader());
    // A failed open closes the port once by itself. The count is still 1 after the later
    // successful open, which must leave the port open.
    EXPECT_EQ(reader.closeCalls(), 1);
    reader.setReaderPresent(true);
    EXPECT_TRUE(OpenIDReader());
    EXPECT_EQ(reader.closeCalls(), 1);
}

TEST(IDCardDates, DigitsJoinedByDashesOrDots)
{
    EXPECT_EQ(FormatDateDashes(QStringLiteral("19800704")), QStringLiteral("1980-07-04"));
    EXPECT_EQ(FormatDateDots(QStringLiteral("20300101")), QStringLiteral("2030.01.01"));
    // The text is cut into four, two and two characters without checking that it is a date.
    // Missing parts stay empty and both separators are still written, so "1980" gives "1980--".
    EXPECT_EQ(FormatDateDashes(QStringLiteral("1980")), QStringLiteral("1980--"));
    EXPECT_EQ(FormatDateDots(QString()), QStringLiteral(".."));
}
