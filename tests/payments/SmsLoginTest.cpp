#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "foundation/TextUtils.h"
#include "payments/F_SmsLogin.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/MessageRecorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

class SmsLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.dir.writeFile(QStringLiteral("Config.ini"),
            ("[MsgCongfig]\r\nYECX=" + peer.url(QStringLiteral("/mm/")) + "\r\n").toLatin1());
        Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_F_ACCOPT"));
        session.sql.columns("T_F_ACCOPT", {"NAME", "VALUE"});
        session.sql.on("select * from T_F_ACCOPT")
            .rows({{"NAME", FieldType::WideString, 50}, {"VALUE", FieldType::WideString, 200}},
                {{"SmsUserName", "old"}, {"SmsPassword", "oldpw"}});
    }
    QStringList saves() const { return session.sql.plainTexts().filter(QStringLiteral("update T_F_ACCOPT")); }

    DirectSession session;
    HttpPeer peer;
    MessageRecorder boxes;
};

TEST_F(SmsLogin, LoadsTheAccountMasked)
{
    TfrmF_SmsLogin form;
    form.show();
    EXPECT_EQ(form.edtSmsUserName->text(), "old");
    EXPECT_EQ(form.edtSmsPassWord->text(), "oldpw");
    EXPECT_EQ(form.edtSmsPassWord->echoMode(), QLineEdit::Password);
}

TEST_F(SmsLogin, EmptyFieldsAskNothingOfTheGateway)
{
    const struct
    {
        const char *account;
        const char *password;
        const char *warning;
    } rows[] = {
        {"  ", "pw", "短信账户不能为空，请输入！"},
        {"shop", " ", "短信账户密码不能为空，请输入！"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.warning);
        TfrmF_SmsLogin form;
        form.show();
        form.edtSmsUserName->setText(QString::fromUtf8(row.account));
        form.edtSmsPassWord->setText(QString::fromUtf8(row.password));
        session.sql.clearTexts();
        form.btnOK->click();
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(row.warning));
        EXPECT_EQ(boxes.last().kind, platform::MessageKind::Warning);
        EXPECT_EQ(peer.requestCount(), 0);
        EXPECT_TRUE(saves().isEmpty());
    }
}

TEST_F(SmsLogin, SavesOnlyWhenTheGatewayAcceptsTheTypedAccount)
{
    const struct
    {
        const char *why;
        HttpPeerAnswer answer;
        QString message;
        bool saved;
    } rows[] = {
        {"accepted: the balance from the sixth character", HttpPeerAnswer::text("100||35"), "剩余短信：35条！", true},
        {"refused account", HttpPeerAnswer::text("101"), "验证失败，请检查帐号或者密码是否正确！", false},
        {"gateway down", HttpPeerAnswer::error(500), "验证失败，请检查网络是否正常！", false},
        {"unknown reply", HttpPeerAnswer::text("102"), "验证失败，请检查网络是否正常！", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        TfrmF_SmsLogin form;
        form.show();
        form.edtSmsUserName->setText(QStringLiteral("shop 1"));
        form.edtSmsPassWord->setText(QStringLiteral("新pw"));
        session.sql.clearTexts();
        boxes.clear();
        peer.enqueue(row.answer);
        const int before = peer.requestCount();
        form.btnOK->click();

        ASSERT_EQ(peer.requestCount(), before + 1);
        EXPECT_EQ(peer.lastRequest().path, "/mm/");
        EXPECT_EQ(peer.lastRequest().query, "uid=shop+1&pwd=" + MD5Upper(QStringLiteral("新pw")).toLatin1());
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.messages().first().text, row.message);
        const QStringList written = saves();
        if (row.saved) {
            EXPECT_EQ(written.filter("VALUE = 'shop 1' where NAME = 'SmsUserName'").size(), 1)
                << written.join('\n').toStdString();
            // Stored sealed, so that every client of the account opens it and no one reads it.
            const QRegularExpressionMatch sealed
                = QRegularExpression("VALUE = '(OPT1:[^']+)' where NAME = 'SmsPassword'").match(written.join('\n'));
            ASSERT_TRUE(sealed.hasMatch()) << written.join('\n').toStdString();
            EXPECT_EQ(UnprotectOption(sealed.captured(1)), "新pw");
            EXPECT_FALSE(written.join('\n').contains("新pw"));
            EXPECT_EQ(form.result(), mrOk);
        } else {
            EXPECT_TRUE(written.isEmpty()) << written.join('\n').toStdString();
            EXPECT_EQ(boxes.last().caption, "错误");
            EXPECT_NE(form.result(), mrOk);
        }
    }
}

} // namespace
