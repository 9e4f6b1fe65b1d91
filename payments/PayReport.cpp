#include "payments/PayReport.h"

#include "foundation/AppVar.h"
#include "foundation/BagKeys.h"
#include "foundation/DBPackage.h"
#include "foundation/FormOpen.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OpLog.h"
#include "foundation/Rights.h"
#include "foundation/SqlText.h"
#include "payments/PayRecord.h"

#include <QToolButton>

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

QString RefundCheckSql(const PayRefundKind &Kind, const QString &ID)
{
    return QStringLiteral("select 1 from ") + QLatin1String(Kind.table) + QStringLiteral(" where ID=") + QuotedStr(ID)
        + QStringLiteral(" and isnull(IsReturn,0)=0");
}

QString RefundQuestion(const PayRefundKind &Kind)
{
    const QString name = text(Kind.payName);
    if (!Kind.cancelsBill)
        return QStringLiteral("确定要执行") + name + QStringLiteral("退款及单据删除操作（只退款，单据不撤销）？");
    return QStringLiteral("确定要执行") + name
        + QStringLiteral("退款及单据删除操作？\r\n\r\n"
                         "此操作会撤销单据生成之时的所有操作，可能带来的影响包括：\r\n\r\n"
                         "1.会员余额变化，甚至可能为负值。\r\n"
                         "2.交易金额发生变化，现金收款之类的。\r\n"
                         "3.会员积分变化，甚至可能变为负值。\r\n"
                         "4.交班数据变化。\r\n"
                         "5.充值或消费类单据消失。\r\n"
                         "6.")
        + name + QStringLiteral("收款账户余额发生变化。\r\n7.其它未提及的影响……");
}

QString RefundLogText(const PayRefundKind &Kind, const QString &BillCode, const QString &Remark)
{
    // A refund that leaves the bill standing must not be logged as a cancel.
    const QString done = Kind.cancelsBill ? QStringLiteral("退款并撤销了单据") : QStringLiteral("退款");
    return QStringLiteral("用户申请") + text(Kind.payName) + done + QStringLiteral("，单据编号为【") + BillCode
        + QStringLiteral("】，原因是【") + Remark + QStringLiteral("】");
}

TfrmPayReport::TfrmPayReport(const PayRefundKind &Kind, QWidget *parent)
    : TfrmBaseReport(parent)
    , m_kind(Kind)
{
    btnDelete->setText(QStringLiteral("退款[&C]"));
    btnDelete->setToolTip(QStringLiteral("退款[C]"));
}

void TfrmPayReport::btnDeleteClick()
{
    if (!HasRight(AppInfo->GetString(BagKey::UserID), QLatin1String(m_kind.right))) {
        ShowWarn(text(NoOperationRightMsg), TipCaption);
        return;
    }
    platform::MemDataSet *ds = pData->GetDS();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    // The row as it stands now: nothing the dialogs do may move what is refunded.
    const auto column = [ds](const char *name) { return ds->fieldByName(QLatin1String(name)); };
    const QString id = column("ID").asString();
    const QString billCode = column("BILLCODE").asString();
    const QString tradeNo = column(m_kind.tradeColumn).asString();
    const double amount = column(m_kind.amountColumn).asFloat();
    const QString amountText = column(m_kind.amountColumn).asString();

    // The row was refunded in this run but its mark failed: the check below would pass
    // again and pay the customer twice.
    if (IsUnmarkedRefund(QLatin1String(m_kind.table), id)) {
        ShowWarn(QStringLiteral("该笔交易已退款，但退款记录保存失败，请联系管理员补录！"), TipCaption);
        return;
    }
    // A refund of this row whose answer was lost may have been paid out.
    if (IsUnknownRefund(QLatin1String(m_kind.table), id)) {
        ShowWarn(QString::fromUtf16(RefundUnknownText), TipCaption);
        return;
    }
    if (!QryPkg->DBSQL(RefundCheckSql(m_kind, id), LastErrMsg)) {
        ShowError(ReadFailMsg, ErrorCaption);
        return;
    }
    if (!QryPkg->IsNotNull()) {
        ShowWarn(QStringLiteral("该笔交易不存在或者已被退款！"), TipCaption);
        return;
    }
    if (!AskOkCancel(RefundQuestion(m_kind), TipCaption, true))
        return;
    // An escaped dialog writes nothing back: the reason of an earlier refund or cancel
    // must not be logged for this one.
    Params->Insert(QStringLiteral("CancelRemark"), QString());
    ShowModalByName(QStringLiteral("TfrmF_CancelBillRemark"));

    Params->Insert(QStringLiteral("bAlipayReturn"), true);
    Params->Insert(QStringLiteral("Title"), text(m_kind.title));
    Params->Insert(QStringLiteral("TradeNo"), tradeNo);
    Params->Insert(QStringLiteral("Amt"), amount);
    if (m_kind.amountAsText)
        Params->Insert(QStringLiteral("refund_amount"), amountText);
    Params->Insert(QLatin1String(m_kind.idKey), id);
    ShowModalByName(QLatin1String(m_kind.window));
    if (Params->GetInteger(BagKey::ModalResult) != 1) {
        if (IsUnknownRefund(QLatin1String(m_kind.table), id))
            ShowWarn(QString::fromUtf16(RefundUnknownText), TipCaption);
        else
            ShowError(QStringLiteral("操作失败，原因：") + LastErrMsg, ErrorCaption);
        return;
    }

    if (m_kind.cancelsBill && !cancelBill(id, billCode))
        return;
    AddOpLog(3, RefundLogText(m_kind, billCode, Params->GetString(QStringLiteral("CancelRemark"))));
    ShowInfo(
        m_kind.cancelsBill ? QStringLiteral("单据撤销成功！") : QStringLiteral("退款成功，单据未撤销！"), TipCaption);
    const QueryTimeoutNotice notice;
    pData->Refresh();
}

bool TfrmPayReport::cancelBill(const QString &ID, const QString &BillCode)
{
    const QString procedure = QStringLiteral("PRO_DELETE_") + ModName;
    if (CheckSqlName(procedure)
        && QryPkg->doSQL(QStringLiteral("exec ") + procedure + QLatin1Char(' ') + QuotedStr(ID), LastErrMsg))
        return true;
    // The money is back with the customer and the row is marked refunded, so this
    // refund cannot be repeated: the cashier needs the bill to cancel it by hand.
    ShowError(QStringLiteral("单据撤销失败，请联系管理员！\r\n\r\n款项已退回，单据【") + BillCode
            + QStringLiteral("】未撤销，请手工撤销该单据。"),
        ErrorCaption);
    return false;
}
