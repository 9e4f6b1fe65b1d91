/*
 * Plays whole settings tasks in the signed-in main window, from a click on an action through the
 * modal dialog to the statements sent and the values the program holds afterwards. Each case
 * scripts its SQL answers first and then calls start(), because the window is built from them. The
 * work inside the dialog is queued with RunOnNextModal before the action is triggered, since the
 * trigger returns only after the dialog has closed. The checks then read the double's record,
 * AccOpt, Params or the ini file.
 */
#include "shell/F_Corp.h"
#include "shell/F_Hint.h"
#include "shell/F_SysSet.h"

#include "controls/GridView.h"
#include "foundation/Config.h"
#include "foundation/SqlText.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/MenuSql.h"
#include "tests/support/OptionSql.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using platform::FieldType;

namespace {

// Adds menu rows, option tables and dictionary answers to the signed-in base. It does not call
// start(), so that a case can still add answers of its own.
class SettingsScenario : public SignedInMain
{
protected:
    void SetUp() override
    {
        SignedInMain::SetUp();
        // One parent row and two entries below it that name "SYS" as their PARENT. The CODE ends
        // up in the name of the action: "SYSSET" gives btnSYSSET, which the cases look up.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"SYS", "系统管理", 1, "", 1, "", "", "", 1},
                {"SYSSET", "系统设置", 2, "SYS", 2, "MODAL", "TfrmF_SysSet", "T_F_ACCOPT", 0},
                {"CORP", "公司资料设置", 2, "SYS", 3, "MODAL", "TfrmF_Corp", "T_F_CORP", 0}});
        sql.columns("T_F_ACCOPT", {"NAME", "VALUE"});
        sql.columns("T_F_CORP", {"NAME", "VALUE"});
        sql.on(QStringLiteral("select * from T_F_ACCOPT")).rows(OptionFields, {{"ShowBar", "0"}});
        DictionaryFixture::answerModule(sql, QStringLiteral("T_L_CLIENT"), {{"ID", "编号"}, {"MOBILE", "手机"}});
    }
};

} // namespace

// The administrator opens 系统设置 from its menu row, switches the quick bar on and saves:
// the options go in one transaction, the main window reloads them and shows the bar.
TEST_F(SettingsScenario, SystemSettingsFromTheMenuReachTheMainWindow)
{
    start();
    ASSERT_TRUE(main->findChild<QAction *>(QStringLiteral("btnSYSSET")));
    EXPECT_FALSE(AccOpt->GetInteger(QStringLiteral("ShowBar")) == 1);
    // From now on the table holds what the dialog wrote.
    sql.on(QStringLiteral("select * from T_F_ACCOPT")).rows(OptionFields, {{"ShowBar", "1"}});
    // The newest answer is used first and serves one read. The dialog therefore loads "0", and
    // reads after that fall back to the "1" of the line above.
    sql.on(QStringLiteral("select * from T_F_ACCOPT")).rows(OptionFields, {{"ShowBar", "0"}}).times(1);
    // Copied out of the dialog for the check after it has closed. It stays empty, and fails that
    // check, if the callback stops early or never runs.
    QString table;
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_SysSet *>(dialog);
        ASSERT_TRUE(form);
        table = form->TableName;
        form->findChild<QCheckBox *>(QStringLiteral("chkShowBar"))->setChecked(true);
        form->btnOK->click();
    });
    main->findChild<QAction *>(QStringLiteral("btnSYSSET"))->trigger();
    EXPECT_EQ(table, "T_F_ACCOPT");
    const QStringList texts = sql.plainTexts();
    // Anchored at both ends, so a single text must hold the whole transaction with the ShowBar
    // change inside it. With no match the index is -1, and the assertion stops the test before
    // texts[saved] is read.
    const int saved = int(texts.indexOf(QRegularExpression("^SET XACT_ABORT ON; BEGIN TRAN;.*'ShowBar'.*COMMIT$")));
    ASSERT_GE(saved, 0) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[saved].contains("update T_F_ACCOPT set VALUE = '1' where NAME = 'ShowBar'"));
    // The options are also read before the save, so the last read is the one that must come after
    // it.
    EXPECT_GT(texts.lastIndexOf(QStringLiteral("select * from T_F_ACCOPT")), saved) << "the main window reloads";
    EXPECT_EQ(AccOpt->GetInteger(QStringLiteral("ShowBar")), 1);
    EXPECT_EQ(boxes.last().text, "数据保存成功！");
}

TEST_F(SettingsScenario, CompanyDetailsFromTheMenu)
{
    // The table holds a row for Name but none for PHONE. That is why the save below inserts the
    // phone number, where the ShowBar case, whose row exists, updates.
    sql.on(QStringLiteral("select * from T_F_CORP")).rows(OptionFields, {{"Name", "星光洗车"}});
    start();
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_Corp *>(dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->findChild<QLineEdit *>(QStringLiteral("edtName"))->text(), "星光洗车");
        form->findChild<QLineEdit *>(QStringLiteral("edtPHONE"))->setText(QStringLiteral("0571-8888"));
        form->btnOK->click();
    });
    main->findChild<QAction *>(QStringLiteral("btnCORP"))->trigger();
    EXPECT_TRUE(sent(QStringLiteral("Insert into T_F_CORP(NAME,VALUE) values('PHONE','0571-8888')")));
    // 1 is the result of OK.
    EXPECT_EQ(Params->GetInteger(QStringLiteral("ModalResult")), 1);
}

// 今日提醒 opens the reminders on the day's rows; ticking 今日不再提醒 keeps the
// automatic pop-up away for the rest of the day.
TEST_F(SettingsScenario, TodaysRemindersFromTheButton)
{
    DictionaryFixture::answerModule(
        sql, TfrmF_Hint::MemberModule, {{"ID", "编号"}, {"NAME", "姓名"}, {"MOBILE", "手机"}});
    sql.on(QStringLiteral("exec PRO_HINT_GETBIRTHDAY"))
        .rows({{"ID", FieldType::WideString}, {"NAME", FieldType::WideString}, {"MOBILE", FieldType::WideString}},
            {{"C1", "王芳", "13900000001"}});
    start();
    // Starts at -1 so that a callback that never ran cannot pass for an empty grid.
    int birthdays = -1;
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = qobject_cast<TfrmF_Hint *>(dialog);
        ASSERT_TRUE(form);
        // Counted while the dialog is open, because its grid may be gone after the trigger
        // returns.
        birthdays = form->grdHint[0]->table()->model()->rowCount();
        form->chkNotHintToday->setChecked(true);
        form->btnExit->click();
    });
    main->findChild<QAction *>(QStringLiteral("btnTodayHint"))->trigger();
    EXPECT_EQ(birthdays, 1);
    EXPECT_TRUE(sent(QStringLiteral("exec PRO_JXC_QTYWARN 'S1',NULL,NULL")));
    // Reads the ini file itself: the day is kept there as text and must equal today's text from
    // the same helper.
    EXPECT_EQ(ReadIniStr(ConfigFileName, QStringLiteral("Version"), QStringLiteral("NotHintDay"), QString()),
        HintDayText(QDate::currentDate()));
}
