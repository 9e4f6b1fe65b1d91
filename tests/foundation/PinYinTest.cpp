/*
 * Checks that a text is turned into the initial letters of its Chinese characters, with other
 * characters passed through. Two sources are told apart: GetPYCharW answers from a character
 * table, while GetPYChar and GetPYStr also use the code ranges of first-level GB2312 characters,
 * which give upper-case letters. A list of fixed entries and a walk through the GB2312 codes cover
 * both.
 */
#include "foundation/PinYin.h"
#include "platform/GbkCodec.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString initialsOf(const QString &text)
{
    // The output starts with text in it, so the empty-name case also proves that GetPYStr replaces
    // the string and does not append.
    QString initials = QStringLiteral("old");
    GetPYStr(text, initials);
    return initials;
}

// The characters whose entry is a fixed upper-case letter, with that letter.
const char FixedEntries[]
    = "佗T 匮K 吡B 吲Y 呋F 呱G 咪M 哌P 哚D 唑Z 啉L 啫Z 啶D 喃N 喋D 喹K 嗪Q 嘌P 嘧M 噁E 噻S 妍Y 婧J 媞T "
      "孢B 巯Q 怡Y 斛H 杞Q 杷P 枇P 枸G 栀Z 桉A 楂Z 槿J 橘J 橼Y 檗B 泮P 溴X 焗J 珀P 琥H 甙D 甾Z 痧S 瘀Y "
      "癀H 癃L 癖P 癜D 癥Z 瞿Q 祛Q 窦D 竺Z 缤B 缧L 缬X 羟Q 羧S 翳Y 肟W 肼J 肽T 胍G 胱G 脲N 腙Z 膈G 膦L "
      "芎X 芙F 芩Q 芪Q 苁C 苄B 苓L 苷G 茉M 茯F 茴H 荞Q 荟H 莓M 莨L 莪E 菪D 萆B 萘N 葆B 蓼L 藿H 蚧J 蛎L "
      "蝥M 螯A 螵P 蟆M 蟑Z 蠊L 诃H 豉C 赭Z 跖Z 逍X 酊D 酯Z 酰X 醑X 鑫X 钴G 铋B 铵A 靓L 馨X 髯R 鲨S 鳕X "
      "鳗M 麝S 黛D 龈Y";

// Splits a two-byte code into lead and trail byte and decodes them: 0xB0A1 becomes the bytes B0
// A1. Returns a null QChar unless exactly one UTF-16 unit comes out.
QChar charOfGbk(int code)
{
    QByteArray gbk;
    gbk.append(char(code >> 8)).append(char(code & 0xFF));
    const QString text = platform::FromGbk(gbk);
    return text.size() == 1 ? text.at(0) : QChar();
}

} // namespace

TEST(PinYin, MnemonicCodesOfNames)
{
    const struct
    {
        const char *why;
        const char *name;
        const char *code;
    } cases[] = {
        {"both first level", "张三", "ZS"},
        {"second-level character gives its table entry", "张丌", "Zj"},
        {"学 D1A7 lies in X", "学", "X"},
        {"选 D1A1 lies in X", "选", "X"},
        {"压 D1B9 starts Y", "压", "Y"},
        {"Latin letters and digits are kept", "A1", "A1"},
        {"a digit before a character", "3号", "3H"},
        {"empty name", "", ""},
        {"后 BAF3 takes H of the range table, not h of its entry", "后", "H"},
        {"blanks and punctuation are kept", "王 五-(6)", "W W-(6)"},
        {"full-width and CJK punctuation are kept", "李，四！", "L，S！"},
        {"character outside GBK (Hangul) is kept", "한张", "한Z"},
        {"character outside the Basic Plane is kept", "\xF0\x9F\x98\x80张", "\xF0\x9F\x98\x80Z"},
        {"GBK extension character from the table", "焗饭", "JF"},
        {"a fixed entry mid-name", "枸杞子", "GQZ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(initialsOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.code)) << c.why;
}

TEST(PinYin, EveryFixedEntryGivesItsUpperCaseLetter)
{
    const QStringList entries = QString::fromUtf8(FixedEntries).split(QLatin1Char(' '));
    ASSERT_EQ(entries.size(), 124);
    QString names, expected;
    for (const QString &entry : entries) {
        // A blank missing between two entries would join them into a piece longer than two, which
        // is reported here and then skipped so that no letter is read from the wrong place.
        EXPECT_EQ(entry.size(), 2) << entry.toStdString();
        if (entry.size() != 2)
            continue;
        const QChar ch = entry.at(0), letter = entry.at(1);
        EXPECT_EQ(GetPYCharW(ch), letter) << entry.toStdString();
        EXPECT_EQ(GetPYChar(ch), letter) << entry.toStdString();
        names += ch;
        expected += letter;
    }
    // The same characters in one string must give the same letters as they did one by one.
    EXPECT_EQ(initialsOf(names), expected);
}

TEST(PinYin, CharacterTableEntries)
{
    const struct
    {
        const char *ch;
        char entry; // 0: not in the table
    } cases[] = {
        {"丌", 'j'},
        {"丐", 'g'},
        {"丕", 'p'},
        {"丞", 'c'},
        {"泠", 'l'},
        {"龠", 'y'},
        {"后", 'h'},
        {"张", 0},
        {"A", 0},
        {"3", 0},
        {"?", 0},
    };
    for (const auto &c : cases) {
        const QChar ch = QString::fromUtf8(c.ch).at(0);
        // A null QChar means no table entry. 张 has none, yet it becomes Z in the names above,
        // because its letter comes from the code ranges.
        EXPECT_EQ(GetPYCharW(ch), c.entry ? QChar::fromLatin1(c.entry) : QChar()) << c.ch;
    }
    EXPECT_TRUE(GetPYChar(QChar(u'한')).isNull());
    EXPECT_TRUE(GetPYChar(QChar(u'?')).isNull());
}

// Every character of GB2312 gets a letter: upper case from the ranges of the first
// level (B0A1-D7F9), a table entry for each of the 3,008 characters of the second.
TEST(PinYin, EveryGb2312CharacterHasAnInitial)
{
    int firstLevel = 0, secondLevel = 0;
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            const int code = row * 256 + cell;
            if (code >= 0xD7FA && code <= 0xD7FE)
                continue; // unassigned end of the first level
            const QChar ch = charOfGbk(code);
            ASSERT_FALSE(ch.isNull()) << std::hex << code;
            const QChar initial = GetPYChar(ch);
            // Rows B0 to D7 are 40 rows of 94 cells, less 5 unassigned: 3,755. Rows D8 to F7 are
            // 32 rows of 94: 3,008.
            if (row < 0xD8) {
                EXPECT_TRUE(initial >= QLatin1Char('A') && initial <= QLatin1Char('Z')) << std::hex << code;
                ++firstLevel;
            } else {
                // isLetter is also true for a Chinese character, so the bound below 0x80 is needed
                // to reject a character handed back unchanged.
                EXPECT_TRUE(initial.isLetter() && initial.unicode() < 0x80) << std::hex << code;
                EXPECT_EQ(GetPYCharW(ch), initial) << std::hex << code;
                ++secondLevel;
            }
        }
    }
    EXPECT_EQ(firstLevel, 3755);
    EXPECT_EQ(secondLevel, 3008);
}
