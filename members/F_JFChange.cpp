/*
 * Adapts the common balance adjustment form to member points. The setup record supplies texts,
 * keys and the receipt query; the overrides refuse a negative result, build the save statement and
 * send the notices after a save.
 */
#include "members/F_JFChange.h"

#include "foundation/MessageBoxes.h"

#include <QGroupBox>

namespace {

const BalanceAdjustSetup kJFChangeSetup {"会员积分调整", "frmF_JFChange", "JFCHANGE", "ChangeJFClientID",
    AdjustmentFigures::Whole, "JF", "积分调整：", {"edtNOWJF", "edtCHANGEJF", "edtLASTJF"},
    {"当前积分", "调整积分（可正可负）", "调后积分"}, "确定执行会员积分调整操作？", "恭喜，会员积分调整成功！",
    "会员积分调整失败，请联系管理员！", "select * from VIW_PRINT_CHARGEJF where ID="};

} // namespace

TfrmF_JFChange::TfrmF_JFChange(QWidget *parent)
    : TfrmBalanceAdjust(kJFChangeSetup, parent)
{
    grpClient = member.pnlClient;
    grpClient->setObjectName(QStringLiteral("grpClient"));
    edtNOWJF = edtNow;
    edtCHANGEJF = edtChange;
    edtLASTJF = edtLast;
    // Called once the named aliases point at the base form's boxes.
    begin();
}

bool TfrmF_JFChange::checkAfterState()
{
    // Exactly 0 is allowed, so a member may be emptied; -1 is refused with a warning.
    if (figures().result() >= 0)
        return true;
    ShowWarn(QStringLiteral("调整后积分不能小于0！"), QStringLiteral("提示"));
    return false;
}

QString TfrmF_JFChange::execText(const BalanceBill &bill) const
{
    return JFChangeExecText(bill, figures().current(), figures().change(), figures().result());
}

void TfrmF_JFChange::afterSaved(const QString &billId)
{
    member.SendNotices(billId, QStringLiteral("JFTZ"));
}
