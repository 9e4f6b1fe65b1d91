// A password typed into the edit form built from its dictionary goes to the server as a
// literal of the save: when the server refuses the save and quotes the value back, neither
// ErrorLog.txt, nor LastErrMsg, nor the box keeps a piece of it, on both back ends.
#include "dictionary/BaseEdit.h"
#include "foundation/ClientGetServerMethord.h"
#include "platform/GbkCodec.h"
#include "platform/MssqlDriver.h"
#include "tests/dictionary/BaseEditTestBase.h"
#include "tests/support/AppServerPeer.h"
#include "tests/support/TdsPeer.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

#include <memory>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Blanks and quotes inside the password: the server quotes it back as it is, so every
// quote after the first could be taken for the end of a text.
const QString kPassword = QStringLiteral("Zq7 'w").repeated(12);
// The closing dot of the server's sentence is absent here: the mask runs from the quote before the
// value to the end of the message, so quotes inside the value cannot end it early.
const QString kMasked
    = QStringLiteral("String or binary data would be truncated in table '***', column '***'. Truncated value: '***'");

// Gives both tests the same employee module and the same refusal, so they differ only in how the
// connection reaches the scripted server. The insert pattern is unanchored and ignores case, so it
// also matches an insert that sits inside a longer batch. The quoted value is the first 20
// characters of the password, "Zq7 'wZq7 'wZq7 'wZq", with three quotes inside it.
class BaseEditSecretTest : public BaseEditTestBase
{
protected:
    void SetUp() override
    {
        BaseEditTestBase::SetUp();
        // PHOTO is a column without a layout row, so typeAndSave sets it on the row directly and
        // types only the other three.
        module(QStringLiteral("T_L_EMPLOY"),
            {{"ID", "编号", "STR(36)"}, {"CODE", "工号", "STR(20)"}, {"NAME", "姓名", "STR(50)"},
                {"PASSWORD", "密码", "STR(20)"}, {"CREATEDATE", "建档日期", "DT"}, {"CREATEUSER", "建档人", "STR(20)"},
                {"PHOTO", "照片", "IMG"}},
            {{"CODE", "工号", "DBEDIT", 1, 1}, {"NAME", "姓名", "DBEDIT", 2, 1}, {"PASSWORD", "密码", "DBEDIT", 1, 2}},
            {{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
                {"NAME", FieldType::WideString, 50}, {"PASSWORD", FieldType::WideString, 20},
                {"CREATEDATE", FieldType::TimeStamp, 0}, {"CREATEUSER", FieldType::WideString, 20},
                {"PHOTO", FieldType::Blob, 0}},
            {});
        // SQL Server's message 2628 quotes the start of the value as it is, quotes undoubled.
        sql.onPattern(QStringLiteral("(?i)insert into T_L_EMPLOY"))
            .error(QStringLiteral("String or binary data would be truncated in table 'QZ_TESMAR.dbo.T_L_EMPLOY', "
                                  "column 'PASSWORD'. Truncated value: '%1'.")
                       .arg(kPassword.left(20)));
    }

    // A new employee with the password typed in (and a picture, which a batch text cannot
    // carry, when one is given), saved with OK.
    void typeAndSave(const QByteArray &picture)
    {
        TfrmBaseEdit *form = open(QStringLiteral("T_L_EMPLOY"));
        ASSERT_NE(form, nullptr);
        // Frees the form on every way out, including the early return of a failed ASSERT.
        std::unique_ptr<TfrmBaseEdit> owned(form);
        form->show();
        QApplication::setActiveWindow(form);
        auto *password = form->findChild<QLineEdit *>(QStringLiteral("edtPASSWORD"));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        TypeText(form->findChild<QLineEdit *>(QStringLiteral("edtCODE")), QStringLiteral("E9"));
        TypeText(form->findChild<QLineEdit *>(QStringLiteral("edtNAME")), QStringLiteral("王五"));
        password->setFocus();
        TypeText(password, kPassword);
        if (!picture.isEmpty())
            set(form, "PHOTO", picture);
        // Boxes from opening the form or from an earlier round must not count towards the single
        // one expected below.
        boxes.clear();
        const auto inserts = [this] {
            return sql.plainTexts().filter(QRegularExpression(QStringLiteral("(?i)insert into T_L_EMPLOY"))).size();
        };
        // The texts pile up over both rounds of a test, so the count is compared with its value
        // just before the save.
        const qsizetype sent = inserts();
        form->btnOKClick();
        // Had the form refused the row itself, no server message would exist and the search for
        // password pieces would prove nothing.
        EXPECT_GT(inserts(), sent) << "the save reached the server";
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        // The box shows the general text, with nothing of the server's message in it.
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据保存失败，请联系管理员"));
        EXPECT_TRUE(form->isVisible()) << "the form stays open with the row";
    }

    void expectNoPieceOfThePassword(const QString &log)
    {
        // The masked sentence has to be present in both places first: finding no password in an
        // empty message or log would say nothing. LastErrMsg may carry text before it, the log may
        // carry text on either side.
        EXPECT_TRUE(LastErrMsg.endsWith(kMasked)) << LastErrMsg.toStdString();
        EXPECT_TRUE(log.contains(kMasked)) << log.toStdString();
        for (const QString &piece : {QStringLiteral("Zq7"), QStringLiteral("'w")}) {
            EXPECT_FALSE(LastErrMsg.contains(piece)) << LastErrMsg.toStdString();
            EXPECT_FALSE(log.contains(piece)) << log.toStdString();
        }
    }
    // The log file is stored in GBK and has to be decoded before it is compared with Unicode text.
    QString errorLog() const { return platform::FromGbk(home.readFile(QStringLiteral("ErrorLog.txt"))); }
};

} // namespace

// The save goes through the real FreeTDS driver to a local peer, so the error takes the driver's
// own path back. Without the driver installed the test is skipped.
TEST_F(BaseEditSecretTest, ARefusedSaveThroughTheDriverKeepsNoPieceOfThePassword)
{
    if (platform::MssqlDriver::findFreeTdsDriver().isEmpty())
        GTEST_SKIP() << "tdsodbc is not installed";
    TdsPeer peer;
    // The peer answers from the fixture's script, so the refusal set up there also applies over
    // the wire.
    peer.answerFrom(sql);
    // The connection is closed before its driver and parameters are exchanged, then opened again
    // on the peer. Tag 1 goes with this direct driver, tag 0 with the application server in the
    // next test.
    SQLConn->close();
    SQLConn->setDriverName(QStringLiteral("MSSQL"));
    SQLConn->setTag(1);
    SQLConn->params().clear();
    SQLConn->params().setValue(QStringLiteral("HostName"), peer.hostName());
    SQLConn->params().setValue(QStringLiteral("User_Name"), QStringLiteral("sa"));
    SQLConn->params().setValue(QStringLiteral("DataBase"), QStringLiteral("QZ_TESMAR"));
    SQLConn->params().setValue(QStringLiteral("LoginTimeout"), QStringLiteral("3"));
    QString error;
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    // Two rounds, because a row with a picture cannot travel as a plain batch text and its save is
    // sent in another way.
    for (const QByteArray &picture : {QByteArray(), QByteArray("\xFF\xD8\xFF", 3)}) {
        SCOPED_TRACE(picture.isEmpty() ? "without a picture" : "with a picture");
        typeAndSave(picture);
        expectNoPieceOfThePassword(errorLog());
    }
    // Closed while the peer still exists, as the peer ends with this function but the connection
    // object does not.
    SQLConn->close();
}

// The same two rounds over the application server, where the statement text itself is also logged
// and therefore needs masking too.
TEST_F(BaseEditSecretTest, ARefusedSaveOnTheApplicationServerKeepsNoPieceOfThePassword)
{
    AppServerPeer server;
    server.answerFrom(sql);
    SQLConn->close();
    SQLConn->setDriverName(QStringLiteral("DataSnap"));
    SQLConn->params().setValue(QStringLiteral("HostName"), server.host());
    SQLConn->params().setValue(QStringLiteral("Port"), QString::number(server.port()));
    SQLConn->params().setValue(QStringLiteral("Database"), QStringLiteral("ACC01"));
    SQLConn->params().setValue(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
    SQLConn->setTag(0);
    QString error;
    ASSERT_TRUE(SQLConn->open(&error)) << error.toStdString();
    for (const QByteArray &picture : {QByteArray(), QByteArray("\xFF\xD8\xFF", 3)}) {
        SCOPED_TRACE(picture.isEmpty() ? "without a picture" : "with a picture");
        typeAndSave(picture);
        expectNoPieceOfThePassword(errorLog());
    }
    const QString log = errorLog();
    // Shows that the batch text did reach the log, so the checks above searched logged SQL and not
    // just the error sentence. With XACT_ABORT on, a failing statement rolls back the whole
    // transaction.
    EXPECT_TRUE(log.contains(QStringLiteral("[sql:SET XACT_ABORT ON; BEGIN TRAN; "))) << log.toStdString();
    SQLConn->close();
    // The proxy is a global that would outlive this test's server; deleted and set to null, it
    // cannot be picked up by a later test.
    delete ServerProxy;
    ServerProxy = nullptr;
}
