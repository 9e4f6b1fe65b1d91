/*
 * Runs SendWeiXinMsg and WeiXinMsgUrl against a scripted SQL double and a local HTTP peer. A
 * template row gives the address and, in its PARAM columns, the names of the data columns to send;
 * a data row gives their values. The tests then compare the selects sent, the request the peer
 * received and the returned bool. The steps run as template select, data select, request, and a
 * step that yields nothing must keep the later ones from happening.
 */
#include "foundation/WeiXinMsg.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// The account A01 and the type KSXF must stay equal to the fixture's AccountID and the type the
// tests pass, because this text is compared whole with the select sent.
const QString TemplateSql
    = QStringLiteral("select * from [VI_DAZUDID].dbo.[FUN_T_L_WEIXIN_MSG]('A01') where TYPE='KSXF'");
const QString DataSql = QStringLiteral("select * from [VIW_PRINT_FASTCOST] where ISNULL(OPENID,'')<>'' and ID='B1'");

// A cloud session on the SQL double whose notice service is the peer.
struct NoticeFixture : DirectSession
{
    NoticeFixture()
    {
        AppInfo->Insert(QStringLiteral("bYun"), 1);
        AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A01"));
    }

    // The two lists are appended in parallel behind TYPE and ADDRESS, so they need the same length
    // and order. The address already ends in "?", which is why the expected targets go on directly
    // with "account=".
    void templateRow(const QList<platform::FieldDef> &paramColumns, const QList<platform::Value> &paramValues)
    {
        QList<platform::FieldDef> fields {{"TYPE", FieldType::String}, {"ADDRESS", FieldType::String}};
        QList<platform::Value> values {QStringLiteral("KSXF"), peer.url("/notice?")};
        fields += paramColumns;
        values += paramValues;
        sql.on(TemplateSql).rows(fields, {values});
    }

    // The row mixes a name outside ASCII, an integer and a text holding "&", "=" and a blank, so a
    // test picks the conversion it wants by naming the column in a PARAM value.
    void dataRow()
    {
        sql.on(DataSql).rows({{"ID", FieldType::String}, {"NAME", FieldType::WideString}, {"AMT", FieldType::Integer},
                                 {"NOTE", FieldType::String}},
            {{QStringLiteral("B1"), QStringLiteral("张三"), 10, QStringLiteral("a&b=c d")}});
    }

    HttpPeer peer;
};

} // namespace

TEST(SendWeiXinMsg, FillsTheTemplateFromTheDataRowAndSendsOnce)
{
    NoticeFixture f;
    ASSERT_TRUE(f.connected);
    // A PARAM value is a column name, not the text to send: PARAM1 holds NAME, so the request
    // carries NAME=张三 in encoded form.
    f.templateRow({{"PARAM1", FieldType::String}, {"PARAM2", FieldType::String}, {"REMARK", FieldType::String},
                      {"param3", FieldType::String}, {"PARAM4", FieldType::String}},
        {QStringLiteral("NAME"), QStringLiteral("AMT"), QStringLiteral("ID"), QStringLiteral("ID"),
            QStringLiteral("MISSING")});
    f.dataRow();

    EXPECT_TRUE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql));

    // Comparing the whole list also proves that neither select is repeated.
    EXPECT_EQ(f.sql.plainTexts(), (QStringList {TemplateSql, DataSql}));
    ASSERT_EQ(f.peer.requestCount(), 1);
    const HttpPeerRequest seen = f.peer.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    // REMARK and param3 are no PARAM columns (letter case counts); MISSING names no data column.
    EXPECT_EQ(seen.target, "/notice?account=A01&NAME=%E5%BC%A0%E4%B8%89&AMT=10");
    EXPECT_EQ(seen.header("User-Agent"), "Mozilla/5.0");
}

TEST(SendWeiXinMsg, ValuesAreEncodedAsOneParameter)
{
    NoticeFixture f;
    f.templateRow({{"PARAM1", FieldType::String}}, {QStringLiteral("NOTE")});
    f.dataRow();

    EXPECT_TRUE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql));
    const HttpPeerRequest seen = f.peer.lastRequest();
    // Left unencoded, the value "a&b=c d" would split into NOTE=a and a second parameter b. The
    // blank is expected as %20, not as a plus sign.
    EXPECT_EQ(seen.query, "account=A01&NOTE=a%26b%3Dc%20d");
    EXPECT_EQ(seen.param("NOTE"), "a&b=c d");
}

TEST(SendWeiXinMsg, TemplateWithoutParamColumnsSendsOnlyTheAccount)
{
    NoticeFixture f;
    f.templateRow({}, {});
    f.dataRow();

    EXPECT_TRUE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql));
    EXPECT_EQ(f.peer.lastRequest().target, "/notice?account=A01");
}

TEST(SendWeiXinMsg, NothingIsSentWithoutCloudModeTemplateOrDataRow)
{
    {
        NoticeFixture f;
        // This replaces the fixture's 1. Template and data are still scripted, so the flag alone
        // can explain the refusal.
        AppInfo->Insert(QStringLiteral("bYun"), 0);
        f.templateRow({}, {});
        f.dataRow();
        EXPECT_FALSE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql)) << "not the cloud mode";
        EXPECT_TRUE(f.sql.plainTexts().isEmpty()) << "no database access";
        EXPECT_EQ(f.peer.requestCount(), 0);
    }
    {
        NoticeFixture f;
        // Columns without a row are a successful but empty select, unlike the error scripted in
        // the next block. The data select must then not be sent at all.
        f.sql.on(TemplateSql).rows({{"TYPE", FieldType::String}, {"ADDRESS", FieldType::String}});
        f.dataRow();
        EXPECT_FALSE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql)) << "no template row";
        EXPECT_EQ(f.sql.plainTexts(), QStringList {TemplateSql});
        EXPECT_EQ(f.peer.requestCount(), 0);
    }
    {
        NoticeFixture f;
        f.sql.on(TemplateSql).error(QStringLiteral("无效的对象名"));
        EXPECT_FALSE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql)) << "template select fails";
        EXPECT_TRUE(LastErrMsg.contains(QStringLiteral("无效的对象名")));
        EXPECT_EQ(f.peer.requestCount(), 0);
    }
    {
        NoticeFixture f;
        f.templateRow({{"PARAM1", FieldType::String}}, {QStringLiteral("NAME")});
        // DataSql filters out an empty OPENID, so such a member shows up here as a result with no
        // rows.
        f.sql.on(DataSql).rows({{"ID", FieldType::String}, {"NAME", FieldType::String}});
        EXPECT_FALSE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql)) << "member without OPENID";
        EXPECT_EQ(f.peer.requestCount(), 0);
    }
}

TEST(SendWeiXinMsg, AFailedRequestStillCountsAsSent)
{
    NoticeFixture f;
    f.templateRow({}, {});
    f.dataRow();
    f.peer.enqueue(HttpPeerAnswer::connectionReset());
    EXPECT_TRUE(SendWeiXinMsg(QStringLiteral("KSXF"), DataSql));
    // The count of 1 shows that the request was attempted and not repeated; the true result
    // therefore does not promise delivery.
    EXPECT_EQ(f.peer.requestCount(), 1);
}

TEST(SendWeiXinMsg, AccountAndTypeAreQuotedInTheTemplateSelect)
{
    NoticeFixture f;
    AppInfo->Insert(QStringLiteral("AccountID"), QStringLiteral("A'1"));
    // The result is ignored because only the text of the first select matters here.
    SendWeiXinMsg(QStringLiteral("K'X"), DataSql);
    ASSERT_FALSE(f.sql.plainTexts().isEmpty());
    EXPECT_EQ(f.sql.plainTexts().first(),
        QStringLiteral("select * from [VI_DAZUDID].dbo.[FUN_T_L_WEIXIN_MSG]('A''1') where TYPE='K''X'"));
}

TEST(WeiXinMsgUrl, ColumnsAreMatchedWithoutLetterCaseAndNamesEncoded)
{
    // The parameter keeps the template's spelling: "name" finds the column NAME but is sent as
    // name=x. XPARAMY shows that PARAM may stand inside a column name, and the output follows the
    // template's order, not the data row's.
    const WeiXinMsgRow templ {{"PARAM1", "name"}, {"PARAM2", "金额"}, {"XPARAMY", "ID"}};
    const WeiXinMsgRow data {{"ID", "1 2"}, {"NAME", "x"}, {"金额", "5"}};
    EXPECT_EQ(WeiXinMsgUrl("http://h/?", "A", templ, data),
        QStringLiteral("http://h/?account=A&name=x&%E9%87%91%E9%A2%9D=5&ID=1%202"));
}
