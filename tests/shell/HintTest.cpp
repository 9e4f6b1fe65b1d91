#include "shell/F_Hint.h"

#include "controls/GridView.h"
#include "dictionary/GridStyle.h"
#include "foundation/AppVar.h"
#include "foundation/Config.h"
#include "foundation/DBPackage.h"
#include "platform/FormRegistry.h"
#include "platform/WindowMessages.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/DirectSession.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenSheet.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

using platform::FieldType;

namespace {

const QList<platform::FieldDef> MemberFields {{"ID", FieldType::WideString}, {"NAME", FieldType::WideString},
    {"MOBILE", FieldType::WideString}, {"DAIL", FieldType::WideString}, {"SMS", FieldType::WideString}};

// Receives the dial request as the main window does, reading the number from Params.
class DialTarget : public QWidget
{
public:
    // One entry for each dial request, as number/client, for example "13900000001/C1" for the
    // first birthday row.
    QStringList calls;

protected:
    bool event(QEvent *e) override
    {
        // The event type is tested first, so the cast is reached only for a window message. Params
        // is read while the event is being handled, so the entry holds the values of that moment,
        // and the event still goes on to QWidget.
        if (e->type() == platform::WindowMessageEvent::eventType()
            && static_cast<platform::WindowMessageEvent *>(e)->message() == platform::UM_DIAL)
            calls << Params->GetString(QStringLiteral("CallNumber")) + QLatin1Char('/')
                    + Params->GetString(QStringLiteral("CallClient"));
        return QWidget::event(e);
    }
};

class HintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DictionaryFixture::setDictionaryNames(AppInfo);
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        // Each pair is a field and its column caption. The caption of MOBILE comes back later in
        // the style batch that the save button sends.
        DictionaryFixture::answerModule(session.sql, TfrmF_Hint::MemberModule,
            {{"ID", "编号"}, {"NAME", "姓名"}, {"MOBILE", "手机"}, {"DAIL", "拨号"}, {"SMS", "短信"}});
        DictionaryFixture::answerModule(session.sql, QStringLiteral("RPT_JXC_WARN"), {{"GOODSNAME", "商品"}});
        DictionaryFixture::answerModule(session.sql, QStringLiteral("T_L_RESERVE"), {{"NAME", "预约人"}});
        DictionaryFixture::answerModule(session.sql, QStringLiteral("HINT_T_L_LAST_JC"), {{"NAME", "姓名"}});
        DictionaryFixture::answerModule(session.sql, QStringLiteral("PRO_HINT_GETSELFDEF4"), {{"NAME", "姓名"}});
        auto &sql = session.sql;
        // The three mobiles have eleven digits, ten digits and none, one for each SMS case of the
        // click test.
        sql.on("exec PRO_HINT_GETBIRTHDAY")
            .rows(MemberFields,
                {{"C1", "王芳", "13900000001", "", ""}, {"C2", "李雷", "1390000000", "", ""},
                    {"C3", "韩梅", "", "", ""}});
        sql.on("exec PRO_HINT_GETENDDATE").rows(MemberFields, {{"C9", "赵强", "13900000009", "", ""}});
        sql.on("exec PRO_JXC_QTYWARN '-1',NULL,NULL")
            .rows({{"GOODSNAME", FieldType::WideString}}, {{"可乐"}, {"雪碧"}});
        sql.on("exec PRO_HINT_RESERVE").rows({{"NAME", FieldType::WideString}}, {{"周一洗车"}});
        // This call fails on purpose, to show that one failing page stays empty without stopping
        // the page after it.
        sql.on("exec [PRO_HINT_GETJCENDDATE]").error("no such procedure");
        sql.on("exec [PRO_HINT_GETSELFDEF4]").rows({{"NAME", FieldType::WideString}}, {{"年检"}, {"保险"}, {"保养"}});
        platform::SetMainWindow(&main);
    }
    void TearDown() override { platform::SetMainWindow(nullptr); }

    // Opens and shows a new form owned by the caller. Configuration entries and SQL answers must
    // be in place before the call, as the tests expect the form to reflect them as soon as it is
    // open.
    std::unique_ptr<TfrmF_Hint> open()
    {
        auto form = std::make_unique<TfrmF_Hint>();
        form->setReleasedByCaller(true); // the test frees it
        form->show();
        return form;
    }
    QString notHintDay() const
    {
        // The "?" default tells an entry that is absent from one stored empty, so comparing with
        // an empty text proves that the entry was cleared, not merely missing.
        return ReadIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"), QStringLiteral("?"));
    }

    // Members are destroyed in reverse order, so the main window goes first; TearDown has by then
    // withdrawn its pointer from the platform layer.
    DirectSession session;
    MessageRecorder boxes;
    DialTarget main;
};

} // namespace

TEST_F(HintTest, EachPageShowsTheRowsOfItsCall)
{
    auto form = open();
    const struct
    {
        const char *caption;
        int rows;
        const char *firstCell; // the first visible column of the first row
    } pages[] = {
        {"会员生日提醒", 3, "C1"},
        {"会员到期提醒", 1, "C9"},
        {"库存不足提醒", 2, "可乐"}, // shop "-1" (all shops) passed as '-1'
        {"预约信息提醒", 1, "周一洗车"},
        {"计次到期提醒", 0, ""}, // the call failed: an empty page, the others still filled
        {"自定义到期日期", 3, "年检"},
    };
    // An assertion, because the loop below indexes the tabs and grids up to 5 and must not run
    // with fewer pages.
    ASSERT_EQ(form->pgc1->count(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(pages[i].caption);
        EXPECT_EQ(form->pgc1->tabText(i), QString::fromUtf8(pages[i].caption));
        QTableView *table = form->grdHint[i]->table();
        EXPECT_EQ(table->model()->rowCount(), pages[i].rows);
        if (pages[i].rows > 0) {
            EXPECT_EQ(table->model()->index(0, 0).data().toString(), QString::fromUtf8(pages[i].firstCell));
        }
    }
    EXPECT_EQ(form->pgc1->currentIndex(), 0);
}

TEST_F(HintTest, DialAndSmsColumnsOfTheMemberPages)
{
    FormRecorder forms({QStringLiteral("TfrmF_SmsSend")});
    auto form = open();
    // The column numbers come from the first page but serve the second too, as both member pages
    // share one module and one field list.
    const int dial = FindGridColumn(form->grdHint[0], QStringLiteral("DAIL"));
    const int sms = FindGridColumn(form->grdHint[0], QStringLiteral("SMS"));
    const int name = FindGridColumn(form->grdHint[0], QStringLiteral("NAME"));
    ASSERT_GE(dial, 0);
    ASSERT_GE(sms, 0);
    const struct
    {
        const char *why;
        int page, row, column;
        QStringList calls;
        int smsForms;
        QString smsMobile;
    } rows[] = {
        {"dial a birthday", 0, 0, dial, {"13900000001/C1"}, 0, ""},
        {"dial an expiring member", 1, 0, dial, {"13900000009/C9"}, 0, ""},
        {"SMS to 11 digits", 0, 0, sms, {}, 1, "13900000001"},
        {"SMS to 10 digits does nothing", 0, 1, sms, {}, 0, ""},
        {"SMS without a mobile does nothing", 0, 2, sms, {}, 0, ""},
        {"another column does nothing", 0, 0, name, {}, 0, ""},
        {"the stock page has no actions", 2, 0, 0, {}, 0, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        main.calls.clear();
        forms.clear();
        // Params keeps its values between clicks, so without this an SmsMobile left by an earlier
        // row could satisfy a later one.
        Params->Clear();
        QTableView *table = form->grdHint[row.page]->table();
        form->pgc1->setCurrentIndex(row.page);
        const QModelIndex cell = table->model()->index(row.row, row.column);
        ASSERT_TRUE(cell.isValid());
        // The signal is emitted directly, with no mouse involved, so the page had to be made
        // current by hand above.
        emit table->clicked(cell);
        EXPECT_EQ(main.calls, row.calls);
        EXPECT_EQ(forms.count(QStringLiteral("TfrmF_SmsSend")), row.smsForms);
        if (row.smsForms) {
            EXPECT_EQ(Params->GetInteger(QStringLiteral("SmsFlag")), 1);
            EXPECT_EQ(Params->GetString(QStringLiteral("SmsMobile")), row.smsMobile);
        }
    }
}

TEST_F(HintTest, NotTodayIsWrittenWhenTickedAndClearedWhenNot)
{
    // Eight characters, the same shape as the "20200101" used below for an older day.
    const QString today = HintDayText(QDate::currentDate());
    EXPECT_EQ(today.size(), 8);
    {
        SCOPED_TRACE("ticked today before: shown ticked; closed unticked clears it");
        WriteIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"), today);
        auto form = open();
        EXPECT_TRUE(form->chkNotHintToday->isChecked());
        form->chkNotHintToday->setChecked(false);
        // This half closes through the exit button and the next through close(), so both ways out
        // are shown to store the tick. The block's end frees the form before the second one opens.
        form->btnExit->click();
        EXPECT_EQ(form->result(), mrCancel);
        EXPECT_EQ(notHintDay(), QString());
    }
    {
        SCOPED_TRACE("an older day shows unticked; ticked and closed writes today");
        WriteIniStr(
            ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"), QStringLiteral("20200101"));
        auto form = open();
        EXPECT_FALSE(form->chkNotHintToday->isChecked());
        form->chkNotHintToday->setChecked(true);
        form->close();
        EXPECT_EQ(notHintDay(), today);
    }
}

// The style of page 1 is saved for both member pages; page 2 takes it at the next opening.
TEST_F(HintTest, SavedStyleOfTheBirthdayPageServesBothMemberPages)
{
    auto form = open();
    controls::GridView *birthdays = form->grdHint[0];
    const int mobile = FindGridColumn(birthdays, QStringLiteral("MOBILE"));
    form->chkFit->setChecked(true);
    EXPECT_NE(birthdays->columnWidth(mobile), 100) << "fitted to its contents";
    // A width set by hand after the fitting gives the saved batch a number that can be recognised:
    // 177 must appear beside MOBILE.
    birthdays->setColumnWidth(mobile, 177);
    session.sql.clearTexts();
    form->btnSaveStyle->click();
    const QStringList texts = session.sql.plainTexts();
    // With no match, value(0) yields an empty text, so the assertion fails with the list of all
    // statements sent instead of indexing an empty list.
    const QString batch
        = texts.filter(QStringLiteral("delete from T_L_STYLE where mod='PRO_HINT_GETBIRTHDAY'")).value(0);
    ASSERT_FALSE(batch.isEmpty()) << texts.join('\n').toStdString();
    EXPECT_TRUE(batch.contains(QStringLiteral("'MOBILE','手机',177,")));
    EXPECT_TRUE(texts.contains(DictionaryFixture::StyleSQL(TfrmF_Hint::MemberModule)))
        << "the style cache is read again";
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the birthday
// page with its dial and SMS pictures is saved there.
TEST_F(HintTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    auto form = open();
    // Lets the event loop run so that the form is laid out and painted before it is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(SaveStackedShots({form->grab()}, target));
}
