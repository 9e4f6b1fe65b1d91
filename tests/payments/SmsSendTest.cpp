/*
 * Tests the SMS functions without a form: sending one message, building the log statement and
 * asking for the remaining balance. Input goes in through Params and AccOpt, the replies come from
 * an HTTP peer, and results are read from its requests, the logged SQL and the recorded boxes. A
 * test sets its options and queues a reply before the call, since the request has been made and
 * answered when the call returns.
 */
#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "foundation/TextUtils.h"
#include "payments/SmsSend.h"
#include "platform/GbkCodec.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/MessageRecorder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class SmsSend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One peer serves both addresses, and the path tells them apart: /tx/ for sending, /mm/
        // for the balance. The balance address is read from its own section, MsgCongfig, under
        // YECX.
        session.dir.writeFile(QStringLiteral("Config.ini"),
            ("[MsgConfig]\r\nSendMsgURL=" + peer.url(QStringLiteral("/tx/"))
                + "\r\n[MsgCongfig]\r\nYECX=" + peer.url(QStringLiteral("/mm/")) + "\r\n")
                .toLatin1());
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
        AccOpt->Insert(QStringLiteral("SmsPassword"), QStringLiteral("秘密pw"));
        // Turns the balance check on; with 0, CheckSMSLast makes no request.
        AccOpt->Insert(QStringLiteral("SMSHINT"), 1);
    }
    void TearDown() override { AccOpt->Clear(); }

    // Only fills the parameters that SendSingleSMS reads; nothing is sent yet. The quote in the
    // name makes the logged statements show that quotes are doubled.
    void askSingle(const QString &number, const QString &content)
    {
        Params->Insert(QStringLiteral("SMSNumber"), number);
        Params->Insert(QStringLiteral("SMSName"), QStringLiteral("张'三"));
        Params->Insert(QStringLiteral("SMSContent"), content);
    }
    QStringList logRows() const { return session.sql.plainTexts().filter(QStringLiteral("T_L_SMSLOG")); }

    DirectSession session;
    HttpPeer peer;
    MessageRecorder boxes;
};

TEST_F(SmsSend, RequestCarriesEveryValueEncodedInGbk)
{
    AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("店 a&b=1"));
    askSingle(QStringLiteral("138&mobile=1"), QStringLiteral("您好 会员&x=1"));
    peer.enqueue(HttpPeerAnswer::text("100"));
    SendSingleSMS();

    ASSERT_EQ(peer.requestCount(), 1);
    const HttpPeerRequest request = peer.lastRequest();
    EXPECT_EQ(request.path, "/tx/");
    // 您好 会员 in GBK, the blank as "+"; "&" and "=" cannot start parameters of their own.
    EXPECT_EQ(request.query,
        "uid=%B5%EA+a%26b%3D1&pwd=" + MD5Upper(QStringLiteral("秘密pw")).toLatin1()
            + "&mobile=138%26mobile%3D1&content=%C4%FA%BA%C3+%BB%E1%D4%B1%26x%3D1");
    // Had the "&" in the account, number and text gone out unescaped, each would have started one
    // more parameter and seven would arrive.
    ASSERT_EQ(request.params.size(), 4);
    EXPECT_EQ(request.param("content"), platform::ToGbk(QStringLiteral("您好 会员&x=1")));
}

TEST_F(SmsSend, OnlyTheWholeReplyOneHundredCountsAsSent)
{
    const struct
    {
        const char *why;
        HttpPeerAnswer answer;
        // The reply is logged as it came, blanks included, and BSEND is 1 for exactly "100". The
        // lookup of the text is more lenient: " 101" still finds the text of 101.
        QString tail; // CODE, DISCRIBE, BSEND, CREATEUSER of the log row
    } rows[] = {
        {"sent", HttpPeerAnswer::text("100"), "'100','已发送',1,'0001')"},
        {"a trailing blank is no success, nor described as one", HttpPeerAnswer::text("100 "), "'100 ','',0,'0001')"},
        {"another code with a blank keeps its text", HttpPeerAnswer::text(" 101"), "' 101','验证失败',0,'0001')"},
        {"a balance-like reply is no success", HttpPeerAnswer::text("100xx35"), "'100xx35','',0,'0001')"},
        {"refused account", HttpPeerAnswer::text("101"), "'101','验证失败',0,'0001')"},
        {"failed request", HttpPeerAnswer::error(500), "'error','',0,'0001')"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        // Leaves this row's statement alone in the list, so the count of one holds in each round.
        session.sql.clearTexts();
        peer.enqueue(row.answer);
        askSingle(QStringLiteral("13800000000"), QStringLiteral("余额 10 元"));
        SendSingleSMS();
        const QStringList logged = logRows();
        // EXPECT with continue, unlike ASSERT, lets the remaining rows run when one of them logs
        // nothing.
        EXPECT_EQ(logged.size(), 1);
        if (logged.isEmpty())
            continue;
        // The time comes from the running clock, so only its shape is matched. The last group
        // captures the rest, which is then compared literally.
        static const QRegularExpression shape(QStringLiteral(
            "^insert into T_L_SMSLOG\\(NAME,CREATEDATE,MOBILE,CONTENT,CODE,DISCRIBE,BSEND,CREATEUSER\\) values "
            "\\('张''三','\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d','13800000000','余额 10 元',(.*)$"));
        const QRegularExpressionMatch match = shape.match(logged[0]);
        EXPECT_TRUE(match.hasMatch()) << logged[0].toStdString();
        EXPECT_EQ(match.captured(1), row.tail);
    }
}

TEST_F(SmsSend, NothingIsSentWithoutAccountNumberOrText)
{
    const struct
    {
        const char *why;
        QString account, number, content;
    } rows[] = {
        {"blank account", "  ", "13800000000", "text"},
        {"no number", "shop1", "", "text"},
        {"no text", "shop1", "13800000000", ""},
    };
    // No reply is queued because no request may go out. An account of two blanks counts as
    // missing. The checks after the loop cover all three rows together.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        AccOpt->Insert(QStringLiteral("SmsUserName"), row.account);
        askSingle(row.number, row.content);
        SendSingleSMS();
    }
    EXPECT_EQ(peer.requestCount(), 0);
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(SmsSend, LogRowOfATypedNumberHasNoName)
{
    SmsLogEntry entry;
    // Without a name both the column and its value are left out, so the two lists keep the same
    // length. The fixed time allows the whole statement to be compared.
    entry.hasName = false;
    entry.time = QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9));
    entry.mobile = QStringLiteral("139");
    entry.content = QStringLiteral("it's");
    entry.reply = QStringLiteral("102");
    entry.userId = QStringLiteral("-1");
    EXPECT_EQ(SmsLogSql(entry),
        "insert into T_L_SMSLOG(CREATEDATE,MOBILE,CONTENT,CODE,DISCRIBE,BSEND,CREATEUSER) values "
        "('2026-03-01 08:05:09','139','it''s','102','短信不足',0,'-1')");
}

TEST_F(SmsSend, BalanceWarningBelowFiftyOnly)
{
    const struct
    {
        const char *why;
        HttpPeerAnswer answer;
        QString warning; // empty: no box
    } rows[] = {
        {"35 left", HttpPeerAnswer::text("100xx35"), "剩余短信：35条！请尽快联系软件服务商购买，以免影响使用！"},
        {"80 left", HttpPeerAnswer::text("100xx80"), ""},
        {"no number after the separator counts as none left", HttpPeerAnswer::text("100||"),
            "剩余短信：0条！请尽快联系软件服务商购买，以免影响使用！"},
        {"refused account", HttpPeerAnswer::text("101"), ""},
        {"failed request", HttpPeerAnswer::error(500), ""},
    };
    // A warning needs a reply that starts with 100 and a low number after the two-character
    // separator: "100xx35" warns with 35, "100xx80" stays quiet and "100||" counts as 0. A refusal
    // or a failed request says nothing about the balance and shows no box.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        boxes.clear();
        peer.enqueue(row.answer);
        CheckSMSLast();
        // An empty expectation stands for no box: after clear(), last() has to give an empty text
        // when nothing was shown.
        EXPECT_EQ(boxes.last().text, row.warning);
        if (!row.warning.isEmpty()) {
            EXPECT_EQ(boxes.last().caption, "提示");
        }
    }
    const HttpPeerRequest request = peer.lastRequest();
    EXPECT_EQ(request.path, "/mm/");
    EXPECT_EQ(request.query, "uid=shop1&pwd=" + MD5Upper(QStringLiteral("秘密pw")).toLatin1());
}

TEST_F(SmsSend, BalanceIsNotAskedWhenSwitchedOffOrUnset)
{
    AccOpt->Insert(QStringLiteral("SMSHINT"), 0);
    CheckSMSLast();
    // Switched on again, so that the second call is stopped by the empty password alone.
    AccOpt->Insert(QStringLiteral("SMSHINT"), 1);
    AccOpt->Insert(QStringLiteral("SmsPassword"), QString());
    CheckSMSLast();
    EXPECT_EQ(peer.requestCount(), 0);
}

} // namespace

// The password the settings store sealed reaches the gateway as the digest of its plain text.
TEST_F(SmsSend, ASealedPasswordIsOpenedBeforeSending)
{
    QString sealed;
    // Stops the test here if sealing fails, since the rest would then run with an unusable option.
    ASSERT_TRUE(ProtectOption(QStringLiteral("秘密pw"), &sealed));
    AccOpt->Insert(QStringLiteral("SmsPassWord"), sealed);
    askSingle(QStringLiteral("13800000000"), QStringLiteral("您好"));
    peer.enqueue(HttpPeerAnswer::text("100"));
    SendSingleSMS();
    ASSERT_EQ(peer.requestCount(), 1);
    // The expected value is the digest of the plain text, the same as for an unsealed option;
    // hashing the sealed text would give another.
    EXPECT_EQ(peer.lastRequest().param("pwd"), MD5Upper(QStringLiteral("秘密pw")).toLatin1());
}
