/*
 * Drives the single-value editors the way a form and its user do, and checks what reaches the data
 * set. Three threads run through the cases: null must survive the trip from field to editor and
 * back, the text on screen may differ from the value sent, and a bound editor has to follow its
 * set through edits, appends and cancels. Data sets are created ahead of the editors that use
 * them, so they outlive them. Key presses and clicks are simulated without a real user, and the
 * last case covers finding a control by name.
 */
#include "controls/ButtonEdit.h"
#include "controls/CheckBox.h"
#include "controls/ColorCombo.h"
#include "controls/ComboBox.h"
#include "controls/ControlLookup.h"
#include "controls/DateEdit.h"
#include "controls/EllipsisButton.h"
#include "controls/LineEdit.h"
#include "controls/LookupComboBox.h"
#include "controls/MemoEdit.h"
#include "controls/NumberEdit.h"
#include "tests/controls/GridFixture.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The cases use controls names unqualified; the directive stays in this unit's own namespace,
// apart from the other units a unity build compiles with it.
namespace editors_test {
using namespace controls;

using platform::FieldType;
using platform::Value;

namespace {

TEST(DateEdit, NullDateClearRoundTripThroughTheDataSet)
{
    auto set = makeDataSet({{"BIRTH", FieldType::Date}}, {{Value::null()}});
    DateEdit edit;
    edit.setDataField(set.get(), QStringLiteral("BIRTH"));
    EXPECT_TRUE(edit.isNull());
    EXPECT_TRUE(edit.value().isNull());

    edit.setDate(QDate(2024, 5, 1)); // as the calendar or typing does
    EXPECT_EQ(set->fieldByName(QStringLiteral("BIRTH")).value(), Value(QDate(2024, 5, 1)));

    // The popup's buttons are found by object name, so renaming one shows up here and not when
    // compiling.
    auto *clear = edit.calendarWidget()->findChild<QPushButton *>(QStringLiteral("btnClear"));
    ASSERT_TRUE(clear);
    clear->click();
    EXPECT_TRUE(edit.isNull());
    EXPECT_TRUE(set->fieldByName(QStringLiteral("BIRTH")).value().isNull()); // not 1899-12-30
    // Checked once more after posting: the null has to hold in the stored record, not just while
    // the row is being edited.
    ASSERT_TRUE(set->post());
    EXPECT_TRUE(set->fieldByName(QStringLiteral("BIRTH")).isNull());

    edit.calendarWidget()->findChild<QPushButton *>(QStringLiteral("btnToday"))->click();
    EXPECT_EQ(set->fieldByName(QStringLiteral("BIRTH")).value(), Value(QDate::currentDate()));
}

TEST(DateEdit, DateEditorDropsTheTimeOnlyWhenToldTo)
{
    const QDateTime stamp(QDate(2024, 5, 1), QTime(13, 45));
    // The same stamp, 13:45 on 1 May, goes through three set-ups. An editor without a time part
    // still hands the time back by default, so showing a stamp in it loses nothing. The date alone
    // comes back when dateOnly is set, and an editor built with a time part ignores that setting.
    struct Case
    {
        bool withTime;
        bool dateOnly;
        Value expected;
    } cases[] = {
        {false, false, Value(stamp)},
        {false, true, Value(QDate(2024, 5, 1))},
        {true, true, Value(stamp)},
    };
    for (const Case &c : cases) {
        DateEdit edit(nullptr, c.withTime);
        edit.setDateOnly(c.dateOnly);
        edit.setValue(Value(stamp));
        EXPECT_EQ(edit.value(), c.expected) << c.withTime << c.dateOnly;
    }
}

TEST(ButtonEdit, CarriesKeyAndModuleAndF2PressesTheButtonWhenSwitchedOn)
{
    ButtonEdit edit;
    EXPECT_TRUE(edit.isReadOnly());
    edit.setChoice(QStringLiteral("金卡"), QStringLiteral("01"));
    edit.setModule(QStringLiteral("T_CARDTYPE"));
    EXPECT_EQ(edit.keyValue().toString(), QStringLiteral("01"));
    QSignalSpy clicked(&edit, &ButtonEdit::buttonClicked);
    QTest::keyClick(&edit, Qt::Key_F2);
    EXPECT_EQ(clicked.count(), 0);
    edit.setF2PressesButton(true);
    QTest::keyClick(&edit, Qt::Key_F2);
    QTest::mouseClick(edit.button(), Qt::LeftButton);
    // The spy keeps a running total: none from the first F2, one from the second F2 after the
    // switch, and one from the mouse.
    EXPECT_EQ(clicked.count(), 2);
    edit.clearValue();
    EXPECT_FALSE(edit.keyValue().isValid());
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(EllipsisButton, StaysSquareAtTheRightEdgeOnResize)
{
    LookupComboBox combo;
    combo.setButtonVisible(true);
    ButtonEdit edit;
    // The casts give the braced list one element type, as the two pointers differ.
    for (QWidget *w : {static_cast<QWidget *>(&combo), static_cast<QWidget *>(&edit)}) {
        w->resize(200, 30);
        w->show();
        auto *button = w->findChild<EllipsisButton *>();
        ASSERT_TRUE(button);
        // The button keeps one pixel free at the top, bottom and right. A height of 30 gives a
        // side of 28, and 200 - 1 - 28 puts its left edge at 171.
        EXPECT_EQ(button->geometry(), QRect(171, 1, 28, 28));
        w->resize(120, 24);
        // Same rule at the new size: 24 gives a side of 22, and 120 - 1 - 22 is 97. No event loop
        // runs in between, because Qt delivers the resize of a visible widget at once.
        EXPECT_EQ(button->geometry(), QRect(97, 1, 22, 22));
    }
}

TEST(LookupComboBox, ListsTheLookupSetFindsIgnoringCaseAndDelClears)
{
    auto cards = makeDataSet(
        {{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"01", "Gold"}, {"02", "silver"}, {"03", "钻石卡"}});
    LookupComboBox combo;
    combo.setLookup(cards.get());
    ASSERT_EQ(combo.count(), 3);
    EXPECT_TRUE(combo.setKey(QStringLiteral("02")));
    EXPECT_EQ(combo.currentText(), QStringLiteral("silver"));

    QTest::keyClicks(&combo, "G");
    EXPECT_EQ(combo.currentKey().toString(), QStringLiteral("01"));
    QTest::keyClick(&combo, Qt::Key_Delete);
    EXPECT_EQ(combo.currentKey().toString(), QStringLiteral("01")); // only when the default is on
    combo.setDeleteClears(true);
    QTest::keyClick(&combo, Qt::Key_Delete);
    EXPECT_FALSE(combo.currentKey().isValid());

    // A refreshed lookup set keeps the chosen key when it is still there.
    combo.setKey(QStringLiteral("03"));
    // Record 2 is the third card, the one just chosen, so its new name has to appear in the combo
    // without the key being set again.
    cards->setRecNo(2);
    cards->edit();
    cards->setValue(QStringLiteral("NAME"), QStringLiteral("员工卡"));
    cards->post();
    EXPECT_EQ(combo.currentText(), QStringLiteral("员工卡"));
}

TEST(LookupComboBox, WritesTheChosenKeyToItsField)
{
    auto cards = makeDataSet({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"01", "金卡"}});
    auto members = makeDataSet({{"CARDTYPE", FieldType::String}}, {{Value::null()}});
    LookupComboBox combo;
    combo.setLookup(cards.get());
    combo.setDataField(members.get(), QStringLiteral("CARDTYPE"));
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setCurrentIndex(0);
    // QComboBox emits activated for a choice made by the user, not for an index set in code, so
    // the case sends the signal itself to stand in for the click.
    Q_EMIT combo.activated(0);
    EXPECT_EQ(members->fieldByName(QStringLiteral("CARDTYPE")).asString(), QStringLiteral("01"));
}

TEST(CheckBox, ShowsNullUncheckedAndStoresItsValues)
{
    auto set = makeDataSet({{"ISSTOP", FieldType::Integer}}, {{Value::null()}});
    CheckBox box(QStringLiteral("停用"));
    // The first value is stored for a checked box, the second for an unchecked one; the two clicks
    // below write 1 and then 0.
    box.setStoredValues(1, 0);
    box.setDataField(set.get(), QStringLiteral("ISSTOP"));
    EXPECT_FALSE(box.isChecked());
    box.click();
    EXPECT_EQ(set->fieldByName(QStringLiteral("ISSTOP")).value(), Value(1));
    box.click();
    EXPECT_EQ(set->fieldByName(QStringLiteral("ISSTOP")).value(), Value(0));

    // The box compares with its checked value instead of testing for non-zero: 2 shows unchecked.
    // The text "1" matches the number 1, so a flag kept in a string field works too.
    struct Case
    {
        Value stored;
        bool checked;
    } cases[] = {{Value(1), true}, {Value("1"), true}, {Value(0), false}, {Value::null(), false}, {Value(2), false}};
    for (const Case &c : cases) {
        box.setValue(c.stored);
        EXPECT_EQ(box.isChecked(), c.checked) << c.stored.toString().toStdString();
    }
}

TEST(NumberEdit, BlankIsNullAndTheFormatShowsOutOfFocus)
{
    NumberEdit edit;
    edit.setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_TRUE(edit.value().isNull());
    edit.setValue(Value(1234.5));
    // The editor was not given the focus, so the formatted text shows, while value() still gives
    // the plain number without the comma.
    EXPECT_EQ(edit.text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(edit.value(), Value(1234.5));
    edit.setValue(Value::null());
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_TRUE(edit.value().isNull());
}

// A money box sends what it shows: the display format's rounding of the number, read back
// without its prefix and grouping, whether the box still has the focus or not.
TEST(NumberEdit, ShownValueIsTheFigureOnScreen)
{
    struct Case
    {
        const char *format;
        Value value;
        const char *shown;
        Value sent;
    };
    // Each row goes from the value set, to the text shown, to the value sent. 1234.567 shows as
    // ￥1,234.57 and is sent as 1234.57. In the format ,0;(,0) the parentheses stand for the minus,
    // so (5) has to be read back as -5.
    const Case cases[] = {
        {"0.##;-0.##", Value(12.345), "12.35", Value(12.35)},
        {"0.##;-0.##", Value(-12.345), "-12.35", Value(-12.35)},
        {"0.##;-0.##", Value(1.005), "1.01", Value(1.01)},
        {"0.00;-0.00", Value(2.675), "2.68", Value(2.68)},
        {"￥#,##0.00", Value(1234.567), "￥1,234.57", Value(1234.57)},
        {",0;(,0)", Value(-5.0), "(5)", Value(-5.0)},
        {"0.##;-0.##", Value::null(), "", Value::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value.toString().toStdString());
        NumberEdit edit;
        edit.setDisplayFormat(QString::fromUtf8(c.format));
        edit.setValue(c.value);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(edit.shownText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(edit.shownValue(), c.sent);
    }
}

TEST(ComboBox, ItemListKeepsBlanksAndCodesAreTheStoredValue)
{
    ComboBox combo;
    combo.setItemList(QStringLiteral("男;女;"));
    // The trailing semicolon counts: the text after it is a blank third item.
    EXPECT_EQ(combo.count(), 3);
    EXPECT_TRUE(combo.value().isNull());
    combo.clear();
    combo.addCodeItem(QStringLiteral("现金"), 1);
    combo.addCodeItem(QStringLiteral("银行卡"), 2);
    EXPECT_TRUE(combo.setCurrentCode(2));
    EXPECT_EQ(combo.currentText(), QStringLiteral("银行卡"));
    // With codes attached, the value is the code, 2, and not the caption shown for it.
    EXPECT_EQ(combo.value(), Value(2));
    combo.setItemList(QString());
    EXPECT_EQ(combo.count(), 0);
}

TEST(ColorCombo, ConvertsTheDesignColourIntegers)
{
    // The design integers keep red in the lowest byte and blue in the highest. 0x123456 splits
    // into blue 12, green 34 and red 56, hence QColor(0x56, 0x34, 0x12). The table is run in both
    // directions and through the combo itself.
    struct Case
    {
        int design;
        QColor color;
    } cases[] = {{0x0000FF, QColor(255, 0, 0)}, {0xFF0000, QColor(0, 0, 255)}, {0x123456, QColor(0x56, 0x34, 0x12)},
        {0xE1FFFF, QColor(0xFF, 0xFF, 0xE1)}};
    ColorCombo combo;
    for (const Case &c : cases) {
        EXPECT_EQ(ColorCombo::fromDesignColor(c.design), c.color);
        EXPECT_EQ(ColorCombo::toDesignColor(c.color), c.design);
        combo.setColorValue(c.design);
        EXPECT_EQ(combo.color(), c.color);
        EXPECT_EQ(combo.colorValue(), c.design);
    }
}

TEST(MemoEdit, EmptyTextIsNull)
{
    MemoEdit memo;
    EXPECT_TRUE(memo.value().isNull());
    // Two lines, so that the line break is seen to come through the widget unchanged.
    memo.setValue(Value(QStringLiteral("第一行\n第二行")));
    EXPECT_EQ(memo.value(), Value(QStringLiteral("第一行\n第二行")));
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(LineEdit, FollowsAnAppendedRecordAndTheRowBackAfterCancel)
{
    auto set = makeDataSet({{"NAME", FieldType::String}}, {{Value(QStringLiteral("张三"))}});
    LineEdit edit;
    edit.setDataField(set.get(), QStringLiteral("NAME"));
    EXPECT_EQ(edit.text(), QStringLiteral("张三"));

    ASSERT_TRUE(set->append());
    EXPECT_EQ(edit.text(), QString()); // the new record, not the row before it
    QTest::keyClicks(&edit, QStringLiteral("Lisi"));
    EXPECT_TRUE(edit.commit());
    EXPECT_EQ(set->fieldByName(QStringLiteral("NAME")).value(), Value(QStringLiteral("Lisi")));

    // Cancelling drops the unposted record. The count falls back to one, and the editor has to
    // read the first row again instead of keeping the typed text.
    set->cancel();
    EXPECT_EQ(edit.text(), QStringLiteral("张三"));
    EXPECT_EQ(set->recordCount(), 1);
}

TEST(ControlLookup, FindsControlsByDesignNameInAnyCase)
{
    QWidget form;
    // The edit lies two levels below the form, so the search has to go deeper than direct
    // children. Parentage also frees both widgets with the form.
    auto *panel = new QWidget(&form);
    auto *edit = new ButtonEdit(panel);
    edit->setObjectName(QStringLiteral("edtCardNo"));
    for (const char *name : {"edtCardNo", "EDTCARDNO", "edtcardno"})
        EXPECT_EQ(findControl<ButtonEdit>(&form, QString::fromLatin1(name)), edit) << name;
    // The beginning of a name is no match, and the next check shows that the right name on another
    // type of control gives null as well.
    EXPECT_EQ(findControl(&form, QStringLiteral("edtCard")), nullptr);
    EXPECT_EQ(findControl<CheckBox>(&form, QStringLiteral("edtCardNo")), nullptr);
}

} // namespace

} // namespace editors_test
