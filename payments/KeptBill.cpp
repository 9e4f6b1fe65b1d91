#include "payments/KeptBill.h"

#include "foundation/AppVar.h"
#include "foundation/BaseFormStyle.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "payments/PaidFailure.h"

#include <algorithm>

QString KeptBillLine(const QString &goodsId, double qty, Fen amount)
{
    return goodsId + QLatin1Char('\t') + QString::number(qty, 'g', 15) + QLatin1Char('\t') + QString::number(amount);
}

KeptBill::KeptBill(TfrmBaseFormStyle *window, KeptBillLookup lookup)
    : m_window(window)
    , m_lookup(std::move(lookup))
{
    if (m_window)
        m_question = m_window->AddCloseQuestion([this] { return closeQuestion(); });
}

KeptBill::~KeptBill()
{
    if (m_window)
        m_window->RemoveCloseQuestion(m_question);
}

QString KeptBill::id() const
{
    return m_bills.isEmpty() ? QString() : m_bills.constBegin().key();
}

const CheckoutResult &KeptBill::result(const QString &billId) const
{
    static const CheckoutResult none;
    const auto it = m_bills.constFind(billId);
    return it == m_bills.constEnd() ? none : it->result;
}

void KeptBill::keep(const QString &billId, const CheckoutResult &result, const KeptBillFace &face)
{
    m_bills.clear();
    keepBeside(billId, result, face);
}

void KeptBill::keepBeside(const QString &billId, const CheckoutResult &result, const KeptBillFace &face)
{
    m_bills.insert(billId, Bill {result, face});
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
    if (billId.isEmpty() || !isKept(billId))
        return true;
    QString error;
    if (!QryPkg->DBSQL(m_lookup.select + QuotedStr(billId), error)) {
        ShowError(lookupFailedText(), ErrorCaption);
        return false;
    }
    if (QryPkg->IsNull())
        return true;
    const QString booked = billId;
    drop(booked);
    ShowInfo(bookedText(booked), TipCaption);
    if (afterBooked)
        afterBooked(booked);
    return false;
}

bool KeptBill::reusesResult(const QString &billId) const
{
    return isKept(billId) && !MobilePaidLine(result(billId)).isEmpty();
}

bool KeptBill::checkout(
    const KeptBillFace &face, const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const
{
    return checkout(id(), face, runDialog, result);
}

namespace {

QStringList sortedLines(QStringList lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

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

QString KeptBill::lookupFailedText() const
{
    return m_lookup.checkout ? QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！")
                             : QStringLiteral("无法确认上次操作是否已保存，请检查网络后重试！");
}

QString KeptBillBookedText(const QString &billId)
{
    return QStringLiteral("上次结账已成功保存，单据编号：") + billId;
}
