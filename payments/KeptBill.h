#pragma once

#include "payments/CheckoutTails.h"

#include <QString>

// The bill of a counter save that failed: its ID and the checkout result of that press,
// kept by the window until the bill is known to be booked or the window closes. A save
// whose answer was lost may have been booked all the same; the next press of the same
// window looks the bill up in the window's print view before anything else, and saves,
// when it must, under the same ID, so that no sale or charge is ever taken twice.
//
//   if (kept.isKept()) {
//       switch (kept.lookUp(PrintMod)) { ... }      // before the press's checks
//   }
//   ... checks; kept.takesCheckout() ? checkout dialog : kept.result() ...
//   id = kept.isKept() ? kept.id() : a new ID;
//   save fails: kept.keep(id, result, due); saved: kept.drop();
class KeptBill
{
public:
    enum class Lookup {
        Booked, // the first save went through: "上次结账已成功保存，单据编号：" has been shown
        NotBooked, // no row: the press goes on and saves under the kept ID
        Failed, // the select failed: the error box has been shown, nothing may be saved
    };

    bool isKept() const { return !m_id.isEmpty(); }
    const QString &id() const { return m_id; }
    const CheckoutResult &result() const { return m_result; }

    // The press failed at the save: its bill ID, its checkout result and the amount due
    // the checkout collected (fen).
    void keep(const QString &billId, const CheckoutResult &result, Fen due);
    // The bill is booked, or the window closes.
    void drop();

    // "select * from " + printView + " where ID=" + the quoted kept ID, on QryPkg, with the
    // boxes each outcome shows. Booked drops the bill (the caller finishes the bill's
    // after-save steps under id(), read before).
    Lookup lookUp(const QString &printView);

    // False when the kept result carries money a mobile wallet already took (Alipay,
    // WeChat Pay or the relay): the checkout must not collect it a second time.
    bool takesCheckout() const;
    // With a mobile payment kept: true when the press may save the kept result for this
    // amount due; otherwise the refusal has been shown (the amount changed since).
    bool acceptsDue(Fen due) const;

private:
    QString m_id;
    CheckoutResult m_result;
    Fen m_due = 0;
};

// The text that replaces a window's success box when the look-up finds the bill.
QString KeptBillBookedText(const QString &billId);
