/*
 * Checks the dialog that edits one user's rights as a tree of groups and single rights. The
 * fixture scripts the catalogue select for user E2 and opens the form on it; a test then ticks
 * nodes, clicks OK and compares the recorded statements with the expected batch. The dialog must
 * send the difference from the stored grants and nothing else, and the log entry is tied to a
 * batch that was sent and succeeded. The last test replaces the catalogue and rebuilds the form
 * for each case.
 */
#include "shell/UserPri.h"

#include "foundation/AppVar.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlDouble.h"
#include "tests/support/TempProgramDir.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageKind;
using platform::Value;

namespace {

// The left join keeps rights the user does not hold: those have no B.ID, so SEL is 0, and granted
// ones get 1. Sorting by CODE puts a group such as 01 ahead of its rights 0101 and 0102, an order
// the expected batches follow too.
const QString CatalogueSelect
    = QStringLiteral("select B.USERID,A.*,CASE(ISNULL(B.ID,'')) WHEN '' THEN 0 ELSE 1 END AS SEL from T_L_PRI A "
                     "LEFT JOIN T_L_USERPRI B ON A.PRI=B.PRI AND B.USERID='E2' ORDER BY A.CODE,A.SEQ");

// Opens a fresh form on the scripted catalogue for each test and offers helpers that read the tree
// and the recorded SQL. The inputs must be complete before the form is created, because it loads
// from them.
class UserPriTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, as the lines below already use the global connection, Params and AppInfo.
        InitGlobalObjects();
        ASSERT_TRUE(SqlDouble::connect(SQLConn));
        Params->Insert(QStringLiteral("SelID"), QStringLiteral("E2"));
        AppInfo->Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // GRADE 1 makes a group and GRADE 2 a right below it. M1 starts with nothing granted and
        // M2 with everything granted, so both adding and removing can be tried. The last group has
        // an empty PRI, meaning there is no code that could be granted.
        sql.on(CatalogueSelect)
            .rows({{"USERID", FieldType::String}, {"PRI", FieldType::String}, {"NAME", FieldType::WideString},
                      {"GRADE", FieldType::Integer}, {"CODE", FieldType::String}, {"SEQ", FieldType::Integer},
                      {"SEL", FieldType::Integer}},
                {
                    {Value(), "M1", "会员管理", 1, "01", 1, 0},
                    {Value(), "TfrmF_Client", "会员资料", 2, "0101", 1, 0},
                    {Value(), "TfrmF_Charge", "会员充值", 2, "0102", 2, 0},
                    {"E2", "M2", "系统", 1, "02", 1, 1},
                    {"E2", "TfrmF_Log", "系统日志", 2, "0201", 1, 1},
                    {"E2", "TfrmSetPass", "修改密码", 2, "0202", 2, 1},
                    {Value(), "", "分隔", 1, "03", 1, 0},
                });
        form = new TfrmUserPri;
        form->setReleasedByCaller(true);
        form->show();
    }
    // The pointer is a QPointer, so it is null if the form is already gone, and deleting null does
    // nothing.
    void TearDown() override { delete form; }

    // Searches the whole tree for an exact caption and gives null when there is none. Captions are
    // unique in the scripted rows; with duplicates the first match would win.
    QTreeWidgetItem *node(const char *name) const
    {
        const auto found = form->trvPri->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The batch with every new ID replaced by "#", so that it compares as a text.
    QStringList writes() const
    {
        // Matches a 36-character ID in upper case without braces. An ID of another shape would
        // stay in the text and make the comparison fail.
        static const QRegularExpression id(QStringLiteral("VALUES\\('[0-9A-F-]{36}'"));
        QStringList out;
        // The copy is deliberate, since replace() changes the text in place. The catalogue select
        // also names T_L_USERPRI, in its join, and is left out by its first word.
        for (QString t : sql.plainTexts())
            if (t.contains(QLatin1String("T_L_USERPRI")) && !t.startsWith(QLatin1String("select")))
                out << t.replace(id, QStringLiteral("VALUES('#'"));
        return out;
    }
    // True once a recorded text names the log table and carries the rights-maintenance message;
    // both are required, so other log entries do not count.
    bool logged() const
    {
        for (const QString &t : sql.plainTexts())
            if (t.contains(QLatin1String("T_L_LOG")) && t.contains(QStringLiteral("用户进行了权限维护操作")))
                return true;
        return false;
    }

    TempProgramDir dir;
    SqlDouble sql;
    MessageRecorder boxes;
    QPointer<TfrmUserPri> form;
};

} // namespace

TEST_F(UserPriTest, CatalogueBecomesACollapsedCheckTreeByGrade)
{
    QTreeWidget *tree = form->trvPri;
    // Seven rows give three top nodes, as the four rows of grade 2 hang below their groups.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("会员管理"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(node("修改密码")->parent(), node("系统"));
    EXPECT_EQ(node("系统")->checkState(0), Qt::Checked);
    EXPECT_EQ(node("会员资料")->checkState(0), Qt::Unchecked);
    // The tree starts collapsed; the two menu actions are then tried on the same node, so each
    // step has a state to change.
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
    form->mnuExpand->trigger();
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    form->mnuCollaspe->trigger();
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
}

// Mixes an insert, a delete and a tick that has no effect, and expects one batch in tree order.
TEST_F(UserPriTest, OnlyTheChangesAreWrittenAndAPartlyTickedGroupIsGranted)
{
    node("会员资料")->setCheckState(0, Qt::Checked);
    node("修改密码")->setCheckState(0, Qt::Unchecked);
    // This group has an empty code, so its tick must add no statement to the batch.
    node("分隔")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(node("会员管理")->checkState(0), Qt::PartiallyChecked);
    // M2 was stored as granted and a partly ticked group still counts as granted, so just the
    // removed right is deleted. M1 was not granted and becomes partly ticked through its child,
    // hence the insert for M1 itself.
    EXPECT_EQ(node("系统")->checkState(0), Qt::PartiallyChecked) << "still granted: one of its rights went";
    form->btnOK->click();
    EXPECT_EQ(writes(),
        QStringList {"SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_USERPRI(ID,USERID,PRI) VALUES('#','E2','M1'); "
                     "insert into T_L_USERPRI(ID,USERID,PRI) VALUES('#','E2','TfrmF_Client'); "
                     "delete from T_L_USERPRI where USERID='E2' AND PRI='TfrmSetPass'; COMMIT"});
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("权限保存成功！"));
    EXPECT_TRUE(logged());
    EXPECT_EQ(form->result(), mrOk);
}

// With no difference there is no batch and no log entry, yet the user gets the usual success
// message and the dialog ends with mrOk.
TEST_F(UserPriTest, SavingWithoutChangesWritesNothingAndStillSucceeds)
{
    form->btnOK->click();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_FALSE(logged());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Information);
    EXPECT_EQ(boxes.last().text, QStringLiteral("权限保存成功！"));
    EXPECT_EQ(form->result(), mrOk);
}

TEST_F(UserPriTest, FailedBatchIsReportedAndNotLogged)
{
    // The pattern expects a delete as the first statement, which fits unticking the granted group
    // while nothing earlier in the tree has changed.
    sql.onPattern(QStringLiteral("^SET XACT_ABORT ON; BEGIN TRAN; delete from T_L_USERPRI"))
        .error(QStringLiteral("连接中断"));
    node("系统")->setCheckState(0, Qt::Unchecked);
    form->btnOK->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("权限保存失败，请联系管理员！"));
    EXPECT_FALSE(logged());
    // The dialog stays open after the error, so the ticks are still there for another try.
    EXPECT_TRUE(form->isVisible());
}

// A group's own code is granted apart from its rights below it: the tree shows every
// grant as stored, so OK without a change sends nothing, while a ticked right still
// brings its group along.
TEST_F(UserPriTest, TreeShowsTheStoredGrantsAndOnlyAChangeIsSent)
{
    // Takes the place of the fixture's catalogue. M1 is granted without any of its rights, and M3
    // is not granted although its one right is, so neither group state can be derived from its
    // children alone.
    sql.on(CatalogueSelect)
        .rows({{"USERID", FieldType::String}, {"PRI", FieldType::String}, {"NAME", FieldType::WideString},
                  {"GRADE", FieldType::Integer}, {"CODE", FieldType::String}, {"SEQ", FieldType::Integer},
                  {"SEL", FieldType::Integer}},
            {
                {"E2", "M1", "会员管理", 1, "01", 1, 1},
                {Value(), "TfrmF_Client", "会员资料", 2, "0101", 1, 0},
                {Value(), "TfrmF_Charge", "会员充值", 2, "0102", 2, 0},
                {Value(), "M2", "系统", 1, "02", 1, 0},
                {Value(), "TfrmF_Log", "系统日志", 2, "0201", 1, 0},
                {Value(), "M3", "报表", 1, "03", 1, 0},
                {"E2", "RPT_SALE", "销售报表", 2, "0301", 1, 1},
            });
    struct Case
    {
        const char *why;
        const char *tick; // the node ticked, none when null
        QStringList writes;
    };
    const Case cases[] = {
        {"opened and confirmed as it stands", nullptr, {}},
        {"ticking one right of an unticked group grants the group's own code as well", "系统日志",
            {"SET XACT_ABORT ON; BEGIN TRAN; insert into T_L_USERPRI(ID,USERID,PRI) VALUES('#','E2','M2'); "
             "insert into T_L_USERPRI(ID,USERID,PRI) VALUES('#','E2','TfrmF_Log'); COMMIT"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The form made in SetUp, or by the previous case, was loaded from other rows or already
        // edited, so a new one is built for each case.
        delete form;
        form = new TfrmUserPri;
        form->setReleasedByCaller(true);
        form->show();
        // A group shows its own grant: partly ticked when it is granted but not all of its rights
        // are, and unticked when it is not granted, even with a ticked right below.
        EXPECT_EQ(node("会员管理")->checkState(0), Qt::PartiallyChecked) << "granted, none of its rights";
        EXPECT_EQ(node("会员资料")->checkState(0), Qt::Unchecked);
        EXPECT_EQ(node("报表")->checkState(0), Qt::Unchecked) << "not granted, one of its rights is";
        EXPECT_EQ(node("销售报表")->checkState(0), Qt::Checked);
        if (c.tick)
            node(c.tick)->setCheckState(0, Qt::Checked);
        // Both recorders are emptied so that the batch and the single message box belong to this
        // case.
        sql.clearTexts();
        boxes.clear();
        form->btnOK->click();
        EXPECT_EQ(writes(), c.writes);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("权限保存成功！"));
    }
}
