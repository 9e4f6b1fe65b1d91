/*
 * Writes configuration files into a temporary program directory, loads them and checks what lands
 * in the two global bags, AppInfo and Params. The bags outlive a single test, so the fixture
 * empties them before each one. The tests cover the defaults, the type each value is stored with,
 * texts that are not numbers, and the helpers that read and write a single entry.
 */
#include "foundation/AppVar.h"
#include "foundation/Config.h"

#include "platform/GbkCodec.h"
#include "tests/support/TempProgramDir.h"

#include <gtest/gtest.h>

namespace {

class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        // InitGlobalObjects keeps objects that already exist, so without clearing, values from an
        // earlier test could pass for loaded ones.
        AppInfo->Clear();
        Params->Clear();
    }
    TempProgramDir m_dir;
};

} // namespace

TEST_F(ConfigTest, EmptyConfigGivesTheDefaults)
{
    // A missing file and an empty one must give the same values. The missing case comes first
    // because the file stays once it is written.
    for (const bool fileExists : {false, true}) {
        if (fileExists)
            m_dir.writeFile("Config.ini", "");
        LoadConfig();
        EXPECT_EQ(AppInfo->GetString("DDName"), "QZ_DD");
        EXPECT_EQ(AppInfo->GetString("AccName"), "QZ_Acc");
        EXPECT_EQ(AppInfo->GetString("SqlPort"), "");
        EXPECT_EQ(AppInfo->GetString("DBUserName"), "sa");
        EXPECT_EQ(Params->GetString("DBUserName"), "sa");
        EXPECT_EQ(AppInfo->GetString("DBPassword"), "");
        EXPECT_EQ(AppInfo->GetString("ProductVer"), "V1.0");
        EXPECT_EQ(AppInfo->GetString("CorpName"), "");
        EXPECT_EQ(AppInfo->GetValue("bSingle"), QVariant(0));
        EXPECT_EQ(AppInfo->GetValue("bYun"), QVariant(0));
        EXPECT_EQ(AppInfo->GetValue("bAccess"), QVariant(false));
        EXPECT_EQ(AppInfo->GetValue("ServerWebPort"), QVariant(9528));
        EXPECT_EQ(Params->GetValue("Socket1"), QVariant(9527));
        EXPECT_EQ(AppInfo->GetString("ServerIP"), QString(ConfigDefault::ServerIP));
        // Put together from the server address and the web port, so the default port 9528 shows up
        // here as well.
        EXPECT_EQ(AppInfo->GetString("ServerWebAddr"), "http://" + QString(ConfigDefault::ServerIP) + ":9528/?");
        EXPECT_EQ(m_dir.readFile("Config.ini"), QByteArray()) << "nothing is written back";
    }
}

TEST_F(ConfigTest, FullConfigFillsBothBagsWithTheirTypes)
{
    // Encoded as GBK because the loader has to decode the Chinese values from that encoding.
    m_dir.writeFile("Config.ini",
        platform::ToGbk(QStringLiteral("[DBLogin]\r\n"
                                       "DDName=MY_DD\r\nAccName=MY_ACC\r\nSqlPort=1433\r\n"
                                       "UserName=shop\r\nPassword=p@ss\r\nSocket1=7000\r\n"
                                       "[Corp]\r\nCorpName=天天洗车\r\nWebAddr=www.x.cn\r\n"
                                       "ProductName=会员管理\r\nProductVer=V2.5\r\n"
                                       "Link=电话 123\r\n"
                                       "[Version]\r\nSkinName=蓝色\r\nbAccess=2\r\n"
                                       "bSingle=1\r\nbYun=1\r\n"
                                       "[Login]\r\nServerIP=192.168.1.9\r\n"
                                       "ServerWebPort=8080\r\n")));
    LoadConfig();
    struct Row
    {
        // The bag is part of each row because a setting may go to either or both: UserName from
        // the file becomes DBUserName in AppInfo and in Params, while Socket1 is looked up in
        // Params.
        Pkg *bag;
        const char *name;
        QVariant expected;
    } rows[] = {
        {AppInfo, "DDName", QString("MY_DD")},
        {AppInfo, "AccName", QString("MY_ACC")},
        {AppInfo, "SqlPort", QString("1433")},
        {AppInfo, "DBUserName", QString("shop")},
        {AppInfo, "DBPassword", QString("p@ss")},
        {Params, "DBUserName", QString("shop")},
        {Params, "DBPassword", QString("p@ss")},
        {Params, "Socket1", 7000},
        {AppInfo, "CorpName", QStringLiteral("天天洗车")},
        {AppInfo, "WebAddr", QString("www.x.cn")},
        {AppInfo, "ProductName", QStringLiteral("会员管理")},
        {AppInfo, "ProductVer", QString("V2.5")},
        {AppInfo, "Link", QStringLiteral("电话 123")},
        {AppInfo, "SkinName", QStringLiteral("蓝色")},
        {Params, "SkinName", QStringLiteral("蓝色")},
        {AppInfo, "bAccess", false},
        {AppInfo, "bSingle", 1},
        {AppInfo, "bYun", 1},
        {AppInfo, "ServerIP", QString("192.168.1.9")},
        {AppInfo, "ServerWebPort", 8080},
        {AppInfo, "ServerWebAddr", QString("http://192.168.1.9:8080/?")},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.bag->GetValue(row.name), row.expected) << row.name;
        // QVariant can treat an int and a bool as equal, so 1 and true would pass the comparison
        // above; the type is checked on its own.
        EXPECT_EQ(row.bag->GetValue(row.name).typeId(), row.expected.typeId()) << row.name;
    }
}

TEST_F(ConfigTest, OnlyBAccessOneIsTrueAndNonNumbersGiveTheDefault)
{
    // One text is used for both settings. As a number, 2 is valid and becomes the socket, yet it
    // leaves bAccess false. The text 1.0 is not a whole number, so the socket falls back to 9527,
    // as it does for an empty value.
    struct Row
    {
        const char *text;
        bool access;
        int socket;
    } rows[] = {{"1", true, 1}, {"2", false, 2}, {"0", false, 0}, {"yes", false, 9527}, {"", false, 9527},
        {"1.0", false, 9527}};
    for (const Row &row : rows) {
        m_dir.writeFile("Config.ini",
            QByteArray("[Version]\r\nbAccess=") + row.text + "\r\n[DBLogin]\r\nSocket1=" + row.text + "\r\n");
        // The bags are not cleared between rows, so each load must overwrite the last: after the
        // row with 1, the row with 2 has to turn bAccess back to false.
        LoadConfig();
        EXPECT_EQ(AppInfo->GetValue("bAccess"), QVariant(row.access)) << row.text;
        EXPECT_EQ(Params->GetValue("Socket1"), QVariant(row.socket)) << row.text;
    }
}

TEST_F(ConfigTest, WriteIniStrWritesBesideTheProgramAndReadIniStrReadsIt)
{
    // No file exists yet, so the default passed in comes back.
    EXPECT_EQ(ReadIniStr("Config.ini", "Login", "Key1", ConfigDefault::HotKey), "F8");
    EXPECT_TRUE(WriteIniStr("Config.ini", "Login", "Account", QStringLiteral("天天")));
    // Section and key are found although their case differs from what was written.
    EXPECT_EQ(ReadIniStr("Config.ini", "LOGIN", "account", ""), QStringLiteral("天天"));
    // The exact bytes pin the format: names spelled as given, no spaces around the equals sign,
    // GBK text and CRLF line ends.
    EXPECT_EQ(m_dir.readFile("Config.ini"), QByteArray("[Login]\r\nAccount=") + platform::ToGbk("天天") + "\r\n");
}
