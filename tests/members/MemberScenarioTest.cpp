/*
 * Walks through the member screens as a signed-in user does: main window, menu entry, list page,
 * then a member's record as a modal dialog. SetUp() scripts every answer before start() brings up
 * the main window, since the menu is built from SQL rows. openList() and openFirstMember() carry
 * out the steps both tests share. One test checks contents and the number of reads; the other
 * takes pictures of the same path.
 */
#include "controls/GridView.h"
#include "members/F_ClientList.h"
#include "members/F_T_L_CLIENT.h"
#include "members/MembersForms.h"
#include "tests/members/MemberDictionary.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedInMain.h"
#include "tests/support/TestText.h"
#include "tests/support/MenuSql.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using platform::FieldType;

namespace {

// The member list opened from its menu row of the real main window, a member opened from
// it and its record with the history pages, all against the SQL double.
class MemberScenarioTest : public SignedInMain
{
protected:
    // The base class comes first because it prepares the fixture the answers are added to.
    void SetUp() override
    {
        SignedInMain::SetUp();
        RegisterMembersForms();
        MemberDictionary::load(sql);
        MemberDictionary::answerList(sql);
        MemberDictionary::answerMember(sql, QStringLiteral("C1"));
        // A top entry with one child. The child's CODE becomes the name of its action,
        // btnCLIENTLIST, and FormClass names the form that opens as its page.
        sql.on(MenuSql).rows(
            {{"CODE", FieldType::String}, {"NAME", FieldType::String}, {"MENULEVEL", FieldType::Integer},
                {"PARENT", FieldType::String}, {"SEQ", FieldType::Integer}, {"TYPE", FieldType::String},
                {"FormClass", FieldType::String}, {"Mod", FieldType::String}, {"HAVENEXT", FieldType::Integer}},
            {{"CLIENT", "会员管理", 1, "", 1, "", "", "", 1},
                {"CLIENTLIST", "会员档案", 2, "CLIENT", 2, "MDILIST", "TfrmF_ClientList", "T_L_CLIENT", 0}});
        sql.on(QStringLiteral("select * from VIW_T_L_GOODS_JC_LAST where T_L_CLIENT_ID='C1'"))
            .rows({{"T_L_GOODS_NAME", FieldType::WideString}, {"QTY", FieldType::Float},
                      {"ENDDATE", FieldType::DateTime}},
                {{"洗车", 3.0, QDateTime(QDate(2026, 12, 31), QTime())},
                    {"打蜡", 1.0, QDateTime(QDate(2027, 6, 30), QTime())}});
        // Two consumptions, of which K1 comes first and so gets the focus; K1 is also the one with
        // goods lines scripted below.
        sql.on(QStringLiteral("select * from RPT_T_L_COST where T_L_CLIENT_ID='C1' order by CREATEDATE DESC"))
            .rows({{"ID", FieldType::String}, {"BILLCODE", FieldType::String}, {"CREATEDATE", FieldType::DateTime},
                      {"AMT", FieldType::Float}},
                {{"K1", "XF20260301001", QDateTime(QDate(2026, 3, 1), QTime(10, 5)), 58.0},
                    {"K2", "XF20260215002", QDateTime(QDate(2026, 2, 15), QTime(16, 40)), 120.0}});
        sql.on(QStringLiteral("select * from VIW_GOODSCOST_DETAIL where ID='K1'"))
            .rows({{"GOODSNAME", FieldType::WideString}, {"QTY", FieldType::Float}, {"AMT", FieldType::Float}},
                {{"洗发水", 1.0, 38.0}, {"护发素", 1.0, 20.0}});
    }

    // Opens the list the way a user does, through its menu action. Returns null when no page came
    // up or the page holds no member list, so callers must check the result.
    TfrmF_ClientList *openList()
    {
        main->findChild<QAction *>(QStringLiteral("btnCLIENTLIST"))->trigger();
        QWidget *page = main->pages()->currentWidget();
        return page ? page->findChild<TfrmF_ClientList *>() : nullptr;
    }
    // Opens the first member's record from the list and runs the step on it.
    bool openFirstMember(TfrmF_ClientList *list, const std::function<void(TfrmF_T_L_CLIENT *)> &step)
    {
        // The row is selected in the grid and made current in the dataset as well, so both point
        // at the same member when the edit button is pressed.
        list->grdData->selectDataRow(0, false);
        list->pData->qry->setRecNo(0);
        // The driver must exist before the click: the record is modal, so click() does not return
        // until the dialog is closed.
        ModalDriver driver([&](QWidget *dialog) {
            auto *record = qobject_cast<TfrmF_T_L_CLIENT *>(dialog);
            EXPECT_TRUE(record);
            if (record)
                step(record);
            // Closes the dialog even when it is not the expected one; otherwise the modal loop
            // would never end and the test would hang.
            dialog->close();
        });
        list->btnEdit->click();
        // False means that no dialog appeared, in which case the step and its checks did not run.
        return driver.ran();
    }
};

TEST_F(MemberScenarioTest, MemberListFromItsMenuRowThenAMembersRecordWithItsPages)
{
    start();
    TfrmF_ClientList *list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(s(main->pages()->tabText(main->pages()->currentIndex())), "【会员档案】");
    ASSERT_EQ(list->pData->qry->recordCount(), 4);
    // The administrator sees every shop; stopped and returned members stay hidden.
    EXPECT_TRUE(sent(QStringLiteral(
        "select * from VIW_T_L_CLIENT where 1=1  and ISNULL(ISSTOP,0)=0 and ISNULL(BBACK,0)=0 order by CODE")));

    // Drops the list's own reads, so the counts below cover only the time the record was open.
    sql.clearTexts();
    const bool ran = openFirstMember(list, [this](TfrmF_T_L_CLIENT *record) {
        EXPECT_EQ(s(record->pData->GetStr(QStringLiteral("NAME"))), "张三");
        EXPECT_EQ(record->pDataJC->qry->recordCount(), 2);
        // Showing the page reads both consumptions and then the two goods lines of K1, the focused
        // row.
        record->pgc1->setCurrentWidget(record->tabCost);
        EXPECT_EQ(record->pCost->qry->recordCount(), 2);
        EXPECT_EQ(record->pD1->qry->recordCount(), 2);
        EXPECT_EQ(record->pgc2->currentIndex(), 0);
        // Leaves the consumption page and returns to it; the count after closing must still be one
        // read.
        record->pgc1->setCurrentWidget(record->tabCharge);
        record->pgc1->setCurrentWidget(record->tabCost);
    });
    // Checked separately because the expectations in the step say nothing if the dialog never
    // opened.
    EXPECT_TRUE(ran);
    EXPECT_EQ(sql.plainTexts().count(
                  QStringLiteral("select * from RPT_T_L_COST where T_L_CLIENT_ID='C1' order by CREATEDATE DESC")),
        1);
    // Closing the record forgets the member; the list stays as it was (cancelled).
    EXPECT_EQ(s(Params->GetString(QStringLiteral("ClientSelID"))), "");
    // The list is read again only after a confirmed record, and this one was just closed.
    EXPECT_EQ(sql.plainTexts().filter(QStringLiteral("from VIW_T_L_CLIENT where 1=1")).size(), 0);
}

// With TESMAR_SCREENSHOT set (run under xvfb-run with QT_QPA_PLATFORM=xcb), the member
// list in its page and the member's record on its first page and its consumption page
// are saved there as one picture.
TEST_F(MemberScenarioTest, ScreenshotWhenAsked)
{
    const QString target = qEnvironmentVariable("TESMAR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "TESMAR_SCREENSHOT not set";
    start();
    // A fixed size keeps the pictures comparable between runs.
    main->resize(1200, 650);
    TfrmF_ClientList *list = openList();
    ASSERT_TRUE(list);
    QTest::qWait(200);
    // The list comes first; the step below appends the record's first page and its consumption
    // page.
    QList<QPixmap> shots {main->grab()};
    openFirstMember(list, [&shots](TfrmF_T_L_CLIENT *record) {
        QTest::qWait(200);
        shots << record->grab();
        record->pgc1->setCurrentWidget(record->tabCost);
        QTest::qWait(200);
        shots << record->grab();
    });
    // The pictures are stacked: the sheet is as wide as the widest one and as high as all of them
    // with 8 pixels below each. Heights of 650, 600 and 600 give 1874.
    int width = 0, height = 0;
    for (const QPixmap &shot : shots) {
        width = qMax(width, int(shot.width()));
        height += shot.height() + 8;
    }
    QPixmap sheet(width, height);
    // A new pixmap starts with undefined contents, so the gaps and the space beside narrower
    // pictures have to be filled.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 0;
    for (const QPixmap &shot : shots) {
        painter.drawPixmap(0, y, shot);
        // Moves on by the same step that was used for the total height, so the last picture still
        // fits.
        y += shot.height() + 8;
    }
    // Painting has to be finished before the pixmap is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(target));
}

} // namespace
