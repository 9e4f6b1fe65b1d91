/*
 * Fits the shared balance adjustment form to the stored-value balance by giving it its texts, its
 * field names and the statement to run.
 */
#include "members/F_AmtChange.h"

namespace {

const BalanceAdjustSetup kAmtChangeSetup {"会员余额调整", "frmF_AmtChange", "AMTCHANGE", "ChangeAmtClientID",
    AdjustmentFigures::Money, "AMT", "余额调整：", {"edtNOWAMT", "edtCHANGEAMT", "edtLASTAMT"},
    {"当前余额", "调整金额（可正可负）", "调后余额"}, "确定执行余额调整操作？", "恭喜，会员余额调整成功！",
    "会员余额调整失败，请联系管理员！"};

} // namespace

TfrmF_AmtChange::TfrmF_AmtChange(QWidget *parent)
    : TfrmBalanceAdjust(kAmtChangeSetup, parent)
{
    // These members are second names for the base form's boxes, set before begin() starts the
    // form.
    edtNOWAMT = edtNow;
    edtCHANGEAMT = edtChange;
    edtLASTAMT = edtLast;
    begin();
}

QString TfrmF_AmtChange::execText(const BalanceBill &bill) const
{
    return AmtChangeExecText(bill, figures().current(), figures().result(), figures().change());
}
