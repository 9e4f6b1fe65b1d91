/*
 * Drives the list window of suspended sales through its real controls, with a SQL double answering
 * its queries and a recorder answering its message boxes. The fixture puts shop and member into
 * AppInfo and Params before a window opens, and the tests then compare the SQL that was sent, the
 * rows shown and the boxes raised. A sale that is taken leaves the window through Params and an
 * mrOk result, while a refused or failed action leaves it open. The last test saves a picture and
 * is skipped unless an environment variable names the target.
 */
#include "controls/DateEdit.h"
#include "controls/GridModel.h"
#include "controls/GridView.h"
#include "foundation/AppVar.h"
#include "sales/F_HangupList.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestText.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;
using platform::MessageKind;
using platform::Value;

namespace {

// Expected list queries are joined in a fixed order: Head, the time bounds, OfC1, Tail. The tests
// compare the whole text, so a changed space or clause order in the window's SQL shows up as a
// failure.
const QString Head = QStringLiteral("select * from VIW_T_L_HANGUP_NEW where T_L_SHOP_ID='S1'");
const QString Tail = QStringLiteral(" order by createdate desc");
const QString OfC1 = QStringLiteral(" and T_L_CLIENT_ID='C1'");

// The order here is the order in which listRow gives its values; a column added to one has to be
// added at the same place in the other.
QList<platform::FieldDef> listFields()
{
    return {{"ID", FieldType::String}, {"T_L_CLIENT_ID", FieldType::String}, {"T_L_SHOP_ID", FieldType::String},
        {"CREATEDATE", FieldType::DateTime}, {"CODE", FieldType::String}, {"NAME", FieldType::WideString},
        {"MOBILE", FieldType::String}, {"AMT", FieldType::Float}, {"REMARK", FieldType::WideString},
        {"T_L_EMPLOY_NAME", FieldType::WideString}, {"OPE", FieldType::String}};
}

// minute is the only part of the time that varies: 5 gives 09:05 and 30 gives 09:30 on the same
// day. Name and remark are read as UTF-8 because the tests pass Chinese text, while IDs and codes
// are plain Latin-1.
QList<Value> listRow(
    const char *id, const char *client, int minute, const char *code, const char *name, double amt, const char *remark)
{
    return {QString::fromLatin1(id), QString::fromLatin1(client), "S1",
        QDateTime(QDate(2026, 12, 15), QTime(9, minute)), QString::fromLatin1(code), QString::fromUtf8(name),
        "13900000001", amt, QString::fromUtf8(remark), QStringLiteral("管理员"), ""};
}

// The list window on the SQL double for member C1 at shop S1. The member's own list holds
// H1 ("c1" as the view spells it); the list of everybody also holds H2 of member C2, newest.
class SaleHangupListTest : public ::testing::Test
{
protected:
    // Has to run before open(), since opening the window already sends the first query. The double
    // returns rows as listed and does no sorting, so H2 of 09:30 is put before H1 of 09:05 by hand
    // to agree with the descending order in the SQL.
    void SetUp() override
    {
        AppInfo->Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S1"));
        Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
        const QList<Value> mine = listRow("H1", "c1", 5, "8001", "张三", 19.8, "等一下");
        const QList<Value> theirs = listRow("H2", "C2", 30, "8002", "李四", 45, "");
        session.sql.on(Head + OfC1 + Tail).rows(listFields(), {mine});
        session.sql.on(Head + Tail).rows(listFields(), {theirs, mine});
    }
    // Deleting a null pointer does nothing, so a skipped test that never opened a window ends
    // cleanly too. The window goes here, before the session and the recorder are destroyed as
    // members.
    void TearDown() override { delete list; }

    void open()
    {
        list = new TfrmF_HangupList;
        // The fixture keeps ownership, so a test can still read result() and visibility once the
        // window has closed itself.
        list->setReleasedByCaller(true);
        list->show();
        // Lets pending events run, so that the table is shown and laid out before cell positions
        // are asked for.
        QTest::qWait(0);
    }
    int rows() const { return list->pData->qry->recordCount(); }
    // Gives the list queries in the order sent, so last() is the newest reload and the size tells
    // whether a reload took place.
    QStringList listQueries() const
    {
        QStringList found;
        for (const QString &t : session.sql.plainTexts())
            if (t.startsWith(QStringLiteral("select * from VIW_T_L_HANGUP_NEW")))
                found << t;
        return found;
    }
    // Takes a row of the data set and maps it to the row on display, as the two need not agree.
    // visualRect answers in viewport coordinates, which is why the clicks go to the table's
    // viewport and not to the table.
    QPoint cellCentre(int dataRow, const char *field) const
    {
        QTableView *table = list->grdData->table();
        const int display = list->grdData->model()->displayRowOf(dataRow);
        const QModelIndex index = table->model()->index(display, list->grdData->findColumn(QLatin1String(field)));
        return table->visualRect(index).center();
    }

    DirectSession session;
    MessageRecorder boxes;
    TfrmF_HangupList *list = nullptr;
};

TEST_F(SaleHangupListTest, OpensUnboundedForTheMemberAndReloadsOnFindAndAll)
{
    open();
    EXPECT_EQ(s(list->windowTitle()), "挂单单据列表");
    EXPECT_TRUE(list->edtBeginDate->isNull());
    EXPECT_TRUE(list->edtEndDate->isNull());
    // Comparing the whole list also proves that opening sends one query and not two.
    EXPECT_EQ(listQueries(), QStringList {Head + OfC1 + Tail});
    EXPECT_EQ(rows(), 1);

    // No rows are set up for the queries with time bounds, so the next steps check their text and
    // leave the row count alone.
    list->edtBeginDate->setValue(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    list->btnFind->click();
    EXPECT_EQ(s(listQueries().last()), s(Head + " and CREATEDATE>='2026-12-01 08:00:00'" + OfC1 + Tail));
    list->edtEndDate->setValue(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59)));
    // Ticking the box reloads without a click on btnFind. The same reload picks up the end date
    // set just before and drops the member clause.
    list->chkALL->setChecked(true);
    EXPECT_EQ(s(listQueries().last()),
        s(Head + " and CREATEDATE>='2026-12-01 08:00:00' and CREATEDATE<='2026-12-15 23:59:59'" + Tail));

    // chkALL is still ticked, so without bounds the query is Head + Tail again and brings both H2
    // and H1.
    list->edtBeginDate->clearValue();
    list->edtEndDate->clearValue();
    list->btnFind->click();
    EXPECT_EQ(rows(), 2);
    // A failed query shows an empty list rather than the rows of the last one.
    session.sql.onPattern(QStringLiteral("^select \\* from VIW_T_L_HANGUP_NEW")).error(QStringLiteral("超时")).times(1);
    list->btnFind->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SaleHangupListTest, OnlyTheIdentifiedMembersSaleCanBeTaken)
{
    // Set before open() because the first query is already built from it. X9 has no rows on the
    // double, which gives the empty list needed here.
    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("X9"));
    open();
    ASSERT_EQ(rows(), 0);
    list->btnCall->click(); // nothing to take: nothing happens
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(list->isVisible());
    // open() overwrites the pointer, so the first window has to be freed before the second is
    // made.
    delete list;

    Params->Insert(QStringLiteral("T_L_CLIENT_ID"), QStringLiteral("C1"));
    open();
    list->chkALL->setChecked(true);
    ASSERT_EQ(rows(), 2);
    // Selects the top row on display; the next check makes sure it is data row 0, H2 of member C2.
    // Without it the warning below could come from the wrong row.
    list->grdData->table()->setCurrentIndex(list->grdData->table()->model()->index(0, 0));
    ASSERT_EQ(list->grdData->currentDataRow(), 0);
    list->btnCall->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageKind::Warning);
    EXPECT_EQ(s(boxes.last().text), "所选挂单数据和扫描的会员信息不一致！");
    EXPECT_EQ(s(boxes.last().caption), "提示");
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(Params->GetString(QStringLiteral("HangupID")).isEmpty());

    // A double click on the member's own row (IDs compared without letter case) takes it;
    // as the window system delivers it: a click, then the double click.
    QWidget *cells = list->grdData->table()->viewport();
    // Data row 1 is H1, whose member is stored as "c1" while Params holds "C1". The box count
    // staying at 1 shows that this difference in case raised no second warning.
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(1, "NAME"));
    QTest::mouseDClick(cells, Qt::LeftButton, {}, cellCentre(1, "NAME"));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(Params->GetString(QStringLiteral("HangupID"))), "H1");
    EXPECT_EQ(Params->GetInteger(QStringLiteral("bHangup")), 1);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->result(), int(mrOk));
}

TEST_F(SaleHangupListTest, DeleteIconAsksThenDeletesAndReloads)
{
    open();
    ASSERT_EQ(rows(), 1);
    QWidget *cells = list->grdData->table()->viewport();
    // Counts by exact text, adding 1 for each match. Failed statements are in the log as well, so
    // this counts attempts and not rows removed.
    const auto deletes = [this] {
        int n = 0;
        for (const QString &t : session.sql.plainTexts())
            n += t == QLatin1String("delete from T_L_HANGUP_NEW where ID='H1'");
        return n;
    };

    // The answer has to be scripted before the click, because the question is asked and answered
    // while the click is being handled.
    boxes.script({MessageButton::Cancel});
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(0, "OPE"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(s(boxes.last().text), "确定要删除此条挂单数据？");
    EXPECT_EQ(s(boxes.last().caption), "提示");
    EXPECT_EQ(boxes.last().buttons, platform::OkCancel);
    EXPECT_EQ(deletes(), 0);

    // A click elsewhere on the row asks nothing.
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(0, "REMARK"));
    EXPECT_EQ(boxes.count(), 1);

    // A failed delete keeps the row without a word and without a reload.
    session.sql.on(QStringLiteral("delete from T_L_HANGUP_NEW where ID='H1'")).error(QStringLiteral("锁定")).times(1);
    boxes.script({MessageButton::Ok});
    // Baseline for the reload checks: unchanged after the failed delete, one more after the one
    // that succeeds.
    const int queries = int(listQueries().size());
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(0, "OPE"));
    EXPECT_EQ(deletes(), 1);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(listQueries().size(), queries);
    EXPECT_EQ(rows(), 1);

    // From here the member's query answers with no rows. The double does not act on the delete
    // itself, so without this the reload would bring H1 back.
    session.sql.on(Head + OfC1 + Tail).rows(listFields());
    boxes.script({MessageButton::Ok});
    QTest::mouseClick(cells, Qt::LeftButton, {}, cellCentre(0, "OPE"));
    // The failed attempt and this one. The error was set for one use, so the second delete goes
    // through.
    EXPECT_EQ(deletes(), 2);
    EXPECT_EQ(listQueries().size(), queries + 1);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(list->isVisible());
}

// The list of everybody's suspended sales as a user sees it; run on request under a real display:
// TESMAR_SCREENSHOT=/tmp/hangup.png QT_QPA_PLATFORM=xcb xvfb-run -a tests_sales
// --gtest_filter=SaleHangupList*Screenshot*
TEST_F(SaleHangupListTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    // Skips before a window is opened, so an ordinary run does no drawing work.
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    open();
    list->chkALL->setChecked(true);
    // Selects the second row, H1, so the picture also shows how a selected row looks.
    list->grdData->table()->setCurrentIndex(list->grdData->table()->model()->index(1, 0));
    QTest::qWait(300);
    EXPECT_TRUE(list->grab().save(target));
}

} // namespace
