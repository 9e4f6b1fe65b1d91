/*
 * Checks that a read-only window really stops the user from changing its data editors, not just
 * that a flag is set. A table pairs each editor class with a factory and a simulated user action.
 * The first test builds a new window per table row, locks it, acts, unlocks it and acts again,
 * comparing the displayed value with the one read at the start. The other tests cover two
 * exceptions: editors without a data field are not touched, and combos marked as lookups stay
 * locked when the window is made editable.
 */
#include "foundation/ReadOnlyControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct EditorKind
{
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    // Tries to change the editor's value the way a user would; returns the value seen after.
    std::function<QString(QWidget *)> userChange;
};

// The last cast is unchecked, so this function may be used only for the three text editor classes
// that the table gives it.
QString typeInto(QWidget *w)
{
    w->setFocus();
    QTest::keyClicks(w, "x");
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    return static_cast<QPlainTextEdit *>(w)->toPlainText();
}

// Up raises a spin box from 0 to 1 and moves the date off its starting day, so an unlocked editor
// shows a different text.
QString stepUp(QWidget *w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Up);
    return static_cast<QAbstractSpinBox *>(w)->text();
}

const EditorKind kinds[] = {
    {"line edit", [](QWidget *p) { return new QLineEdit(p); }, typeInto},
    {"text edit", [](QWidget *p) { return new QTextEdit(p); }, typeInto},
    {"plain text edit", [](QWidget *p) { return new QPlainTextEdit(p); }, typeInto},
    {"spin box", [](QWidget *p) { return new QSpinBox(p); }, stepUp},
    {"double spin box", [](QWidget *p) { return new QDoubleSpinBox(p); }, stepUp},
    {"date edit", [](QWidget *p) { return new QDateEdit(QDate(2024, 5, 1), p); }, stepUp},
    {"check box", [](QWidget *p) { return new QCheckBox(QStringLiteral("c"), p); },
        [](QWidget *w) {
            auto *c = static_cast<QCheckBox *>(w);
            // An unchecked box goes from 0 to 2, the numbers of Qt::Unchecked and Qt::Checked.
            QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
            return QString::number(int(c->checkState()));
        }},
    {"combo box",
        [](QWidget *p) {
            auto *c = new QComboBox(p);
            // The first item becomes current when the empty combo is filled, so Down has somewhere
            // to go: from "a" to "b".
            c->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            return c;
        },
        [](QWidget *w) {
            auto *c = static_cast<QComboBox *>(w);
            c->setFocus();
            QTest::keyClick(c, Qt::Key_Down);
            return c->currentText();
        }},
};

// The form owns the editors created in it and deletes them when the Window leaves scope.
struct Window
{
    Window()
    {
        form.resize(300, 200);
        form.show();
    }
    QWidget form;
};

// Gives the same text as the userChange functions, so the two can be compared directly. Whatever
// fits none of the casts is taken to be a combo box.
QString valueOf(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        return s->text();
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return QString::number(int(c->checkState()));
    return static_cast<QComboBox *>(w)->currentText();
}

} // namespace

TEST(SetControlsReadOnly, EveryKindOfDataEditorIgnoresTheUserWhileReadOnly)
{
    for (const EditorKind &kind : kinds) {
        Window win;
        QWidget *editor = kind.make(&win.form);
        SetDataField(editor, QStringLiteral("NAME"));
        // A child added after its parent was shown stays hidden until it is shown itself.
        editor->show();
        const QString before = valueOf(editor);

        SetControlsReadOnly(&win.form, true);
        EXPECT_TRUE(IsControlReadOnly(editor)) << kind.name;
        EXPECT_EQ(kind.userChange(editor), before) << kind.name << ": changed while read-only";

        SetControlsReadOnly(&win.form, false);
        EXPECT_FALSE(IsControlReadOnly(editor)) << kind.name;
        EXPECT_NE(kind.userChange(editor), before) << kind.name << ": still locked after switching back";
    }
}

TEST(SetControlsReadOnly, EditorsWithoutADataFieldAreLeftAlone)
{
    Window win;
    auto *search = new QLineEdit(&win.form);
    auto *option = new QCheckBox(&win.form);
    SetControlsReadOnly(&win.form, true);
    EXPECT_FALSE(IsControlReadOnly(search));
    EXPECT_FALSE(IsControlReadOnly(option));
}

TEST(SetControlsReadOnly, LookupCombosStayReadOnlyWhenTheWindowBecomesEditable)
{
    Window win;
    auto *panel = new QWidget(&win.form); // editors inside panels count too
    auto *lookup = new QComboBox(panel);
    lookup->setEditable(true);
    lookup->addItems({QStringLiteral("a"), QStringLiteral("b")});
    SetDataField(lookup, QStringLiteral("T_L_SHOP_ID"));
    MarkLookupCombo(lookup);
    EXPECT_TRUE(IsControlReadOnly(lookup)) << "read-only from the start";

    SetControlsReadOnly(&win.form, false);
    EXPECT_TRUE(IsControlReadOnly(lookup));
    // An editable combo has an inner line edit, through which text could be typed if it were not
    // locked as well.
    EXPECT_TRUE(lookup->lineEdit()->isReadOnly());
    panel->show();
    lookup->setFocus();
    QTest::keyClick(lookup, Qt::Key_Down);
    EXPECT_EQ(lookup->currentIndex(), 0);
}
