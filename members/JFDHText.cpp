#include "members/JFDHText.h"

#include "foundation/SqlText.h"

#include <cmath>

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
    if (reading < 1 || reading >= 1e15 || reading != std::trunc(reading))
        return false;
    *qty = qint64(reading);
    return true;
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
    QString batch;
    for (const JFDHLine &line : lines)
        batch += QStringLiteral(" insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values(")
            + QuotedStr(newId()) + QLatin1Char(',') + QuotedStr(billId) + QLatin1Char(',') + QuotedStr(line.goodsId)
            + QLatin1Char(',') + QString::number(line.dhjf) + QLatin1Char(',') + QString::number(line.qty)
            + QLatin1Char(',') + QString::number(line.points()) + QLatin1Char(')');
    return batch;
}

QString JFDHExecText(const JFDHBill &bill, const QString &lineBatch, qint64 totalPoints)
{
    return QStringLiteral("exec PRO_SAVEJFDH ") + QuotedStr(bill.id) + QLatin1Char(',') + QuotedStr(bill.clientId)
        + QLatin1Char(',') + QuotedStr(bill.shopId) + QLatin1Char(',') + QuotedStr(bill.userId) + QLatin1Char(',')
        + QuotedStr(lineBatch) + QLatin1Char(',') + QString::number(totalPoints) + QLatin1Char(',')
        + QuotedStr(bill.remark);
}
