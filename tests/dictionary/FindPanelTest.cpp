/*
 * Checks how a find panel is laid out and filled, in two layers. FlowFindPanel is tested as plain
 * arithmetic: sizes go in, and positions, the button's place and the panel height come out, with
 * no widgets needed. BuildFindPanel is then run on a real group box for modules of the dictionary
 * fixture, checking control names, start values, and when the panel is hidden. The group box must
 * already hold its button and carry its Tag when it is built.
 */
#include "dictionary/FindPanel.h"

#include "controls/ButtonEdit.h"
#include "controls/DateEdit.h"
#include "tests/dictionary/DictionaryTestBase.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

const QSize Label(40, 14);
const QSize Editor(120, 20);
const QSize Button(75, 24);

FindFlowRow labelled(int editorWidth = 120)
{
    return {{Label, QSize(editorWidth, 20)}};
}

class FindPanelTest : public DictionaryTestBase
{
protected:
    QWidget page;
    QGroupBox *panel = nullptr;
    QPushButton *button = nullptr;

    // Tag 1 stands for a detail panel and gives the button its D suffix. A second call adds
    // another panel to the same page, which owns both, and moves the pointers to the new one.
    void makePanel(int tag)
    {
        panel = new QGroupBox(&page);
        panel->setProperty("Tag", tag);
        panel->resize(800, 100);
        button = new QPushButton(panel);
        button->setObjectName(tag ? "btnFindD" : "btnFind");
        button->resize(Button);
    }
};

} // namespace

TEST(FindPanelFlow, RowsFlowWrapAndSizeThePanel)
{
    struct Case
    {
        const char *name;
        QList<FindFlowRow> rows;
        int width;
        // One inner list for each row, with one point for each of its controls in order.
        QList<QList<QPoint>> positions;
        QPoint button;
        int height;
    };
    // Editors of height 20 beside labels of 14 sit 3 pixels higher.
    const Case cases[] = {
        {"one edit", {labelled()}, 800, {{{10, 15}, {50, 12}}}, {180, 9}, 45},
        {"two on a line", {labelled(), labelled()}, 800, {{{10, 15}, {50, 12}}, {{180, 15}, {220, 12}}}, {350, 9}, 45},
        {"second wraps", {labelled(), labelled()}, 300, {{{10, 15}, {50, 12}}, {{10, 40}, {50, 37}}}, {180, 9}, 70},
        {"first too wide: first line stays empty", {labelled(400)}, 300, {{{10, 40}, {50, 37}}}, {460, 9}, 70},
        {"check box uses its own test", {labelled(), {{QSize(60, 17)}, true}}, 325, {{{10, 15}, {50, 12}}, {{180, 15}}},
            {250, 9}, 45},
        {"date range: 至 takes the start editor's top", {{{Label, Editor, QSize(28, 14), Editor}}}, 800,
            {{{10, 15}, {50, 12}, {170, 12}, {198, 9}}}, {328, 9}, 45},
        {"no rows", {}, 800, {}, {10, 9}, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In "two on a line" the first label starts at 10, its editor at 10+40=50 and ends at 170,
        // and a gap of 10 puts the next row at 180. At width 300 that row would end at 340, so it
        // wraps 25 lower and the height grows from 45 to 70.
        const FindFlow flow = FlowFindPanel(c.rows, c.width, Button);
        EXPECT_EQ(flow.positions, c.positions);
        EXPECT_EQ(flow.button, c.button);
        EXPECT_EQ(flow.height, c.height);
    }
}

TEST_F(FindPanelTest, ControlsAreNamedAndHoldTheirStartValues)
{
    AppInfo->Insert("PgcWidth", 1000);
    makePanel(0);
    BuildFindPanel(DictionaryFixture::LookupModule, panel, false);
    EXPECT_EQ(page.width(), 1000);
    for (const char *name : {"lblCODE", "edtCODE", "lblNAME", "edtNAME", "lblT_L_GOODSTYPE_ID", "chkSTOP"})
        EXPECT_NE(panel->findChild<QWidget *>(name), nullptr) << name;
    auto *fk = panel->findChild<controls::ButtonEdit *>("edtT_L_GOODSTYPE_ID");
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->module(), "T_L_GOODSTYPE");
    EXPECT_TRUE(fk->isReadOnly());
    EXPECT_EQ(panel->findChild<QWidget *>("lblCODE")->pos(), QPoint(10, 15));
    EXPECT_FALSE(panel->isHidden());

    makePanel(1);
    page.resize(500, 100);
    BuildFindPanel(DictionaryFixture::ReportModule, panel, true);
    EXPECT_EQ(page.width(), 500) << "quick find keeps the parent's width";
    // The one widget left is the button that makePanel created.
    EXPECT_EQ(panel->findChildren<QWidget *>().size(), 1) << "no row is shown in quick find";
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->height(), 45) << "rows left out of quick find still make one line";
}

TEST_F(FindPanelTest, DateRangeInADetailPanel)
{
    makePanel(1);
    BuildFindPanel(DictionaryFixture::ReportModule, panel, false);
    auto *from = panel->findChild<controls::DateEdit *>("edtCREATEDATE_BD");
    auto *to = panel->findChild<controls::DateEdit *>("edtCREATEDATE_ED");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_NE(panel->findChild<QWidget *>("lblCREATEDATE_BD"), nullptr);
    EXPECT_NE(panel->findChild<QWidget *>("lblCREATEDATE_ED"), nullptr);
    // The start of the range is prefilled while its end stays empty, so an untouched panel has a
    // lower limit only.
    EXPECT_FALSE(from->isNull());
    EXPECT_TRUE(to->isNull());
    EXPECT_EQ(from->property("Tag").toInt(), 0);
    EXPECT_EQ(panel->height(), 45);
}

TEST_F(FindPanelTest, ModuleWithoutRowsHidesAPanelHoldingOnlyTheButton)
{
    makePanel(0);
    BuildFindPanel(DictionaryFixture::PlainModule, panel, false);
    EXPECT_TRUE(panel->isHidden());
    // Lower than the 45 that the flow gives for no rows, so a module without find rows does not
    // get the height of one line.
    EXPECT_EQ(panel->height(), 15);
}
