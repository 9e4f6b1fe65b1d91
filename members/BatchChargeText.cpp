#include "members/BatchChargeText.h"

#include "foundation/SqlText.h"

namespace {

// Whole yuan, rounded up: 50.01 -> 51, -0.5 -> 0.
qint64 ceilYuan(Fen fen)
{
    const qint64 whole = fen / 100;
    return fen % 100 > 0 ? whole + 1 : whole;
}

} // namespace

QString BatchChargeListSql(const QString &levelId, bool ownShopOnly, const QString &shopId)
{
    QString level = levelId;
    level.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString sql
        = QStringLiteral("SELECT * FROM VIW_T_L_CLIENT_BATCH_CHARGE WHERE ISNULL(T_L_CLIENTLEVEL_ID,'') like '%")
        + level + QStringLiteral("%'");
    if (ownShopOnly)
        sql += QStringLiteral(" and T_L_SHOP_ID=") + QuotedStr(shopId) + QLatin1Char(' ');
    return sql;
}

QString BatchChargeQuestion(int members, const QString &payType, Fen amount)
{
    return QStringLiteral(
        "充值信息为 会员数：[%1]，充值方式：[%2]，充值金额：[%3]，合计充值金额：[%4] 确定执行充值操作？")
        .arg(members)
        .arg(payType)
        .arg(ceilYuan(amount))
        .arg(ceilYuan(amount * members));
}

QString BatchChargeSummary(const BatchChargeTally &tally)
{
    QString text = QStringLiteral("操作完成！\r\n成功充值会员数：%1，未能充值会员数：%2，未能确认是否充值会员数：%3")
                       .arg(tally.charged)
                       .arg(tally.refused.size())
                       .arg(tally.unknown.size());
    if (!tally.refused.isEmpty())
        text += QStringLiteral("\r\n未能充值的会员卡号：") + tally.refused.join(QStringLiteral("，"));
    if (!tally.unknown.isEmpty())
        text += QStringLiteral("\r\n未能确认是否充值的会员卡号：") + tally.unknown.join(QStringLiteral("，"));
    return text;
}
