/*
 * Checks the date periods of the flow list and the stored procedure call that the list is read
 * with. The period function is tested alone, with a given day as today. The form tests run against
 * a scripted SQL double: they change the filters, press the buttons and compare the exact text of
 * the calls sent. Statements are cleared between steps, so each comparison covers what the last
 * action caused.
 */
#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "dictionary/DDPackage.h"
#include "dictionary/SysSQL.h"
#include "foundation/AppVar.h"
#include "stock/F_T_L_FLOW.h"
#include "tests/support/DictionaryFixture.h"
#include "tests/support/FormRecorder.h"
#include "tests/support/ListFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;

namespace {

// Monday is the first day, so Sunday 8 March still belongs to the week that began on the 2nd. Last
// week is that Monday less seven days, 23 February, up to Sunday 1 March. A period without limit
// gives two null dates.
TEST(FlowPeriodTest, WeeksRunFromMondayToSunday)
{
    const QDate wednesday(2026, 3, 4);
    struct Case
    {
        const char *why;
        FlowPeriod period;
        QDate today, from, to;
    };
    const Case cases[] = {
        {"today", FlowPeriod::Today, wednesday, wednesday, wednesday},
        {"yesterday", FlowPeriod::Yesterday, wednesday, QDate(2026, 3, 3), QDate(2026, 3, 3)},
        {"this week on a Wednesday", FlowPeriod::ThisWeek, wednesday, QDate(2026, 3, 2), QDate(2026, 3, 8)},
        {"this week on its Sunday", FlowPeriod::ThisWeek, QDate(2026, 3, 8), QDate(2026, 3, 2), QDate(2026, 3, 8)},
        {"this week on its Monday", FlowPeriod::ThisWeek, QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2026, 3, 8)},
        {"last week, across a month end", FlowPeriod::LastWeek, wednesday, QDate(2026, 2, 23), QDate(2026, 3, 1)},
        {"no limit", FlowPeriod::Any, wednesday, QDate(), QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const FlowDates dates = FlowPeriodDates(c.period, c.today);
        EXPECT_EQ(dates.from, c.from);
        EXPECT_EQ(dates.to, c.to);
    }
}

QString flowCall(const QString &from = {}, const QString &to = {}, const QString &item = {})
{
    // The text has to match the form's statement to the letter, including the two spaces after the
    // procedure name. A missing date or item is sent as an empty string, and a quote in the item
    // must already be doubled by the caller.
    return QStringLiteral("exec PRO_GET_T_L_FLOW_LIST  '%1', '%2', '%3'").arg(from, to, item);
}

class FlowListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        DictionaryFixture::setDictionaryNames(AppInfo);
        ListFixture::load(sql);
        ListFixture::answerRows(sql, 3);
        // The procedure's catalogue row and its parameter list are scripted before
        // LoadSysSQLCatalog runs further down, so that the catalogue can be filled from them.
        sql.on("select * from VIW_TBL_SYS_SQL")
            .rows({{"CODE", FieldType::String}, {"SQLTYPE", FieldType::String}, {"TVPF", FieldType::String}},
                {{"PRO_GET_T_L_FLOW_LIST", "P", ""}});
        sql.on("EXEC PRO_SYS_GetProcInfo 'PRO_GET_T_L_FLOW_LIST'")
            .rows({{"参数名", FieldType::WideString}, {"参数类型", FieldType::WideString}},
                {{"@BEGINDATE", "nvarchar"}, {"@ENDDATE", "nvarchar"}, {"@T_L_FLOWTYPE_ID", "nvarchar"}});
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        LoadDDMod();
        QString error;
        ASSERT_TRUE(LoadSysSQLCatalog(error));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("0007"));
        // Forgets the statements of the setup, so the tests see what the form itself sends.
        sql.clearTexts();
    }
    // The QPointer turns null if the form has already been destroyed, and deleting null does
    // nothing.
    void TearDown() override { delete form.data(); }

    void open()
    {
        // Any module of the dictionary will do: the flow list reads only its columns.
        Params->Insert(QStringLiteral("ModName"), ListFixture::Module);
        form = new TfrmF_T_L_FLOW;
        form->setReleasedByCaller(true);
        form->resize(1000, 600);
        form->show();
    }
    // The filter is case sensitive and matches the start of the call, so the setup's EXEC of
    // PRO_SYS_GetProcInfo, which also names this procedure, would not be counted.
    QStringList calls() const { return sql.plainTexts().filter(QStringLiteral("exec PRO_GET_T_L_FLOW_LIST")); }
    void choose(const char *period) { form->cbxDate->setCurrentText(QString::fromUtf8(period)); }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmF_T_L_FLOW> form;
};

TEST_F(FlowListTest, OpensOverEveryDateAndItemFromTheProcedureOnly)
{
    open();
    EXPECT_EQ(form->cbxDate->currentText(), QStringLiteral("不限"));
    EXPECT_TRUE(form->edtFrom->isNull());
    EXPECT_TRUE(form->edtTo->isNull());
    EXPECT_FALSE(form->edtFrom->isEnabled());
    // Opening reads the list once, with all three arguments empty.
    EXPECT_EQ(calls(), QStringList({flowCall()}));
    EXPECT_TRUE(sql.plainTexts().filter(QStringLiteral("from VIW_T_L_EMPLOY")).isEmpty())
        << "the generic list's own select is not run";
    EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("edtNAME"))) << "no dictionary find fields";
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FlowListTest, PeriodsFillTheDatesAndOnlyTheSearchReloads)
{
    open();
    sql.clearTexts();
    choose("本周");
    const FlowDates week = FlowPeriodDates(FlowPeriod::ThisWeek, QDate::currentDate());
    EXPECT_EQ(form->edtFrom->date(), week.from);
    EXPECT_EQ(form->edtTo->date(), week.to);
    EXPECT_FALSE(form->edtTo->isEnabled()) << "the dates are typed only for a chosen period";
    EXPECT_TRUE(calls().isEmpty()) << "a period change alone does not reload";

    choose("自定义日期");
    EXPECT_TRUE(form->edtFrom->isEnabled());
    EXPECT_EQ(form->edtFrom->date(), week.from) << "the chosen period starts from the dates shown";
    // Only the start date is typed. The end date stays at the Sunday taken over from the week,
    // which is why the expected call mixes 2026-02-01 with week.to.
    form->edtFrom->setValue(QDate(2026, 2, 1));
    // The first text is for display and the second is the key. The key goes into the call, with
    // its quote doubled: F'1 becomes F''1.
    form->edtT_L_FLOWTYPE_ID->setChoice(QStringLiteral("房租"), QStringLiteral("F'1"));
    form->btnFind->click();
    EXPECT_EQ(calls(), QStringList({flowCall("2026-02-01", week.to.toString(Qt::ISODate), "F''1")}));

    sql.clearTexts();
    choose("不限");
    EXPECT_TRUE(form->edtFrom->isNull());
    form->edtT_L_FLOWTYPE_ID->clearValue();
    form->btnFind->click();
    EXPECT_EQ(calls(), QStringList({flowCall()})) << "a cleared item lists every item again";
}

TEST_F(FlowListTest, FailedReadSaysSo)
{
    // Scripted before open() because the form reads the list while opening. The server's own text
    // stays out of the message box.
    sql.on(flowCall()).error(QStringLiteral("找不到存储过程"));
    open();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("错误"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("数据读取失败，请联系管理员！"));
}

TEST_F(FlowListTest, NewAndEditReloadWhateverTheEditFormAnswers)
{
    FormRecorder forms({QStringLiteral("TfrmBaseEdit")});
    open();
    // Drops the read made on opening, so the two calls expected below belong to the two clicks.
    sql.clearTexts();
    form->btnNew->click();
    form->btnEdit->click();
    EXPECT_EQ(forms.opened(), QStringList({QStringLiteral("TfrmBaseEdit"), QStringLiteral("TfrmBaseEdit")}));
    EXPECT_EQ(calls(), QStringList({flowCall(), flowCall()})) << "one read after each, no more";

    // Without the right nothing opens and nothing is read.
    sql.on(QStringLiteral("select * from T_L_PRI where PRI='T_L_EMPLOY_NEW'"))
        .rows({{"PRI", FieldType::String}}, {{QStringLiteral("T_L_EMPLOY_NEW")}});
    // A row found in T_L_PRI means that the right is withheld, not granted. Clearing here keeps
    // the reads of the two earlier clicks out of the last check.
    sql.clearTexts();
    form->btnNew->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("您无权限执行此操作！"));
    EXPECT_TRUE(calls().isEmpty());
}

} // namespace
