/*
 * Drives the TfrmF_WeiXin settings form against a scripted SQL double and checks what it shows,
 * what it refuses and what it writes. The form reads the account row and the look-ups while it is
 * built, so each test sets AccountID and its answers first and creates the form afterwards. The
 * fixture tests run over a direct session and compare the update statements and the message boxes.
 * The last two go through a server session whose update is refused, and read the error log for
 * what must not be in it.
 */
#include "foundation/AppVar.h"
#include "payments/F_WeiXin.h"
#include "payments/WeiXinLink.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ServerSession.h"
#include "tests/support/TestText.h"
#include "tests/support/TypeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using platform::FieldType;
using platform::Value;

namespace {

// The account code is part of the query text, so a test that wants this row must set AccountID to
// A8001.
const QString AccountSql = QStringLiteral("select * from VI_DAZUDID.dbo.T_L_DBINFO where CODE='A8001'");

// The look-ups of the form and the cloud registry's row of the account.
void answerLookups(SqlDouble &sql)
{
    sql.on("select ID,CODE,NAME from T_L_CLIENTLEVEL WHERE ISNULL(ISSTOP,0)=0")
        .rows({{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString}},
            {{"L1", "01", "普通卡"}, {"L2", "02", "金卡"}});
    sql.on("select ID,CODE,NAME from T_L_SHOP")
        .rows({{"ID", FieldType::WideString}, {"CODE", FieldType::WideString}, {"NAME", FieldType::WideString}},
            {{"S1", "01", "总店"}, {"S2", "02", "东城店"}});
    // Only L2 and S2 have an answer by ID: L2 is the level stored in the existing link, S2 the
    // shop whose phone and address fill the form when it is picked.
    sql.on("select * from T_L_CLIENTLEVEL where ID='L2'")
        .rows({{"ID", FieldType::WideString}, {"NAME", FieldType::WideString}}, {{"L2", "金卡"}});
    sql.on("select PHONE,ADDRESS from T_L_SHOP where ID='S2'")
        .rows({{"PHONE", FieldType::WideString}, {"ADDRESS", FieldType::WideString}}, {{"0571-1234", "东城路1号"}});
}

// The row is matched to the fields by position: twelve texts in the order of the list below, then
// the two integer flags. WinXinShop holds a shop's name, while AppClientLevel holds a level's ID.
void answerAccount(SqlDouble &sql, const QList<Value> &row)
{
    QList<platform::FieldDef> fields;
    for (const char *c : {"CODE", "AppID", "APPSERCET", "APPURL", "APPTOKEN", "WinXinShop", "AppClientLevel",
             "WeiXinPhone", "WeiXinAddress", "WeiXinPri", "WeiXinContactUs", "WeiXinAboutUs"})
        fields.append({QLatin1String(c), FieldType::WideString, 0});
    fields.append({QStringLiteral("APPAllowRegister"), FieldType::Integer, 0});
    fields.append({QStringLiteral("AppCodeBind"), FieldType::Integer, 0});
    sql.on(AccountSql).rows(fields, {row});
}

class WeiXinTest : public ::testing::Test
{
protected:
    void SetUp() override { answerLookups(sql()); }
    SqlDouble &sql() { return session.sql; }
    // The leading :: is needed, because this member hides the free function of the same name.
    void answerAccount(const QList<Value> &row) { ::answerAccount(sql(), row); }
    QStringList updates() const { return session.sql.plainTexts().filter("update VI_DAZUDID"); }

    DirectSession session;
    MessageRecorder boxes;
};

TEST_F(WeiXinTest, AFirstLinkShowsTheDefaultAddressAndTokenAndSavesThem)
{
    AppInfo->Insert("AccountID", "A8001");
    // Everything but the code is empty, so the address and token shown below come from the
    // defaults, with the account code in lower case.
    answerAccount({"A8001", "", "", "", "", "", "", "", "", "", "", "", 0, 0});
    auto form = std::make_unique<TfrmF_WeiXin>();
    EXPECT_EQ(s(form->windowTitle()), "微信对接设置");
    EXPECT_TRUE(form->accountFound());
    EXPECT_EQ(s(form->edtURL->text()), "http://127.0.0.1/weixin/index.php?account=a8001");
    EXPECT_EQ(s(form->edtToken->text()), "weixin");
    EXPECT_EQ(form->edtAppSecret->echoMode(), QLineEdit::Password);

    // Level and shop are both unset here. The level is asked for first, and the shop only once a
    // level is chosen; neither refusal may send an update.
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请选择新增会员默认级别！");
    // Index 0 is the entry for no choice, so index 1 is L1, the ID found in the saved statement.
    // Likewise shop index 2 is S2.
    form->cbxCLIENTLEVEL->setCurrentIndex(1);
    form->btnOK->click();
    EXPECT_EQ(s(boxes.last().text), "请选择新增会员默认门店！");
    EXPECT_TRUE(updates().isEmpty());

    form->cbxT_L_SHOP->setCurrentIndex(2);
    EXPECT_EQ(s(form->edtWeiXinAddress->text()), "东城路1号");
    form->edtAppID->setText("wx01");
    // The quote inside the secret must arrive doubled in the statement: se'cret becomes
    // 'se''cret'.
    form->edtAppSecret->setText("se'cret");
    form->chkAllowRegister->setChecked(true);
    // The memo cuts its text at 200 characters, so 250 typed leave 200.
    form->mmoWeiXinPri->setPlainText(QString(250, QLatin1Char('x')));
    EXPECT_EQ(form->mmoWeiXinPri->toPlainText().size(), 200);
    form->mmoWeiXinPri->setPlainText("会员九折");
    form->btnOK->click();
    // The whole statement is compared, so a changed column, order or quoting fails here. Saving
    // also empties TOKEN and renews LASTTOKENUPDATE along with the link's own columns.
    EXPECT_EQ(updates(),
        QStringList {"update VI_DAZUDID.dbo.T_L_DBINFO set AppClientLevel='L1',LASTTOKENUPDATE=getdate(),TOKEN='',"
                     "APPID='wx01',APPSERCET='se''cret',APPTOKEN='weixin',APPURL='http://127.0.0.1/weixin/"
                     "index.php?account=a8001',APPAllowRegister=1,AppCodeBind=0,WinXinShop='东城店',WeiXinPhone='0571-"
                     "1234',WeiXinAddress='东城路1号',WeiXinPri='会员九折',WeiXinContactUs='',WeiXinAboutUs='' where "
                     "CODE='A8001'"});
    EXPECT_EQ(s(boxes.last().text), "配置保存成功！");
    // A result of 1 marks a completed save; the refusal tests check that it is not reached.
    EXPECT_EQ(form->result(), 1);
}

TEST_F(WeiXinTest, AnExistingLinkIsShownAsStoredAndTheServiceAddressSettingCounts)
{
    // The settings must be on disk before the form and the default functions read them. The stored
    // row still wins in the form; the file shows only in the two defaults checked at the end.
    session.dir.writeFile("Config.ini", "[WeiXin]\r\nServiceURL=https://WX.example.net/\r\nToken=abcdef\r\n");
    AppInfo->Insert("AccountID", "A8001");
    answerAccount({"A8001", "wx9", "s9", "HTTP://Link/Index.php?account=A8001", "tok123", "东城店", "L2", "", "",
        "特权", "电话", "关于", 1, 1});
    TfrmF_WeiXin form;
    EXPECT_EQ(s(form.edtURL->text()), "http://link/index.php?account=a8001");
    EXPECT_EQ(s(form.edtToken->text()), "tok123");
    EXPECT_EQ(s(form.cbxT_L_SHOP->currentText()), "东城店");
    EXPECT_EQ(s(form.cbxCLIENTLEVEL->currentText()), "金卡");
    EXPECT_TRUE(form.chkAllowRegister->isChecked() && form.chkCardBind->isChecked());
    EXPECT_EQ(s(form.mmoWeiXinAboutUs->toPlainText()), "关于");
    // The host is put in lower case and the setting's trailing slash is not doubled before
    // index.php.
    EXPECT_EQ(s(WeiXinDefaultUrl("A8001")), "https://wx.example.net/index.php?account=a8001");
    EXPECT_EQ(s(WeiXinDefaultToken()), "abcdef");
}

TEST_F(WeiXinTest, WithoutACloudAccountOrItsRowNothingIsSavedNorReportedSaved)
{
    // The first round has no account at all, the second has an account whose query returns no row.
    for (const char *account : {"", "A8001"}) {
        SCOPED_TRACE(account);
        AppInfo->Insert("AccountID", account);
        // Fields without rows make an empty result, not an error.
        sql().on(AccountSql).rows({{"CODE", FieldType::WideString}});
        TfrmF_WeiXin form;
        EXPECT_FALSE(form.accountFound());
        // Level and shop are chosen so that the missing account is the only reason left to refuse
        // the save.
        form.cbxCLIENTLEVEL->setCurrentIndex(1);
        form.cbxT_L_SHOP->setCurrentIndex(1);
        form.btnOK->click();
        EXPECT_TRUE(updates().isEmpty());
        EXPECT_EQ(s(boxes.last().text), "未找到当前云端账号，微信对接设置只能在云端账号下保存！");
        EXPECT_NE(form.result(), 1);
    }
}

// Refused by the application server, the save leaves the server's reason in ErrorLog.txt and
// neither the typed secret nor the token.
TEST(WeiXinServerTest, RefusedSaveLogsNoSecret)
{
    ServerSession session;
    ASSERT_TRUE(session.connected) << session.error.toStdString();
    answerLookups(session.sql);
    AppInfo->Insert("AccountID", "A8001");
    // The token comes from the stored row rather than from typing, yet the update carries it too,
    // so it must be masked as well.
    answerAccount(session.sql, {"A8001", "", "", "", "tK9token", "", "", "", "", "", "", "", 0, 0});
    session.sql.onPattern("^update VI_DAZUDID").error("拒绝了 UPDATE 权限");
    MessageRecorder boxes;
    TfrmF_WeiXin form;
    ASSERT_TRUE(form.accountFound());
    form.cbxCLIENTLEVEL->setCurrentIndex(1);
    form.cbxT_L_SHOP->setCurrentIndex(1);
    form.edtAppID->clear();
    TypeText(form.edtAppID, "wx01");
    // The quote splits the secret on purpose: a mask that ended at the first quote would leave
    // appsecret in the log.
    TypeText(form.edtAppSecret, "Sx4'appsecret");
    form.btnOK->click();
    EXPECT_NE(form.result(), 1);
    const QString log = session.errorLog();
    EXPECT_TRUE(log.contains("APPSERCET='***',APPTOKEN='***'")) << log.toStdString();
    EXPECT_TRUE(log.contains("拒绝了 UPDATE 权限")) << log.toStdString();
    for (const char *secret : {"appsecret", "tK9token"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << log.toStdString();
}

} // namespace

namespace {

// The WeChat link's keys quoted back by the server in a refusal never reach the log.
TEST(WeiXinServerTest, SecretQuotedBackByTheServerNeverReachesTheLog)
{
    ServerSession session;
    ASSERT_TRUE(session.connected) << session.error.toStdString();
    answerLookups(session.sql);
    AppInfo->Insert("AccountID", "A8001");
    answerAccount(session.sql, {"A8001", "", "", "", "tK9token", "", "", "", "", "", "", "", 0, 0});
    // The server quotes the value with its inner quotes not doubled, unlike in the statement, so
    // the mask has to find the secret in both spellings.
    session.sql.onPattern("^update VI_DAZUDID")
        .error("String or binary data would be truncated in table 'ACC01.dbo.VI_DAZUDID', column 'APPSERCET'. "
               "Truncated value: 'Sx4'appsecretSx4'appsecret'.");
    MessageRecorder boxes;
    TfrmF_WeiXin form;
    ASSERT_TRUE(form.accountFound());
    form.cbxCLIENTLEVEL->setCurrentIndex(1);
    form.cbxT_L_SHOP->setCurrentIndex(1);
    form.edtAppID->setText("wx01");
    // The same value as in the server's message, with two inner quotes, so no part after either of
    // them may survive.
    form.edtAppSecret->setText("Sx4'appsecretSx4'appsecret");
    form.btnOK->click();
    EXPECT_NE(form.result(), 1);
    const QString log = session.errorLog();
    EXPECT_TRUE(log.contains("Truncated value: '***'")) << log.toStdString();
    for (const char *secret : {"appsecret", "tK9token"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << log.toStdString();
}

} // namespace
