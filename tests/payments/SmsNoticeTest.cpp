#include "foundation/AppVar.h"
#include "payments/PaymentsForms.h"
#include "payments/SmsNotice.h"
#include "platform/FormRegistry.h"
#include "platform/GbkCodec.h"
#include "shell/F_Main.h"
#include "shell/MainHooks.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QPointer>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

TEST(SmsNoticeOption, EachNoticeViewHasItsOption)
{
    const struct
    {
        const char *view;
        const char *option;
    } rows[] = {
        {"VIW_PRINT_FASTCOST", "SMSCOST"},
        {"VIW_PRINT_GOODSCOST", "SMSCOST"},
        {"VIW_PRINT_JCCOST", "SMSCOST"},
        {"VIW_PRINT_JSCOST", "SMSCOST"},
        {"VIW_PRINT_CHARGE", "SMSCHARGE"},
        {"VIW_PRINT_CHARGEJC_TC", "SMSCHARGE"},
        {"VIW_PRINT_CHARGEJC", "SMSCHARGE"},
        {"VIW_PRINT_JFDH", "SMSJFDH"},
        {"VIW_PRINT_CHARGEJF", "SMSJFTZ"},
        {"viw_print_chargejf", "SMSJFTZ"}, // letter case of the view is ignored
        {"VIW_PRINT_CHARGEJC_", ""},
        {"VIW_PRINT_OTHER", ""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SmsNoticeOption(QString::fromLatin1(row.view)), QString::fromLatin1(row.option)) << row.view;
}

TEST(FillSmsTemplate, ColumnsThenCompanyValuesLetterCaseIgnored)
{
    const SmsValues columns {{"CLIENTNAME", "张三"}, {"AMT", "12.5"}, {"Note", "x"}};
    const SmsValues company {{"CorpName", "好店"}, {"AMT", "company loses to the column"}};
    EXPECT_EQ(FillSmsTemplate(
                  QStringLiteral("[clientname]您好，消费[AMT]元，余[Amt]；[CORPNAME][NOPE][note]"), columns, company),
        QStringLiteral("张三您好，消费12.5元，余12.5；好店[NOPE]x"));
}

// The template is read once: what a value brings in is never taken for a placeholder,
// whatever it holds; a bracket that opens nothing stays.
TEST(FillSmsTemplate, OnePassOverTheTemplate)
{
    const SmsValues columns {{"CLIENTNAME", "[JF]"}, {"JF", "120"}, {"NOTE", "[CorpName]"}};
    const SmsValues company {{"CorpName", "好店"}};
    const struct
    {
        const char *why, *text, *filled;
    } rows[] = {
        {"a member named [JF]", "[CLIENTNAME]您好，积分[JF]", "[JF]您好，积分120"},
        {"a column holding a company placeholder", "[NOTE][CORPNAME]", "[CorpName]好店"},
        {"a bracket before a placeholder", "[[JF]]", "[120]"},
        {"an unclosed bracket", "积分[JF", "积分[JF"},
        {"empty brackets", "[]", "[]"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FillSmsTemplate(QString::fromUtf8(row.text), columns, company), QString::fromUtf8(row.filled))
            << row.why;
}

// The notice through the real main window: SendNoticeSms sends UM_SENDSMS, the
// window hands it to the SMS hook that start-up installed, the gateway is asked.
class SmsNotice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.writeFile(QStringLiteral("Config.ini"),
            ("[MsgConfig]\r\nSendMsgURL=" + peer.url(QStringLiteral("/tx/")) + "\r\n").toLatin1());
        RegisterPaymentsForms();
        main = new TfrmF_Main;
        platform::SetMainWindow(main);
        SqlDouble::connect(SQLConn);
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0001"));
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
        AccOpt->Insert(QStringLiteral("SmsPassword"), QStringLiteral("pw"));
        AccOpt->Insert(QStringLiteral("SMSCOST"), 1);
        peer.setDefaultAnswer(HttpPeerAnswer::text("100"));
    }
    void TearDown() override
    {
        delete main.data();
        platform::SetMainWindow(nullptr);
        SetSmsHooks({});
        SQLConn->close();
        AppInfo->Clear();
        Params->Clear();
        AccOpt->Clear();
    }

    void billRow(const QString &sql)
    {
        this->sql.on(sql).rows({{"ID", FieldType::String}, {"CLIENTNAME", FieldType::String},
                                   {"MOBILE", FieldType::String}, {"AMT", FieldType::Float}},
            {{"B1", "张三", "13800000000", 12.5}});
    }
    QStringList logRows() const { return sql.plainTexts().filter(QStringLiteral("T_L_SMSLOG")); }

    TempProgramDir dir;
    SqlDouble sql;
    HttpPeer peer;
    QPointer<TfrmF_Main> main;
};

TEST_F(SmsNotice, TemplateFilledAndSentThroughTheMainWindow)
{
    // The option is found whatever the letter case; the template is looked up as passed.
    sql.on(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD='viw_print_fastcost'"))
        .rows({{"MOD", FieldType::String}, {"CONTENT", FieldType::String}},
            {{"VIW_PRINT_FASTCOST", "[clientname]您好，消费[AMT]元。[CorpName][NOPE]"}});
    billRow(QStringLiteral("select * from viw_print_fastcost where ID='B1'"));
    sql.on(QStringLiteral("select * from T_F_CORP"))
        .rows({{"NAME", FieldType::String}, {"VALUE", FieldType::String}}, {{"CorpName", "好店"}});

    SendNoticeSms(QStringLiteral("B1"), QStringLiteral("viw_print_fastcost"));

    const QString text = QStringLiteral("张三您好，消费12.5元。好店[NOPE]");
    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(peer.lastRequest().param("mobile"), "13800000000");
    EXPECT_EQ(peer.lastRequest().param("content"), platform::ToGbk(text));
    const QStringList logged = logRows();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("values ('张三','")));
    EXPECT_TRUE(
        logged[0].endsWith(QStringLiteral("'13800000000','") + text + QStringLiteral("','100','已发送',1,'0001')")))
        << logged[0].toStdString();
}

TEST_F(SmsNotice, SilentlyEndsWithoutOptionTemplateOrBillRow)
{
    const struct
    {
        const char *why;
        QString view;
        bool optionOn;
        bool withTemplate;
        bool withBill;
    } rows[] = {
        {"option off", "VIW_PRINT_CHARGE", false, true, true},
        {"not a notice view", "VIW_PRINT_OTHER", true, true, true},
        {"no template row", "VIW_PRINT_CHARGE", true, false, true},
        {"no bill row", "VIW_PRINT_CHARGE", true, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        SqlDouble fresh;
        SqlDouble::connect(SQLConn);
        AccOpt->Insert(QStringLiteral("SMSCHARGE"), row.optionOn ? 1 : 0);
        if (row.withTemplate)
            fresh.on(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD='") + row.view + "'")
                .rows({{"CONTENT", FieldType::String}}, {{"[CLIENTNAME]"}});
        if (row.withBill)
            fresh.on(QStringLiteral("select * from ") + row.view + " where ID='B1'")
                .rows({{"CLIENTNAME", FieldType::String}, {"MOBILE", FieldType::String}}, {{"张三", "138"}});
        SendNoticeSms(QStringLiteral("B1"), row.view);
        EXPECT_EQ(peer.requestCount(), 0);
        EXPECT_TRUE(fresh.plainTexts().filter(QStringLiteral("T_L_SMSLOG")).isEmpty());
        if (!row.optionOn) {
            EXPECT_TRUE(fresh.plainTexts().isEmpty()) << "nothing is selected when the notice is off";
        }
    }
}

// Every column reaches the text as the data layer reads it for the WeChat notice: a float
// balance that binary arithmetic left at 0.30000000000000004 reads 0.3, a whole number as
// such, a Boolean as the bags write it.
TEST_F(SmsNotice, ColumnsReadAsTheDataLayerGivesThem)
{
    sql.on(QStringLiteral("select * from T_L_SMSTEMPLATE where MOD='VIW_PRINT_CHARGE'"))
        .rows({{"CONTENT", FieldType::String}}, {{"[CLIENTNAME]余额[AMT]元[BALANCE]元积分[JF]会员[VIP]"}});
    sql.on(QStringLiteral("select * from VIW_PRINT_CHARGE where ID='B1'"))
        .rows({{"CLIENTNAME", FieldType::String}, {"MOBILE", FieldType::String}, {"AMT", FieldType::Float},
                  {"BALANCE", FieldType::Float}, {"JF", FieldType::Integer}, {"VIP", FieldType::Boolean}},
            {{"[JF]", "13800000000", 0.1 + 0.2, 100 - 0.1 - 1e-14, 120, true}});
    AccOpt->Insert(QStringLiteral("SMSCHARGE"), 1);

    SendNoticeSms(QStringLiteral("B1"), QStringLiteral("VIW_PRINT_CHARGE"));

    ASSERT_EQ(peer.requestCount(), 1);
    EXPECT_EQ(
        platform::FromGbk(peer.lastRequest().param("content")), QStringLiteral("[JF]余额0.3元99.9元积分120会员True"));
}

} // namespace
