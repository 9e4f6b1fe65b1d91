#include "members/F_MoveAmt.h"

namespace {

const BalanceTransferSetup kMoveAmtSetup {"储值转账", "frmF_MoveAmt", "MoveAmtClientID", AdjustmentFigures::Money,
    "AMT", "当前会员余额：", "元", "edtINAMT", "转入金额：", "转入金额不正确！", "确定执行储值转账操作？",
    "恭喜，会员储值转账成功！", "会员储值转账失败，请联系管理员！", "确定再次执行储值转账操作？"};

} // namespace

TfrmF_MoveAmt::TfrmF_MoveAmt(QWidget *parent)
    : TfrmBalanceTransfer(kMoveAmtSetup, parent)
{
    edtINAMT = edtAmount;
    begin();
}

// No test against the paying member's balance: the procedure holds that rule.
QString TfrmF_MoveAmt::execText(const BalanceBill &bill) const
{
    return MoveAmtExecText(bill, amount(), targetId());
}
