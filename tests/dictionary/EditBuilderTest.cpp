/*
 * Builds editors from rows shaped like the edit layout table and checks their kind, binding,
 * position, labels and colours. BuildEditControls creates and binds the editors,
 * LayoutEditControls then places them and reports the extent, and AddEditLabels goes last because
 * labels take their position from the placed editors. The fixture keeps one form, one data row and
 * one layout for these steps. Controls are found by name, a prefix such as edt or lbl followed by
 * the column name.
 */
#include "dictionary/EditBuilder.h"

#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/DateEdit.h"
#include "controls/EllipsisButton.h"
#include "controls/LineEdit.h"
#include "dictionary/MycxDBLookupEdit.h"
#include "tests/dictionary/DictionaryTestBase.h"

#include <QLabel>

using platform::FieldType;
using platform::MemDataSet;
using platform::Value;

namespace {

// One layout row in short form. x and y count cells from 1, and the defaults let a test write only
// the members it is about. For disable, 0 leaves the editor usable, 1 disables it and 2 makes it
// read-only.
struct Cell
{
    const char *col;
    const char *lbl;
    const char *control;
    int x, y, w = 1, h = 1;
    const char *value = "";
    const char *property = "";
    int disable = 0;
};

// An edit layout of its own, shaped like the rows of T_DD_BASEEDIT.
void fillLayout(DBPkg &pkg, const QList<Cell> &cells)
{
    // appendLoaded takes its values by position, so this field order and the value list below must
    // change together.
    pkg.qry->setFields({{"COL", FieldType::WideString, 0}, {"LBL", FieldType::WideString, 0},
        {"HINT", FieldType::WideString, 0}, {"CONTROL", FieldType::WideString, 0}, {"DISABLE", FieldType::Integer, 0},
        {"X", FieldType::Integer, 0}, {"Y", FieldType::Integer, 0}, {"W", FieldType::Integer, 0},
        {"H", FieldType::Integer, 0}, {"VALUE", FieldType::WideString, 0}, {"PROPERTY", FieldType::WideString, 0}});
    pkg.qry->open();
    for (const Cell &c : cells)
        pkg.qry->appendLoaded({c.col, c.lbl, QStringLiteral("提示") + c.lbl, c.control, c.disable, c.x, c.y, c.w, c.h,
            c.value, c.property});
}

class EditBuilderTest : public DictionaryTestBase
{
protected:
    // The base connects the double and loads the dictionary first, since building editors may read
    // lookups and column values through it.
    void SetUp() override
    {
        DictionaryTestBase::SetUp();
        form.resize(800, 400);
        // A child of the form, which therefore deletes it.
        panel = new QWidget(&form);
        panel->setObjectName("pnlClient");
        panel->resize(800, 400);
        data.qry->setFields({{"ID", FieldType::WideString, 36}, {"CODE", FieldType::WideString, 20},
            {"NAME", FieldType::WideString, 50}, {"T_L_GOODSTYPE_ID", FieldType::WideString, 36},
            {"STOP", FieldType::Integer, 0}, {"KIND", FieldType::WideString, 20},
            {"CREATEDATE", FieldType::TimeStamp, 0}});
        data.qry->open();
        // Values in field order: the type G2 is the key the lookup editor resolves, STOP is 1 and
        // CREATEDATE is null.
        data.qry->appendLoaded({"P1", "1001", "橙汁", "G2", 1, "冷饮", Value::null()});
        // Makes the row current, so that bound editors have a value to show.
        data.qry->first();
    }

    // Fills the layout and creates the editors but does not place them; a test that checks
    // positions or labels calls LayoutEditControls itself.
    void build(const QList<Cell> &cells, const QString &module = QStringLiteral("T_L_GOODS"))
    {
        fillLayout(layout, cells);
        BuildEditControls(&form, panel, &data, module, &layout);
    }

    // Searches the form at any depth and gives null when the name is missing or the control is of
    // another class, so asserting on the result checks the kind of editor too.
    template <typename T = QWidget> T *control(const char *name) { return form.findChild<T *>(QLatin1String(name)); }

    QWidget form;
    QWidget *panel = nullptr;
    DBPkg data;
    DBPkg layout;
};

} // namespace

TEST(CellToPixelsTest, CellsMapToTheGrid)
{
    // A plain TEST without the fixture has to create the global objects itself, because
    // CellToPixels hands back its result through Params.
    InitGlobalObjects();
    struct Case
    {
        const char *why;
        int x, y, w, h;
        QRect expected;
    };
    // Left is 100 + (x-1)*230 and top is 16 + (y-1)*30. Size grows by the same steps: 3 cells wide
    // gives 150 + 2*230 = 610, and 4 high gives 20 + 3*30 = 110.
    const Case cases[] = {
        {"the first cell", 1, 1, 1, 1, QRect(100, 16, 150, 20)},
        {"column 2, row 3: 230 and 30 pixels a step", 2, 3, 1, 1, QRect(330, 76, 150, 20)},
        {"a memo 3 wide, 4 high spans the label room between", 1, 1, 3, 4, QRect(100, 16, 610, 110)},
    };
    for (const Case &c : cases) {
        CellToPixels(c.x, c.y, c.w, c.h);
        EXPECT_EQ(QRect(Params->GetInteger("ControlLeft"), Params->GetInteger("ControlTop"),
                      Params->GetInteger("ControlWidth"), Params->GetInteger("ControlHeight")),
            c.expected)
            << c.why;
    }
}

TEST_F(EditBuilderTest, EditorsOfEachKindAreNamedBoundAndPlaced)
{
    // CONTROL and PROPERTY come in mixed letter case on purpose, as dbedit and time show.
    build({{"CODE", "编码", "DBEDIT", 1, 1}, {"NAME", "名称", "dbedit", 2, 1},
        {"KIND", "种类", "DBCOMBOBOX", 1, 2, 1, 1, "冷饮;热饮;", "FIX"},
        {"CREATEDATE", "日期", "DBDATEEDIT", 2, 2, 1, 1, "", "time"}, {"STOP", "停用", "DBCHECKBOX", 1, 3},
        {"T_L_GOODSTYPE_ID", "类别", "DBLOOKUP", 2, 3}});
    auto *code = control<controls::LineEdit>("edtCODE");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), "1001") << "bound to the current row";
    EXPECT_EQ(code->toolTip(), "提示编码");
    ASSERT_TRUE(control<controls::LineEdit>("edtNAME")) << "CONTROL is compared upper-cased";

    auto *kind = control<controls::ComboBox>("edtKIND");
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->count(), 3) << "every ; separates, the blank last item kept";
    EXPECT_FALSE(kind->isEditable()) << "FIX makes a fixed list";
    EXPECT_EQ(kind->currentText(), "冷饮");

    auto *date = control<controls::DateEdit>("edtCREATEDATE");
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->withTime()) << "PROPERTY TIME, any case";

    auto *check = control<controls::CheckBox>("edtSTOP");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), "停用");

    // The module is the column name without its _ID ending. The field holds the key G2, while the
    // editor shows the name belonging to it.
    auto *lookup = control<TMycxDBLookupEdit>("edtT_L_GOODSTYPE_ID");
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->GetHint(), "T_L_GOODSTYPE") << "the module the button opens";
    EXPECT_EQ(lookup->currentText(), "果汁") << "NAME of the lookup row keyed G2";

    // Both values are set by the call. The right edge of column 2 is 330 + 150 = 480 and the
    // bottom of row 3 is 76 + 20 = 96.
    int maxX = 0, maxY = 0;
    LayoutEditControls(&layout, &form, maxX, maxY);
    EXPECT_EQ(control("edtNAME")->geometry(), QRect(330, 16, 150, 20));
    EXPECT_EQ(maxX, 480);
    EXPECT_EQ(maxY, 96);
}

TEST_F(EditBuilderTest, UnknownControlMakesNothingAndTakesNoTabPosition)
{
    // The row in the middle names a control that does not exist. Tab positions count the editors
    // made, not the rows, so KIND gets 1 and follows CODE directly.
    build({{"CODE", "编码", "DBEDIT", 1, 1}, {"NAME", "名称", "DBSPINNER", 2, 1}, {"KIND", "种类", "DBEDIT", 1, 2}});
    EXPECT_FALSE(control("edtNAME"));
    int maxX = 0, maxY = 0;
    LayoutEditControls(&layout, &form, maxX, maxY);
    EXPECT_EQ(control("edtCODE")->property("TabOrder").toInt(), 0);
    EXPECT_EQ(control("edtKIND")->property("TabOrder").toInt(), 1);
    EXPECT_EQ(control("edtCODE")->nextInFocusChain(), control("edtKIND"));
}

TEST_F(EditBuilderTest, LayoutWithoutOpenRowsPlacesNothing)
{
    // Started at 7 to show that the call sets both to 0 even when it places nothing. The layout
    // was never opened here, and a null layout is accepted as well.
    int maxX = 7, maxY = 7;
    LayoutEditControls(&layout, &form, maxX, maxY);
    EXPECT_EQ(maxX, 0);
    EXPECT_EQ(maxY, 0);
    LayoutEditControls(nullptr, &form, maxX, maxY);
    EXPECT_EQ(maxX + maxY, 0);
}

TEST_F(EditBuilderTest, LabelsSitLeftOfTheirEditorsButCheckBoxesHaveNone)
{
    // HANDMADE is no known control, so no editor is made for REMARK, but its row still supplies
    // the label text.
    build(
        {{"CODE", "编码", "DBEDIT", 2, 3}, {"STOP", "停用", "DBCHECKBOX", 1, 1}, {"REMARK", "备注", "HANDMADE", 1, 4}});
    auto *memo = new QWidget(panel); // a hand-made memo named mmo + COL is labelled too
    memo->setObjectName("mmoREMARK");
    // The top of row 4 is 16 + 3*30 = 106, and the left edge at 100 is where the label has to end.
    memo->setGeometry(100, 106, 150, 50);
    int maxX = 0, maxY = 0;
    LayoutEditControls(&layout, &form, maxX, maxY);
    AddEditLabels(&layout, &form, panel);

    auto *label = control<QLabel>("lblCODE");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "编码：");
    // QRect::right() is left + width - 1, hence the 1 added to get the real edge.
    EXPECT_EQ(label->geometry().right() + 1, 330) << "its right edge touches the editor";
    // Centred on the editor and one pixel lower: a label 12 high would sit at 76 + 4 + 1 = 81.
    EXPECT_EQ(label->y(), 76 + (20 - label->height()) / 2 + 1);
    EXPECT_FALSE(control("lblSTOP")) << "a check box carries its own caption";
    ASSERT_TRUE(control("lblREMARK")) << "no edt editor: the hand-made mmo one is labelled";
    EXPECT_EQ(control("lblREMARK")->geometry().right() + 1, 100);
}

TEST_F(EditBuilderTest, FromSelfListsTheStoredValuesInAnyLetterCase)
{
    const QString distinct = QStringLiteral("select distinct KIND from T_L_GOODS where ISNULL(KIND,'')<>''");
    // Has to be registered before build, which runs this select while it creates the combo box.
    sql.on(distinct).rows({{"KIND", FieldType::WideString}}, {{"冷饮"}, {"热饮"}});
    // The blanks and small letters around the keyword must not turn it into an ordinary list item.
    build({{"KIND", "种类", "DBCOMBOBOX", 1, 1, 1, 1, " fromself "}});
    auto *kind = control<controls::ComboBox>("edtKIND");
    ASSERT_TRUE(kind);
    EXPECT_TRUE(sql.plainTexts().contains(distinct));
    ASSERT_EQ(kind->count(), 2);
    EXPECT_EQ(kind->itemText(1), "热饮");
    EXPECT_TRUE(kind->isEditable()) << "without FIX any text may be typed";
}

TEST_F(EditBuilderTest, DisableOneDisablesAndTwoMakesReadOnly)
{
    // The two empty strings are VALUE and PROPERTY, written out only to reach DISABLE, the last
    // member.
    build({{"CODE", "编码", "DBEDIT", 1, 1, 1, 1, "", "", 1}, {"NAME", "名称", "DBEDIT", 2, 1, 1, 1, "", "", 2}});
    EXPECT_FALSE(control("edtCODE")->isEnabled());
    auto *name = control<controls::LineEdit>("edtNAME");
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(name->isReadOnly());
}

TEST_F(EditBuilderTest, RequiredColumnsAreColouredOnlyWithTheOption)
{
    build({{"CODE", "编码", "DBEDIT", 1, 1}, {"NAME", "名称", "DBEDIT", 2, 1}, {"KIND", "种类", "DBEDIT", 1, 2}});
    // The labels must exist before the marking, which colours controls already on the form.
    AddEditLabels(&layout, &form, panel);
    DBPkg *dd = GetDDColPkg("T_L_GOODS"); // CODE and NAME are ISNOTNULL
    // Taken from a column that is not required instead of a fixed colour, since the default
    // depends on the style in use.
    const QColor plain = control("edtKIND")->palette().color(QPalette::Base);
    // Read as BGR, 0x00FFFF is blue 00, green FF and red FF, which is QColor(255, 255, 0).
    AccOpt->Insert("NotNullColor", 0x00FFFF); // design colours are BGR: yellow

    // The off case comes first, while no control has been coloured yet; after the on case it would
    // prove nothing.
    AccOpt->Insert("ColorIsNotNull", 0);
    MarkNotNullControls(&form, dd);
    EXPECT_EQ(control("edtCODE")->palette().color(QPalette::Base), plain) << "option off: nothing changes";

    AccOpt->Insert("ColorIsNotNull", 1);
    MarkNotNullControls(&form, dd);
    EXPECT_EQ(control("edtCODE")->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(control("lblNAME")->palette().color(QPalette::Window), QColor(255, 255, 0)) << "labels too";
    EXPECT_EQ(control("edtKIND")->palette().color(QPalette::Base), plain);
}

TEST_F(EditBuilderTest, BindingSkipsTagTenAndFillsBlankFieldsFromNames)
{
    auto *code = new controls::LineEdit(&form);
    code->setObjectName("edtCODE");
    auto *own = new controls::LineEdit(&form);
    own->setObjectName("edtNAME");
    // Must be set before BindFormDataSource, which looks at it to decide whether to leave the
    // control alone.
    own->setProperty("Tag", 10);
    DBPkg other;
    other.qry->setFields({{"NAME", FieldType::WideString, 50}});
    other.qry->open();
    other.qry->appendLoaded({"自有"});
    other.qry->first();
    own->setDataField(other.qry, "NAME");

    // Data set first, then fields: edtCODE has no field yet, and BindDataFields takes CODE from
    // its name.
    BindFormDataSource(&form, &data);
    BindDataFields(&form);

    MemDataSet *ds = nullptr;
    QString field;
    ASSERT_TRUE(ControlBinding(code, &ds, &field));
    EXPECT_EQ(ds, data.qry);
    EXPECT_EQ(field, "CODE");
    EXPECT_EQ(code->text(), "1001");
    ASSERT_TRUE(ControlBinding(own, &ds, &field));
    EXPECT_EQ(ds, other.qry) << "Tag 10 keeps its own data set";
    EXPECT_EQ(own->text(), "自有");
}

TEST_F(EditBuilderTest, GroupBindingReachesOnlyDirectChildren)
{
    auto *direct = new controls::LineEdit(panel);
    direct->setObjectName("edtCODE");
    auto *inner = new QWidget(panel);
    auto *deep = new controls::LineEdit(inner);
    deep->setObjectName("edtNAME");
    BindGroupDataSource(panel, &data);
    MemDataSet *ds = nullptr;
    ControlBinding(direct, &ds, nullptr);
    EXPECT_EQ(ds, data.qry);
    // ds still holds the data set from the call before, so the null shows that ControlBinding
    // resets it for an unbound control.
    ControlBinding(deep, &ds, nullptr);
    EXPECT_EQ(ds, nullptr);
}

TEST_F(EditBuilderTest, LookupButtonStaysSquareAndFlushRight)
{
    TMycxDBLookupEdit edit(&form);
    int clicks = 0;
    edit.setOnButtonClick([&](TMycxDBLookupEdit *sender) { clicks += sender == &edit; });
    edit.SetHint("T_L_AREA");
    // A hidden widget gets its resize event only when shown, so both are shown before the button's
    // position is checked.
    form.show();
    edit.show();
    for (const QSize size : {QSize(150, 20), QSize(300, 40)}) {
        edit.resize(size);
        const QRect b = edit.FBtnControl()->geometry();
        // The side is the height less a one pixel border above and below. At 150 by 20 the button
        // is 18 square and starts at 150 - 18 - 1 = 131; at 300 by 40 it is 38 square and starts
        // at 261.
        EXPECT_EQ(b, QRect(size.width() - (size.height() - 2) - 1, 1, size.height() - 2, size.height() - 2));
    }
    EXPECT_TRUE(edit.FBtnControl()->toolTip().isEmpty()) << "the hint is the module, never shown";
    edit.FBtnControl()->click();
    EXPECT_EQ(clicks, 1);
}
