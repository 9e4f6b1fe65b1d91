/*
 * Checks reading and writing of single ini values in files inside a temporary folder. Reading goes
 * by section and key and falls back to a default. Writing changes or adds one line, keeps the text
 * of the others and ends each line with CR LF. The tests compare whole files byte for byte, so a
 * lost comment, a changed encoding or a stray line shows up.
 */
#include "platform/GbkCodec.h"
#include "platform/IniFile.h"

#include "tests/support/TempProgramDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::IniReadString;
using platform::IniWriteString;

namespace {

// Appears in none of the files written here, so getting it back means that the key was not found.
// An empty value can thus be told from a missing one.
const QString Def = QStringLiteral("<default>");

} // namespace

TEST(IniFile, MissingFileGivesTheDefault)
{
    TempProgramDir dir;
    EXPECT_EQ(IniReadString(dir.filePath("none.ini"), "A", "B", Def), Def);
}

TEST(IniFile, ReadsWithTheProfileRules)
{
    TempProgramDir dir;
    dir.writeFile("t.ini",
        "; a comment\r\n"
        "[DBLogin]\r\n"
        "DDName = QZ_X \r\n"
        ";Password=hidden\r\n"
        "Empty=\r\n"
        "Quoted=\" two words \"\r\n"
        "Single='x'\r\n"
        "Half=\"x\r\n"
        "Twice=first\r\n"
        "TWICE=second\r\n"
        "Eq=a=b\r\n"
        "  [ Other ]  \n"
        "Key=other\n");
    const QString path = dir.filePath("t.ini");
    // One lookup in the file above, with Def as the expected text where nothing should be found.
    struct Row
    {
        const char *why, *section, *key;
        QString expected;
    } rows[] = {
        {"letter case of section and key ignored", "dblogin", "DDNAME", "QZ_X"},
        {"a comment is no key", "DBLogin", ";Password", Def},
        {"an empty value is not the default", "DBLogin", "Empty", ""},
        {"enclosing double quotes dropped", "DBLogin", "Quoted", " two words "},
        {"enclosing single quotes dropped", "DBLogin", "Single", "x"},
        {"an unmatched quote stays", "DBLogin", "Half", "\"x"},
        {"the first of two keys wins", "DBLogin", "twice", "first"},
        {"the value runs from the first =", "DBLogin", "Eq", "a=b"},
        {"blanks around a section name and LF line ends", "other", "key", "other"},
        {"a key of another section is not found", "Other", "DDName", Def},
        {"a missing section gives the default", "Nowhere", "Key", Def},
    };
    for (const Row &row : rows)
        EXPECT_EQ(IniReadString(path, row.section, row.key, Def), row.expected) << row.why;
}

TEST(IniFile, TextIsGbkBothWays)
{
    TempProgramDir dir;
    const QString path = dir.filePath("t.ini");
    // There is no byte order mark, so the file is read as GBK. The file name stays ASCII; only the
    // section, key and value are Chinese.
    dir.writeFile("t.ini", platform::ToGbk(QStringLiteral("[公司]\r\n名称=天天洗车\r\n")));
    EXPECT_EQ(IniReadString(path, QStringLiteral("公司"), QStringLiteral("名称"), Def), QStringLiteral("天天洗车"));

    ASSERT_TRUE(IniWriteString(path, QStringLiteral("公司"), QStringLiteral("地址"), QStringLiteral("北京路")));
    EXPECT_EQ(dir.readFile("t.ini"), platform::ToGbk(QStringLiteral("[公司]\r\n名称=天天洗车\r\n地址=北京路\r\n")));
}

TEST(IniFile, WritingCreatesAnOwnerOnlyFileWithCrLf)
{
    TempProgramDir dir;
    const QString path = dir.filePath("Config.ini");
    ASSERT_TRUE(IniWriteString(path, "DBLogin", "Password", "secret"));
    // Neither the file nor the section existed: one call creates both.
    EXPECT_EQ(dir.readFile("Config.ini"), QByteArray("[DBLogin]\r\nPassword=secret\r\n"));
    // The file may hold a login password, so other users must not be able to read it.
    EXPECT_TRUE(dir.isOwnerOnly("Config.ini"));
}

TEST(IniFile, WritingKeepsEveryOtherLine)
{
    TempProgramDir dir;
    const QString path = dir.filePath("t.ini");
    // Written with bare LF line ends, which come out as CR LF below.
    dir.writeFile("t.ini",
        "; settings\n"
        "[Version]\n"
        "SKINNAME=Old\n"
        "bYun=1\n"
        "\n"
        "; login\n"
        "[Login]\n"
        "ServerIP=10.0.0.1\n");
    // Section and key are found regardless of case, and the file keeps its own spelling: the line
    // becomes SKINNAME=Blue, not SkinName=Blue.
    ASSERT_TRUE(IniWriteString(path, "version", "SkinName", "Blue"));
    // A new key goes after the last key of its section, before the blank line and the comment that
    // lead to [Login].
    ASSERT_TRUE(IniWriteString(path, "Version", "NotHintDay", "20261215"));
    // A section that does not exist yet is added at the end of the file.
    ASSERT_TRUE(IniWriteString(path, "App", "Caption", "Shop"));
    EXPECT_EQ(dir.readFile("t.ini"),
        QByteArray("; settings\r\n"
                   "[Version]\r\n"
                   "SKINNAME=Blue\r\n"
                   "bYun=1\r\n"
                   "NotHintDay=20261215\r\n"
                   "\r\n"
                   "; login\r\n"
                   "[Login]\r\n"
                   "ServerIP=10.0.0.1\r\n"
                   "[App]\r\n"
                   "Caption=Shop\r\n"));
    EXPECT_EQ(IniReadString(path, "VERSION", "skinname", Def), "Blue");
}

TEST(IniFile, WritingRefusesWhatWouldAddOtherKeys)
{
    TempProgramDir dir;
    const QString path = dir.filePath("t.ini");
    // Gives the refused calls a file to damage: its bytes must be the same after all of them.
    ASSERT_TRUE(IniWriteString(path, "S", "K", "v"));
    // Input that would change the structure of the file. The first value, for example, would add a
    // line Password=y of its own, and a key K=1 would be read back as K with the value 1=v.
    struct Row
    {
        const char *why, *section, *key, *value;
    } rows[] = {
        {"line break in the value", "S", "K", "x\r\nPassword=y"},
        {"line feed in the key", "S", "K\nX", "v"},
        {"bracket in the section", "S]x", "K", "v"},
        {"equals sign in the key", "S", "K=1", "v"},
        {"key that reads as a section", "S", "[X", "v"},
        {"key that reads as a comment", "S", ";K", "v"},
        {"empty section", " ", "K", "v"},
        {"empty key", "S", "", "v"},
    };
    // The section " " is refused as empty, so blanks alone do not make a name.
    for (const Row &row : rows)
        EXPECT_FALSE(IniWriteString(path, row.section, row.key, row.value)) << row.why;
    EXPECT_EQ(dir.readFile("t.ini"), QByteArray("[S]\r\nK=v\r\n"));

    // A folder in the file's place exists but cannot be read: nothing may replace it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("dir.ini"));
    EXPECT_FALSE(IniWriteString(dir.filePath("dir.ini"), "S", "K", "v"));
    EXPECT_TRUE(QFileInfo(dir.filePath("dir.ini")).isDir());
}

TEST(IniFile, Utf8FileWithByteOrderMarkStaysUtf8)
{
    TempProgramDir dir;
    const QString path = dir.filePath("t.ini");
    // The three leading bytes are the UTF-8 byte order mark, which makes the reader take the file
    // as UTF-8 instead of GBK.
    dir.writeFile("t.ini", QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Corp]\nCorpName=洗车\n").toUtf8());
    EXPECT_EQ(IniReadString(path, "Corp", "CorpName", Def), QStringLiteral("洗车"));
    ASSERT_TRUE(IniWriteString(path, "Corp", "Link", QStringLiteral("电话")));
    // The mark is kept, once, and the new value is written in UTF-8 as well. GBK bytes here would
    // leave a file in two encodings.
    EXPECT_EQ(dir.readFile("t.ini"),
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Corp]\r\nCorpName=洗车\r\nLink=电话\r\n").toUtf8());
}
