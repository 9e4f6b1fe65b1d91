/*
 * Runs the points-setting form end to end against a scripted database and scripted message boxes,
 * and judges it by the SQL texts sent and the boxes shown. SetUp answers the member select with
 * three rows and shows the form; a test then searches, ticks rows through SEL, enters a figure,
 * scripts the answer to the question and presses the button. One exec of PRO_SAVECLEARJF is
 * expected for each ticked member, followed by a fresh read of the list. The recorded texts and
 * boxes are shared by the steps of a test, so loops clear them before counting.
 */
#include "controls/GridView.h"
#include "controls/LineEdit.h"
#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "members/F_ClearJF.h"
#include "platform/FormRegistry.h"
#include "platform/MemDataSet.h"
#include "foundation/MoneyRound.h"
#include "tests/members/MembersFixture.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using platform::FieldType;
using platform::MessageButton;
using platform::Value;

namespace {

const char *const AllMembers = "select * from VIW_T_L_CLIENT_JFCLEAR where 1=1 ";

// Members M1 (250 points, shop S1), M2 (40 points, S1) and M3 (no points, S2).
class ClearJFTest : public MembersTest
{
protected:
    // The base setup comes first because it prepares the session and AppInfo used here. User and
    // shop go in before the form is built; the expected execs carry that user as '0001'. M3's
    // points are null, not 0, so that the null case is covered.
    void SetUp() override
    {
        MembersTest::SetUp();
        AppInfo->Insert(BagKey::UserID, "0001");
        AppInfo->Insert("T_L_SHOP_ID", "S1");
        session.sql.on(AllMembers)
            .rows({{"SEL", FieldType::Integer}, {"ID", FieldType::String}, {"CODE", FieldType::String},
                      {"NAME", FieldType::WideString}, {"JF", FieldType::Integer}, {"T_L_SHOP_ID", FieldType::String}},
                {{0, "M1", "8001", "王小明", 250, "S1"}, {0, "M2", "8002", "李四", 40, "S1"},
                    {0, "M3", "8003", "张三", Value::null(), "S2"}});
        session.sql.clearTexts();
        form = std::make_unique<TfrmF_ClearJF>();
        form->show();
    }
    // Ticks one row by writing SEL to the form's own dataset, with no click in the grid. Rows
    // count from 0, and a row has to be loaded first, so call this after a search.
    void tick(int row, int value = 1)
    {
        platform::MemDataSet *rows = form->pData->qry;
        rows->setRecNo(row);
        rows->edit();
        rows->setValue("SEL", value);
        rows->post();
    }
    // Counts statements sent, including those the database answered with an error.
    QStringList execs() const { return session.sql.plainTexts().filter(QRegularExpression("^exec PRO_SAVECLEARJF")); }
    // The arguments after the new ID.
    static QString tail(const QString &exec) { return exec.section(',', 1); }

    std::unique_ptr<TfrmF_ClearJF> form;
};

} // namespace

TEST_F(ClearJFTest, SearchFieldsMakeTheSelect)
{
    // A closed dataset and an open one without rows both pass here.
    EXPECT_EQ(form->pData->qry->isActive() ? form->pData->qry->recordCount() : 0, 0) << "empty until searched";
    struct Case
    {
        const char *code;
        const char *name;
        const char *mobile;
        Value begin;
        Value end;
        const char *filters;
    };
    // A code of blanks alone adds no filter, but the blank in " 80" is kept in the pattern. The
    // quote in the name is doubled, so it stays inside the SQL literal. For the bounds null and 0
    // differ: a null end adds nothing, while an end of 0 gives <=0, which also finds members whose
    // points are null, because of the ISNULL.
    const Case cases[] = {
        {"", "", "", Value::null(), Value::null(), ""},
        {"  ", "", "", Value::null(), Value::null(), ""},
        {" 80", "王'", "139", Value::null(), Value::null(),
            " and CODE LIKE '% 80%' and NAME LIKE '%王''%' and MOBILE LIKE '%139%'"},
        {"", "", "", 100, 500, " and ISNULL(JF,0)>=100 and ISNULL(JF,0)<=500"},
        {"", "", "", Value::null(), 0, " and ISNULL(JF,0)<=0"},
        {"", "", "", 100, Value::null(), " and ISNULL(JF,0)>=100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filters);
        form->edtCODE->setText(QString::fromUtf8(c.code));
        form->edtName->setText(QString::fromUtf8(c.name));
        form->edtMOBILE->setText(QString::fromUtf8(c.mobile));
        form->edtBEGIN->setValue(c.begin);
        form->edtEND->setValue(c.end);
        EXPECT_EQ(form->FindSQL().toStdString(), std::string(AllMembers) + c.filters);
    }
}

TEST_F(ClearJFTest, UserKeptToSomeShopsSeesOnlyTheirMembers)
{
    // The restriction is set after SetUp has built the form, so it has to be picked up by the
    // search. The scripted answer still holds M1, M2 and M3; a count of 2 means M3 was dropped
    // from it.
    AppInfo->Insert(BagKey::ShopPri, "('S1')");
    form->btnFind->click();
    EXPECT_EQ(form->pData->qry->recordCount(), 2);
    form->btnSelAll->click();
    // The answer is queued before the click, because the question is put and answered while the
    // click is being handled.
    boxes.script({MessageButton::Ok});
    form->btnOK->click();
    ASSERT_EQ(execs().size(), 2) << "M3 of shop S2 is never treated";
    EXPECT_EQ(form->pData->qry->recordCount(), 2) << "the list read again stays filtered";
}

TEST_F(ClearJFTest, NothingTickedWarnsWithoutAsking)
{
    // The first press meets a list that was never searched, the second a loaded list with no row
    // ticked. Both end in the same warning, and no question follows.
    form->btnOK->click();
    form->btnFind->click();
    form->btnOK->click();
    ASSERT_EQ(boxes.count(), 2);
    for (const auto &m : boxes.messages()) {
        EXPECT_EQ(m.text, "请选择待处理会员！");
        EXPECT_EQ(m.buttons, platform::OkOnly);
    }
    EXPECT_TRUE(execs().isEmpty());
}

TEST_F(ClearJFTest, ConfirmedRunSetsEachTickedMemberToTheFigure)
{
    struct Case
    {
        int row;
        int figure;
        // Arguments after the new ID: member, shop, user, points held, new figure, change and
        // remark. The change is figure minus points held: 0-250=-250, 100-40=60, and for M3 null
        // counts as 0, so 5-0=5.
        const char *args;
    };
    // Clearing 250 points, and raising 40 points to 100.
    for (const Case &c : {Case {0, 0, "'M1','S1','0001',250,0,-250,'积分清零操作'"},
             Case {1, 100, "'M2','S1','0001',40,100,60,'积分清零操作'"},
             Case {2, 5, "'M3','S1','0001',0,5,5,'积分清零操作'"}}) {
        SCOPED_TRACE(c.args);
        boxes.clear();
        session.sql.clearTexts();
        // The search reloads the rows with SEL 0, which removes the tick of the previous case;
        // otherwise more than one exec would be sent.
        form->btnFind->click();
        tick(c.row);
        form->edtJF->setValue(c.figure);
        boxes.script({MessageButton::Ok});
        form->btnOK->click();

        // One box is the question, the other the report of success.
        ASSERT_EQ(boxes.count(), 2);
        const auto question = boxes.messages().first();
        EXPECT_EQ(question.text, QString("确定将选中会员积分置为%1？").arg(c.figure));
        EXPECT_EQ(question.defaultButton, MessageButton::Cancel);
        EXPECT_EQ(boxes.last().text, "操作成功！");
        const QStringList sent = execs();
        ASSERT_EQ(sent.size(), 1);
        // The ID is new on each run, so its form is checked (36 characters of upper-case hex
        // digits and dashes) and tail() cuts it off before the arguments are compared.
        EXPECT_TRUE(QRegularExpression("^exec PRO_SAVECLEARJF '[0-9A-F-]{36}',").match(sent[0]).hasMatch())
            << sent[0].toStdString();
        EXPECT_EQ(tail(sent[0]), c.args);
        // One select comes from the search above, the second from the reload after saving.
        EXPECT_EQ(session.sql.plainTexts().filter(AllMembers).size(), 2) << "the list is read again";
        EXPECT_EQ(session.sql.plainTexts().filter("insert into T_L_LOG").size(), 1);
        EXPECT_TRUE(
            session.sql.plainTexts().filter("insert into T_L_LOG").value(0).contains("用户进行了[积分清零]操作]"));
        EXPECT_EQ(form->barStatus->value(), 0);
        EXPECT_TRUE(form->isVisible()) << "the form stays open";
    }
}

TEST_F(ClearJFTest, CancelledQuestionChangesNothing)
{
    // Cancel is the question's default button: no script answers with it.
    form->btnFind->click();
    form->btnSelAll->click();
    form->btnOK->click();
    EXPECT_TRUE(execs().isEmpty());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ClearJFTest, OneFailingMemberDoesNotStopTheOthersAndIsReported)
{
    // The first quoted argument is the changing ID, so the pattern skips it and picks the exec by
    // its second argument, M2.
    session.sql.onPattern("^exec PRO_SAVECLEARJF '[^']*','M2'").error("死锁");
    form->btnFind->click();
    form->btnSelAll->click();
    boxes.script({MessageButton::Ok});
    form->btnOK->click();
    // The exec for M3 is still sent after M2 fails, and the failed one is counted too. The final
    // box gives the number of failures, here 1.
    EXPECT_EQ(execs().size(), 3);
    EXPECT_EQ(boxes.last().kind, platform::MessageKind::Error);
    EXPECT_EQ(boxes.last().text, "1 个会员的积分未能更新，请查看错误日志！");
}

TEST_F(ClearJFTest, PopupTicksAndUnticksTheSelectedRows)
{
    form->btnFind->click();
    // Rows 0 and 2 are selected with row 1 left between them, so a change applied to the whole
    // span would show up in row 1.
    form->grdData->selectDataRow(0, false);
    form->grdData->selectDataRow(2);
    form->SetSelectedRows(1);
    platform::MemDataSet *rows = form->pData->qry;
    const int sel = rows->findField("SEL");
    EXPECT_EQ(rows->valueAt(0, sel).toInt(), 1);
    EXPECT_EQ(rows->valueAt(1, sel).toInt(), 0);
    EXPECT_EQ(rows->valueAt(2, sel).toInt(), 1);
    // Selection and ticks are separate: with row 2 alone selected, unticking leaves the tick of
    // row 0 in place.
    form->grdData->clearSelection();
    form->grdData->selectDataRow(2, false);
    form->SetSelectedRows(0);
    EXPECT_EQ(rows->valueAt(0, sel).toInt(), 1);
    EXPECT_EQ(rows->valueAt(2, sel).toInt(), 0);
}

// Figures from nothing to the largest a box takes, typed as the operator types them: within
// the money bound (922,337,203,685,477) a new figure is asked about and sent as typed, the
// change exact whatever points the member holds; past it the box says so and nothing is
// asked or sent. The search bounds take the same figures.
TEST_F(ClearJFTest, FiguresUpToTheMoneyBoundAreSentAndPastItRefused)
{
    // M1 holds the most points a bigint does, M2 the fewest.
    session.sql.on(AllMembers)
        .rows({{"SEL", FieldType::Integer}, {"ID", FieldType::String}, {"JF", FieldType::LargeInt},
                  {"T_L_SHOP_ID", FieldType::String}},
            {{0, "M1", std::numeric_limits<qint64>::max(), "S1"}, {0, "M2", std::numeric_limits<qint64>::min(), "S1"}});
    // Typed keys need a box with focus, and a box gets focus only in the active window.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const auto typed = [](controls::NumberEdit *box, const char *figure) {
        box->setFocus();
        // Selecting the old content lets the typed figure replace it instead of being added to it.
        box->selectAll();
        TypeText(box, QString::fromLatin1(figure));
    };
    struct Case
    {
        const char *figure;
        const char *sent; // the figure and change for M1 and M2, or null when refused
    };
    // The change can leave the signed 64-bit range: 0 minus M2's -9223372036854775808 is
    // 9223372036854775808, one above the largest such number, so plain qint64 subtraction would
    // overflow. The refused figures begin one past the bound on either side, then go beyond 64-bit
    // signed and, with twenty digits, beyond 64-bit unsigned.
    const Case cases[] = {
        {"0", "9223372036854775807,0,-9223372036854775807|-9223372036854775808,0,9223372036854775808"},
        {"922337203685477",
            "9223372036854775807,922337203685477,-9222449699651090330|"
            "-9223372036854775808,922337203685477,9224294374058461285"},
        {"-922337203685477",
            "9223372036854775807,-922337203685477,-9224294374058461284|"
            "-9223372036854775808,-922337203685477,9222449699651090331"},
        {"922337203685478", nullptr},
        {"-922337203685478", nullptr},
        {"9223372036854775808", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.figure);
        form->btnFind->click();
        form->btnSelAll->click();
        // Cleared after the search, so that a refused figure can be shown to send no SQL at all.
        session.sql.clearTexts();
        boxes.clear();
        typed(form->edtJF, c.figure);
        boxes.script({MessageButton::Ok});
        form->btnOK->click();
        QStringList sent;
        for (const QString &exec : execs())
            sent << exec.section(',', 4, 6);
        if (c.sent) {
            EXPECT_EQ(boxes.messages().value(0).text, QStringLiteral("确定将选中会员积分置为") + c.figure + "？");
            EXPECT_EQ(sent.join('|'), c.sent);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text, AmountOutOfRangeMsg);
            EXPECT_TRUE(session.sql.plainTexts().isEmpty()) << "nothing asked, nothing sent";
        }
        form->edtJF->setValue(0);
    }

    for (controls::NumberEdit *bound : {form->edtBEGIN, form->edtEND}) {
        const QString filter = bound == form->edtBEGIN ? " and ISNULL(JF,0)>=" : " and ISNULL(JF,0)<=";
        for (const Case &c : cases) {
            SCOPED_TRACE(qPrintable(bound->objectName() + " " + c.figure));
            session.sql.clearTexts();
            boxes.clear();
            typed(bound, c.figure);
            form->btnFind->click();
            if (c.sent) {
                EXPECT_EQ(boxes.count(), 0);
                EXPECT_EQ(session.sql.plainTexts().value(0), AllMembers + filter + c.figure);
            } else {
                ASSERT_EQ(boxes.count(), 1);
                EXPECT_EQ(boxes.last().text, AmountOutOfRangeMsg);
                EXPECT_TRUE(session.sql.plainTexts().isEmpty()) << "nothing searched";
            }
            // Emptied again because the expected select holds a single bound; a figure left in one
            // box would add its filter to the searches of the other.
            bound->setValue(platform::Value::null());
        }
    }
}
