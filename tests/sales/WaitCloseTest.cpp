/*
 * Tests the box that shows a text and closes itself after a countdown of CloseTimeLength seconds.
 * A test puts its options in AccOpt and its text in Params, then reads the box's label while it is
 * open and calls tmrCloseTimer by hand, so no run waits for real seconds. Where the box is opened
 * by name, the callback given to RunOnNextModal must be in place first, because ShowModalByName
 * returns after the box has closed. AccOpt is shared, so the fixture empties it on both sides of a
 * test.
 */
#include "foundation/AppVar.h"
#include "foundation/FormOpen.h"
#include "sales/F_WaitClose.h"
#include "sales/SalesForms.h"
#include "tests/support/DirectSession.h"
#include "tests/support/ModalDriver.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class WaitCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSalesForms();
        AccOpt->Clear();
    }
    void TearDown() override { AccOpt->Clear(); }

    DirectSession session;
};

QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

TEST_F(WaitCloseTest, DefaultTextCountsDownAndTheBoxClosesAtZero)
{
    AccOpt->Insert(QStringLiteral("CloseTimeLength"), 3);
    QStringList shown;
    bool visibleAfterTwo = false;
    bool ticking = false;
    RunOnNextModal([&](QWidget *dialog) {
        auto *box = static_cast<TfrmF_WaitClose *>(dialog);
        ticking = box->tmrClose->isActive() && box->tmrClose->interval() == 1000;
        box->tmrClose->stop(); // the test ticks by hand
        shown << box->lblInfo->text();
        for (int tick = 0; tick < 3; ++tick) {
            box->tmrCloseTimer();
            shown << box->lblInfo->text();
            // Ticks count from 0, so this is the state after the second of three ticks: the text
            // says 1 second and the box must still be open.
            if (tick == 1)
                visibleAfterTwo = box->isVisible();
        }
    });
    ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_WaitClose")));
    EXPECT_TRUE(ticking) << "one tick a second";
    EXPECT_TRUE(visibleAfterTwo);
    EXPECT_EQ(shown,
        QStringList({"操作成功，窗口将于3秒后关闭", "操作成功，窗口将于2秒后关闭", "操作成功，窗口将于1秒后关闭",
            "操作成功，窗口将于0秒后关闭"}));
    EXPECT_EQ(ModalFormDepth(), 0) << "closed by the third tick";
}

TEST_F(WaitCloseTest, ShortOrMissingOptionsCloseAtTheFirstTick)
{
    struct Case
    {
        const char *why;
        QVariant option;
    };
    // An absent option, 0 and -2 must behave alike, with the first tick already closing the box.
    const Case cases[] = {{"absent", QVariant()}, {"zero counts as one second", 0}, {"negative", -2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AccOpt->Clear();
        if (c.option.isValid())
            AccOpt->Insert(QStringLiteral("CloseTimeLength"), c.option);
        TfrmF_WaitClose box;
        // The box lives on the stack, so closing it must not delete it.
        box.setReleasedByCaller(true);
        box.show();
        box.tmrClose->stop();
        box.tmrCloseTimer();
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(WaitCloseTest, ShowsTheCallersTextInItsColourAndForgetsBoth)
{
    struct Case
    {
        const char *colour;
        QColor expected;
    };
    // Of these three names just "green" gives its own colour; an empty name and "blue" fall back
    // to red.
    const Case cases[] = {{"green", QColor(0, 128, 0)}, {"", QColor(Qt::red)}, {"blue", QColor(Qt::red)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour);
        Params->Insert(QStringLiteral("WaitMsg"), QStringLiteral("库存不足！"));
        Params->Insert(QStringLiteral("MsgColor"), QString::fromUtf8(c.colour));
        AccOpt->Insert(QStringLiteral("CloseTimeLength"), 5);
        QString text;
        QColor colour;
        RunOnNextModal([&](QWidget *dialog) {
            auto *box = static_cast<TfrmF_WaitClose *>(dialog);
            box->tmrCloseTimer(); // the text stays the caller's on every tick
            text = box->lblInfo->text();
            colour = textColour(box->lblInfo);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        ASSERT_TRUE(ShowModalByName(QStringLiteral("TfrmF_WaitClose")));
        EXPECT_EQ(text, QStringLiteral("库存不足！"));
        EXPECT_EQ(colour, c.expected);
        // The box empties both Params entries, so a caller's text and colour do not carry over to
        // the next opening.
        EXPECT_EQ(Params->GetString(QStringLiteral("WaitMsg")), QString()) << "Esc closes at once";
        EXPECT_EQ(Params->GetString(QStringLiteral("MsgColor")), QString());
    }
}
