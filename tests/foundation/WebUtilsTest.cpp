/*
 * Checks helpers for talking to web services: query strings and XML built from name=value lines, a
 * key test for JSON, trade numbers, mobile numbers and the texts for SMS result codes. Most are
 * pure functions compared with tables. The trade number also depends on a clock and a random
 * source held outside the call, which a test can replace and has to put back.
 */
#include "foundation/WebUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// A line is split at its first =, so sign=a=b has the value a=b. Callers must encode values
// themselves if the receiver needs it.
TEST(WebUtils, MakeQueryParamsJoinsLinesUnencoded)
{
    const struct
    {
        const char *why;
        QStringList lines;
        QString text;
    } cases[] = {
        {"list order, no trailing &", {"appid=1", "mch_id=2"}, "appid=1&mch_id=2"},
        {"nothing is encoded; later = belong to the value", {"body=中 文", "sign=a=b"}, "body=中 文&sign=a=b"},
        {"a line without = has an empty value", {"flag"}, "flag="},
        {"empty list", {}, ""},
    };
    for (const auto &c : cases) {
        QString text = QStringLiteral("old");
        MakeQueryParams(c.lines, text);
        EXPECT_EQ(text, c.text) << c.why;
    }
}

// The CDATA names are matched regardless of letter case, while the tag keeps the spelling of the
// line. The blank after the opening xml tag is part of the expected text, even with no lines.
TEST(WebUtils, MakePayXmlWritesCDataForAttachSignAndBody)
{
    QString xml;
    MakePayXml({"appid=1", "Body=x"}, xml);
    EXPECT_EQ(xml, QStringLiteral("<xml> <appid>1</appid><Body><![CDATA[x]]></Body></xml>"));

    MakePayXml({"ATTACH=a", "sign=B1", "total_fee=100"}, xml);
    EXPECT_EQ(xml,
        QStringLiteral("<xml> <ATTACH><![CDATA[a]]></ATTACH><sign><![CDATA[B1]]></sign>"
                       "<total_fee>100</total_fee></xml>"));

    MakePayXml({}, xml);
    EXPECT_EQ(xml, QStringLiteral("<xml> </xml>"));
}

// The peer parses standard XML and checks the signature over the raw values: what
// a parser reads back must be exactly the value that was put in.
TEST(WebUtils, MakePayXmlValuesSurviveAnXmlParser)
{
    // A CDATA section ends at the first ]]>, so a body containing it cannot be written in one
    // piece.
    const QString body = QStringLiteral("a]]>b <c> & d");
    // This name gets no CDATA, so its markup characters have to be escaped.
    const QString detail = QStringLiteral("x<y & z>]]>");
    QString xml;
    MakePayXml({"body=" + body, "detail=" + detail}, xml);

    QXmlStreamReader reader(xml);
    QMap<QString, QString> values;
    while (reader.readNextStartElement()) {
        // Going on from the root makes the next read enter its children; reading its text here
        // would fail on the nested elements.
        if (reader.name() == QLatin1String("xml"))
            continue;
        const QString name = reader.name().toString();
        values[name] = reader.readElementText();
    }
    // The loop also ends on malformed XML, so the error is checked apart from the values.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(values.value("body"), body);
    EXPECT_EQ(values.value("detail"), detail);
}

TEST(WebUtils, JsonHasKeyNeedsAnObjectAndTheExactName)
{
    const QJsonObject object = QJsonDocument::fromJson(R"({"code":"10000","sub":{"msg":"ok"}})").object();
    EXPECT_TRUE(JsonHasKey(object, "code"));
    EXPECT_FALSE(JsonHasKey(object, "Code")) << "letter case counts";
    EXPECT_FALSE(JsonHasKey(object, "msg")) << "members of nested objects do not count";
    // The function takes any JSON value, so a nested object can be asked directly.
    EXPECT_TRUE(JsonHasKey(object.value("sub"), "msg"));
    EXPECT_FALSE(JsonHasKey(QJsonDocument::fromJson(R"([{"code":1}])").array(), "code")) << "an array";
    // Text that looks like JSON is not parsed.
    EXPECT_FALSE(JsonHasKey(QJsonValue(QStringLiteral(R"({"code":1})")), "code")) << "a string is no object";
    EXPECT_FALSE(JsonHasKey(QJsonValue(), "code"));
}

namespace {

// One-digit parts and 45 milliseconds show whether the parts are padded with zeros.
QDateTime fixedClock()
{
    return QDateTime(QDate(2024, 1, 5), QTime(13, 7, 9, 45));
}

int fixedRandom()
{
    return 7;
}

} // namespace

// Seventeen digits of time and two of chance make 19: 2024-01-05 13:07:09.045 with 7 gives
// 20240105130709045 and 07.
TEST(WebUtils, TradeNoIsLocalTimeWithMillisecondsAndTwoRandomDigits)
{
    EXPECT_EQ(FormatTradeNo(fixedClock(), 7), QStringLiteral("2024010513070904507"));
    EXPECT_EQ(FormatTradeNo(fixedClock(), 0), QStringLiteral("2024010513070904500"));
    EXPECT_EQ(FormatTradeNo(fixedClock(), 99), QStringLiteral("2024010513070904599"));

    // These replacements outlive the call, so they stay in force until a null pointer restores the
    // real source.
    SetTradeNoClock(fixedClock);
    SetTradeNoRandom(fixedRandom);
    QString tradeNo;
    NewTradeNo(tradeNo);
    EXPECT_EQ(tradeNo, QStringLiteral("2024010513070904507"));

    // With the real random source only the last two digits vary.
    SetTradeNoRandom(nullptr);
    for (int i = 0; i < 50; ++i) {
        NewTradeNo(tradeNo);
        // A random value below 10 must still fill two places, or the length would vary.
        ASSERT_EQ(tradeNo.size(), 19);
        EXPECT_TRUE(tradeNo.startsWith(QStringLiteral("20240105130709045")));
        bool isNumber = false;
        const int r = tradeNo.right(2).toInt(&isNumber);
        EXPECT_TRUE(isNumber && r >= 0 && r <= 99) << tradeNo.toStdString();
    }
    // Puts the real clock back for later tests too; the date is then today's.
    SetTradeNoClock(nullptr);
    NewTradeNo(tradeNo);
    EXPECT_EQ(tradeNo.size(), 19);
    EXPECT_EQ(tradeNo.left(8), QDate::currentDate().toString("yyyyMMdd"));
}

// Accepted numbers have eleven ASCII digits starting with 1. Blanks around them are ignored, a
// blank among them is not.
TEST(WebUtils, IsMobileNo)
{
    const struct
    {
        const char *text;
        bool mobile;
    } cases[] = {
        {"13812345678", true}, {"  13812345678 \t", true}, {"23812345678", false}, {"1381234567", false},
        {"1381234567a", false}, {"138123456789", false}, {"1381234 5678", false}, {"", false},
        {"１3812345678", false}, // a full-width digit is no ASCII digit
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsMobileNo(QString::fromUtf8(c.text)), c.mobile) << c.text;
}

// The code is trimmed before it is looked up. An unknown one leaves the caller's text alone, so a
// caller can set a default first.
TEST(WebUtils, SmsResultTextTranslatesKnownCodesOnly)
{
    const struct
    {
        const char *code;
        const char *text;
    } cases[] = {
        {"100", "发送成功"},
        {"101", "验证失败"},
        {"102", "短信不足"},
        {"103", "操作失败"},
        {"104", "非法字符"},
        {"105", "内容过多"},
        {"106", "号码过多"},
        {"107", "频率过快"},
        {"108", "号码内容空"},
        {"109", "账号冻结"},
        {"110", "禁止频繁单条发送"},
        {"111", "系统暂定发送"},
        {"112", "号码不正确"},
        {"120", "系统升级"},
        {"-1", "网络故障"},
        {" 101\r\n", "验证失败"}, // the gateway's body may end in a line break
        {"abc", "unchanged"},
        {"999", "unchanged"},
        {"0", "unchanged"},
        {"", "unchanged"},
    };
    for (const auto &c : cases) {
        QString text = QStringLiteral("unchanged");
        SmsResultText(QString::fromUtf8(c.code), text);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.code;
    }
}
