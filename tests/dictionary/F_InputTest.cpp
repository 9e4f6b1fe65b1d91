/*
 * Tests an input dialog that takes its caption, label, mode and starting value from the global
 * Params and writes the confirmed value back to Params under "Text". Params must be filled before
 * the dialog is created, which the fixture's ask does. One test sets the boxes and calls the OK
 * handler directly, another looks at the widgets, and the last opens the dialog by class name and
 * types into it as a user would.
 */
#include "dictionary/F_Input.h"

#include "controls/NumberEdit.h"
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "platform/FormRegistry.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class F_InputTest : public ::testing::Test
{
protected:
    void SetUp() override { InitGlobalObjects(); }

    // With number false the dialog works in text mode; integer matters for the number box. "Text"
    // serves both ways, as the starting value and later as the result.
    void ask(bool number, bool integer, bool mustInput, const QVariant &text = QVariant())
    {
        Params->Insert("Caption", "批量修改");
        Params->Insert("Lbl", "提成比例：");
        Params->Insert("bNumber", number);
        Params->Insert("bInteger", integer);
        Params->Insert("MustInput", mustInput);
        Params->Insert("Text", text);
    }

    MessageRecorder boxes;
};

} // namespace

// Each row: the mode, what the user leaves in the box, and whether OK closes with which Text.
TEST_F(F_InputTest, OkAcceptsOrRefusesByModeAndMustInput)
{
    enum Mode { Text, Number, Integer };
    struct Case
    {
        const char *why;
        Mode mode;
        bool mustInput;
        QVariant entered; // the text typed, or the number in the box (null = blank)
        bool closes;
        QVariant expected; // Params Text after OK
        QMetaType::Type type;
        const char *warning;
    };
    // In the number modes a required value means any value but 0, so -5 passes while 0 and a blank
    // box do not. 1e30 lies beyond the 64-bit limit of about 9.22e18 and is refused even though
    // nothing is required.
    const QList<Case> cases = {
        {"a required number may not be 0", Number, true, 0.0, false, {}, QMetaType::UnknownType, "请输入正确的数据！"},
        {"a blank number box counts as 0", Number, true, QVariant(), false, {}, QMetaType::UnknownType,
            "请输入正确的数据！"},
        {"negative numbers are accepted", Number, true, -5.0, true, -5.0, QMetaType::Double, ""},
        {"a fraction comes back as a double", Number, true, 2.5, true, 2.5, QMetaType::Double, ""},
        {"0 is fine when nothing is required", Number, false, 0.0, true, 0.0, QMetaType::Double, ""},
        {"a whole number comes back as a 64-bit integer", Integer, true, -5.0, true, qlonglong(-5), QMetaType::LongLong,
            ""},
        {"a required whole number may not be 0", Integer, true, 0.0, false, {}, QMetaType::UnknownType,
            "请输入正确的数据！"},
        {"a number beyond 64 bits is refused, not cut", Integer, false, 1e30, false, {}, QMetaType::UnknownType,
            "请输入正确的数据！"},
        {"required text may not be only blanks", Text, true, "   ", false, {}, QMetaType::UnknownType, "请输入数据！"},
        {"text keeps its blanks", Text, true, "  备注  ", true, "  备注  ", QMetaType::QString, ""},
        {"empty text is fine when nothing is required", Text, false, "", true, "", QMetaType::QString, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        boxes.clear();
        // Starting from "原值" makes a refusal visible: had the dialog stored anything, Text would
        // no longer hold it.
        ask(c.mode != Text, c.mode == Integer, c.mustInput, "原值");
        TfrmF_Input dialog;
        if (c.mode == Text)
            dialog.edtInput->setText(c.entered.toString());
        else
            dialog.edtInput1->setValue(
                c.entered.isValid() ? platform::Value(c.entered.toDouble()) : platform::Value::null());
        dialog.btnOkClick();
        EXPECT_EQ(dialog.result() == mrOk, c.closes);
        if (c.closes) {
            EXPECT_EQ(Params->GetValue("Text"), c.expected);
            // QVariant compares numbers by value, so -5.0 equals a 64-bit -5; the type has to be
            // checked separately.
            EXPECT_EQ(Params->GetValue("Text").typeId(), c.type);
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_EQ(Params->GetString("Text"), "原值") << "a refusal leaves the caller's value";
            EXPECT_EQ(boxes.last().text, c.warning);
            EXPECT_EQ(boxes.last().caption, "提示");
        }
    }
}

TEST_F(F_InputTest, NumberModeShowsTheNumberBoxWithTheStartingValue)
{
    ask(true, false, false, 12.5);
    TfrmF_Input dialog;
    EXPECT_EQ(dialog.windowTitle(), "批量修改");
    EXPECT_EQ(dialog.lblInput->text(), "提成比例：");
    // The dialog is not shown here, so isVisible would be false for both boxes. isHidden tells
    // which one was hidden on purpose.
    EXPECT_TRUE(dialog.edtInput->isHidden());
    EXPECT_FALSE(dialog.edtInput1->isHidden());
    EXPECT_EQ(dialog.edtInput1->value().toDouble(), 12.5);
}

// As a user: open by class name, type into the focused box, press OK; Cancel keeps Text.
TEST_F(F_InputTest, OpenedByNameTypedAndConfirmed)
{
    platform::RegisterFormClass<TfrmF_Input>(QStringLiteral("TfrmF_Input"));
    ask(true, true, true, 0);
    RunOnNextModal([](QWidget *d) {
        // A widget has focus only in the active window, so the window is activated before the
        // focus check.
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        auto *box = d->findChild<QLineEdit *>("edtInput1");
        ASSERT_TRUE(box->hasFocus());
        // Selecting the starting 0 lets the typing replace it. Of "2.5" the point is refused,
        // which leaves 25.
        box->selectAll();
        TypeText(box, "2.5");
        EXPECT_EQ(box->text(), "25") << "whole numbers only: the decimal point is refused";
        d->findChild<QPushButton *>("btnOk")->click();
    });
    ASSERT_TRUE(ShowModalByName("TfrmF_Input"));
    EXPECT_EQ(Params->GetInteger("ModalResult"), 1);
    EXPECT_EQ(Params->GetValue("Text"), QVariant(qlonglong(25)));

    ask(false, false, false, " 旧 ");
    RunOnNextModal([](QWidget *d) {
        auto *box = d->findChild<QLineEdit *>("edtInput");
        EXPECT_EQ(box->text(), " 旧 ");
        // The typed text stays in the box: Cancel closes with ModalResult 2 and Params keeps " 旧
        // ", blanks included.
        TypeText(box, "新");
        d->findChild<QPushButton *>("btnCancel")->click();
    });
    ASSERT_TRUE(ShowModalByName("TfrmF_Input"));
    EXPECT_EQ(Params->GetInteger("ModalResult"), 2);
    EXPECT_EQ(Params->GetString("Text"), " 旧 ");
}
