/*
 * Turns the lines of a points redemption into checked figures and SQL text. A quantity cell is
 * reduced to a whole number, the lines are summed in 128-bit arithmetic, and their inserts are
 * joined into one batch that the exec statement carries as a single argument beside the total. The
 * functions only build values and strings; running the statements is left to the caller.
 */
#include "members/JFDHText.h"

#include "foundation/SqlText.h"

#include <cmath>
#include <limits>

bool JFDHQuantity(const platform::Value &value, qint64 *qty)
{
    if (!value.hasValue())
        return false;
    bool ok = false;
    const double raw = value.toDouble(&ok);
    if (!ok || !std::isfinite(raw))
        return false;
    // The binary noise past 15 digits is no part of what was typed.
    const double reading = QString::number(raw, 'g', 15).toDouble();
    // Below 1e15 a whole number has at most 15 digits, so the rounding above keeps it exact.
    // 2.9999999999999996 reads as 3 and passes, where cutting the raw double would give 2.
    if (reading < 1 || reading >= 1e15 || reading != std::trunc(reading))
        return false;
    *qty = qint64(reading);
    return true;
}

platform::Value JFDHPointsValue(platform::Int128 points)
{
    if (points >= std::numeric_limits<qint64>::min() && points <= std::numeric_limits<qint64>::max())
        return qint64(points);
    return double(points);
}

JFDHTotal::JFDHTotal(const QList<JFDHLine> &lines)
{
    for (const JFDHLine &line : lines) {
        platform::Int128 sum;
        if (m_isExact && !__builtin_add_overflow(m_exact, line.points(), &sum)) {
            m_exact = sum;
            continue;
        }
        // Only the first overflow copies the exact sum into the float. The flag then stays false,
        // so later lines skip the 128-bit addition and add to the float alone.
        if (m_isExact)
            m_float = double(m_exact);
        m_isExact = false;
        m_float += double(line.points());
    }
}

std::optional<qint64> JFDHTotal::points() const
{
    if (!m_isExact || m_exact < std::numeric_limits<qint64>::min() || m_exact > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(m_exact);
}

QString JFDHTotal::text() const
{
    return m_isExact ? platform::decimalText(m_exact, 0) : QString::number(m_float, 'f', 0);
}

QString JFDHGoodsSearchSql(const QString &text)
{
    // The text is quoted once and its quotes kept in each like pattern.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString like = QStringLiteral(" like '%") + t + QStringLiteral("%'");
    return QStringLiteral("select ID from T_L_GOODS where ISNULL(CANJF,0)=1 and ([CODE]") + like
        + QStringLiteral(" or [NAME]") + like + QStringLiteral(" or [BARCODE]") + like
        + QStringLiteral(" or (dbo.FUN_F_GETHZPY(NAME)") + like + QStringLiteral("))");
}

QString JFDHGoodsRowSql(const QString &goodsId)
{
    return QStringLiteral("select * from VIW_SELGOODS where ID=") + QuotedStr(goodsId);
}

QString JFDHStockSql(const QString &shopId, const QString &goodsId)
{
    return QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID=") + QuotedStr(shopId)
        + QStringLiteral(" AND T_L_GOODS_ID=") + QuotedStr(goodsId);
}

QString JFDHLineBatch(const QString &billId, const QList<JFDHLine> &lines, const std::function<QString()> &newId)
{
    // The leading space of each insert keeps the joined statements apart; no lines give an empty
    // batch. A line of 300 points and quantity 2 writes 300,2,600.
    QString batch;
    for (const JFDHLine &line : lines)
        batch += QStringLiteral(" insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values(")
            + QuotedStr(newId()) + QLatin1Char(',') + QuotedStr(billId) + QLatin1Char(',') + QuotedStr(line.goodsId)
            + QLatin1Char(',') + QString::number(line.dhjf) + QLatin1Char(',') + QString::number(line.qty)
            + QLatin1Char(',') + platform::decimalText(line.points(), 0) + QLatin1Char(')');
    return batch;
}

QString JFDHExecText(const JFDHBill &bill, const QString &lineBatch, qint64 totalPoints)
{
    // The batch already contains quoted literals, so it is quoted once more here to travel as one
    // string argument.
    return QStringLiteral("exec PRO_SAVEJFDH ") + QuotedStr(bill.id) + QLatin1Char(',') + QuotedStr(bill.clientId)
        + QLatin1Char(',') + QuotedStr(bill.shopId) + QLatin1Char(',') + QuotedStr(bill.userId) + QLatin1Char(',')
        + QuotedStr(lineBatch) + QLatin1Char(',') + QString::number(totalPoints) + QLatin1Char(',')
        + QuotedStr(bill.remark);
}
