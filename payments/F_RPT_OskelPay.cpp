/*
 * Sets up the shared payment report for relay payments, using a PayRefundKind whose flags are both
 * false.
 */
#include "payments/F_RPT_OskelPay.h"

namespace {

const PayRefundKind OskelPayRefund = {"RPT_OSKELPAY_DETAIL_DELETE", "T_L_OSKELPAY", "transaction_id", "amt", false,
    "移动支付申请交易退款", "OskelPayID", "TfrmF_OskelPay", "移动支付", false};

} // namespace

TfrmF_RPT_OskelPay::TfrmF_RPT_OskelPay(QWidget *parent)
    : TfrmPayReport(OskelPayRefund, parent)
{ }
