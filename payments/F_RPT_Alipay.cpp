/*
 * Sets up the shared payment report for Alipay by passing it one constant PayRefundKind record.
 */
#include "payments/F_RPT_Alipay.h"

namespace {

const PayRefundKind AlipayRefund = {"RPT_ALIPAY_DETAIL_DELETE", "T_L_ALIPAY", "trade_no", "total_amount", true,
    "支付宝申请交易退款", "AlipayID", "TfrmF_Alipay", "支付宝", true};

} // namespace

TfrmF_RPT_Alipay::TfrmF_RPT_Alipay(QWidget *parent)
    : TfrmPayReport(AlipayRefund, parent)
{ }
