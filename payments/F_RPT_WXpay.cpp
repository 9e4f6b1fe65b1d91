/*
 * Sets up the shared payment report for WeChat Pay from one constant PayRefundKind record.
 */
#include "payments/F_RPT_WXpay.h"

namespace {

const PayRefundKind Refund = {"RPT_WXPAY_DETAIL_DELETE", "T_L_WXPAY", "transaction_id", "total_fee", false,
    "微信申请交易退款", "AlipayID", "TfrmF_WXPay", "微信", true};

} // namespace

TfrmF_RPT_WXpay::TfrmF_RPT_WXpay(QWidget *parent)
    : TfrmPayReport(Refund, parent)
{ }
