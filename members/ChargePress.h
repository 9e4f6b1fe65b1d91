#pragma once

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/MoneyRound.h"
#include "members/MemberStep.h"
#include "payments/CheckoutTails.h"
#include "payments/KeptBill.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class TfrmBaseFormStyle;

// A charge's figures that a failed read left unread, read again at its press: readAgain reads
// them into the boxes (keeping what the operator typed) and answers whether the read answered.
// While it fails the press is refused with the read's failure text. A read that changed what
// the boxes in shown showed stops the press once with the new figures on screen, so that
// nothing is charged that the operator has not seen; the next press goes on with them.
bool ReadAgainBeforeCharge(const std::function<bool()> &readAgain, const QList<QLineEdit *> &shown);

// The press of the count-card and package charges: the member's kept bill and the member
// first, the unread figures read again, the checkout for the due, then the saving exec with
// the bill kept when its answer is lost, the receipt and the notices.
class CountChargePress
{
public:
    struct Texts
    {
        QString saved; // the information after the save
        QString failed; // the error box of a save that failed
    };
    // btnOK is disabled once the charge is booked.
    CountChargePress(TfrmBaseFormStyle *form, MemberStep &step, KeptBill &kept, QPushButton *btnOK, Texts texts);

    // The first steps of the press: a kept bill looked up (booked: the form ends as after its
    // save), the member there to act on, and, when unread, the figures read again.
    bool begins(bool unread, const std::function<bool()> &readAgain, const QList<QLineEdit *> &shown);
    // The checkout for the due, of the kept bill's face when one is kept; tenders, when set,
    // tells the dialog which tenders the saving procedure takes.
    bool checkout(Fen due, const std::function<void()> &tenders, KeptBillFace &face, CheckoutResult &result);
    // The saving exec of the bill: execText builds it for the bill's ID (a kept bill's, else a
    // new one), or answers nothing when what it needs got no answer. A save that failed keeps
    // the bill with its checkout result for the next press.
    void save(const CheckoutResult &result, const KeptBillFace &face,
        const std::function<std::optional<QString>(const QString &id)> &execText);

    // The member, shop, operator and salesman of the bill under id, as both charges pass them.
    template <class Args> void fillBill(Args &args, const QString &id) const
    {
        args.id = id;
        args.clientId = m_step.ClientID();
        args.shopId = AppInfo->GetString(BagKey::T_L_SHOP_ID);
        args.userId = AppInfo->GetString(BagKey::UserID);
        args.salesmanId = m_step.T_L_YEWUYUAN_ID;
    }

private:
    void afterSave(const QString &billId);

    TfrmBaseFormStyle *m_form;
    MemberStep &m_step;
    KeptBill &m_kept;
    QPushButton *m_btnOK;
    Texts m_texts;
};
