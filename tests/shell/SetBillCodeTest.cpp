/*
 * Tests the dialog that edits the numbering rule of each bill module: prefix, date part,
 * separator, digit count and suffix. The fixture scripts one module with a stored rule and one
 * without, then a test opens the form, works its controls and compares the preview label or the
 * statements sent. Saving reads the rule again and then updates or inserts, so tests change the
 * scripted answer between opening and saving to reach the failure paths. Dates are taken from the
 * current day, as the preview uses it.
 */
#include "shell/F_SetBillCode.h"

#include "foundation/AppVar.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;

namespace {

const QString ModuleSelect
    = QStringLiteral("select [MOD],LBL from T_S_MOD where (BASE='BILL' or MOD='T_L_GOODS') ORDER BY SEQ");
const QList<platform::FieldDef> RuleFields
    = {{"MOD", FieldType::String}, {"HEAD", FieldType::String}, {"DAYSEQ", FieldType::Integer},
        {"SPACEBAR", FieldType::Integer}, {"SEQNUM", FieldType::Integer}, {"BUTTOM", FieldType::String}};

// The module is put into the literal as it is, so this helper suits plain names such as T_B_IN.
QString ruleSelect(const char *module)
{
    return QStringLiteral("select * from T_F_BILLCODE where [MOD]='%1'").arg(QLatin1String(module));
}

QString month()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMM"));
}

QString day()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

class SetBillCodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global objects must exist first, because SQLConn and AppInfo are used right after.
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        // The form takes the name of its module table from this entry; the last test puts a bad
        // name here.
        AppInfo->Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_S_MOD"));
        sql.on(ModuleSelect)
            .rows({{"MOD", FieldType::String}, {"LBL", FieldType::WideString}},
                {{"T_B_IN", "入库单"}, {"T_L_GOODS", "商品资料"}});
        // DAYSEQ 1 shows as monthly numbering (rdb2), SPACEBAR 1 as the separator and SEQNUM 4 as
        // four digits.
        sql.on(ruleSelect("T_B_IN")).rows(RuleFields, {{"T_B_IN", "RK", 1, 1, 4, ""}});
        // An empty result, not an error: this module has no rule yet, which leads to blank
        // controls and to an insert on saving.
        sql.on(ruleSelect("T_L_GOODS")).rows(RuleFields, {});
        sql.columns("T_F_BILLCODE", {"MOD", "HEAD", "DAYSEQ", "SPACEBAR", "SEQNUM", "BUTTOM"});
    }
    // Runs before the fixture's members are destroyed, so the form goes while the SQL double and
    // the recorder still exist. Deleting a null pointer is harmless if a test never opened it.
    void TearDown() override { delete form; }

    void open()
    {
        form = new TfrmF_SetBillCode;
        // The test owns the form: it reads result() after a save and deletes the form itself, so
        // closing must not release it.
        form->setReleasedByCaller(true);
        form->show();
    }
    QString preview() const { return form->lblBillCode->text(); }
    // Picks the statements that change the rule table by leaving out those that start with select.
    // They are trimmed so that callers can test how they begin.
    QStringList writes() const
    {
        QStringList out;
        for (const QString &t : sql.plainTexts())
            if (!t.startsWith(QLatin1String("select")) && t.contains(QLatin1String("T_F_BILLCODE")))
                out << t.trimmed();
        return out;
    }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    // A QPointer turns null when the form is deleted, so a test can delete it midway and TearDown
    // does not delete it twice.
    QPointer<TfrmF_SetBillCode> form;
};

} // namespace

TEST_F(SetBillCodeTest, ShowsTheFirstModulesRuleAndItsFirstNumber)
{
    open();
    EXPECT_EQ(form->cbx1->count(), 2);
    EXPECT_EQ(form->cbx1->currentText(), QStringLiteral("入库单"));
    EXPECT_EQ(form->edtHead->text(), QStringLiteral("RK"));
    EXPECT_TRUE(form->rdb2->isChecked());
    EXPECT_TRUE(form->chk1->isChecked());
    EXPECT_EQ(form->edt2->value(), 4);
    // The prefix RK, the year and month, the separator and the number 1 padded to four digits, for
    // example RK202603-0001 in March 2026.
    EXPECT_EQ(preview(), QStringLiteral("RK") + month() + QStringLiteral("-0001"));
}

TEST_F(SetBillCodeTest, PreviewFollowsEveryControl)
{
    struct Case
    {
        const char *why;
        const char *head;
        bool daily;
        bool separator;
        int digits;
        const char *suffix;
        QString expected;
    };
    // The digit count is a minimum width for the number 1: 3 gives 001, while 1 and 0 both give a
    // plain 1. The separator stands between date and number, and the suffix comes last.
    const Case cases[] = {
        {"monthly with separator", "RK", false, true, 4, "", "RK" + month() + "-0001"},
        {"daily without separator", "XS", true, false, 3, "", "XS" + day() + "001"},
        {"one digit is the 1 alone", "RK", false, false, 1, "", "RK" + month() + "1"},
        {"no digits still shows the 1", "RK", false, false, 0, "", "RK" + month() + "1"},
        {"eight digits at most", "P", true, true, 8, "", "P" + day() + "-00000001"},
        {"suffix ends the number", "RK", true, false, 2, "/A", "RK" + day() + "01/A"},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Controls are set one after another on the same form, so each case has to set all five; a
        // value left out would carry over from the case before.
        form->edtHead->setText(QString::fromUtf8(c.head));
        (c.daily ? form->rdb1 : form->rdb2)->setChecked(true);
        form->chk1->setChecked(c.separator);
        form->edt2->setValue(c.digits);
        form->edtButtom->setText(QString::fromUtf8(c.suffix));
        EXPECT_EQ(preview(), c.expected);
    }
    // The spin box limits its value to 8, so the 9 does not stay.
    form->edt2->setValue(9);
    EXPECT_EQ(form->edt2->value(), 8);
}

TEST_F(SetBillCodeTest, ModuleWithoutRowStartsBlankAndFailedReadResets)
{
    open();
    // The second module has no stored rule: the daily button is chosen, the separator is off and
    // the digit count is 0.
    form->cbx1->setCurrentIndex(1);
    EXPECT_EQ(form->edtHead->text(), QString());
    EXPECT_TRUE(form->rdb1->isChecked());
    EXPECT_FALSE(form->chk1->isChecked());
    EXPECT_EQ(form->edt2->value(), 0);

    // Replaces the answer given at opening, so going back to the first module makes the read fail.
    sql.on(ruleSelect("T_B_IN")).error(QStringLiteral("超时已过期"));
    form->cbx1->setCurrentIndex(0);
    EXPECT_EQ(form->edtHead->text(), QString());
    EXPECT_EQ(form->edtButtom->text(), QString());
    EXPECT_TRUE(form->rdb1->isChecked());
    EXPECT_FALSE(form->chk1->isChecked());
    // A failed read resets to four digits, unlike the 0 of a module without a row, so the preview
    // is the day followed by 0001.
    EXPECT_EQ(form->edt2->value(), 4);
    EXPECT_EQ(preview(), day() + QStringLiteral("0001"));
}

TEST_F(SetBillCodeTest, BlankPrefixIsRefusedEvenWithASuffix)
{
    open();
    // Spaces alone count as blank, and the suffix X does not make up for the missing prefix.
    form->edtHead->setText(QStringLiteral("   "));
    form->edtButtom->setText(QStringLiteral("X"));
    sql.clearTexts();
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(boxes.last().text, QStringLiteral("单号前缀不允许为空！"));
    // The check has to come before the database is touched, so not even the rule is read.
    EXPECT_TRUE(sql.plainTexts().isEmpty());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SetBillCodeTest, SaveUpdatesAnExistingRuleAndInsertsANewOne)
{
    open();
    form->edtHead->setText(QStringLiteral("R'K"));
    form->rdb1->setChecked(true);
    form->edt2->setValue(5);
    // The rule query returns a row for T_B_IN, so this save must be an update.
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(form->result(), mrOk);
    ASSERT_EQ(writes().size(), 1);
    const QString update = writes().first();
    EXPECT_TRUE(update.startsWith(QLatin1String("update T_F_BILLCODE"))) << update.toStdString();
    // The quote in the prefix R'K has to be doubled inside the SQL literal.
    EXPECT_TRUE(update.contains(QLatin1String("'R''K'"))) << update.toStdString();
    EXPECT_TRUE(update.contains(QLatin1String("'T_B_IN'")));

    // The first save ended this form. A new one is opened for the insert, and the old statements
    // and messages are cleared so that the counts start from zero.
    delete form;
    sql.clearTexts();
    boxes.clear();
    open();
    form->cbx1->setCurrentIndex(1);
    form->edtHead->setText(QStringLiteral("SP"));
    form->edt2->setValue(6);
    // No row was found for T_L_GOODS, so the same button now has to insert.
    form->btnOKClick();
    ASSERT_EQ(writes().size(), 1);
    const QString insert = writes().first();
    EXPECT_TRUE(insert.startsWith(QLatin1String("Insert into T_F_BILLCODE"))) << insert.toStdString();
    for (const char *value : {"'SP'", "'T_L_GOODS'", "6"})
        EXPECT_TRUE(insert.contains(QLatin1String(value))) << value;
}

TEST_F(SetBillCodeTest, FailuresAreNamedAndTheDialogStays)
{
    open();
    // Set after the form has opened, so it is the read made by the save that fails. The message
    // names the table and passes on the reason.
    sql.on(ruleSelect("T_B_IN")).error(QStringLiteral("超时已过期"));
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("打开表:T_F_BILLCODE失败，原因是：超时已过期"));

    sql.on(ruleSelect("T_B_IN")).rows(RuleFields, {{"T_B_IN", "RK", 1, 1, 4, ""}});
    // The update text depends on the controls, so it is matched by its beginning. The rule read
    // must work again first, or the save would stop before the update.
    sql.onPattern(QStringLiteral("^\\s*update T_F_BILLCODE")).error(QStringLiteral("违反了 UNIQUE KEY 约束"));
    boxes.clear();
    form->edtHead->setText(QStringLiteral("RK2"));
    form->btnOKClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("保存失败，请联系管理员！"));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SetBillCodeTest, UncheckedModuleTableSendsNothingAndSaveDoesNothing)
{
    // The text after the semicolon makes this an unacceptable table name, so the module query must
    // not be sent and the list stays empty.
    AppInfo->Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_S_MOD;drop"));
    open();
    EXPECT_EQ(form->cbx1->count(), 0);
    // With a prefix filled in, the blank prefix warning cannot be what stops the save; having no
    // module does, without a message.
    form->edtHead->setText(QStringLiteral("RK"));
    form->btnOKClick();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(sql.plainTexts().isEmpty()) << sql.plainTexts().join('\n').toStdString();
}
