// A window's kept bills are resolved as one: a press of any of its buttons, or taking
// another member, looks every bill the window keeps up first, names a booked one with its
// own member and runs that bill's own after-save steps; a press whose bill changed is
// another bill.
#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "payments/KeptBill.h"
#include "tests/support/DirectSession.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

using platform::FieldType;
using platform::MessageButton;

namespace {

// The window builds its bills with these look-up texts and booked() scripts its answers from the
// same ones, so both sides stay in step.
const QString ResolveCheckoutLookup = QStringLiteral("select * from VIW_PRINT_GOODSCOST where ID=");
const QString ResolveHangupLookup = QStringLiteral("select * from T_L_HANGUP_NEW where ID=");

// Three kept bills on one window. The checkout and the suspension share the window's face, while
// adjust has no look-up and gets its face as an argument to keep().
class ResolveWindow : public TfrmBaseFormStyle
{
public:
    ResolveWindow()
    {
        // The lambda reads face when it is called, so a test changes what the next press sees by
        // assigning to window.face.
        for (KeptBill *kept : {&checkout, &hangup})
            kept->faceBy([this] { return face; });
    }
    KeptBill checkout {this, {ResolveCheckoutLookup, true}};
    KeptBill hangup {this, {ResolveHangupLookup}};
    KeptBill adjust {this, {}}; // a window without a view of its bills
    KeptBillFace face {QStringLiteral("C1"), QStringLiteral("S1"), 3000, {}, QStringLiteral("8001"), {}};
    QStringList steps; // "bill:card" for every after-save step run
    // A press of the checkout button that fails at the save.
    void keepCheckout(const QString &id)
    {
        // The press comes before keep() because it hands over the after-save steps that a later
        // look-up runs for this bill. A failed ASSERT leaves just this helper, not the calling
        // test.
        ASSERT_TRUE(checkout.pressGoesOn(afterBooked(checkout)));
        checkout.keep(id);
    }
    // The card is read from the bill when the step runs, not from window.face. With B1 kept under
    // 8001 and 8002 now on screen, the entry is "B1:8001".
    std::function<void(const QString &)> afterBooked(KeptBill &kept)
    {
        return [this, &kept](const QString &id) { steps << id + QLatin1Char(':') + kept.bookedFace().cardNo; };
    }
};

// Members are built in this order and destroyed in reverse, so the session and the message
// recorder outlive the window.
struct Resolve : ::testing::Test
{
    DirectSession session;
    MessageRecorder boxes;
    ResolveWindow window;
    void booked(const QString &lookup, const QString &id)
    {
        // The ID is quoted onto the look-up, so B1 gives ...where ID='B1', and the answer is one
        // row holding that ID.
        session.sql.on(lookup + QLatin1Char('\'') + id + QLatin1Char('\''))
            .rows({{QStringLiteral("ID"), FieldType::String}}, {{id}});
    }
};

TEST_F(Resolve, AnotherButtonOfTheWindowResolvesTheKeptBillFirst)
{
    struct Case
    {
        const char *why;
        int found; // 1 booked, 0 no row, -1 the look-up fails
        bool goesOn;
        const char *box;
        const char *steps;
        bool stillKept;
    };
    const Case cases[] = {
        {"booked: named with its own member, its own steps, the press ends", 1, false,
            "上次结账已成功保存，单据编号：B1，会员卡号：8001", "B1:8001", false},
        {"not booked: dropped, the press goes on", 0, true, "", "", false},
        {"look-up failed: nothing goes on, the bill stays", -1, false, "无法确认上次结账是否已保存，请检查网络后重试！",
            "", true},
    };
    // All rounds share one window, session and recorder and keep the same ID B1, so each round has
    // to undo what it changed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        window.steps.clear();
        window.keepCheckout(QStringLiteral("B1"));
        // A found of 0 scripts nothing here: by then the empty reply set at the end of the round
        // before is in place. The case therefore depends on its position in the table.
        if (c.found == 1)
            booked(ResolveCheckoutLookup, QStringLiteral("B1"));
        else if (c.found < 0)
            session.sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_GOODSCOST")).error(QStringLiteral("lost"));
        // Another member now on screen: the box still names the bill's own member.
        window.face.clientId = QStringLiteral("C2");
        window.face.cardNo = QStringLiteral("8002");
        // Boxes add up over the rounds. Comparing with this count keeps a round that shows none
        // from reading the previous round's text.
        const int before = boxes.count();
        // The suspension keeps nothing itself; its press has to settle the checkout's bill.
        EXPECT_EQ(window.hangup.pressGoesOn(window.afterBooked(window.hangup)), c.goesOn);
        EXPECT_EQ(boxes.count() > before ? boxes.last().text : QString(), QString::fromUtf8(c.box));
        EXPECT_EQ(window.steps.join(QLatin1Char(',')), QString::fromUtf8(c.steps));
        EXPECT_EQ(window.checkout.isKept(), c.stillKept);
        window.checkout.drop();
        window.face.clientId = QStringLiteral("C1");
        window.face.cardNo = QStringLiteral("8001");
        // B1 was scripted as booked in the first round; this empty answer is for the next round's
        // look-up.
        session.sql.onPattern(QStringLiteral("^select \\* from VIW_PRINT_GOODSCOST")).rows({});
    }
}

TEST_F(Resolve, APressWhoseBillChangedIsAnotherBill)
{
    window.keepCheckout(QStringLiteral("B1"));
    // Same member, other amount: 3000 when B1 was kept, 4000 at the press. That alone makes it
    // another bill.
    window.face.due = 4000;
    EXPECT_TRUE(window.checkout.pressGoesOn(window.afterBooked(window.checkout)));
    EXPECT_FALSE(window.checkout.isKept()) << "not booked: the changed bill goes under a new ID";

    // The amount goes back first so that B2 is kept at 3000 and the 4000 below counts as a change.
    window.face.due = 3000;
    window.keepCheckout(QStringLiteral("B2"));
    booked(ResolveCheckoutLookup, QStringLiteral("B2"));
    window.face.due = 4000;
    EXPECT_FALSE(window.checkout.pressGoesOn(window.afterBooked(window.checkout)));
    // The second line of the box appears because B2 was saved at 3000 and the 4000 was not.
    EXPECT_EQ(boxes.last().text,
        QStringLiteral("上次结账已成功保存，单据编号：B2，会员卡号：8001\n本次修改未保存，请核对后重新办理！"));
    EXPECT_EQ(window.steps, QStringList {QStringLiteral("B2:8001")});

    window.face.due = 3000;
    window.keepCheckout(QStringLiteral("B3"));
    EXPECT_TRUE(window.checkout.pressGoesOn(window.afterBooked(window.checkout)));
    EXPECT_EQ(window.checkout.id(), QStringLiteral("B3")) << "unchanged and not booked: the same ID";
}

// Unlike the plain bill above, one kept with a wallet result is not dropped when the face changes
// and no row is found.
TEST_F(Resolve, AKeptWalletResultStaysForItsOwnBill)
{
    ASSERT_TRUE(window.checkout.pressGoesOn(window.afterBooked(window.checkout)));
    CheckoutResult paid;
    paid.ALIPAYCOST = 3000;
    paid.TRADENO = QStringLiteral("T1");
    window.checkout.keep(QStringLiteral("B1"), paid);
    window.face.clientId = QStringLiteral("C2");
    EXPECT_TRUE(KeptBillsBeforeMemberChange(&window));
    EXPECT_TRUE(window.checkout.isKept());
    EXPECT_TRUE(window.checkout.pressGoesOn(window.afterBooked(window.checkout)));
    EXPECT_TRUE(window.checkout.isKept()) << "the checkout refuses it for another member";
}

TEST_F(Resolve, TakingAnotherMemberResolvesEveryBillFirst)
{
    window.keepCheckout(QStringLiteral("B1"));
    ASSERT_TRUE(window.hangup.pressGoesOn(window.afterBooked(window.hangup)));
    window.hangup.keep(QStringLiteral("H1"));
    // H1 alone is scripted as booked, so the result below comes from the suspension, not from the
    // checkout.
    booked(ResolveHangupLookup, QStringLiteral("H1"));
    EXPECT_FALSE(KeptBillsBeforeMemberChange(&window)) << "a booked bill: the member is not read";
    EXPECT_EQ(boxes.last().text, QStringLiteral("上次操作已成功保存，单据编号：H1，会员卡号：8001"));
    EXPECT_FALSE(window.checkout.isKept()) << "the checkout, looked up first and not booked, is dropped";
    EXPECT_EQ(window.steps, QStringList {QStringLiteral("H1:8001")});

    // The face still holds card 8001, so it is the client ID of -1 that leaves the card out of the
    // box.
    window.face.clientId = QStringLiteral("-1");
    window.keepCheckout(QStringLiteral("B2"));
    booked(ResolveCheckoutLookup, QStringLiteral("B2"));
    EXPECT_FALSE(KeptBillsBeforeMemberChange(&window));
    EXPECT_EQ(boxes.last().text, QStringLiteral("上次结账已成功保存，单据编号：B2"))
        << "the walk-in customer has no card";
}

// A window without a view asks once the card dialog has named the member, and only when he
// is not the kept bill's member: his own card read again keeps the bill.
TEST_F(Resolve, AWindowWithoutAViewAsksOnlyBeforeAnotherMember)
{
    const QString question
        = QStringLiteral("上次操作未能确认是否已保存（会员卡号：8001），读取其他会员后将无法核对，确定继续？");
    struct Case
    {
        const char *why;
        const char *member; // the T_L_CLIENT_ID the card dialog answers
        MessageButton answer;
        bool read; // the member is read
        bool asked;
        bool stillKept;
    };
    const Case cases[] = {
        {"his own card again: no question, the bill stays", "C1", MessageButton::Ok, true, false, true},
        {"another member, Cancel: nobody read, the bill stays", "C2", MessageButton::Cancel, false, true, true},
        {"another member, OK: read, the bill ends", "C2", MessageButton::Ok, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // No face source was set for adjust, so the member C1 and card 8001 are passed in with the
        // bill, after an empty result.
        window.adjust.keep(QStringLiteral("A1"), {}, {QStringLiteral("C1"), {}, 0, {}, QStringLiteral("8001"), {}});
        EXPECT_TRUE(KeptBillsBeforeMemberChange(&window)) << "nothing asked before the card dialog";
        boxes.clear();
        // An answer is scripted just for the rounds that expect a question.
        if (c.asked)
            boxes.script({c.answer});
        EXPECT_EQ(KeptBillsBeforeOtherMember(&window, QLatin1String(c.member)), c.read);
        EXPECT_EQ(boxes.count(), c.asked ? 1 : 0);
        // EXPECT_EQ does not stop the test, so this guard avoids reading a last box that was never
        // shown.
        if (c.asked && boxes.count() == 1) {
            EXPECT_EQ(boxes.last().text, question);
        }
        EXPECT_EQ(window.adjust.isKept(), c.stillKept);
        // The first two cases end with A1 still kept; dropping it lets the next round start with
        // nothing kept.
        window.adjust.drop();
    }
}

} // namespace
