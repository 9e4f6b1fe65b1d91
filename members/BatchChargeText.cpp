/*
 * Composes the member select, the confirmation question and the closing summary of a batch charge
 * as plain text, without touching the database. Amounts arrive in fen and are shown in whole yuan.
 */
#include "members/BatchChargeText.h"

#include "foundation/SqlText.h"

namespace {

// Whole yuan, rounded up: 50.01 -> 51, -0.5 -> 0. Worked wider than fen: the largest
// amount times the members passes 64 bits.
QString ceilYuanText(__int128 fen)
{
    // Division truncates toward zero, so only a positive remainder adds a yuan: 5001 gives 50 and
    // 1, hence 51.
    __int128 whole = fen / 100;
    if (fen % 100 > 0)
        ++whole;
    const bool negative = whole < 0;
    QString digits;
    do {
        // The remainder of a negative number is negative too, so the digit's sign is flipped
        // before it becomes a character.
        const int digit = int(whole % 10);
        digits.prepend(QLatin1Char(char('0' + (negative ? -digit : digit))));
        whole /= 10;
    } while (whole != 0);
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace

QString BatchChargeListSql(const QString &levelId, bool ownShopOnly, const QString &shopId)
{
    // An empty level gives like '%%', and with ISNULL that also lists members whose level is null.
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
    // The total is rounded after multiplying: three members at 10.50 show 11 each but 32 together.
    return QStringLiteral(
        "充值信息为 会员数：[%1]，充值方式：[%2]，充值金额：[%3]，合计充值金额：[%4] 确定执行充值操作？")
        .arg(members)
        .arg(payType)
        .arg(ceilYuanText(amount))
        .arg(ceilYuanText(__int128(amount) * members));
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
