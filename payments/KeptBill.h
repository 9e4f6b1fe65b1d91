#pragma once

#include "payments/CheckoutTails.h"

#include <QString>

#include <functional>

// The bill of a counter save that failed: its ID and the checkout result of that press,
// kept by the window until the bill is known to be booked or the window closes. A save
// whose answer was lost may have been booked all the same; the next press of the same
// window looks the bill up in the window's print view before anything else, and saves,
// when it must, under the same ID, so that no sale or charge is ever taken twice.
//
//   if (!kept.pressGoesOn(printView, afterBooked))   // before the press's checks
//       return;
//   ... checks ...
//   if (!kept.checkout(due, runCheckoutDialog, result))
//       return;
//   id = kept.isKept() ? kept.id() : a new ID;
//   save fails: kept.keep(id, result, due); saved: kept.drop();
class KeptBill
{
public:
    bool isKept() const { return !m_id.isEmpty(); }
    const QString &id() const { return m_id; }

    // The press failed at the save: its bill ID, its checkout result and the amount due
    // the checkout collected (fen).
    void keep(const QString &billId, const CheckoutResult &result, Fen due);
    // The bill is booked, or the window closes.
    void drop();

    // With a bill kept, before the press's checks: "select * from " + printView + " where
    // ID=" + the quoted kept ID, on QryPkg. False when the press ends here: the bill was
    // booked ("上次结账已成功保存，单据编号：" shown, the bill dropped, then afterBooked run for
    // its ID in place of the window's after-save steps) or the select failed (error box;
    // the bill stays kept). True when there is no row, or no bill kept: the press goes on.
    bool pressGoesOn(const QString &printView, const std::function<void(const QString &billId)> &afterBooked);

    // The checkout of a press: runDialog (the checkout dialog, false when not confirmed),
    // unless the kept result carries money a mobile wallet already took (Alipay, WeChat Pay
    // or the relay); then the kept result, when the amount due is the kept one (otherwise
    // the refusal is shown). False when the press ends.
    bool checkout(Fen due, const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const;

private:
    QString m_id;
    CheckoutResult m_result;
    Fen m_due = 0;
};

// The text that replaces a window's success box when the look-up finds the bill.
QString KeptBillBookedText(const QString &billId);
