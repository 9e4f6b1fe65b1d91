/*
 * Runs the tree lookup form against scripted SQL answers and checks what it hands back. The form
 * tests fill the shared Params bag first, because the form takes its module and starting node from
 * there. They then press its buttons and read the answer from the same bag. A form result of 1
 * means OK, 2 means Cancel and 0 means no answer yet. The last test goes through a find panel
 * editor, so the whole path from key press to stored ID is covered.
 */
#include "dictionary/BEFindTree.h"

#include "controls/DataTreeList.h"
#include "foundation/FormOpen.h"
#include "tests/dictionary/LookupTestBase.h"
#include "tests/support/ModalDriver.h"

#include "controls/ButtonEdit.h"
#include "dictionary/BEFindList.h"
#include "dictionary/FindPanel.h"
#include "dictionary/LookupSelect.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QGuiApplication>

using platform::FieldType;

namespace {

// Goods categories two levels deep below G1:
//   G1 饮料 ─ G11 果汁 ─ G111 橙汁
//           └ G12 茶
//   G2 零食
class BEFindTreeTest : public LookupTestBase
{
protected:
    // The base fixture is set up first and the tree rows are then added to its script. A PID of -1
    // marks a top-level node.
    void SetUp() override
    {
        LookupTestBase::SetUp();
        // The module's ORDERBY is a whole clause: it follows the select as it stands.
        sql.on("select * from T_L_GOODSTYPE order by CODE")
            .rows({{"ID", FieldType::WideString, 36}, {"PID", FieldType::WideString, 36},
                      {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50}},
                {{"G1", "-1", "01", "饮料"}, {"G11", "G1", "0101", "果汁"}, {"G111", "G11", "010101", "橙汁"},
                    {"G12", "G1", "0102", "茶"}, {"G2", "-1", "02", "零食"}});
    }
};

} // namespace

// The form is never shown and no node is clicked, so the answer rests on the node named by SelID.
// SelIDs is a quoted, comma-separated list with each parent before its children: for G1, G111
// comes right after G11 and before G12.
TEST_F(BEFindTreeTest, OkAnswersTheNodeAndItsSubtreeNodeFirst)
{
    struct Case
    {
        const char *selId;
        const char *name;
        const char *ids;
    } cases[] = {
        {"G1", "饮料", "'G1','G11','G111','G12'"},
        {"G11", "果汁", "'G11','G111'"},
        {"G2", "零食", "'G2'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selId);
        callFor("T_L_GOODSTYPE", c.selId);
        TfrmBEFindTree form;
        // With G2 selected this branch lies outside the selection, so its expansion cannot come
        // from revealing the current node.
        EXPECT_TRUE(form.lstTree->nodeById("G111")->parent()->isExpanded()) << "the whole tree is expanded";
        form.btnOKClick();
        EXPECT_EQ(form.result(), 1);
        EXPECT_FALSE(Params->GetBool("bClear"));
        EXPECT_EQ(Params->GetString("SelID"), c.selId);
        EXPECT_EQ(Params->GetString("SelName"), c.name);
        EXPECT_EQ(Params->GetString("SelIDs"), c.ids);
    }
}

// A given select is returned untouched, without the module's ordering. An empty text and "0" both
// count as no select given.
TEST_F(BEFindTreeTest, SelectIsTheGivenOneOrTheModulesWithItsOrdering)
{
    EXPECT_EQ(TfrmBEFindTree::TreeSQL("T_L_GOODSTYPE", ""), "select * from T_L_GOODSTYPE order by CODE");
    EXPECT_EQ(TfrmBEFindTree::TreeSQL("T_L_GOODSTYPE", "0"), "select * from T_L_GOODSTYPE order by CODE");
    EXPECT_EQ(TfrmBEFindTree::TreeSQL("T_L_GOODSTYPE", "select * from T_L_GOODSTYPE where PID<>'-1'"),
        "select * from T_L_GOODSTYPE where PID<>'-1'");
    EXPECT_EQ(TfrmBEFindTree::TreeSQL("T_L_X", ""), "select * from T_L_X") << "a module without a row: no ordering";
    EXPECT_EQ(TfrmBEFindTree::TreeSQL("T_L_X;drop table T", ""), "") << "not a SQL name: nothing is sent";
}

TEST_F(BEFindTreeTest, EmptyTreeWarnsUnlessClearIsTicked)
{
    callFor("T_L_DEPT", "D1");
    Params->Insert("SelName", "旧名");
    // Columns without rows: the select succeeds and the tree is merely empty.
    sql.on("select * from T_L_DEPT order by CODE")
        .rows({{"ID", FieldType::WideString, 36}, {"PID", FieldType::WideString, 36},
            {"CODE", FieldType::WideString, 20}, {"NAME", FieldType::WideString, 50}});
    TfrmBEFindTree form;
    EXPECT_EQ(form.lstTree->topLevelItemCount(), 0);
    form.btnOKClick();
    // The refused OK leaves the form unanswered, so the same form can be tried again with the box
    // ticked.
    EXPECT_EQ(form.result(), 0);
    EXPECT_EQ(boxes.last().text, "没有数据可供选择！");
    form.chkClear->setChecked(true);
    form.btnOKClick();
    EXPECT_EQ(form.result(), 1);
    EXPECT_TRUE(Params->GetBool("bClear"));
    // Clearing is reported by bClear alone; the old name stays in the bag.
    EXPECT_EQ(Params->GetString("SelName"), "旧名");
}

TEST_F(BEFindTreeTest, CancelWritesNothingAndLeavesHideClearAlone)
{
    callFor("T_L_GOODSTYPE", "G11");
    Params->Insert("HideClear", 1);
    bool clearShown = false;
    // Registered before the form opens, because ShowModalByName returns only once the dialog has
    // closed.
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = static_cast<TfrmBEFindTree *>(dialog);
        clearShown = !form->chkClear->isHidden();
        form->btnCancel->click();
    });
    ShowModalByName("TfrmBEFindTree");
    EXPECT_EQ(Params->GetInteger("ModalResult"), 2);
    EXPECT_TRUE(clearShown) << "the tree always offers the clear box";
    EXPECT_EQ(Params->GetInteger("HideClear"), 1);
    // An invalid value means the key was never written, which an empty text would not prove.
    EXPECT_FALSE(Params->GetValue("SelIDs").isValid());
    EXPECT_EQ(Params->GetString("SelID"), "G11");
}

TEST_F(BEFindTreeTest, OpensUnderTheEditorAndIsDraggedByItsBottomPanel)
{
    callFor("T_L_GOODSTYPE");
    Params->Insert("SelFormTop", 120);
    Params->Insert("SelFormLeft", 80);
    TfrmBEFindTree form;
    form.setReleasedByCaller(true);
    EXPECT_FALSE(form.bShow);
    form.show();
    ASSERT_TRUE(form.bShow);
    const QRect screen = form.screen()->geometry();
    // Height taken off the bottom of the screen: a bottom of 1079 with an available bottom of 1039
    // gives 40.
    const int taskbar = screen.bottom() - form.screen()->availableGeometry().bottom();
    // The expected place comes from the same helper, fed with the form's real frame size, so this
    // checks its use and not its arithmetic.
    const QPoint placed = PlaceLookupForm(screen.size(), taskbar, form.frameGeometry().size(), 120, 80);
    EXPECT_EQ(form.pos(), placed);

    // Where the window system cannot move the window itself, the form follows the mouse.
    if (QGuiApplication::platformName() != "offscreen")
        GTEST_SKIP() << "the window system moves the window";
    // Pressed at (5,5) and released at (35,25), the form has to move by exactly (30,20).
    const QPoint grab(5, 5);
    QTest::mousePress(form.pnl1, Qt::LeftButton, {}, grab);
    QTest::mouseMove(form.pnl1, grab + QPoint(30, 20));
    QTest::mouseRelease(form.pnl1, Qt::LeftButton, {}, grab + QPoint(30, 20));
    EXPECT_EQ(form.pos(), placed + QPoint(30, 20));
}

// The category editor of the goods find panel: F2 opens the tree under it on the current
// category, the arrow key moves to the next one and OK confirms; the editor shows the name
// and keeps the ID.
TEST_F(BEFindTreeTest, KeyboardChoiceFromAFindPanelEditor)
{
    QGroupBox panel;
    panel.resize(600, 60);
    auto *find = NewLookupButton(&panel, "btnFind", "查询(&F)");
    find->resize(75, 25);
    BuildFindPanel("T_L_GOODS", &panel, false);
    auto *edit = panel.findChild<controls::ButtonEdit *>("edtT_L_GOODSTYPE_ID");
    ASSERT_TRUE(edit);
    // F2 acts as a press of the editor's button, and the handler connected below opens the lookup.
    edit->setF2PressesButton(true);
    QObject::connect(edit, &controls::ButtonEdit::buttonClicked, edit, [edit] { SelectLookupValue(edit, false); });
    panel.show();
    edit->setFocus();
    edit->setChoice("饮料", "G1");

    QString ids;
    RunOnNextModal([&](QWidget *dialog) {
        auto *form = static_cast<TfrmBEFindTree *>(dialog);
        form->lstTree->setFocus();
        // The tree opens expanded on G1, so one step down lands on its child G11 and not on G2.
        QTest::keyClick(form->lstTree, Qt::Key_Down);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        ids = Params->GetString("SelIDs");
    });
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
    EXPECT_EQ(edit->text(), "果汁");
    EXPECT_EQ(edit->keyValue().toString(), "G11");
    EXPECT_EQ(ids, "'G11','G111'");
}
