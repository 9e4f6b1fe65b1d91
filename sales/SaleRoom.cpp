/*
 * Builds the SQL text for a room's goods lines and for reading a room's bill back. Nothing runs
 * here: the callers get strings. The inserts take the bill's ID as MID, the column the lines query
 * later selects by, and texts pass through QuotedStr while numbers pass through SqlNumberText.
 */
#include "sales/SaleRoom.h"

#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "sales/SaleCheckout.h"

#include <QStringList>

namespace {

QString textAt(platform::MemDataSet *lines, int row, const char *field)
{
    // A data set without this column gives an empty text here and 0 in numberAt, so the insert
    // keeps its full column list.
    const int col = lines->findField(QLatin1String(field));
    return col < 0 ? QString() : lines->valueAt(row, col).toString();
}

QString numberAt(platform::MemDataSet *lines, int row, const char *field)
{
    const int col = lines->findField(QLatin1String(field));
    return SqlNumberText(col < 0 ? 0.0 : lines->valueAt(row, col).toDouble());
}

} // namespace

QString RoomSaleLinesSQL(platform::MemDataSet *lines, const QString &billId)
{
    QString sql;
    for (int row = 0; lines && lines->isActive() && row < lines->recordCount(); ++row) {
        QStringList values {QuotedStr(billId), QuotedStr(textAt(lines, row, "T_L_GOODS_ID"))};
        for (const char *name : {"QTY", "SCRPRICE", "DISCRATE", "PRICE", "AMT"})
            values << numberAt(lines, row, name);
        values << QuotedStr(textAt(lines, row, "T_L_YEWUYUAN_ID"))
               << QuotedStr(textAt(lines, row, "T_L_YEWUYUAN_NAME"));
        // The leading space separates the statements, because they are joined without any other
        // delimiter. The order of values must match this column list.
        sql += QStringLiteral(" insert into T_L_COSTD_HANGUP(MID, T_L_GOODS_ID, QTY, SCRPRICE, DISCRATE, PRICE, AMT, "
                              "T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(")
            + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql;
}

QString RoomBillHeaderSQL(const QString &linkId)
{
    return QStringLiteral("select * from T_L_COST_HANGUP where ID=") + QuotedStr(linkId);
}

QString RoomBillLinesSQL(const QString &linkId)
{
    return QStringLiteral("select * from T_L_COSTD_HANGUP where MID=") + QuotedStr(linkId);
}
