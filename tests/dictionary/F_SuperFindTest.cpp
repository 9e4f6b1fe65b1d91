/*
 * Checks the customer search dialog, which turns filled editors into an SQL fragment that starts
 * with " and " and can be appended to a where clause. Searching leaves the fragment in Params
 * under SuperSQL and closes the form with mrOk; a saved search puts its stored fragment there
 * instead. The other tests follow a saved search from its naming in a second dialog to its
 * deletion. The birthday condition is also worked out by a small evaluator, which shows that the
 * generated text selects the right days and not merely that it has the expected wording.
 */
#include "dictionary/F_SuperFind.h"

#include "controls/DateEdit.h"
#include "controls/GridView.h"
#include "controls/NumberEdit.h"
#include "dictionary/F_SaveFilter.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "platform/FormRegistry.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"
#include "tests/support/TypeText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

using platform::FieldType;
using platform::Value;

namespace {

// Serves both as the scripted question and as the expected statement. The user in it must agree
// with the UserID that SetUp inserts.
const char *const kSaved = "select * from T_L_SUPERFIND where CREATEUSER='0007'";

class F_SuperFindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        AppInfo->Insert("UserID", "0007");
        const QList<platform::FieldDef> coded
            = {{"ID", FieldType::WideString, 36}, {"NAME", FieldType::WideString, 50}};
        // Each coded list has one row, which the tests pick at combo index 1; index 0 comes before
        // the coded entries.
        sql.on("select ID,NAME from T_L_SHOP").rows(coded, {{"S1", "总店"}});
        sql.on("select ID,NAME from T_L_CLIENTTYPE").rows(coded, {{"T1", "普通"}});
        sql.on("select ID,NAME from T_L_CLIENTLEVEL").rows(coded, {{"L1", "金卡"}});
        // QUERYSQL holds a finished fragment with its leading " and ", in the same form that
        // GetSQL returns.
        sql.on(kSaved).rows(
            {{"ID", FieldType::WideString, 36}, {"NAME", FieldType::WideString, 50}, {"QUERYSQL", FieldType::Memo, 0},
                {"CREATEUSER", FieldType::WideString, 10}, {"CREATEDATE", FieldType::DateTime, 0}},
            {{"F1", "金卡女士", " and SEX='女'", "0007", QDateTime(QDate(2026, 12, 1), QTime(9, 0))}});
    }

    TempProgramDir home;
    SqlDouble sql;
    MessageRecorder boxes;
};

// Evaluates the birthday window as the database would on a given day: the clock's and the
// birthday's month-and-day numbers are put in, and the remaining comparisons (numbers,
// <=, >=, <, >, between .. and .., and, or, brackets) are worked out here.
class WindowEvaluator
{
public:
    // days must equal the number typed into the form. The DATEADD text is replaced literally, so
    // with another number it would stay in the condition unevaluated.
    static bool matches(QString condition, QDate today, QDate birthday, int days)
    {
        // Month times 100 plus day makes days of a year comparable as numbers: 28 December is
        // 1228, 2 January is 102.
        auto mmdd = [](QDate d) { return QString::number(d.month() * 100 + d.day()); };
        condition.replace(
            QStringLiteral("(MONTH(DATEADD(day,%1,GETDATE()))*100+DAY(DATEADD(day,%1,GETDATE())))").arg(days),
            mmdd(today.addDays(days)));
        condition.replace("(MONTH(GETDATE())*100+DAY(GETDATE()))", mmdd(today));
        condition.replace("(MONTH(BIRTHDAY)*100+DAY(BIRTHDAY))", mmdd(birthday));
        WindowEvaluator e(condition);
        const bool result = e.disjunction();
        // Tokens left over mean that parsing stopped early and the result covers just part of the
        // condition.
        EXPECT_TRUE(e.m_pos >= e.m_tokens.size()) << condition.toStdString();
        return result;
    }

private:
    explicit WindowEvaluator(const QString &text)
    {
        // Alternatives are tried from left to right, so <= and >= have to stand before < and >;
        // otherwise "<=" would be read as "<". Characters that fit no alternative, such as spaces,
        // are skipped.
        static const QRegularExpression token("\\d+|<=|>=|<|>|\\(|\\)|[a-z]+");
        for (auto it = token.globalMatch(text); it.hasNext();)
            m_tokens << it.next().captured();
    }
    // Past the end both peek and take give an empty string, which matches no operator, so the
    // loops stop without a range check of their own.
    QString peek() const { return m_pos < m_tokens.size() ? m_tokens[m_pos] : QString(); }
    QString take() { return m_pos < m_tokens.size() ? m_tokens[m_pos++] : QString(); }
    // The three parsing methods call each other by precedence: "or" binds weakest, then "and",
    // then a comparison or a bracket, which starts again at "or".
    bool disjunction()
    {
        bool v = conjunction();
        // The right side is parsed before v is looked at. Written as v || conjunction(), a true v
        // would skip the parsing and leave its tokens unread.
        while (peek() == "or")
            v = (take(), conjunction()) || v;
        return v;
    }
    bool conjunction()
    {
        bool v = primary();
        while (peek() == "and")
            v = (take(), primary()) && v;
        return v;
    }
    bool primary()
    {
        if (peek() == "(") {
            take();
            const bool v = disjunction();
            EXPECT_EQ(take(), ")");
            return v;
        }
        const int a = take().toInt();
        const QString op = take();
        // The "and" between the two bounds is taken here, so conjunction does not mistake it for a
        // logical one.
        if (op == "between") {
            const int low = take().toInt();
            EXPECT_EQ(take(), "and");
            const int high = take().toInt();
            return a >= low && a <= high;
        }
        const int b = take().toInt();
        return op == "<=" ? a <= b : op == ">=" ? a >= b : op == "<" ? a < b : a > b;
    }
    QStringList m_tokens;
    qsizetype m_pos = 0;
};

} // namespace

// Each row fills one editor of a fresh form: the fragment must be exactly this.
TEST_F(F_SuperFindTest, OneFilledEditorGivesItsFragment)
{
    using F = TfrmF_SuperFind;
    // The helpers take pointers to members, so a table row can name an editor without a form. The
    // returned lambda runs later, in the loop, and therefore copies what it needs.
    auto number
        = [](controls::NumberEdit *F::*edit, double v) { return [edit, v](F &f) { (f.*edit)->setValue(Value(v)); }; };
    auto date
        = [](controls::DateEdit *F::*edit, QDate d) { return [edit, d](F &f) { (f.*edit)->setValue(Value(d)); }; };
    auto pick
        = [](QComboBox *F::*combo, int index) { return [combo, index](F &f) { (f.*combo)->setCurrentIndex(index); }; };
    struct Case
    {
        const char *why;
        std::function<void(F &)> fill;
        const char *fragment;
    };
    // Upper limits are the delicate rows. Age up to 30 becomes a birthday later than 31 years ago,
    // since a person stays 30 until the day before turning 31. A last call up to 2026-12-31
    // becomes "<'2027-01-01'", which keeps calls made at any hour of that day.
    const QList<Case> cases = {
        {"nothing filled: every member", [](F &) {}, ""},
        {"card number, quotes doubled", [](F &f) { f.edtCODE->setText("0'1"); }, " and CODE like '%0''1%'"},
        {"blank text is no condition", [](F &f) { f.edtNAME->setText("  "); }, ""},
        {"type code", pick(&F::cbxTYPE, 1), " and T_L_CLIENTTYPE_ID='T1'"},
        {"level code", pick(&F::cbxLEVEL, 1), " and T_L_CLIENTLEVEL_ID='L1'"},
        {"sex", pick(&F::cbxSEX, 2), " and SEX='女'"},
        {"age from, in whole years", number(&F::edtAGE1, 18),
            " and BIRTHDAY<=DATEADD(year,-18,CAST(GETDATE() AS DATE))"},
        {"age to: until the day before the next birthday", number(&F::edtAGE2, 30),
            " and BIRTHDAY>DATEADD(year,-31,CAST(GETDATE() AS DATE))"},
        {"shop code", pick(&F::cbxT_L_SHOP, 1), " and T_L_SHOP_ID='S1'"},
        {"birthday within 5 days, across the year's end", number(&F::edtBIRTHDAY, 5),
            " and BIRTHDAY IS NOT NULL and "
            "(((MONTH(GETDATE())*100+DAY(GETDATE()))<=(MONTH(DATEADD(day,5,GETDATE()))*100+"
            "DAY(DATEADD(day,5,GETDATE()))) and (MONTH(BIRTHDAY)*100+DAY(BIRTHDAY)) between "
            "(MONTH(GETDATE())*100+DAY(GETDATE())) and "
            "(MONTH(DATEADD(day,5,GETDATE()))*100+DAY(DATEADD(day,5,GETDATE())))"
            ") or "
            "((MONTH(GETDATE())*100+DAY(GETDATE()))>(MONTH(DATEADD(day,5,GETDATE()))*100+DAY(DATEADD(day,5,GETDATE())))"
            " and ((MONTH(BIRTHDAY)*100+DAY(BIRTHDAY))>=(MONTH(GETDATE())*100+DAY(GETDATE())) or "
            "(MONTH(BIRTHDAY)*100+DAY(BIRTHDAY))<=(MONTH(DATEADD(day,5,GETDATE()))*100+DAY(DATEADD(day,5,GETDATE())))))"
            ")"},
        {"mobile", [](F &f) { f.edtMOBILE->setText("139"); }, " and MOBILE like '%139%'"},
        {"expired: the end date is before today", pick(&F::cbxEND, 1), " and datediff(d,enddate,getdate())>0"},
        {"not expired: today's end date too", pick(&F::cbxEND, 2),
            " and (enddate IS NULL or datediff(d,enddate,getdate())<=0)"},
        {"returned card", pick(&F::cbxBACK, 1), " and isnull(BBACK,0)=1"},
        {"not stopped", pick(&F::cbxSTOP, 2), " and isnull(ISSTOP,0)=0"},
        {"last call up to and with the to-date", date(&F::edtLASTLINKTIME2, QDate(2026, 12, 31)),
            " and LASTLINKTIME<'2027-01-01'"},
        {"last purchase from", date(&F::edtLASTCOST1, QDate(2026, 3, 5)), " and LASTCOST>='2026-03-05'"},
        {"registered until", date(&F::edtCREATEDATE2, QDate(2026, 3, 5)),
            " and DATEADD(DAY,-1,CREATEDATE)<='2026-03-05'"},
        {"balance from", number(&F::edtAMT1, 100), " and AMT>=100"},
        {"points to, negative allowed", number(&F::edtJF2, -5), " and JF<=-5"},
        {"purchase count", number(&F::edtCOSTTIME1, 3), " and COSTTIMES>=3"},
        {"purchase amount", number(&F::edtCOSTAMT2, 5000), " and COSTAMT<=5000"},
        {"expiring within 30 days, today included", number(&F::edtENDDATE, 30),
            " and datediff(d,getdate(),enddate) between 0 and 30"},
        {"no purchase for 90 days", number(&F::edtNOCOST, 90),
            " and datediff(d,ISNULL(LASTCOST,CREATEDATE),getdate())>=90"},
    };
    F form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // All rows share one form, so Clear has to empty each editor; a value left behind would
        // add its condition to the next row's fragment.
        form.Clear();
        c.fill(form);
        EXPECT_EQ(form.GetSQL(), QString::fromUtf8(c.fragment));
    }
    form.Clear();
    form.edtNAME->setText("王");
    form.cbxSEX->setCurrentIndex(1);
    EXPECT_EQ(form.GetSQL(), " and NAME like '%王%' and SEX='男'") << "several conditions in their order";
    form.btnReset->click();
    EXPECT_EQ(form.GetSQL(), "");
}

TEST_F(F_SuperFindTest, SearchSavedSearchAndOnlyTheUsersOwn)
{
    TfrmF_SuperFind form;
    EXPECT_TRUE(sql.plainTexts().contains(kSaved)) << "only the user's own searches are asked for";
    ASSERT_EQ(form.pData->qry->recordCount(), 1);
    // No editor is filled and no row is picked by the test, so the fragment comes from the one
    // saved search.
    form.btnFindClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(Params->GetString("SuperSQL"), " and SEX='女'");

    TfrmF_SuperFind byDoubleClick;
    QTableView *table = byDoubleClick.grdFilter->table();
    // Emptied because the first form left the same text here, which would hide a double click that
    // does nothing.
    Params->Insert("SuperSQL", "");
    // The signal is sent directly, so the form need not be shown or hit with a real mouse
    // position.
    Q_EMIT table->doubleClicked(table->model()->index(0, 0));
    EXPECT_EQ(Params->GetString("SuperSQL"), " and SEX='女'");
    EXPECT_EQ(byDoubleClick.result(), mrOk);

    TfrmF_SuperFind again;
    again.edtCODE->setText("88");
    again.btnReadCardClick();
    EXPECT_EQ(Params->GetString("SuperSQL"), " and CODE like '%88%'");
}

TEST_F(F_SuperFindTest, SearchAndSaveStoresTheNameIntact)
{
    platform::RegisterFormClass<TfrmF_SaveFilter>(QStringLiteral("TfrmF_SaveFilter"));
    TfrmF_SuperFind form;
    form.edtNAME->setText("O'Neil");
    // Set up before btnOKClick, because that call blocks in the naming dialog until this function
    // has closed it.
    RunOnNextModal([](QWidget *d) {
        auto *name = d->findChild<QLineEdit *>("edtName");
        d->findChild<QPushButton *>("btnOK")->click();
        EXPECT_TRUE(d->isVisible()) << "a blank name keeps the dialog open";
        TypeText(name, "张's 搜索");
        d->findChild<QPushButton *>("btnOK")->click();
    });
    sql.clearTexts();
    form.btnOKClick();
    // value(0) gives an empty entry when no box was shown, so the check fails instead of reading
    // past the list.
    EXPECT_EQ(boxes.messages().value(0).text, "请输入搜索器名称！");
    ASSERT_EQ(sql.plainTexts().size(), 1);
    const QString insert = sql.lastText();
    EXPECT_TRUE(insert.startsWith("insert into T_L_SUPERFIND(ID,NAME,QUERYSQL,CREATEUSER,CREATEDATE) VALUES('"));
    // The ID before this part is generated, so the statement is checked at its two ends. The quote
    // in O'Neil is doubled once for the condition and again when that condition is stored as a
    // literal, which makes four.
    EXPECT_TRUE(insert.endsWith(",'张''s 搜索',' and NAME like ''%O''''Neil%''','0007',GETDATE())"))
        << insert.toStdString();
    EXPECT_EQ(Params->GetString("FilterName"), "张's 搜索");
    // The fragment handed on for the search itself is not wrapped in a literal, so its quote is
    // doubled once.
    EXPECT_EQ(Params->GetString("SuperSQL"), " and NAME like '%O''Neil%'");
    EXPECT_EQ(form.result(), mrOk);

    TfrmF_SuperFind failing;
    sql.onPattern("^insert into T_L_SUPERFIND").error("拒绝");
    RunOnNextModal([](QWidget *d) {
        TypeText(d->findChild<QLineEdit *>("edtName"), "x");
        d->findChild<QPushButton *>("btnOK")->click();
    });
    failing.btnOKClick();
    EXPECT_EQ(boxes.last().text, "搜索器保存失败，请联系管理员！");
    // A failed insert must not end the dialog as accepted, so the entered conditions are not lost.
    EXPECT_NE(failing.result(), mrOk);
}

TEST_F(F_SuperFindTest, DeleteAsksAndReportsEitherWay)
{
    TfrmF_SuperFind form;
    // The scripted answer covers the first box. The later presses have none scripted, and there
    // the recorder's answer lets the deletion go on.
    boxes.script({platform::MessageButton::Cancel});
    sql.clearTexts();
    form.btnDelClick();
    EXPECT_TRUE(sql.plainTexts().isEmpty());
    EXPECT_EQ(boxes.last().text, "确定要删除搜索器？");

    form.btnDelClick();
    // Searched for among all statements, since the list is read again after the delete and that
    // select comes last.
    EXPECT_TRUE(sql.plainTexts().contains("delete from T_L_SUPERFIND where ID='F1'"));
    EXPECT_EQ(sql.plainTexts().last(), kSaved) << "the list is read again";
    EXPECT_EQ(boxes.last().text, "搜索器删除成功！");

    sql.onPattern("^delete from T_L_SUPERFIND").error("拒绝");
    form.btnDelClick();
    EXPECT_EQ(boxes.last().text, "搜索器删除失败，请联系管理员！");
}

TEST_F(F_SuperFindTest, BirthdayWindowCrossesTheYearAndIncludesToday)
{
    struct Case
    {
        const char *why;
        QDate today;
        QDate birthday;
        int days;
        bool found;
    };
    // In the first case today is 1228 and the window ends on 4 January, 104. As 1228 is greater
    // than 104 the second branch counts, and birthday 102 passes by being at most 104. Birthday
    // 1220 fails there, being neither at least 1228 nor at most 104. Within one year the first
    // branch counts: from 615 to 618, 614 and 619 are both outside.
    const QList<Case> cases = {
        {"2 January seen from 28 December", {2026, 12, 28}, {1990, 1, 2}, 7, true},
        {"a birthday today", {2026, 6, 15}, {1985, 6, 15}, 3, true},
        {"today with a window of 0 days", {2026, 6, 15}, {1985, 6, 15}, 0, true},
        {"the last day of the window", {2026, 6, 15}, {1985, 6, 18}, 3, true},
        {"a day past the window", {2026, 6, 15}, {1985, 6, 19}, 3, false},
        {"yesterday is not ahead", {2026, 6, 15}, {1985, 6, 14}, 3, false},
        {"across the year, too far", {2026, 12, 28}, {1990, 1, 5}, 7, false},
        {"across the year, still December", {2026, 12, 28}, {1990, 12, 31}, 7, true},
        {"across the year, earlier in December", {2026, 12, 28}, {1990, 12, 20}, 7, false},
    };
    TfrmF_SuperFind form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        form.Clear();
        form.edtBIRTHDAY->setValue(Value(c.days));
        const QString fragment = form.GetSQL();
        // This part is cut off because the evaluator knows numbers, comparisons and brackets but
        // not IS NOT NULL.
        const QString prefix = " and BIRTHDAY IS NOT NULL and ";
        ASSERT_TRUE(fragment.startsWith(prefix));
        EXPECT_EQ(WindowEvaluator::matches(fragment.mid(prefix.size()), c.today, c.birthday, c.days), c.found);
    }
}
