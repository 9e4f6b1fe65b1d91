/*
 * Supplies the member record with its table of member operations and with the select text for a
 * member's history. Both are plain data for the caller: nothing here opens a form, checks a right
 * or runs a query. A change to a button's right, preset key or target form is made in the table
 * alone, as long as the consumer keeps reading these fields.
 */
#include "members/F_T_L_CLIENTTools.h"

#include "foundation/SqlText.h"

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Only the card change row sets presetIsCode; the others fall back to false.
const QList<ClientTool> &ClientTools()
{
    // The package charge shares the right of the count-card charge, and the goods
    // consumption is governed by TfrmF_Cost while it opens the sale form.
    static const QList<ClientTool> tools = {
        {"btnFastCost", "快速消费[&F]", "TfrmF_FastCost", true, "FastCostClientID", "TfrmF_FastCost"},
        {"btnCost", "商品消费[&G]", "TfrmF_Cost", true, "CostClientID", "TfrmF_Sale"},
        {"btnJCCost", "计次消费[&T]", "TfrmF_CostJC", true, "CostJCClientID", "TfrmF_CostJC"},
        {"btnCharge", "储值充值[&Z]", "TfrmF_Charge", true, "ChargeClientID", "TfrmF_Charge"},
        {"btnChargeJC", "计次充值[&I]", "TfrmF_ChargeJC", true, "ChargeJCClientID", "TfrmF_ChargeJC"},
        {"btnChargeJC_Batch", "套餐充值[&T]", "TfrmF_ChargeJC", true, "ChargeJCClientBatchID", "TfrmF_ChargeJC_TC"},
        {"btnJFDH", "积分兑换[&D]", "TfrmF_JFDH", true, "JFDHClientID", "TfrmF_JFDH"},
        {"btnChangeCard", "挂失/换卡[&C]", "TfrmF_ChangeCard", false, "ChangeCardClientCode", "TfrmF_ChangeCard", true},
        {"btnDelayEndDate", "卡延期[&D]", "", false, "ChangeCardClientID", "TfrmF_ChangeEndDate"},
        {"btnResetPass", "重置密码[&P]", "T_L_CLIENT_RESETPASS", false, "ChangePasswordClientID",
            "TfrmF_ChangeClientPass"},
        {"btnChangeShop", "更换门店[&S]", "TfrmF_ChangeShop", false, "ChangeShopClientID", "TfrmF_ChangeShop"},
        {"btnMoveAmt", "储值转账[&A]", "TfrmF_MoveAmt", false, "MoveAmtClientID", "TfrmF_MoveAmt"},
        {"btnMoveJF", "积分转账[&J]", "TfrmF_MoveJF", false, "MoveJFClientID", "TfrmF_MoveJF"},
        {"btnBack", "退卡[&B]", "TfrmF_T_L_BACK", false, "BackClientID", "TfrmF_T_L_BACK"},
        {"btnAmtChange", "储值调整[&M]", "TfrmF_AmtChange", false, "ChangeAmtClientID", "TfrmF_AmtChange"},
        {"btnJFChange", "积分调整[&N]", "TfrmF_JFChange", false, "ChangeJFClientID", "TfrmF_JFChange"},
        {"btnJCChange", "计次调整[&V]", "TfrmF_JCChange", false, "ChangeAmtClientID", "TfrmF_JCChange"},
    };
    return tools;
}

QString ClientHistorySql(const QString &view, const QString &clientId, const QString &orderField)
{
    // Both names go into the text bare, so they are checked before anything is joined. One bad
    // name gives a null string, not half a select.
    if (!CheckSqlName(view) || !CheckSqlName(orderField))
        return {};
    // The client id is a value, so it is quoted instead of checked as a name.
    return QStringLiteral("select * from ") + view + QStringLiteral(" where T_L_CLIENT_ID=") + QuotedStr(clientId)
        + QStringLiteral(" order by ") + orderField + QStringLiteral(" DESC");
}
