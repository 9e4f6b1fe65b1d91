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
// boxes then speak of 结账, otherwise of 操作).
struct KeptBillLookup
{
    QString select;
    bool checkout = false;
};

// What a kept checkout result was taken for. A result that a wallet paid is saved again
// only for the same bill: the same member, shop and amount due, and, in the windows with
// goods lines, the same lines in any order (KeptBillLine each).
struct KeptBillFace
{
    QString clientId;
    QString shopId;
    Fen due = 0;
    QStringList lines;
};
// One goods line of a face: the goods, the quantity and the line's amount.
QString KeptBillLine(const QString &goodsId, double qty, Fen amount);

// The bills of counter presses whose save failed: each one's ID, its checkout result and
// the bill that result was taken for, kept by the window until the bill is known to be
// booked or the window closes. A save whose answer was lost may have been booked all the
// same: the next press of the same button looks the bill up before anything else (its
// checks, questions and the checkout) and saves, when it must, under the same ID, so that
// no transaction is ever booked twice and no money taken for one bill is saved for another.
//
//   KeptBill m_kept {this, {"select * from VIW_PRINT_JFDH where ID="}};
//   press:
//     if (!m_kept.pressGoesOn(afterBooked))  // before the press's checks
//         return;
//     ... checks ...
//     if (!m_kept.checkout(face, runCheckoutDialog, result))   // windows with a checkout
//         return;
//     id = m_kept.idOr(a new ID);
//     save fails (a failed call or a refusal): m_kept.keep(id, result, face);
//     saved: m_kept.drop();
//
// Most windows keep one bill at a time. A window whose presses each settle a bill of
// their own (a visit on the timed board) keeps one per bill and names it in the calls
// that take an ID. Closing the window while a bill is kept asks first (the window's
// close question), and the window drops everything once it closes.
class KeptBill
{
public:
    KeptBill(TfrmBaseFormStyle *window, KeptBillLookup lookup);
    ~KeptBill();
    KeptBill(const KeptBill &) = delete;
    KeptBill &operator=(const KeptBill &) = delete;

    bool isKept() const { return !m_bills.isEmpty(); }
    bool isKept(const QString &billId) const { return m_bills.contains(billId); }
    // The bill kept by a one-bill window (empty when none).
    QString id() const;
    // The ID a press saves under: the kept one, else fresh.
    QString idOr(const QString &fresh) const { return isKept() ? id() : fresh; }
    const CheckoutResult &result(const QString &billId) const;

    // The press failed at the save: the bill ID, its checkout result and what it was taken
    // for. A one-bill window keeps only this bill.
    void keep(const QString &billId, const CheckoutResult &result = {}, const KeptBillFace &face = {});
    // Keeps another bill beside those kept (a window with one bill per visit).
    void keepBeside(const QString &billId, const CheckoutResult &result = {}, const KeptBillFace &face = {});
    // The bill is booked, or the window closes.
    void drop();
    void drop(const QString &billId);

    // Before the press's checks, with a bill kept: the window's select with the kept ID,
    // on QryPkg. False when the press ends here: the bill was booked (the booked text shown,
    // the bill dropped, then afterBooked run for its ID in place of the window's after-save
    // steps) or the select failed (error box; the bill stays kept). True when there is no
    // row, or no bill kept: the press goes on.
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
    QString lookupFailedText() const;

private:
    struct Bill
    {
        CheckoutResult result;
        KeptBillFace face;
    };

    TfrmBaseFormStyle *m_window;
    int m_question = 0;
    KeptBillLookup m_lookup;
    QHash<QString, Bill> m_bills;
};

// The text that replaces a checkout window's success box when the look-up finds the bill.
QString KeptBillBookedText(const QString &billId);
