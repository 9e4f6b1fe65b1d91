/*
 * Plays the mail backup through its own dialogs: the settings form opened from the main window's
 * menu, the window that runs a backup, and the parser that picks a recipient's address. The
 * fixture answers the SQL statements from a script, a timer stands for the database server by
 * writing the backup files it is asked for, and a local SMTP server records logins and messages. A
 * run test starts the main window, then the file writer, then sets the options, and only then
 * opens the run window. Results are read from the status line, the sent statements, the received
 * mails and the Data folder.
 */
#include "foundation/FormOpen.h"
#include "foundation/SecretOptions.h"
#include "platform/SmtpMail.h"
#include "platform/ZipReader.h"
#include "shell/DatabaseBackup.h"
#include "shell/F_BackupDBToMail.h"
#include "shell/F_CallBackupToMail.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/SmtpSink.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QTimer>

using platform::FieldType;

namespace {

// Options are stored as name and value pairs, both text, so a switch such as ZIP arrives as "1"
// and not as a number.
const QList<platform::FieldDef> MailOptionFields = {{"NAME", FieldType::String}, {"VALUE", FieldType::String}};

// The attachment of a received message: its file name and its bytes.
struct Attachment
{
    QString name;
    QByteArray bytes;
};

// Takes the first attachment out of a raw message. It does not parse MIME in general: it relies on
// the filename being the last header of its part, with the empty line right behind it.
Attachment attachmentOf(const QByteArray &mime)
{
    // The second group is the base64 body. It may span lines, and it ends at the first character
    // outside the base64 alphabet, such as the '-' that begins a boundary line.
    static const QRegularExpression part(
        QStringLiteral("Content-Disposition: attachment; filename=\"([^\"]+)\"\r\n\r\n([A-Za-z0-9+/=\r\n]+)"));
    const QRegularExpressionMatch m = part.match(QString::fromLatin1(mime));
    // A message without an attachment gives an empty name and empty bytes, so the caller's
    // comparison fails with a readable difference.
    if (!m.hasMatch())
        return {};
    // The captured body still holds its line breaks; fromBase64 in its default mode skips
    // characters that are not base64, so they need not be removed first.
    return {m.captured(1), QByteArray::fromBase64(m.captured(2).toLatin1())};
}

// The mail backup's settings from their menu row, and the scheduled run against a local
// mail server.
class MailBackup : public SignedInMain
{
protected:
    // Adds one menu row to the signed-in main window. The row has to be scripted before start(),
    // because openSettings later looks up the action that is named "btn" plus the row's code.
    void SetUp() override
    {
        SignedInMain::SetUp();
        sql.columns("T_F_ACCOPT", {"NAME", "VALUE"});
        sql.on(QStringLiteral("select *,case when code in (select PARENT from T_L_MENU where isnull(PARENT,'')<>'') "
                              "Then 1 else 0 end as HAVENEXT from T_L_MENU where isnull(HIDE,0)=0 order by seq"))
            .rows({{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                      {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                      {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
                {{"TfrmF_BackupDBToMail", "邮箱备份", 1, "", 1, "MODAL", "TfrmF_BackupDBToMail", "T_F_ACCOPT", 0}});
    }
    // Opens the settings through the menu action and runs the given steps inside the dialog. The
    // form is closed afterwards if the steps left it open, so a step may click OK itself.
    void openSettings(const std::function<void(TfrmF_BackupDBToMail *)> &action)
    {
        // Guards against a dialog that never came or had another type: a failed ASSERT leaves only
        // the lambda, and without this flag the steps would be skipped unnoticed.
        bool ran = false;
        // The callback is set up before the trigger, because a modal dialog holds the caller until
        // it is closed and nothing after the trigger could reach it.
        RunOnNextModal([&](QWidget *dialog) {
            auto *form = qobject_cast<TfrmF_BackupDBToMail *>(dialog);
            ASSERT_TRUE(form);
            ran = true;
            action(form);
            if (form->isVisible())
                form->btnCancel->click();
        });
        main->findChild<QAction *>(QStringLiteral("btnTfrmF_BackupDBToMail"))->trigger();
        EXPECT_TRUE(ran);
    }
    // Writes the backup file the server would write, as soon as each statement was sent
    // (two runs within one second name the same file).
    void serverWritesBackups(const QByteArray &content)
    {
        // Looks only at statements added since the last tick, so each BACKUP statement is answered
        // once, even when two of them carry the same path.
        QObject::connect(&backupWriter, &QTimer::timeout, [this, content] {
            static const QRegularExpression disk(QStringLiteral("TO DISK = '([^']+)'"));
            const QStringList texts = sql.plainTexts();
            for (qsizetype i = statementsSeen; i < texts.size(); ++i) {
                // A statement that is no backup does not match, and captured(1) is then empty;
                // that is what filters out the other statements.
                const QString path = disk.match(texts[i]).captured(1);
                if (!path.isEmpty()) {
                    written << path;
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly))
                        file.write(content);
                }
            }
            statementsSeen = texts.size();
        });
        // An interval of 0 fires whenever the event loop has nothing else to do. The file
        // therefore appears only while events are processed, not at the moment the statement is
        // sent.
        backupWriter.start(0);
    }
    // Puts the sender, server and recipients straight into the loaded options, without the
    // settings dialog. The password goes in sealed, as saving would store it, so a login the mail
    // server accepts also proves that the run unsealed it.
    void mailOptions(const QString &server, int zip)
    {
        QString sealed;
        ASSERT_TRUE(ProtectOption(QStringLiteral("s3cret!"), &sealed));
        for (const auto &[name, value] : std::initializer_list<std::pair<const char *, QString>> {
                 {"SENDMAIL", QStringLiteral("shop@example.com")}, {"SENDPASSWORD", sealed}, {"SMTP", server},
                 {"ACCEPT", QStringLiteral("boss@example.com;acct@example.com")}, {"ZIP", QString::number(zip)}})
            AccOpt->Insert(QLatin1String(name), value);
    }
    // One run of the backup window; its status line and progress when it ended or stopped.
    QString run(int *progress = nullptr, int *result = nullptr)
    {
        // Filled inside the callback, because the window and its label may no longer exist once
        // ShowModalByName has returned.
        QString info;
        RunOnNextModal([&](QWidget *dialog) {
            auto *window = qobject_cast<TfrmF_CallBackupToMail *>(dialog);
            ASSERT_TRUE(window);
            // Read before the run is kicked off, so this is the text the user sees while the
            // window is still waiting for its first tick.
            EXPECT_EQ(window->lblInfo->text(), QStringLiteral("正在进行备份准备……"));
            // Calls the timer's handler directly instead of waiting for the tick. The status line
            // is read right after it, so the whole run, mail included, has to end within this
            // call.
            window->tmr2Timer();
            info = window->lblInfo->text();
            if (progress)
                *progress = window->pro1->value();
            // An active tmr1 is the mark of success: only then does the window close by itself.
            // For example, a refused mail leaves the timer idle and the error text standing.
            if (window->tmr1->isActive()) {
                // After the success text the window closes itself 2 seconds later: that
                // tick is given at once instead of waited for.
                EXPECT_EQ(window->tmr1->interval(), 2000);
                EXPECT_TRUE(window->tmr1->isSingleShot());
                // Stopped first, so the real tick cannot follow the one given by hand.
                window->tmr1->stop();
                QMetaObject::invokeMethod(window->tmr1, "timeout");
            } else {
                // After a failure the window stays open for the user to read, so it has to be
                // closed here or the modal call below would not return.
                window->close();
            }
        });
        ShowModalByName(QStringLiteral("TfrmF_CallBackupToMail"));
        // The result is read after the window has closed; 1 means it closed itself after a
        // success, and a window closed by hand must leave something else.
        if (result)
            *result = Params->GetInteger(QStringLiteral("ModalResult"));
        return info;
    }
    // Lists what a run left behind. A missing Data folder also gives an empty list, so an empty
    // result alone does not prove that a backup was written; the tests check that through the
    // mail.
    QStringList dataFiles() const { return QDir(dir.filePath(QStringLiteral("Data"))).entryList(QDir::Files); }

    // A member, so its connection, which captures the fixture, ends together with the fixture.
    QTimer backupWriter;
    QStringList written;
    // Index of the first statement the writer has not looked at yet.
    qsizetype statementsSeen = 0;
};

// Clicks the test button once for each empty box. Every step expects the message for its own box
// and then fills that box, so the next click has to get one box further.
TEST_F(MailBackup, TheTestButtonChecksEachBoxInOrder)
{
    start();
    openSettings([&](TfrmF_BackupDBToMail *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("邮箱备份数据库设定"));
        EXPECT_EQ(form->edtSENDPASSWORD->echoMode(), QLineEdit::Password);
        const struct
        {
            QWidget *box;
            const char *missing;
            std::function<void()> fill;
        } steps[] = {
            {form->edtSENDMAIL, "请输入发件人邮箱！",
                [form] {
                    form->edtSENDMAIL->setText(QStringLiteral("A@QQ.COM"));
                    // setText moves no focus, so the handler for leaving the box is called by
                    // hand; it chooses the mail server from the domain of the sender's address.
                    form->edtSENDMAILExit();
                    EXPECT_EQ(form->cbxSMTP->currentText(), QStringLiteral("smtp.qq.com")) << "upper case matches";
                }},
            {form->edtSENDPASSWORD, "请输入发件人邮箱密码！",
                [form] {
                    form->edtSENDPASSWORD->setText(QStringLiteral("pw"));
                    // The sender's step has already filled in a server, so it is emptied again
                    // here; otherwise the third message could not appear.
                    form->cbxSMTP->setEditText(QString());
                }},
            {form->cbxSMTP, "请输入SMTP服务器！",
                [form] { form->cbxSMTP->setEditText(QStringLiteral("smtp.qq.com")); }},
            {form->edtACCEPT, "请输入收件人邮箱！", [] {}},
        };
        for (const auto &step : steps) {
            form->btnTest->click();
            EXPECT_EQ(boxes.last().text, QString::fromUtf8(step.missing));
            // The focus may sit in a child of the box: an editable combo box passes it to the line
            // edit inside, so a plain comparison would fail for cbxSMTP.
            EXPECT_TRUE(form->focusWidget() == step.box || step.box->isAncestorOf(form->focusWidget())) << step.missing;
            step.fill();
        }
    });
}

// The main switch enables the whole frequency group, and inside it the chosen radio button decides
// which day controls can be used. With the week chosen the day of the month is locked, and with
// the month chosen the weekdays are.
TEST_F(MailBackup, TheScheduleControlsFollowTheirSwitches)
{
    start();
    openSettings([](TfrmF_BackupDBToMail *form) {
        EXPECT_FALSE(form->chkAUTOBACKUP->isChecked());
        EXPECT_FALSE(form->grpFrequency->isEnabled());
        EXPECT_FALSE(form->tmeHOUR->isEnabled());
        EXPECT_FALSE(form->chkZIP->isEnabled());
        // No options are scripted here, so 15 is the form's own default for the day of the month.
        EXPECT_EQ(form->cbxMONTHDAY->currentText(), QStringLiteral("15"));
        form->chkAUTOBACKUP->setChecked(true);
        EXPECT_TRUE(form->grpFrequency->isEnabled());
        EXPECT_TRUE(form->chkZIP->isEnabled());
        form->radWeek->setChecked(true);
        EXPECT_TRUE(form->weekDays.first()->isEnabled());
        EXPECT_FALSE(form->cbxMONTHDAY->isEnabled());
        form->radMonth->setChecked(true);
        EXPECT_FALSE(form->weekDays.last()->isEnabled());
        EXPECT_TRUE(form->cbxMONTHDAY->isEnabled());
    });
}

// A test mail reaches the server with the typed login; the saved password is sealed and
// the main window reloads the options.
TEST_F(MailBackup, TestMailThenSaveWithTheSealedPassword)
{
    SmtpSink sink(QStringLiteral("shop@example.com"), QStringLiteral("s3cret!"));
    ASSERT_TRUE(sink.isRunning());
    // The saved ZIP option comes from the database here, so the ticked box below shows that the
    // form loads its options when it opens.
    sql.on(QStringLiteral("select * from T_F_ACCOPT")).rows(MailOptionFields, {{"ZIP", "1"}});
    start();
    // The test mail carries this file as its attachment; its bytes are compared after the mail has
    // arrived.
    dir.writeFile(QStringLiteral("DevLocal.ini"), "[Dev]\r\nPort=COM3\r\n");
    openSettings([&](TfrmF_BackupDBToMail *form) {
        EXPECT_TRUE(form->chkZIP->isChecked());
        form->edtSENDMAIL->setText(QStringLiteral("shop@example.com"));
        form->edtSENDPASSWORD->setText(QStringLiteral("wrong"));
        form->cbxSMTP->setEditText(sink.address());
        form->edtACCEPT->setText(QStringLiteral("boss@example.com"));
        form->btnTest->click();
        EXPECT_EQ(boxes.last().text, QStringLiteral("测试邮件发送失败，原因是：邮箱用户名或密码错误，服务器拒绝登录"));
        form->edtSENDPASSWORD->setText(QStringLiteral("s3cret!"));
        form->btnTest->click();
        EXPECT_EQ(boxes.last().text, QStringLiteral("恭喜，测试邮件发送成功!"));
        // Forgets the statements sent while loading, so that only those caused by the OK button
        // are counted below.
        sql.clearTexts();
        form->btnOK->click();
    });
    // Both attempts have to reach the server in this order: a refused login must not stop the next
    // try, nor be repeated by itself.
    EXPECT_EQ(sink.logins(),
        (QStringList {QStringLiteral("shop@example.com refused"), QStringLiteral("shop@example.com ok")}));
    ASSERT_EQ(sink.messages().size(), 1);
    const QByteArray mail = sink.messages().first();
    // The subject has to be an encoded word whose base64 holds GBK bytes, matching the charset it
    // names. Only its beginning is compared, without the closing "?=".
    EXPECT_TRUE(
        mail.contains("Subject: =?gb2312?B?" + platform::ToGbk(QStringLiteral("来自Tesmar的测试邮件")).toBase64()));
    EXPECT_TRUE(mail.contains("charset=gb2312"));
    EXPECT_EQ(attachmentOf(mail).bytes, QByteArray("[Dev]\r\nPort=COM3\r\n"));
    const QStringList saved = sql.plainTexts().filter(QStringLiteral("SENDPASSWORD"));
    ASSERT_EQ(saved.size(), 1);
    // The stored value begins with the sealing mark and not with the typed text; the next check
    // makes sure that the plain password is in no other statement either.
    EXPECT_TRUE(saved.first().contains(QStringLiteral("'OPT1:"))) << saved.first().toStdString();
    EXPECT_FALSE(sql.plainTexts().join(QLatin1Char('\n')).contains(QStringLiteral("s3cret!")));
    EXPECT_EQ(sql.plainTexts().filter(QStringLiteral("select * from T_F_ACCOPT")).size(), 1)
        << "the main window reloads the options";
    // The refused password counts as much as the right one: a failed login is the likeliest moment
    // for a password to slip into the log.
    EXPECT_FALSE(errorLog().contains(QStringLiteral("s3cret!")));
    EXPECT_FALSE(errorLog().contains(QStringLiteral("wrong")));
}

// Runs the backup twice with one mail server, first zipped and then plain, so message 0 holds the
// zip and message 1 the bare .bak file.
TEST_F(MailBackup, AScheduledRunMailsTheZippedBackupAndRemovesTheFiles)
{
    SmtpSink sink(QStringLiteral("shop@example.com"), QStringLiteral("s3cret!"));
    ASSERT_TRUE(sink.isRunning());
    start();
    serverWritesBackups("backup of QZ_TESMAR");
    const struct
    {
        int zip;
        const char *extension;
    } cases[] = {{1, ".zip"}, {0, ".bak"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zip);
        mailOptions(sink.address(), c.zip);
        int progress = 0;
        EXPECT_EQ(run(&progress), QStringLiteral("邮件发送成功，即将退出窗口……"));
        EXPECT_EQ(progress, 100);
        EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1) << "it closes itself";
        // Nothing may remain after either run; with zipping on, that covers the .bak file as well
        // as the .zip made from it.
        EXPECT_TRUE(dataFiles().isEmpty()) << dataFiles().join(QLatin1Char(' ')).toStdString();
    }
    ASSERT_EQ(sink.messages().size(), 2);
    ASSERT_EQ(written.size(), 2);
    // completeBaseName cuts only the last suffix, so a name with other dots keeps them: a.b.bak
    // gives a.b. The zip and the file inside it must both carry this stem.
    const QString stem = QFileInfo(written[0]).completeBaseName();
    // Building the statement again from the written path has to give exactly the text that was
    // sent.
    EXPECT_EQ(BackupDatabaseSql(written[0]), sql.plainTexts().filter(QStringLiteral("BACKUP DATABASE")).first());
    const Attachment zipped = attachmentOf(sink.messages()[0]);
    EXPECT_EQ(zipped.name, stem + QStringLiteral(".zip"));
    platform::ZipReader archive(zipped.bytes);
    QByteArray inside;
    ASSERT_TRUE(archive.read(stem + QStringLiteral(".bak"), &inside)) << archive.errorString().toStdString();
    EXPECT_EQ(inside, QByteArray("backup of QZ_TESMAR"));
    const Attachment plain = attachmentOf(sink.messages()[1]);
    EXPECT_TRUE(plain.name.endsWith(QStringLiteral(".bak")));
    EXPECT_EQ(plain.bytes, QByteArray("backup of QZ_TESMAR"));
    // The option separates recipients with ';', while the mail header lists them with commas and
    // puts each address in brackets.
    EXPECT_TRUE(sink.messages()[0].contains("To: <boss@example.com>, <acct@example.com>"));
}

// First a mail that fails after the backup was written, then a backup that fails itself. Both must
// end as text in the window, since a scheduled run has nobody there to answer a message box.
TEST_F(MailBackup, ARefusedMailOrBackupIsTheStatusLine)
{
    SmtpSink sink(QStringLiteral("shop@example.com"), QStringLiteral("s3cret!"), true);
    ASSERT_TRUE(sink.isRunning());
    start();
    serverWritesBackups("backup");
    mailOptions(sink.address(), 1);
    int result = 0;
    const QString info = run(nullptr, &result);
    // Only the fixed beginning is compared; the reason behind it depends on the failure.
    EXPECT_TRUE(info.startsWith(QStringLiteral("发送失败，原因是："))) << info.toStdString();
    EXPECT_NE(result, 1);
    EXPECT_TRUE(dataFiles().isEmpty()) << "a failed mail still removes the files";
    EXPECT_EQ(boxes.count(), 0) << "no message box interrupts a run";
    EXPECT_FALSE(errorLog().contains(QStringLiteral("s3cret!")));

    // From here on the backup statement itself fails. The status line then shows a fixed hint
    // about folder rights, not the server's error text.
    sql.onPattern(QStringLiteral("^BACKUP DATABASE")).error(QStringLiteral("Operating system error 5"));
    EXPECT_EQ(run(), QStringLiteral("备份失败，请检查文件夹读写权限！"));
}

TEST_F(MailBackup, ARecipientWithANameGetsTheMailAtItsAddress)
{
    SmtpSink sink(QStringLiteral("shop@example.com"), QStringLiteral("s3cret!"));
    ASSERT_TRUE(sink.isRunning());
    start();
    serverWritesBackups("backup");
    mailOptions(sink.address(), 0);
    // Replaces the recipients that mailOptions has just set, so it has to come after that call.
    AccOpt->Insert(QStringLiteral("ACCEPT"), QStringLiteral("老板 <boss@example.com>; acct@example.com"));
    EXPECT_EQ(run(), QStringLiteral("邮件发送成功，即将退出窗口……"));
    ASSERT_EQ(sink.messages().size(), 1);
    // One entry stands for one message, with its envelope recipients joined by a space. The
    // display name must not reach the envelope, nor the To line checked next.
    EXPECT_EQ(sink.recipients(), QStringList {"boss@example.com acct@example.com"});
    EXPECT_TRUE(sink.messages().first().contains("\r\nTo: <boss@example.com>, <acct@example.com>\r\n"));

    // A recipient the server could not take is named before any connection.
    AccOpt->Insert(QStringLiteral("ACCEPT"), QStringLiteral("acct@example.com;老板 boss@example.com"));
    EXPECT_EQ(run(), QStringLiteral("发送失败，原因是：收件人邮箱格式不正确：老板 boss@example.com"));
    // The one login is from the first run, so the bad recipient was found before connecting, and
    // the good one beside it gets no mail either.
    EXPECT_EQ(sink.logins().size(), 1) << "no second login";
    EXPECT_EQ(sink.messages().size(), 1);
    EXPECT_TRUE(dataFiles().isEmpty());
}

// The parser needs no window and no database, so this is a plain TEST without the fixture.
TEST(MailRecipient, TheAddressInsideTheBracketsAndOnlyAPlainOne)
{
    const struct
    {
        const char *recipient;
        // The expected return value. The output is compared on refusal too, where the row gives an
        // address, because the error text can show what was refused.
        bool taken;
        const char *address;
    } rows[] = {
        {"boss@example.com", true, "boss@example.com"},
        {" 老板 <boss@example.com> ", true, "boss@example.com"},
        {"<boss@example.com>", true, "boss@example.com"},
        {"\"Li, Boss\" <boss@example.com>", true, "boss@example.com"},
        {"boss", false, "boss"},
        {"@example.com", false, "@example.com"},
        {"boss@", false, "boss@"},
        {"boss@mail@example.com", false, "boss@mail@example.com"},
        {"老板 boss@example.com", false, "老板 boss@example.com"},
        {"老板 <boss@example.com", false, "老板 <boss@example.com"},
        {"老板 <boss <x>@example.com>", false, "x>@example.com"},
        {"boss@example.com>", false, "boss@example.com>"},
        {"<boss@exa mple.com>", false, "boss@exa mple.com"},
        {"boss@example.com\r\nRCPT TO:<x@example.com>", false, ""},
        {"boss@exa\nmple.com", false, "boss@exa\nmple.com"},
    };
    // The address is what stands between the last '<' and a '>' at the very end; without such a
    // pair the whole trimmed text is tried. A second bracket inside the name therefore leaves a
    // stray '>' in the result and is refused. Line breaks are refused as well: SMTP commands end
    // at a line break, so the rest would be read as a command of its own.
    for (const auto &row : rows) {
        QString address;
        EXPECT_EQ(platform::MailRecipientAddress(QString::fromUtf8(row.recipient), &address), row.taken)
            << row.recipient;
        if (*row.address) {
            EXPECT_EQ(address, QString::fromUtf8(row.address)) << row.recipient;
        }
    }
}

// With TESMAR_SCREENSHOT set (under xvfb-run with QT_QPA_PLATFORM=xcb): both pages of the
// settings and the run window.
TEST_F(MailBackup, Screenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // An unset variable and an empty one both come back as an empty string, so either skips the
    // test.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    qApp->setStyleSheet(QString());
    // The form is created directly here and not through its menu row, so the module name has to be
    // set by hand.
    Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_F_ACCOPT"));
    // Two copies of the same form, because one form shows only one of its pages at a time and the
    // sheet holds both side by side.
    auto *first = qobject_cast<TfrmF_BackupDBToMail *>(
        platform::CreateFormByName(QStringLiteral("TfrmF_BackupDBToMail"), main));
    auto *second = qobject_cast<TfrmF_BackupDBToMail *>(
        platform::CreateFormByName(QStringLiteral("TfrmF_BackupDBToMail"), main));
    ASSERT_TRUE(first && second);
    first->edtSENDMAIL->setText(QStringLiteral("shop@qq.com"));
    first->edtSENDPASSWORD->setText(QStringLiteral("secret"));
    first->edtSENDMAILExit();
    second->chkAUTOBACKUP->setChecked(true);
    second->radWeek->setChecked(true);
    second->show(); // the options load on the first show and turn to the first page
    second->pgc1->setCurrentIndex(1);
    QWidget *window = platform::CreateFormByName(QStringLiteral("TfrmF_CallBackupToMail"), main);
    EXPECT_TRUE(SaveScreenSheet({first, second, window}, target));
    // The forms were created directly and not by a modal call, so they are deleted here, before
    // the main window goes.
    delete first;
    delete second;
    delete window;
}

} // namespace
