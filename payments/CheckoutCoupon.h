#pragma once

#include "foundation/MoneyRound.h"

#include <QString>

// The database's last word on a typed e-coupon before a checkout closes:
// "select dbo.FUN_CHECKCOUPON(code, member, amount due)" answers a refusal text, or an
// empty text when the coupon may pay. A select that fails or answers no row shows
// "数据读取失败，请联系管理员！" (titled "错误"), a refusal is shown as a warning; both
// return false. An empty code passes without a select.
bool CheckoutCouponAccepted(const QString &code, const QString &clientId, Fen due);
