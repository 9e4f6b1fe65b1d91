#include "members/F_MoveJF.h"

namespace {

// The points transfer has no operation code of its own: it checks the card as the
// stored-value transfer does (MOVEAMT).
const BalanceTransferSetup kSetup {"积分转账", "frmF_MoveJF", "MoveJFClientID", AdjustmentFigures::Whole, "JF",
    "当前会员积分：", "", "edtINJF", "转入积分：", "转入积分不正确！", "确定执行积分转账操作？",
    "恭喜，会员积分转账成功！", "会员积分转账失败，请联系管理员！", "确定再次执行积分转账操作？"};

} // namespace

TfrmF_MoveJF::TfrmF_MoveJF(QWidget *parent)
    : TfrmBalanceTransfer(kSetup, parent)
{
    edtINJF = edtAmount;
    begin();
}

QString TfrmF_MoveJF::execText(const BalanceBill &bill) const
{
    return MoveJFExecText(bill, amount(), targetId());
}
