#pragma once

#include "dictionary/BaseReport.h"

#include <QString>

// What sets one payment report's refund apart from the others: the right that allows
// it, the payment table and the report's columns, the payment window and its Params,
// and the texts of the question and the operation log.
struct PayRefundKind
{
    const char *right; // e.g. RPT_ALIPAY_DETAIL_DELETE
    const char *table; // the payment table, checked for a row not yet refunded
    const char *tradeColumn; // the gateway's transaction number, Params TradeNo
    const char *amountColumn; // yuan, Params Amt
    bool amountAsText; // Params refund_amount: the amount as the report holds it
    const char *title; // Params Title
    const char *idKey; // the Params key of the payment row's ID
    const char *window; // the payment window's class
    const char *payName; // the service as the question and the log name it
    // Whether a successful refund also cancels the bill behind the payment
    // (PRO_DELETE_ + the module); otherwise only the payment is returned.
    bool cancelsBill;
};

// The select that finds the payment row ID still unrefunded.
QString RefundCheckSql(const PayRefundKind &Kind, const QString &ID);
// The question asked before the refund.
QString RefundQuestion(const PayRefundKind &Kind);
// The operation log text of a successful refund.
QString RefundLogText(const PayRefundKind &Kind, const QString &BillCode, const QString &Remark);

// The generic report of a payment module whose delete button refunds the payment
// under the cursor through its payment window in refund mode: the right, a check that
// the row is there and not yet refunded, the question, the reason through
// TfrmF_CancelBillRemark, the payment window, then (where the kind says so) the bill's
// cancel through PRO_DELETE_ + the module, the operation log and the report read again.
class TfrmPayReport : public TfrmBaseReport
{
    Q_OBJECT

public:
    void btnDeleteClick() override;

protected:
    TfrmPayReport(const PayRefundKind &Kind, QWidget *parent);

private:
    // The bill's cancel after the refund; false after its error box.
    bool cancelBill(const QString &ID, const QString &BillCode);

    const PayRefundKind &m_kind;
};
