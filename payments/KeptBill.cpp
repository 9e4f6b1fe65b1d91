/*
 * Holds the bills whose save failed and settles, before a window goes on, whether each was booked
 * after all. A press enters through pressGoesOn, which resolves its own bill and then the window's
 * others; member changes and presses without a bill enter through the free functions at
 * resolveAll. Each look-up ends in one of three ways: failed (the bill stays and the press ends),
 * booked (runBooked drops it and runs its steps) or not found (it is dropped or kept for reuse). A
 * table shared by all windows lets one KeptBill reach the others of its window. pressGoesOn has to
 * run before keep, because it records the after-save steps that keep stores.
 */
#include "payments/KeptBill.h"

#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "payments/PaidFailure.h"

#include <algorithm>

// Faces compare these lines as text, so equal quantities must print alike. Fifteen significant
// digits hide binary noise: 0.1 + 0.2 prints as 0.3. Goods A7, quantity 1.5 and 1250 fen give A7,
// 1.5 and 1250 with tabs between.
QString KeptBillLine(const QString &goodsId, double qty, Fen amount)
{
    return goodsId + QLatin1Char('\t') + QString::number(qty, 'g', 15) + QLatin1Char('\t') + QString::number(amount);
}

namespace {

// Sorts its own copy, so the face keeps its order. Repeated lines stay, and a bill with the same
// line twice differs from one that has it once.
QStringList sortedLines(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

QHash<const QObject *, QList<KeptBill *>> &keptBillWindows()
{
    static QHash<const QObject *, QList<KeptBill *>> windows;
    return windows;
}

} // namespace

// cardNo is left out, since clientId already identifies the member. Unlike the goods lines, booked
// is compared in its given order, as each position stands for one argument.
bool SameKeptBill(const KeptBillFace &a, const KeptBillFace &b)
{
    return a.clientId == b.clientId && a.shopId == b.shopId && a.due == b.due
        && sortedLines(a.lines) == sortedLines(b.lines) && a.booked == b.booked;
}

KeptBill::KeptBill(TfrmBaseFormStyle *window, KeptBillLookup lookup)
    : m_window(window)
    , m_lookup(std::move(lookup))
{
    if (!m_window)
        return;
    // The question captures this, so the destructor has to take it back by the number kept here.
    m_question = m_window->AddCloseQuestion([this] { return closeQuestion(); });
    ofWindow(m_window).append(this);
}

// Undoes the constructor and so needs the window still alive. Without a window nothing was
// registered and nothing is undone.
KeptBill::~KeptBill()
{
    if (!m_window)
        return;
    m_window->RemoveCloseQuestion(m_question);
    QList<KeptBill *> &bills = ofWindow(m_window);
    bills.removeAll(this);
    // The reference bills dies with this entry and must not be used after it.
    if (bills.isEmpty())
        keptBillWindows().remove(m_window);
}

// The KeptBills of each live window, in the order the window made them. An entry goes with
// the last KeptBill of its window, so the table holds nothing of a closed window.
QList<KeptBill *> &KeptBill::ofWindow(const QObject *window)
{
    return keptBillWindows()[window];
}

KeptBillFace KeptBill::face() const
{
    return m_faceOf ? m_faceOf() : KeptBillFace {};
}

// Names the bill only while at most one is kept; with several, the hash order decides which comes
// first.
QString KeptBill::id() const
{
    return m_bills.isEmpty() ? QString() : m_bills.constBegin().key();
}

const CheckoutResult &KeptBill::result(const QString &billId) const
{
    // A static empty result gives the returned reference something to point at when the bill is
    // not kept. A reference to a kept result lasts only until that bill is dropped or replaced.
    static const CheckoutResult none;
    const auto it = m_bills.constFind(billId);
    return it == m_bills.constEnd() ? none : it->result;
}

void KeptBill::keep(const QString &billId, const CheckoutResult &result)
{
    keep(billId, result, face());
}

void KeptBill::keep(const QString &billId, const CheckoutResult &result, const KeptBillFace &face)
{
    m_bills.clear();
    keepBeside(billId, result, face);
}

void KeptBill::keepBeside(const QString &billId, const CheckoutResult &result, const KeptBillFace &face)
{
    // Stores the steps of the latest pressGoesOn with the bill, since a later press may bring
    // other steps before this bill is found booked. Inserting an ID already kept replaces its
    // entry.
    m_bills.insert(billId, Bill {result, face, m_lastAfterBooked});
}

// Compares the first kept bill only, so it suits a window that keeps one. A bill paid by a wallet
// stays even when the face differs, so that checkout can still refuse or reuse its money.
void KeptBill::forgetUnless(const KeptBillFace &face)
{
    if (isKept() && !SameKeptBill(face, m_bills.constBegin()->face) && !reusesResult(id()))
        drop();
}

void KeptBill::drop()
{
    m_bills.clear();
}

void KeptBill::drop(const QString &billId)
{
    m_bills.remove(billId);
}

bool KeptBill::pressGoesOn(const std::function<void(const QString &billId)> &afterBooked)
{
    return pressGoesOn(id(), afterBooked);
}

bool KeptBill::pressGoesOn(const QString &billId, const std::function<void(const QString &billId)> &afterBooked)
{
    // Recorded before anything is resolved, so a save that fails later in this press finds its own
    // steps in keepBeside.
    m_lastAfterBooked = afterBooked;
    if (!billId.isEmpty() && isKept(billId) && !resolveOwn(billId, afterBooked))
        return false;
    // The press's own ID is passed as the one to skip, which avoids a second look-up of a bill
    // just resolved.
    return resolveAll(m_window, this, billId, false);
}

// Without a face function nothing can be compared, and the bill counts as unchanged.
bool KeptBill::showsOtherBill(const QString &billId) const
{
    return m_faceOf && !SameKeptBill(face(), m_bills.value(billId).face);
}

// The press's own bill: unchanged and not booked, the press goes on under its kept ID;
// changed and not booked, it is another bill (a new ID), unless a wallet took the money of
// the kept one, which the checkout then keeps for its own bill.
bool KeptBill::resolveOwn(const QString &billId, const AfterBooked &afterBooked)
{
    // The look-up comes first: while it cannot reach the server the screen may read nothing
    // of the bill (a closed connection answers no member), and no face is compared then.
    const Found found = lookUp(billId);
    if (found == Found::Failed) {
        ShowError(lookupFailedText(), ErrorCaption);
        return false;
    }
    const bool same = !showsOtherBill(billId);
    switch (found) {
    case Found::Failed:
        return false;
    case Found::Booked:
        // Both texts read the kept face, so they are built before runBooked drops the bill. If
        // 1250 fen was booked and the screen now shows 1300, the box names the booked bill and
        // adds that the present change was not saved.
        runBooked(billId,
            !same ? bookedTextWithCard(billId) + QStringLiteral("\n本次修改未保存，请核对后重新办理！")
                : m_lookup.namesMember ? bookedTextWithCard(billId)
                                       : bookedText(billId),
            afterBooked);
        return false;
    case Found::No:
        // Dropping the changed bill makes idOr hand out the fresh ID. With the old ID kept, a
        // different bill would be saved under it.
        if (!same && !reusesResult(billId))
            drop(billId);
        return true;
    }
    return true;
}

// With pressing null no KeptBill counts as the press's own, and skip has no effect. If one
// KeptBill holds X and Y and the press is for X, X is passed over and Y looked up. The first
// failed or booked bill ends the walk, leaving the rest for the next press.
bool KeptBill::resolveAll(const QObject *window, const KeptBill *pressing, const QString &skip, bool memberChange)
{
    if (!window)
        return true;
    const QList<KeptBill *> kept = ofWindow(window);
    for (KeptBill *bills : kept) {
        if (bills->m_lookup.select.isEmpty())
            continue;
        // The IDs are copied because resolveOther removes entries from m_bills during the loop.
        const QStringList ids = bills->m_bills.keys();
        for (const QString &id : ids) {
            if (bills == pressing && (id == skip || bills->m_lookup.perVisit))
                continue;
            if (bills != pressing && bills->m_lookup.perVisit)
                continue;
            if (!bills->resolveOther(id, memberChange))
                return false;
        }
    }
    return true;
}

// A bill other than the press's own: booked, the press ends with that bill's own box and
// steps; not booked, it is dropped, unless a wallet took its money.
bool KeptBill::resolveOther(const QString &billId, bool memberChange)
{
    switch (lookUp(billId)) {
    case Found::Failed:
        ShowError(lookupFailedText(), ErrorCaption);
        return false;
    case Found::Booked:
        // value() returns a copy, so the steps outlive the entry that runBooked drops.
        runBooked(billId,
            memberChange || m_lookup.namesMember || showsOtherBill(billId) ? bookedTextWithCard(billId)
                                                                           : bookedText(billId),
            m_bills.value(billId).afterBooked);
        return false;
    case Found::No:
        if (!reusesResult(billId))
            drop(billId);
        return true;
    }
    return true;
}

// A select that fails says nothing about the bill, so it is kept apart from No; treating it as No
// would drop a bill that may be booked.
KeptBill::Found KeptBill::lookUp(const QString &billId) const
{
    QString error;
    if (!QryPkg->DBSQL(m_lookup.select + QuotedStr(billId), error))
        return Found::Failed;
    return QryPkg->IsNull() ? Found::No : Found::Booked;
}

// The order matters. The face is saved for bookedFace before the entry goes, and the entry goes
// before the box and the steps, so neither finds the bill still kept.
void KeptBill::runBooked(const QString &billId, const QString &text, const AfterBooked &steps)
{
    const QString booked = billId;
    m_bookedFace = m_bills.value(booked).face;
    drop(booked);
    ShowInfo(text, TipCaption);
    if (steps)
        steps(booked);
}

// Needs at least one kept bill, which the caller checks with isKept. OK drops everything this
// KeptBill holds, and the reference kept is not valid after that.
bool KeptBill::askBeforeOtherMember(const QString &clientId)
{
    const KeptBillFace &kept = m_bills.constBegin()->face;
    if (kept.clientId == clientId)
        return true;
    const QString card = kept.cardNo;
    if (!AskOkCancel(QStringLiteral("上次操作未能确认是否已保存（会员卡号：") + card
                + QStringLiteral("），读取其他会员后将无法核对，确定继续？"),
            TipCaption))
        return false;
    drop();
    return true;
}

bool KeptBillsResolve(QObject *window)
{
    return KeptBill::resolveAll(window, nullptr, QString(), false);
}

bool KeptBillsBeforeMemberChange(QObject *window)
{
    return KeptBill::resolveAll(window, nullptr, QString(), true);
}

bool KeptBillsBeforeOtherMember(QObject *window, const QString &clientId)
{
    if (!window)
        return true;
    const QList<KeptBill *> kept = KeptBill::ofWindow(window);
    for (KeptBill *bills : kept) {
        // Only bills without a select are asked about here. A Cancel stops at once, but bills
        // given up in earlier boxes stay dropped.
        if (bills->m_lookup.select.isEmpty() && bills->isKept() && !bills->askBeforeOtherMember(clientId))
            return false;
    }
    return true;
}

// A non-empty paid line is the sign that a wallet took the money; this test decides everywhere
// whether an unbooked bill may be dropped.
bool KeptBill::reusesResult(const QString &billId) const
{
    return isKept(billId) && !MobilePaidLine(result(billId)).isEmpty();
}

bool KeptBill::checkout(
    const KeptBillFace &face, const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const
{
    return checkout(id(), face, runDialog, result);
}

bool KeptBill::checkout(const QString &billId, const KeptBillFace &face,
    const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const
{
    if (!reusesResult(billId))
        return runDialog(result);
    // A wallet has taken the money of the kept press: that result is saved again, and only
    // for the bill it was taken for.
    const Bill &kept = *m_bills.constFind(billId);
    const QString paidLine = MobilePaidLine(kept.result);
    QString refusal;
    // The first difference picks the text: with member and shop equal, 1250 fen kept against 1300
    // now reports the amount. booked is not compared, so a change there alone does not block reuse
    // of the money.
    if (face.clientId != kept.face.clientId)
        refusal = QStringLiteral("会员已变更，请恢复原会员后再结账！");
    else if (face.shopId != kept.face.shopId)
        refusal = QStringLiteral("店面已变更，请切换回原店面后再结账！");
    else if (face.due != kept.face.due)
        refusal = QStringLiteral("金额已变更，请恢复原单据后再结账！");
    else if (sortedLines(face.lines) != sortedLines(kept.face.lines))
        refusal = QStringLiteral("商品明细已变更，请恢复原单据后再结账！");
    if (!refusal.isEmpty()) {
        ShowWarn(refusal + QLatin1Char('\n') + paidLine, TipCaption);
        return false;
    }
    // The walk-in customer cannot be told apart by the member: the operator says whether
    // the money is this customer's.
    if (face.clientId == QLatin1String("-1")
        && !AskOkCancel(
            QStringLiteral("上次收款未能保存：") + paidLine + QStringLiteral("\n确定将此笔收款用于当前单据？"),
            TipCaption))
        return false;
    result = kept.result;
    return true;
}

// An empty text means there is nothing to ask.
QString KeptBill::closeQuestion() const
{
    if (!isKept())
        return QString();
    return m_lookup.checkout ? QStringLiteral("上次结账未能确认是否已保存，关闭窗口后将无法核对，确定关闭？")
                             : QStringLiteral("上次操作未能确认是否已保存，关闭窗口后将无法核对，确定关闭？");
}

QString KeptBill::bookedText(const QString &billId) const
{
    return m_lookup.checkout ? KeptBillBookedText(billId) : QStringLiteral("上次操作已成功保存，单据编号：") + billId;
}

QString KeptBill::bookedTextWithCard(const QString &billId) const
{
    // Once runBooked has dropped the bill, its face is found in m_bookedFace, so the after-save
    // steps can still name the card.
    const KeptBillFace &kept = m_bills.contains(billId) ? m_bills.find(billId)->face : m_bookedFace;
    if (kept.cardNo.isEmpty() || kept.clientId == QLatin1String("-1"))
        return bookedText(billId);
    return bookedText(billId) + QStringLiteral("，会员卡号：") + kept.cardNo;
}

QString KeptBill::lookupFailedText() const
{
    return m_lookup.checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                             : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！");
}

QString KeptBillBookedText(const QString &billId)
{
    return QStringLiteral("上次结账已成功保存，单据编号：") + billId;
}
