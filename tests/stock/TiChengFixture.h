#pragma once

#include <QString>

class SqlDouble;

// The commission templates on the SQL double, over DictionaryFixture and the stock
// modules (StockColumns), as the database receives the statements:
//   module table  T_L_GOODS, T_L_GOODSTYPE (order by CODE), T_L_SHOP, T_L_EMPLOY, the template
//                 list T_L_TICHENG (operation button "提成设置" opening TfrmF_SetTiCheng) and
//                 the rule modules T_L_TICHENG_1 .. _5 (item column shown by code and name, AMT)
//   T_L_TICHENG   T1 01 店员提成, T2 02 收银提成 (T2 has no rules and no settings row)
//   rules of T1   _1: R1 P1 AMT 2; _2: R2 P1 AMT 0.05; _4: R4 J1 AMT 3; _3 and _5 empty
//   settings T1   BILLTICHENG 1 BILLRATE 0.02, JCBILLTICHENG 1 JCBILLRATE 1.5, the rest 0;
//                 both charge columns present (CHARGEBILLTICHENG 1, CHARGEBILLRATE 0.01)
//   goods types   G1 01 饮料 (top), G2 0101 果汁 (under G1), G3 02 零食 (top)
//   goods         P1 1001 橙汁, P2 1002 可乐, P3 2001 薯片, P4 2002 饼干, P5 2003 坚果 (any search)
//   count goods   J1 J01 洗车, J2 J02 打蜡 (stopped); timed items S1 S01 台球, S2 S02 棋牌
namespace TiChengFixture {

void load(SqlDouble &sql);

// The select of a rule table's rows of a template.
QString RulesSQL(int table, const QString &templateId);
// The catalogue probe of one charge column of T_L_TICHENG_BILL.
QString ChargeProbeSQL(const QString &column);

} // namespace TiChengFixture
