/*
 * Drives real windows with simulated keys to pin down how the styled base form takes its defaults
 * and its name, reacts to Esc and frees itself when closed. A probe subclass notes what ParamSelf
 * held during its constructor and which keys reached its key handler. Closing frees a window
 * through a deferred delete, so the tests hold windows in QPointer, flush those deletes by hand
 * and then expect the pointer to be null.
 */
#include "foundation/BaseFormStyle.h"
#include "foundation/FormControls.h"
#include "platform/FormRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TfrmProbeBase : public TfrmBaseFormStyle
{
public:
    explicit TfrmProbeBase(QWidget *parent = nullptr)
        : TfrmBaseFormStyle(parent)
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("edtName"));
        layout->addWidget(edit);
        // Copied inside the constructor because a later read could not tell whether the name was
        // already there at this point.
        selfNameAtCreate = ParamSelf.GetString(QStringLiteral("SelfName"));
        countAtCreate = ParamSelf.Count();
    }

    void FormKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers Shift) override
    {
        // Noted before the base handler runs, so a key that closes the window is recorded too.
        keys.append(Key);
        TfrmBaseFormStyle::FormKeyDown(sender, Key, Shift);
    }

    QLineEdit *edit = nullptr;
    QString selfNameAtCreate;
    int countAtCreate = 0;
    QList<int> keys;
};

void flushDeletes()
{
    // A deferred delete is a posted event that normally waits for the event loop, and a test body
    // does not return to one. The null receiver makes this cover every object with a delete
    // pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BaseFormStyle, WindowDefaults)
{
    TfrmBaseFormStyle form;
    // A plain Chinese name, never the component name: a window whose kind gives it no
    // caption still shows the user a word of the program's own.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("窗口"));
    // The fallback title does not count as an own caption; setting a title does.
    EXPECT_FALSE(form.HasOwnCaption());
    form.setWindowTitle(QStringLiteral("会员档案"));
    EXPECT_TRUE(form.HasOwnCaption());
    EXPECT_EQ(form.size(), QSize(657, 412));
    EXPECT_EQ(form.font().family(), QStringLiteral("微软雅黑"));
    EXPECT_EQ(form.font().pointSize(), 9);
    // The plain base form shares the fallback title but has another font, so the font belongs to
    // the styled class.
    TfrmBaseForm plain;
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("窗口"));
    EXPECT_EQ(plain.font().family(), QStringLiteral("宋体"));
}

TEST(BaseFormStyle, EscClosesFromAnEditorWithAnyModifierAndFreesTheWindow)
{
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
        Qt::ShiftModifier | Qt::ControlModifier};
    for (Qt::KeyboardModifiers modifier : modifiers) {
        SCOPED_TRACE(int(modifier));
        // On the heap because closing frees the window; a stack object would be destroyed twice.
        QPointer<TfrmProbeBase> form = new TfrmProbeBase;
        form->show();
        form->edit->setFocus();
        QTest::keyClick(form->edit, Qt::Key_Escape, modifier);
        // The key event is still being delivered to a child of the window here, so deleting at
        // once would pull the objects out from under Qt.
        EXPECT_TRUE(form) << "freed before the events were flushed";
        if (!form)
            continue;
        EXPECT_FALSE(form->isVisible());
        // QTest presses the modifier keys first; Esc itself arrives once.
        EXPECT_EQ(form->keys.count(Qt::Key_Escape), 1);
        EXPECT_EQ(form->keys.last(), Qt::Key_Escape);
        flushDeletes();
        EXPECT_FALSE(form);
    }
}

TEST(BaseFormStyle, OtherKeysReachTheWindowOnceAndThenTheControl)
{
    TfrmProbeBase form;
    form.show();
    QTest::keyClick(form.edit, Qt::Key_A);
    QTest::keyClick(form.edit, Qt::Key_F5); // ignored by the editor, travels to its parents
    // F5 passes the editor and then its parents, so a window that took the key at both stages
    // would list it twice.
    EXPECT_EQ(form.keys, (QList<int> {Qt::Key_A, Qt::Key_F5}));
    EXPECT_EQ(form.edit->text(), QStringLiteral("a"));
    EXPECT_TRUE(form.isVisible());
}

TEST(BaseFormStyle, ReopenedWindowHasAFreshParamSelfHoldingOnlyItsName)
{
    platform::RegisterFormClass<TfrmProbeBase>(QStringLiteral("TfrmF_Sale"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QPointer<TfrmProbeBase> form
            = static_cast<TfrmProbeBase *>(platform::CreateFormByName(QStringLiteral("TfrmF_Sale"), nullptr));
        EXPECT_TRUE(form);
        if (!form)
            continue;
        EXPECT_EQ(form->ParamSelf.Count(), 1);
        // The registered name TfrmF_Sale gives frmF_Sale: the leading T is dropped. The next check
        // shows that keys are found whatever their case.
        EXPECT_EQ(form->ParamSelf.GetString(QStringLiteral("SelfName")), QStringLiteral("frmF_Sale"));
        EXPECT_EQ(form->ParamSelf.GetString(QStringLiteral("selfname")), QStringLiteral("frmF_Sale"));
        EXPECT_EQ(form->countAtCreate, 1);
        EXPECT_EQ(form->selfNameAtCreate, QStringLiteral("frmF_Sale")) << "already during the descendant's create step";
        // An extra entry for the next round to trip over: if ParamSelf outlived its window, the
        // count there would be 2 instead of 1.
        form->ParamSelf.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_GOODS"));
        form->show();
        QTest::keyClick(form->edit, Qt::Key_Escape);
        flushDeletes();
        EXPECT_FALSE(form);
    }
    platform::UnregisterFormClass(QStringLiteral("TfrmF_Sale"));
    TfrmProbeBase direct;
    EXPECT_EQ(direct.selfNameAtCreate, QString()) << "a form made without the registry takes no name";
}

TEST(BaseFormStyle, ClosingByAnyMeansFreesTheWindow)
{
    const struct
    {
        const char *name;
        std::function<void(TfrmBaseFormStyle *)> close;
    } rows[] = {
        {"close()", [](TfrmBaseFormStyle *f) { f->close(); }},
        {"modal result", [](TfrmBaseFormStyle *f) { f->setModalResult(mrOk); }},
        {"reject", [](TfrmBaseFormStyle *f) { f->reject(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QPointer<TfrmBaseFormStyle> form = new TfrmBaseFormStyle;
        form->show();
        row.close(form);
        flushDeletes();
        EXPECT_FALSE(form);
    }
}

TEST(BaseFormStyle, CloseStepMayKeepTheWindow)
{
    class Keeper : public TfrmBaseFormStyle
    {
    public:
        void FormClose(QObject *sender, bool &freeOnClose) override
        {
            // The base step goes first so that the flag set after it has the last word.
            TfrmBaseFormStyle::FormClose(sender, freeOnClose);
            freeOnClose = false;
        }
    };
    QPointer<Keeper> form = new Keeper;
    form->show();
    form->close();
    flushDeletes();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isVisible());
    // With the automatic free declined, the window is hidden but alive, and the test has to delete
    // it.
    delete form.data();
}

} // namespace
