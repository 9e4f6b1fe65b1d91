#include "payments/KeptBill.h"

#include "foundation/AppVar.h"
#include "foundation/DBPackage.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SqlText.h"
#include "payments/PaidFailure.h"

void KeptBill::keep(const QString &billId, const CheckoutResult &result, Fen due)
{
    m_id = billId;
    m_result = result;
    m_due = due;
}

void KeptBill::drop()
{
    m_id.clear();
    m_result = CheckoutResult();
    m_due = 0;
}

bool KeptBill::pressGoesOn(const QString &printView, const std::function<void(const QString &billId)> &afterBooked)
{
    if (!isKept())
        return true;
    // The print view is the receipt's: a booked bill has its row there, as its receipt needs.
    QString error;
    const bool read = CheckSqlName(printView)
        && QryPkg->DBSQL(
            QStringLiteral("select * from ") + printView + QStringLiteral(" where ID=") + QuotedStr(m_id), error);
    if (!read) {
        ShowError(QStringLiteral("无法确认上次结账是否已保存，请检查网络后重试！"), ErrorCaption);
        return false;
    }
    if (QryPkg->IsNull())
        return true;
    const QString booked = m_id;
    drop();
    ShowInfo(KeptBillBookedText(booked), TipCaption);
    afterBooked(booked);
    return false;
}

bool KeptBill::checkout(Fen due, const std::function<bool(CheckoutResult &)> &runDialog, CheckoutResult &result) const
{
    if (!isKept() || MobilePaidLine(m_result).isEmpty())
        return runDialog(result);
    // The wallet has taken the money of the kept press: that result is saved again, for
    // the bill it was taken for.
    if (due != m_due) {
        ShowWarn(QStringLiteral("金额已变更，请恢复原单据后再结账！\n") + MobilePaidLine(m_result), TipCaption);
        return false;
    }
    result = m_result;
    return true;
}

QString KeptBillBookedText(const QString &billId)
{
    return QStringLiteral("上次结账已成功保存，单据编号：") + billId;
}
