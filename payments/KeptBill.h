#pragma once

#include "payments/CheckoutTails.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TfrmBaseFormStyle;

// How a window finds a bill of its own that may be booked: the select its ID is appended
// to, quoted ("select * from VIW_PRINT_JFDH where ID=", "select * from
// VIW_PRINT_T_L_GOODS_IN where GUID="), and whether its presses settle a checkout (the
// boxes then speak of 结账, otherwise of 操作). An empty select: the window cannot look a
// bill up, and the operator answers for it. perVisit: the window keeps one bill per visit
// (the timed board's check-outs), and only a press for that visit looks it up. namesMember:
// the press learns its customer only after the look-up (the check-in's pickers and card
// dialog), so a bill found booked is always named with its member's card.
struct KeptBillLookup
{
    QString select;
    bool checkout = false;
    bool perVisit = false;
    bool namesMember = false;
};

// What a kept bill is: the member (ID and card number), the shop, the amount due and the
// goods lines in any order (KeptBillLine each), and what else its saving call books apart
// from the bill ID, the operator and the times (booked: one text per argument). A press
// whose face differs is another bill. A result that a wallet paid is saved again only for
// the same member, shop, amount and lines.
struct KeptBillFace
{
    QString clientId;
    QString shopId;
    Fen due = 0;
    QStringList lines;
    QString cardNo;
    QStringList booked;
};
bool SameKeptBill(const KeptBillFace &a, const KeptBillFace &b);
// One goods line of a face: the goods, the quantity and the line's amount.
QString KeptBillLine(const QString &goodsId, double qty, Fen amount);

// The bills of counter presses whose save failed: each one's ID, its checkout result and
// its face (the customer and what it books), kept by the window until the bill is known to
// be booked or the window closes. A save whose answer was lost may have been booked all the
// same, so a kept bill is resolved (looked up) before anything else the window does with a
// bill or a member, and saved, when it must, under the same ID, so that no transaction is
// ever booked twice and no money taken for one bill is saved for another:
// - every press of the window that saves, parks, suspends, takes back, deletes lines or
//   settles resolves every bill of every KeptBill of the window (pressGoesOn, or
//   KeptBillsResolve for a press that keeps nothing of its own); a bill found booked is
//   named with its own member, runs its own after-save steps, and the press ends;
// - taking another member resolves them too, before the card dialog opens or a typed code
//   is read (KeptBillsBeforeMemberChange); a bill no view shows is asked about once the
//   card names another member (KeptBillsBeforeOtherMember);
// - closing the window, its page, the program or handing the counter over asks first.
//
//   KeptBill m_kept {this, {"select * from VIW_PRINT_JFDH where ID="}};
//   constructor: m_kept.faceBy([this] { return the face on screen; });
//   press:
//     if (!m_kept.pressGoesOn(afterBooked))  // before the press's checks
//         return;
//     ... checks ...
//     if (!m_kept.checkout(m_kept.face(), runCheckoutDialog, result))   // with a checkout
//         return;
//     id = m_kept.idOr(a new ID);
//     save fails (a failed call or a refusal): m_kept.keep(id, result);
//     saved: m_kept.drop();
//
// Most windows keep one bill at a time. A window whose presses each settle a bill of
// their own (a visit on the timed board) keeps one per bill and names it in the calls
// that take an ID.
class KeptBill
{
public:
    KeptBill(TfrmBaseFormStyle *window, KeptBillLookup lookup);
    ~KeptBill();
    KeptBill(const KeptBill &) = delete;
    KeptBill &operator=(const KeptBill &) = delete;

    // The face of the bill on screen, taken at every press and kept with a failed save.
    void faceBy(std::function<KeptBillFace()> face) { m_faceOf = std::move(face); }
    KeptBillFace face() const;
    // While a found bill's after-save steps run: that bill's face (its own member).
    const KeptBillFace &bookedFace() const { return m_bookedFace; }

    bool isKept() const { return !m_bills.isEmpty(); }
    bool isKept(const QString &billId) const { return m_bills.contains(billId); }
    // The bill kept by a one-bill window (empty when none).
    QString id() const;
    // The ID a press saves under: the kept one, else fresh.
    QString idOr(const QString &fresh) const { return isKept() ? id() : fresh; }
    const CheckoutResult &result(const QString &billId) const;

    // The press failed at the save: the bill ID, its checkout result and its face (the one
    // on screen unless given). A one-bill window keeps only this bill. Its after-save steps,
    // should a later look-up find it booked, are those of the press that kept it.
    void keep(const QString &billId, const CheckoutResult &result = {});
    void keep(const QString &billId, const CheckoutResult &result, const KeptBillFace &face);
    // Keeps another bill beside those kept (a window with one bill per visit).
    void keepBeside(const QString &billId, const CheckoutResult &result, const KeptBillFace &face);
    // A press whose bill is known only after its pickers and card dialog (the timed board's
    // opening, the check-in): looked up at the press's start and not found, the kept bill is
    // forgotten when the bill now chosen is another one, so that it goes under a new ID.
    void forgetUnless(const KeptBillFace &face);
    // The bill is booked, or the window closes.
    void drop();
    void drop(const QString &billId);

    // Before the press's checks: every bill the window keeps is looked up (the window's
    // select with the kept ID, on QryPkg), this one's first. False when the press ends here:
    // a bill was booked (the booked text shown, the bill dropped, then its after-save steps
    // run for its ID: afterBooked for this press's own bill) or a select failed (error box;
    // the bills stay kept). True when the press goes on: this press's own bill, unchanged
    // and not found, goes on under its kept ID; any other bill not found is dropped, unless
    // a wallet took its money (the checkout then refuses another bill).
    bool pressGoesOn(const std::function<void(const QString &billId)> &afterBooked);
    bool pressGoesOn(const QString &billId, const std::function<void(const QString &billId)> &afterBooked);

    // The checkout of a press: runDialog (the checkout dialog, false when not confirmed),
    // unless the kept result carries money a mobile wallet already took (Alipay, WeChat Pay
    // or the relay); then that result, when it belongs to this bill (otherwise the refusal
    // is shown by the first difference, and for the walk-in customer the operator is asked
    // first). False when the press ends.
    bool checkout(
        const KeptBillFace &face, const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const;
    bool checkout(const QString &billId, const KeptBillFace &face,
        const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const;
    // True when a kept result of this bill will be saved again without a checkout.
    bool reusesResult(const QString &billId) const;

    // What closing the window asks while a bill is kept (empty when none is); a window
    // keeping several bills asks one question.
    QString closeQuestion() const;

    // The texts of this window's boxes.
    QString bookedText(const QString &billId) const;
    // The booked text naming the bill's member ("，会员卡号：" + card; none for the walk-in
    // customer).
    QString bookedTextWithCard(const QString &billId) const;
    QString lookupFailedText() const;

private:
    using AfterBooked = std::function<void(const QString &billId)>;
    struct Bill
    {
        CheckoutResult result;
        KeptBillFace face;
        AfterBooked afterBooked;
    };
    enum class Found { No, Booked, Failed };
    friend bool KeptBillsResolve(QObject *window);
    friend bool KeptBillsBeforeMemberChange(QObject *window);
    friend bool KeptBillsBeforeOtherMember(QObject *window, const QString &clientId);

    static QList<KeptBill *> &ofWindow(const QObject *window);
    // Every bill of the window's other KeptBills (and this one's bills other than skip),
    // not of a per-visit KeptBill: false when the press ends.
    static bool resolveAll(const QObject *window, const KeptBill *pressing, const QString &skip, bool memberChange);
    bool resolveOwn(const QString &billId, const AfterBooked &afterBooked);
    // The booked box names the bill's member when another member is about to be read
    // (memberChange) or the screen shows another bill.
    bool resolveOther(const QString &billId, bool memberChange);
    bool showsOtherBill(const QString &billId) const;
    Found lookUp(const QString &billId) const;
    void runBooked(const QString &billId, const QString &text, const AfterBooked &steps);
    // A bill kept without a view, before the member clientId is read: asks unless he is the
    // bill's own member; OK drops the bill.
    bool askBeforeOtherMember(const QString &clientId);

    TfrmBaseFormStyle *m_window;
    int m_question = 0;
    KeptBillLookup m_lookup;
    QHash<QString, Bill> m_bills;
    std::function<KeptBillFace()> m_faceOf;
    AfterBooked m_lastAfterBooked;
    KeptBillFace m_bookedFace;
};

// A press that keeps no bill of its own (取单, 删除所有明细) resolves every bill the window
// keeps first, as pressGoesOn does for another bill. False when the press ends.
bool KeptBillsResolve(QObject *window);
// Before the window takes another member (a card read, a code typed, 散客, a member chosen),
// before the card dialog opens: every bill the window keeps with a view is resolved. A booked
// one is named with its card number and runs its after-save steps, and the member is not read
// (false); one not found is dropped, unless a wallet took its money; a failed look-up says
// so (false).
bool KeptBillsBeforeMemberChange(QObject *window);
// Once the card dialog has named the member to read (clientId, his T_L_CLIENT_ID): a bill
// kept by a window that cannot look it up is asked about only when it is another member's,
// since reading him loses sight of it; Cancel reads nobody (false), OK drops the bill. His
// own card read again keeps it, and the next press saves it under its kept ID.
bool KeptBillsBeforeOtherMember(QObject *window, const QString &clientId);

// The text that replaces a checkout window's success box when the look-up finds the bill.
QString KeptBillBookedText(const QString &billId);
