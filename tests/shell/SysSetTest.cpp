/*
 * Drives the system settings dialog and the company details dialog against a scripted SQL session
 * and checks what they show, what they send and what they do afterwards. The fixture names the
 * option table in Params, answers the member dictionary and stands in for the main window; a test
 * then scripts the option rows, opens a dialog, edits controls and clicks OK. The save is read
 * back from the texts the session recorded, as one transaction batch. Because opening a dialog
 * sends statements too, tests clear the recorded texts just before the click. Message boxes, the
 * SMS gateway and modal dialogs are replaced by recorders and local peers, so a test runs without
 * a user.
 */
#include "shell/F_Corp.h"
#include "shell/F_SysSet.h"

#include "controls/NumberEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/DictionaryForms.h"
#include "foundation/AppVar.h"
#include "foundation/SecretOptions.h"
#include "foundation/TextUtils.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/HttpPeer.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScreenSheet.h"
#include "tests/support/OptionSql.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

// The answer is bound to this text, so it has to match the select the dialog sends for the table
// named in ModName.
const QString OptionsSelect = QStringLiteral("select * from T_F_ACCOPT");

// Counts the option reloads the dialog asks of the main window.
class ReloadTarget : public QWidget
{
public:
    int reloads = 0;

protected:
    // The type test comes first because it is what makes the static_cast valid; other events go
    // past it. The event is handed on to QWidget in either case, so counting a reload does not
    // alter how the widget behaves.
    bool event(QEvent *e) override
    {
        if (e->type() == platform::WindowMessageEvent::eventType()
            && static_cast<platform::WindowMessageEvent *>(e)->message() == platform::UM_RELOADOPT)
            ++reloads;
        return QWidget::event(e);
    }
};

// Holds what the dialogs need around them. Params, AppInfo and the main window are globals, so
// SetUp fills them before a dialog exists, and a test that needs another table or installation
// overwrites the entry before it opens its dialog.
class SysSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ModName tells the dialog which table holds its options; the company details test puts
        // T_F_CORP here and gets that table read and written instead.
        Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_F_ACCOPT"));
        session.sql.columns("T_F_ACCOPT", {"NAME", "VALUE"});
        DictionaryFixture::setDictionaryNames(AppInfo);
        // The member dictionary is asked as well as the options. The trailing 1 on MOBILE marks
        // the number as not repeatable, and chkMobileRepeat starts ticked from it even when the
        // option row says 0.
        DictionaryFixture::answerModule(
            session.sql, QStringLiteral("T_L_CLIENT"), {{"ID", "编号"}, {"MOBILE", "手机", "STR(20)", 1}});
        platform::SetMainWindow(&main);
    }
    // The global pointer is cleared here because main is a fixture member and is destroyed right
    // after TearDown; otherwise the pointer would outlive the widget.
    void TearDown() override { platform::SetMainWindow(nullptr); }

    // Sets the rows the next open() will read. Calling it again in the same test replaces the
    // earlier answer, which is how a test reopens the dialog on changed rows.
    void answerOptions(const QList<QList<platform::Value>> &rows)
    {
        session.sql.on(OptionsSelect).rows(OptionFields, rows);
    }
    // Opens the dialog without a modal loop, so the test keeps control. The form has to survive
    // its own closing, since tests read result() and control values after OK.
    std::unique_ptr<TfrmF_SysSet> open()
    {
        auto form = std::make_unique<TfrmF_SysSet>();
        form->setReleasedByCaller(true); // the test frees it
        form->show();
        return form;
    }
    // Gives the first recorded text that holds a transaction, or an empty string when nothing was
    // saved. Clear the texts before the click, or an earlier batch could be returned.
    QString batch() const { return session.sql.plainTexts().filter(QStringLiteral("BEGIN TRAN")).value(0); }
    // Finds a control by object name. The failure is recorded with EXPECT because ASSERT cannot be
    // used in a function that returns a value, so a missing control still comes back as null.
    template <class T> T *control(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    DirectSession session;
    MessageRecorder boxes;
    ReloadTarget main;
};

} // namespace

// One option per kind of control: loaded as stored, edited in its control, written back in
// the one batch (exact statement), and shown again when the dialog opens on the new rows.
TEST_F(SysSetTest, EveryKindOfOptionLoadsSavesAndReloads)
{
    QString oldSecret;
    // The stored form of a secret is produced at run time by ProtectOption, so the row can hold it
    // without a fixed text here.
    ASSERT_TRUE(ProtectOption(QStringLiteral("旧API密钥"), &oldSecret));
    // The columns follow one option through its life: the text in its row, the text its control
    // shows, the new text typed, and the update expected. For most rows stored and shown are
    // equal; for the secret they differ, as the row holds the protected form and the control the
    // readable one.
    const struct
    {
        const char *control;
        const char *option;
        QString stored;
        QString shown;
        QString edited;
        QString statement; // "" for the secret, checked apart
    } rows[] = {
        {"chkBakFile", "BakFile", "1", "1", "0", "update T_F_ACCOPT set VALUE = '0' where NAME = 'BakFile'"},
        {"edtJFDXNUM", "JFDXNUM", "50", "50", "80", "update T_F_ACCOPT set VALUE = '80' where NAME = 'JFDXNUM'"},
        {"cbxCOSTDECIMAL", "COSTDECIMAL", "抹零到元", "抹零到元", "四舍五入到元",
            "update T_F_ACCOPT set VALUE = '四舍五入到元' where NAME = 'COSTDECIMAL'"},
        {"edtIP", "IP", "17909", "17909", "12593", "update T_F_ACCOPT set VALUE = '12593' where NAME = 'IP'"},
        {"cbxNotNullColor", "NotNullColor", "255", "255", "65280",
            "update T_F_ACCOPT set VALUE = '65280' where NAME = 'NotNullColor'"},
        {"radSimpleShop", "SimpleShop", "0", "0", "1", "update T_F_ACCOPT set VALUE = '1' where NAME = 'SimpleShop'"},
        {"speBeforeBirth", "BeforeBirth", "7", "7", "15",
            "update T_F_ACCOPT set VALUE = '15' where NAME = 'BeforeBirth'"},
        {"edtWXSecret", "WXSecret", oldSecret, "旧API密钥", "新API密钥", ""},
    };
    // SpecialShop is stored as 1 and has no entry in the table above. It is the counterpart of
    // SimpleShop, so setting radSimpleShop to 1 must turn it to 0 without the test touching it.
    QList<QList<platform::Value>> stored {{"SpecialShop", "1"}};
    for (const auto &row : rows)
        stored.append(QList<platform::Value> {QString::fromLatin1(row.option), row.stored});
    answerOptions(stored);
    auto form = open();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.control);
        QWidget *c = control<QWidget>(form.get(), row.control);
        ASSERT_TRUE(c);
        // Compared before the edit in the same pass, so that a value that was never loaded cannot
        // be hidden by the one written next.
        EXPECT_EQ(OptionControlValue(c), row.shown);
        LoadOptionControl(c, row.edited);
    }
    EXPECT_EQ(control<QLineEdit>(form.get(), "edtWXSecret")->echoMode(), QLineEdit::Password);

    // Drops the selects sent while opening, leaving the save as the first thing recorded.
    session.sql.clearTexts();
    form->btnOK->click();
    const QString sent = batch();
    for (const auto &row : rows) {
        if (!row.statement.isEmpty()) {
            EXPECT_TRUE(sent.contains(row.statement)) << row.control << "\n" << sent.toStdString();
        }
    }
    // The side effect of the radio pair: 1 was stored, ticking the other button cleared it, and
    // the changed value goes into the same batch.
    EXPECT_TRUE(sent.contains("update T_F_ACCOPT set VALUE = '0' where NAME = 'SpecialShop'"));
    // The old and the new secret share this ending, so one check shows that neither goes out in
    // readable form.
    EXPECT_FALSE(sent.contains(QStringLiteral("API密钥")));
    // The protected text is matched by its OPT1: prefix instead of a fixed value. The captured
    // part is kept, because the second opening below needs it as the stored row.
    const QRegularExpressionMatch secret
        = QRegularExpression("update T_F_ACCOPT set VALUE = '(OPT1:[^']+)' where NAME = 'WXSecret'").match(sent);
    ASSERT_TRUE(secret.hasMatch()) << sent.toStdString();
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
    EXPECT_EQ(form->result(), mrOk);

    // Opened again on the rows as they now stand.
    QList<QList<platform::Value>> saved {{"SpecialShop", "0"}};
    // Builds the rows as the batch left them: the edited text for plain options and the captured
    // protected text for the secret. Reading the secret back as typed proves that the saved form
    // can be unlocked again.
    for (const auto &row : rows)
        saved.append(QList<platform::Value> {
            QString::fromLatin1(row.option), row.statement.isEmpty() ? secret.captured(1) : row.edited});
    answerOptions(saved);
    auto again = open();
    for (const auto &row : rows)
        EXPECT_EQ(OptionControlValue(control<QWidget>(again.get(), row.control)), row.edited) << row.control;
}

// An option without a row shows the form's default and becomes a row on the next save.
TEST_F(SysSetTest, MissingOptionsShowTheirDefaultsAndAreCreated)
{
    // No row at all, so what the controls show comes from the form itself.
    answerOptions({});
    auto form = open();
    // Expected defaults. An unticked box counts as 0, and an empty edit such as YAJINAMT is still
    // saved, as a row with an empty VALUE, so that a later save finds a row to update.
    const struct
    {
        const char *control;
        const char *option;
        const char *value;
    } rows[] = {
        {"edtJFDXNUM", "JFDXNUM", "100"},
        {"edtWarnQty", "WarnQty", "10"},
        {"edtICLENGTH", "ICLENGTH", "10"},
        {"edtVIW_PRINT_FASTCOSTTIMES", "VIW_PRINT_FASTCOSTTIMES", "1"},
        {"cbxRecordType", "RecordType", "所有通话录音"},
        {"edtPhoneCallTime", "PhoneCallTime", "0"},
        {"chkVIW_PRINT_T_L_GOODS_IN", "VIW_PRINT_T_L_GOODS_IN", "0"},
        {"edtYAJINAMT", "YAJINAMT", ""},
        {"cbxNotNullColor", "NotNullColor", "16772313"},
        {"edtAPPKey", "APPKey", ""},
    };
    session.sql.clearTexts();
    form->btnOK->click();
    const QString sent = batch();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.control);
        // Read after OK has run, which works because the test owns the form; the control must
        // still hold the default that was inserted.
        EXPECT_EQ(OptionControlValue(control<QWidget>(form.get(), row.control)), QString::fromUtf8(row.value));
        // The two-argument arg() fills both places in one pass, so a percent sign in a value could
        // not be taken for a placeholder.
        EXPECT_TRUE(sent.contains(QStringLiteral("Insert into T_F_ACCOPT(NAME,VALUE) values('%1','%2')")
                                      .arg(QLatin1String(row.option), QString::fromUtf8(row.value))))
            << sent.toStdString();
    }
}

// Opens the dialog twice on the same option rows and changes just the surroundings: first a plain
// installation, then one with Config.ini and AppInfo entries. Differences between the two blocks
// therefore come from the installation and not from the options.
TEST_F(SysSetTest, ShowingFollowsTheInstallationAndTheMemberDictionary)
{
    // MobileRepeat is 0 here while the dictionary says 1, so the first block can tell which of the
    // two the dialog follows. UseIC is 0 so that the second block can see it forced to 1.
    answerOptions({{"UseIC", "0"}, {"MobileRepeat", "0"}, {"SimpleShop", "1"}});
    {
        SCOPED_TRACE("defaults: no points clearing, F8, unique mobile from the dictionary, a plain merchant");
        auto form = open();
        EXPECT_FALSE(form->edtCLEARSPECIALJFDAY->isVisible());
        EXPECT_FALSE(form->lblClearJF1->isVisible());
        EXPECT_TRUE(form->chkUseIC->isEnabled());
        EXPECT_EQ(form->chkFormTop->text(), "启用F8键呼出窗口并置顶/最小化窗口");
        EXPECT_TRUE(form->chkMobileRepeat->isChecked()) << "the dictionary wins over the option row";
        // Qt reports a widget on a tab page that is not current as invisible, so the payment page
        // has to be in front before isVisible() says anything about the merchant type.
        form->pgc1->setCurrentWidget(form->findChild<QWidget *>("tsPay"));
        auto *secret = control<QLineEdit>(form.get(), "edtWXSecret");
        auto *subShop = control<QLineEdit>(form.get(), "edtWXSubShop");
        EXPECT_TRUE(secret->isVisible());
        EXPECT_FALSE(subShop->isVisible());
        // A special merchant uses the sub-shop field in place of the secret, and going back to the
        // simple one swaps them again; the switch must follow the click at once, without saving.
        form->radSpecialShop->click();
        EXPECT_FALSE(secret->isVisible());
        EXPECT_TRUE(subShop->isVisible());
        form->radSimpleShop->click();
        EXPECT_TRUE(secret->isVisible());
    }
    {
        SCOPED_TRACE("points clearing switched on, card-only installation, call-up key F6");
        // The file and the AppInfo entries below must be in place before open(), since the dialog
        // takes them over while it is being set up.
        session.dir.writeFile(QStringLiteral("Config.ini"), "[Login]\r\nCLEARSPECIALJFDAY=1\r\n");
        AppInfo->Insert(QStringLiteral("OnlyIC"), 1);
        AppInfo->Insert(QStringLiteral("HotKeyStr1"), QStringLiteral("F6"));
        auto form = open();
        EXPECT_TRUE(form->edtCLEARSPECIALJFDAY->isVisible());
        EXPECT_TRUE(form->lblClearJF2->isVisible());
        // With OnlyIC set the box is ticked and locked although its row holds 0. OK then has a
        // changed value to write, which the update at the end of the block confirms.
        EXPECT_TRUE(form->chkUseIC->isChecked());
        EXPECT_FALSE(form->chkUseIC->isEnabled());
        EXPECT_EQ(form->chkFormTop->text(), "启用F6键呼出窗口并置顶/最小化窗口");
        session.sql.clearTexts();
        form->btnOK->click();
        EXPECT_TRUE(batch().contains("update T_F_ACCOPT set VALUE = '1' where NAME = 'UseIC'"));
    }
}

// After the save: the reload message, the member record's rule, its cached dictionary
// read again. A refused save changes nothing: no rule update, the old rows stay.
TEST_F(SysSetTest, SaveStepsAndARefusedSave)
{
    answerOptions({{"MobileRepeat", "1"}, {"BakFile", "0"}});
    // The text expected when the box is cleared: ISNOTREPEAT goes to 0 for the mobile column of
    // the member dictionary.
    const QString rule
        = QStringLiteral("update T_DD_COL_TABLE set ISNOTREPEAT=0 where MOD='T_L_CLIENT' and COL='MOBILE'");
    const QString columns = DictionaryFixture::ColumnsSQL(QStringLiteral("T_L_CLIENT"));
    {
        SCOPED_TRACE("refused");
        // Fails one batch and then stops applying, so the second block can save normally in the
        // same test.
        session.sql.onPattern(QStringLiteral("BEGIN TRAN")).error(QStringLiteral("违反约束")).times(1);
        auto form = open();
        form->chkMobileRepeat->setChecked(false);
        control<QCheckBox>(form.get(), "chkBakFile")->setChecked(true);
        // Without this the dictionary reads made while opening could be mistaken below for
        // something the refused save sent.
        session.sql.clearTexts();
        form->btnOK->click();
        EXPECT_EQ(boxes.last().text, "保存数据失败，请联系管理员！");
        EXPECT_TRUE(form->isVisible()) << "the dialog stays open";
        EXPECT_TRUE(session.sql.plainTexts().filter(QStringLiteral("T_DD_COL_TABLE")).isEmpty())
            << session.sql.plainTexts().join('\n').toStdString();
        // The main window is asked to reload even though the save was refused, so do not expect 0
        // here. The second block resets the counter for that reason.
        EXPECT_EQ(main.reloads, 1);
        form->close();
        // The edits made in the closed dialog must not linger: a new one shows BakFile as 0 and
        // the mobile rule as ticked again.
        auto reopened = open();
        EXPECT_FALSE(control<QCheckBox>(reopened.get(), "chkBakFile")->isChecked()) << "the old options stand";
        EXPECT_TRUE(reopened->chkMobileRepeat->isChecked());
    }
    {
        SCOPED_TRACE("saved");
        main.reloads = 0;
        auto form = open();
        form->chkMobileRepeat->setChecked(false);
        session.sql.clearTexts();
        form->btnOK->click();
        const QStringList texts = session.sql.plainTexts();
        // QStringList matches a regular expression against the whole text of an entry, so the
        // trailing .* is needed to accept the statements after BEGIN TRAN.
        const int saved = int(texts.indexOf(QRegularExpression("^SET XACT_ABORT ON; BEGIN TRAN;.*")));
        // Must stop the test on failure, because -1 would be used as an index on the next line.
        ASSERT_GE(saved, 0) << texts.join('\n').toStdString();
        EXPECT_TRUE(texts[saved].contains("update T_F_ACCOPT set VALUE = '0' where NAME = 'MobileRepeat'"));
        // The order matters: batch, then rule, then dictionary read. With the batch at index 0 the
        // rule has to be at 1 and the read at 2; reading before the rule was written would cache
        // the old one again.
        EXPECT_EQ(texts.indexOf(rule), saved + 1) << texts.join('\n').toStdString();
        EXPECT_EQ(texts.lastIndexOf(columns), saved + 2) << "the cached member dictionary is read again";
        EXPECT_EQ(main.reloads, 1);
        EXPECT_EQ(form->result(), mrOk);
    }
}

// Runs the balance button through its outcomes in one open dialog. Input is checked first, account
// before password, and a request leaves the program only when both are filled in.
TEST_F(SysSetTest, SmsBalanceAsksTheGatewayWithTheTypedAccount)
{
    HttpPeer peer;
    // YECX gives the address of the balance query, here a path on the local peer, so requests can
    // be counted and their query read.
    session.dir.writeFile(
        QStringLiteral("Config.ini"), ("[MsgCongfig]\r\nYECX=" + peer.url(QStringLiteral("/mm/")) + "\r\n").toLatin1());
    answerOptions({});
    auto form = open();
    // An account of two blanks counts as empty. In the answer 100||35 the first three characters
    // are the result code and two bars follow, so the balance starts at the sixth character and
    // reads 35. Code 101 and an HTTP error lead to different messages.
    const struct
    {
        const char *why;
        const char *account;
        const char *password;
        HttpPeerAnswer answer;
        QString message;
        bool asked;
    } rows[] = {
        {"no account", "  ", "pw", HttpPeerAnswer::text("100"), "短信账户不能为空，请输入！", false},
        {"no password", "shop", "", HttpPeerAnswer::text("100"), "短信账户密码不能为空，请输入！", false},
        {"balance from the sixth character", "shop 1", "新pw", HttpPeerAnswer::text("100||35"), "剩余短信：35条！",
            true},
        {"refused account", "shop 1", "新pw", HttpPeerAnswer::text("101"), "验证失败，请检查帐号或者密码是否正确！",
            true},
        {"gateway down", "shop 1", "新pw", HttpPeerAnswer::error(500), "验证失败，请检查网络是否正常！", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        form->edtSmsUserName->setText(QString::fromUtf8(row.account));
        form->edtSmsPassWord->setText(QString::fromUtf8(row.password));
        const int before = peer.requestCount();
        // Queued only for rows that reach the gateway; an unused answer would be left for a later
        // row and shift the results.
        if (row.asked)
            peer.enqueue(row.answer);
        form->btnSMSAMT->click();
        EXPECT_EQ(boxes.last().text, row.message);
        // Ends the test when the count is off, since lastRequest() would then describe some other
        // row's request.
        ASSERT_EQ(peer.requestCount(), before + (row.asked ? 1 : 0));
        if (row.asked) {
            // The blank in the account travels as a plus sign, and the password goes out as its
            // MD5Upper digest instead of as typed.
            EXPECT_EQ(peer.lastRequest().query, "uid=shop+1&pwd=" + MD5Upper(QStringLiteral("新pw")).toLatin1());
        }
    }
    EXPECT_TRUE(form->isVisible()) << "the check saves nothing and keeps the dialog open";
}

// The button opens a modal dialog, which blocks inside the click until it is closed. The callback
// must therefore be armed beforehand, and it has to close the dialog itself.
TEST_F(SysSetTest, PrintDesignOpensTheTemplateList)
{
    RegisterDictionaryForms();
    answerOptions({});
    auto form = open();
    QString opened;
    RunOnNextModal([&](QWidget *dialog) {
        // Only the class name is kept, for a check after the click returns. If no dialog appears
        // the string stays empty and the comparison fails.
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->close();
    });
    form->btnPrintSet->click();
    EXPECT_EQ(opened, "TfrmF_PrintSet");
}

// Uses the same fixture with another table to show that the second dialog handles options alike: a
// control named edt plus the option name, an insert where no row exists, and no statement for a
// value left alone.
TEST_F(SysSetTest, CompanyDetailsAreTheOptionsOfTheirTable)
{
    // Has to replace the fixture's entry before the form is created, or the settings table would
    // be read.
    Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_F_CORP"));
    session.sql.columns("T_F_CORP", {"NAME", "VALUE"});
    session.sql.on(QStringLiteral("select * from T_F_CORP"))
        .rows(OptionFields, {{"Name", "星光洗车"}, {"PHONE", "0571-1"}});
    TfrmF_Corp form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "公司资料设置");
    EXPECT_EQ(control<QLineEdit>(&form, "edtName")->text(), "星光洗车");
    control<QLineEdit>(&form, "edtLEGAL")->setText(QStringLiteral("张三"));
    session.sql.clearTexts();
    form.btnOK->click();
    const QString sent = batch();
    EXPECT_TRUE(sent.contains("Insert into T_F_CORP(NAME,VALUE) values('LEGAL','张三')")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("NAME = 'Name'")) << "unchanged rows are not rewritten";
    EXPECT_EQ(form.result(), mrOk);
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), every page of
// the system settings and the company details are saved there as one picture.
TEST_F(SysSetTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    // Switches the points-clearing fields on so that the pictures include them.
    session.dir.writeFile(QStringLiteral("Config.ini"), "[Login]\r\nCLEARSPECIALJFDAY=1\r\n");
    answerOptions({{"SmsUserName", "shop"}, {"SmsPassWord", "pw"}});
    auto form = open();
    QList<QPixmap> shots;
    for (int i = 0; i < form->pgc1->count(); ++i) {
        form->pgc1->setCurrentIndex(i);
        // Gives the page time to lay out and paint before it is grabbed.
        QTest::qWait(100);
        shots << form->grab();
    }
    // Changed only now, after the settings dialog has loaded from its own table.
    Params->Insert(QStringLiteral("ModName"), QStringLiteral("T_F_CORP"));
    TfrmF_Corp corp;
    corp.show();
    QTest::qWait(100);
    shots << corp.grab();
    EXPECT_TRUE(SaveStackedShots(shots, target));
}
