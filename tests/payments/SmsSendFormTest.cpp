/*
 * Drives the SMS form against an HTTP peer that plays the gateway, a scripted SQL session and a
 * recorder that answers the message boxes. A test sets options and parameters first, then builds
 * the form, hands it to open(), fills the memos or the member page and clicks OK, mostly through
 * send(). What happened is read back from the peer's requests, the SQL texts, the recorded boxes
 * and the pause counters. AccOpt and Params live outside the fixture and are filled before the
 * form is built, because the form takes its starting values from them; TearDown empties AccOpt.
 */
#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "foundation/AppVar.h"
#include "payments/F_SmsSend.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/MessageRecorder.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

class SmsSendForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The gateway's address comes from the running peer, so the file is written here, before a
        // test builds a form.
        session.dir.writeFile(QStringLiteral("Config.ini"),
            ("[MsgConfig]\r\nSendMsgURL=" + peer.url(QStringLiteral("/tx/")) + "\r\n").toLatin1());
        AccOpt->Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop1"));
        AccOpt->Insert(QStringLiteral("SmsPassword"), QStringLiteral("pw"));
        // "100" is the reply that counts as sent. Tests that queue no answer get it for every
        // number, which is why the member page test can expect three successes without preparing
        // any.
        peer.setDefaultAnswer(HttpPeerAnswer::text("100"));
    }
    void TearDown() override { AccOpt->Clear(); }

    // A shown form whose pauses are counted instead of waited.
    void open(TfrmF_SmsSend &form)
    {
        // The hook finds the form through current, not through a captured reference, so current
        // has to be set before the form sends. open() does that just below.
        form.Pause = [this](int ms) {
            ++pauses;
            pausedMs += ms;
            EXPECT_FALSE(current->isEnabled()) << "the form is disabled while sending";
        };
        current = &form;
        form.show();
    }
    // OK with the confirmation accepted and the offer of the log declined.
    void send(TfrmF_SmsSend &form)
    {
        // The answers are used in order: Ok for the confirmation, No for the offer of the log.
        // They must be scripted before the click, because the whole send has run by the time
        // click() returns.
        boxes.script({MessageButton::Ok, MessageButton::No});
        form.btnOK->click();
    }
    QStringList logRows() const { return session.sql.plainTexts().filter(QStringLiteral("insert into T_L_SMSLOG")); }
    // Numbers that reached the gateway, in order.
    QStringList numbers() const
    {
        // An empty "mobile" value is still collected, as "", so a blank line that was sent shows
        // up in the list and is not mistaken for one that was skipped.
        QStringList found;
        for (const HttpPeerRequest &r : peer.requests())
            for (const auto &p : r.params)
                if (p.first == "mobile")
                    found << QString::fromLatin1(p.second);
        return found;
    }

    // Members are built in this order before SetUp runs, so the peer can give its URL there, and
    // they are destroyed in reverse, so the session outlives the peer and the recorder.
    DirectSession session;
    HttpPeer peer;
    MessageRecorder boxes;
    TfrmF_SmsSend *current = nullptr;
    int pauses = 0;
    int pausedMs = 0;
};

TEST_F(SmsSendForm, TypedNumbersAreSentLineByLineBlankLinesIncluded)
{
    // Three lines meet three queued replies: "100" counts as sent, "102" and "108" as failed. That
    // gives the 1 and 2 in the closing box, and three pauses that add up to 1500 ms.
    Params->Insert(QStringLiteral("SmsMobile"), QStringLiteral("13900000001,13900000002,"));
    peer.enqueue(HttpPeerAnswer::text("100"));
    peer.enqueue(HttpPeerAnswer::text("102"));
    peer.enqueue(HttpPeerAnswer::text("108"));
    TfrmF_SmsSend form;
    open(form);
    EXPECT_EQ(form.mmoNum->toPlainText(), "13900000001\n13900000002") << "the list's last \",\" ends a number";
    // A blank line the user adds is sent as it stands.
    form.mmoNum->appendPlainText(QString());
    // The label counts characters, not bytes: these five characters give 5, though GBK needs ten
    // bytes for them.
    form.mmoSms->setPlainText(QStringLiteral("周末会员日"));
    EXPECT_EQ(form.lblCount->text(), "已输入字数：5");
    send(form);

    EXPECT_EQ(numbers(), QStringList({"13900000001", "13900000002", ""}));
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(pausedMs, 1500);
    const QStringList rows = logRows();
    ASSERT_EQ(rows.size(), 3);
    for (const QString &row : rows)
        EXPECT_TRUE(row.contains("T_L_SMSLOG(CREATEDATE,MOBILE")) << "typed numbers are logged without a name";
    // The blank number is logged like the others: an empty MOBILE, the gateway's code, the text
    // for that code and 0 for not sent.
    EXPECT_TRUE(rows[2].contains(",'','周末会员日','108','号码内容空',0,")) << rows[2].toStdString();
    // After the run the form is usable again and the progress bar is back at its start; the Pause
    // hook checks the disabled state during it.
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.pro1->value(), 0);
    EXPECT_EQ(boxes.last().text, "短信发送操作已执行！\r\n短信发送1条成功，失败2条！\r\n是否查看发送日志？");
    EXPECT_EQ(boxes.last().buttons, platform::YesNo);

    // Closing empties SmsMobile; otherwise the next form opened would start with these numbers.
    form.close();
    EXPECT_EQ(Params->GetString(QStringLiteral("SmsMobile")), "");
}

TEST_F(SmsSendForm, HandedListsGiveOneLinePerNumber)
{
    const struct
    {
        const char *why;
        const char *handed;
        const char *lines;
    } rows[] = {
        {"call records and the member list end each number with \",\"", "13900000001,13900000002,",
            "13900000001\n13900000002"},
        {"quick dial hands one number", "13900000001", "13900000001"},
        {"an empty item inside the list stays a line", "13900000001,,13900000002", "13900000001\n\n13900000002"},
        {"nothing handed", "", ""},
    };
    // Each comma becomes a line break, except that one at the very end adds no line: "a,,b" gives
    // three lines, "a,b," gives two. The parameter is set anew before each form is built, so no
    // row sees the list of the one before.
    for (const auto &row : rows) {
        Params->Insert(QStringLiteral("SmsMobile"), QString::fromUtf8(row.handed));
        TfrmF_SmsSend form;
        open(form);
        EXPECT_EQ(form.mmoNum->toPlainText(), QString::fromUtf8(row.lines)) << row.why;
    }
}

TEST_F(SmsSendForm, MemberPageSendsOnlyTickedRowsButPausesForEvery)
{
    // Rows 1, 4 and 9 are ticked, so the last row is among them. Three requests but 5000 ms of
    // pauses show that the loop pauses for all ten rows, at 500 ms a row on average.
    QList<QList<Value>> rows;
    for (int i = 0; i < 10; ++i)
        rows.append({i == 1 || i == 4 || i == 9 ? 1 : 0, QStringLiteral("会员%1").arg(i),
            QStringLiteral("1380000000%1").arg(i)});
    // The star is escaped because the text is a regular expression. The pattern stops after the
    // view's name, so the filters behind it don't matter here.
    session.sql.onPattern("^select \\* from VIW_T_L_CLIENT_SMS ")
        .rows({{"SEL", FieldType::Integer}, {"NAME", FieldType::WideString, 20}, {"MOBILE", FieldType::WideString, 20}},
            rows);
    TfrmF_SmsSend form;
    open(form);
    // The page shown decides which list is sent: here the member rows, in the typed-number test
    // the memo.
    form.pgcMain->setCurrentIndex(1);
    form.btnFind->click();
    form.mmoSms->setPlainText(QStringLiteral("生日快乐"));
    // rdb2 schedules the send: it enables the date field and adds the time parameter. rdb1 undoes
    // both further down.
    form.rdb2->setChecked(true);
    EXPECT_TRUE(form.edtDate->isEnabled());
    send(form);

    EXPECT_EQ(numbers(), QStringList({"13800000001", "13800000004", "13800000009"}));
    EXPECT_EQ(pausedMs, 5000);
    ASSERT_EQ(peer.requestCount(), 3);
    EXPECT_TRUE(peer.lastRequest().query.contains("&time=")) << "a scheduled send carries its time";
    const QStringList log = logRows();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].contains("values ('会员1',")) << log[0].toStdString();
    EXPECT_EQ(boxes.last().text, "短信发送操作已执行！\r\n短信发送3条成功，失败0条！\r\n是否查看发送日志？");

    // "全部选中" ticks every row.
    pauses = 0;
    // Without this the second count would be 13, the three earlier requests included.
    peer.clearRequests();
    // The entry is found by its position, so it has to stay first in the menu.
    form.pmSel->actions().first()->trigger();
    form.rdb1->setChecked(true);
    EXPECT_FALSE(form.edtDate->isEnabled());
    send(form);
    EXPECT_EQ(peer.requestCount(), 10);
    EXPECT_FALSE(peer.lastRequest().query.contains("&time="));
}

TEST_F(SmsSendForm, RefusesToSendWithoutAccountNumbersOrTextOrConfirmation)
{
    const struct
    {
        const char *why;
        QString account;
        QString numbers;
        QString text;
        QString message;
    } rows[] = {
        {"no account", "", "139", "hi", "请先设置短信账户！"},
        {"no numbers", "shop1", "", "hi", "无待发送号码！"},
        {"blank text", "shop1", "139", "  \n", "请输入短信内容！"},
        {"confirmation cancelled", "shop1", "139", "hi", "短信发送前请确认几点："},
    };
    // Each row spoils one condition and keeps the others valid, so the message names the check
    // that stopped the send. Exactly one box may appear, and neither a request nor a log row may
    // follow.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        AccOpt->Insert(QStringLiteral("SmsUserName"), row.account);
        TfrmF_SmsSend form;
        open(form);
        form.mmoNum->setPlainText(row.numbers);
        form.mmoSms->setPlainText(row.text);
        boxes.clear();
        // One answer is enough: it closes either the refusal or, in the last row, the
        // confirmation.
        boxes.script({MessageButton::Cancel});
        form.btnOK->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(row.message)) << boxes.last().text.toStdString();
        EXPECT_EQ(peer.requestCount(), 0);
        EXPECT_TRUE(logRows().isEmpty());
    }
}

TEST_F(SmsSendForm, MemberSearchFollowsTheFilters)
{
    TfrmF_SmsSend form;
    open(form);
    // The condition 1=1 lets each filter append its own " and ..." without asking whether it is
    // the first. The trailing blank explains the double space in the longer text below.
    EXPECT_EQ(form.MemberSql(), "select * from VIW_T_L_CLIENT_SMS where 1=1 ");
    form.edtT_L_YEWUYUAN->setChoice("张三", "Y'1");
    form.edtT_L_CLIENTLEVEL->setChoice("金卡", "L1");
    form.edtCode->setText("A01");
    form.edtName->setText("王'");
    form.edtBirthday->setText("7");
    form.edtEndDate->setText("30");
    form.edtT_L_SHOP->setChoice("总店", "S1");
    form.edtMOBILE->setText("139");
    // Puts today's month and day into the birth year and counts the days from there to the
    // birthday. Born 1990-03-20 and asked on 2026-03-15, it compares 1990-03-15 with 1990-03-20
    // and gives 5, which lies within 0 to 7.
    const QString diff
        = " datediff(dd, cast(year(Birthday)as varchar(30))+right(convert(varchar(10),getdate(),120),6), "
          "Birthday)";
    // Quotes inside values are doubled, in chosen IDs as well as in typed text: Y'1 becomes Y''1.
    EXPECT_EQ(form.MemberSql(),
        "select * from VIW_T_L_CLIENT_SMS where 1=1  and T_L_YEWUYUAN_ID='Y''1' and T_L_CLIENTLEVEL_ID='L1'"
        " and CODE LIKE '%A01%' and NAME LIKE '%王''%' and"
            + diff + "<=7 and" + diff
            + ">=0 and datediff(day,getdate(),EndDate)<=30 and EndDate>=getdate() and T_L_SHOP_ID='S1'"
              " and MOBILE LIKE '%139%'");

    // Day counts count only as numbers of 0 or more.
    form.edtT_L_YEWUYUAN->clearValue();
    form.edtT_L_CLIENTLEVEL->clearValue();
    form.edtT_L_SHOP->clearValue();
    for (QLineEdit *e : {form.edtCode, form.edtName, form.edtMOBILE})
        e->clear();
    // "-1" is a number but below 0 and "x" is no number. Both clauses drop out, and as the other
    // filters were cleared the bare statement must remain.
    form.edtBirthday->setText("-1");
    form.edtEndDate->setText("x");
    EXPECT_EQ(form.MemberSql(), "select * from VIW_T_L_CLIENT_SMS where 1=1 ");
}

TEST_F(SmsSendForm, CommonPhrasesAndTextFilesFillTheMemos)
{
    session.sql.on("select * from T_L_SMSTEMP")
        .rows({{"CODE", FieldType::WideString, 10}, {"NAME", FieldType::WideString, 20},
                  {"CONTENT", FieldType::WideString, 200}},
            {{"01", "节日", "节日快乐！"}, {"", "提醒", "您的会员卡即将到期"}});
    // The phrases and the text files must be in place before the form is built, since the menu and
    // memos are checked right after opening.
    session.dir.writeFile(QStringLiteral("SmsInfo.txt"), QByteArray("\xC3\xBF\xD0\xD0\xD2\xBB\xB8\xF6"));
    TfrmF_SmsSend form;
    open(form);
    const QList<QAction *> items = form.pmPhrase->actions();
    ASSERT_EQ(items.size(), 2);
    // The code goes in brackets before the name; a row with an empty code shows the name alone.
    EXPECT_EQ(items[0]->text(), "[01]节日");
    EXPECT_EQ(items[1]->text(), "提醒");
    form.mmoSms->setPlainText("x");
    // A phrase replaces what the memo holds: the "x" is gone, and the counter follows with the
    // nine characters of the new text.
    items[1]->trigger();
    EXPECT_EQ(form.mmoSms->toPlainText(), "您的会员卡即将到期");
    EXPECT_EQ(form.lblCount->text(), "已输入字数：9");
    EXPECT_EQ(form.mmoInfo->toPlainText(), "每行一个") << "a GBK file";
    EXPECT_EQ(form.mmoSend->toPlainText(), "短信内容为70个字符，超过70个字符的算多条短信\n。") << "no SmsSend.txt";
}

} // namespace
