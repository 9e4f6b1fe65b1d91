/*
 * Composes the SQL for parking a sale and finding it again: one batch that saves header and lines,
 * and the texts that list, read and delete parked bills. Nothing is run here; the caller executes
 * the strings. Header and lines are tied by the bill's ID, stored as ID in T_L_HANGUP_NEW and as
 * MID in T_L_HANGUPD_NEW.
 */
#include "sales/SaleHangup.h"

#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"
#include "platform/MemDataSet.h"
#include "sales/SaleCheckout.h"

#include <QStringList>

using platform::MemDataSet;

namespace {

// Whole seconds in 24-hour form; milliseconds of a filter bound are dropped.
const QString HangupTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The field's value on a row as text; empty when the line set has no such column.
QString hangupTextAt(MemDataSet *lines, int row, const char *name)
{
    const int col = lines->findField(QString::fromLatin1(name));
    return col < 0 ? QString() : lines->valueAt(row, col).toString();
}

QString hangupNumberText(MemDataSet *lines, int row, const char *name)
{
    // A column the set lacks is written as 0, so the insert can keep its fixed column list.
    const int col = lines->findField(QString::fromLatin1(name));
    return SqlNumberText(col < 0 ? 0.0 : lines->valueAt(row, col).toDouble());
}

} // namespace

QString HangupSaveSQL(const HangupBill &bill, MemDataSet *lines)
{
    // A null or closed set still gives a header, with the amount 0 and no line inserts.
    const bool open = lines && lines->isActive();
    // The amount is summed from the lines at this moment by LinesTotal4, in ten-thousandths: lines
    // of 8.5 and 3.25 give 85000 + 32500 = 117500, written as 11.75.
    const QStringList header {QuotedStr(bill.id), QuotedStr(bill.clientId), QuotedStr(bill.shopId),
        SqlNumberText(Total4ToDouble(LinesTotal4(open ? lines : nullptr))), QuotedStr(bill.salesmanId),
        QuotedStr(bill.salesmanName), QuotedStr(bill.remark), QuotedStr(bill.userId)};
    QStringList statements {
        QStringLiteral("insert into T_L_HANGUP_NEW(ID, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, "
                       "T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME, REMARK, CREATEUSER, CREATEDATE) values(")
        + header.join(QLatin1Char(',')) + QStringLiteral(",getdate())")};
    for (int row = 0; open && row < lines->recordCount(); ++row) {
        // The database makes the line IDs through NEWID(), so the IDs carried on screen are not
        // saved. MID repeats the header's ID, by which HangupLinesSQL finds the lines.
        QStringList values {
            QStringLiteral("NEWID()"), QuotedStr(bill.id), QuotedStr(hangupTextAt(lines, row, "T_L_GOODS_ID"))};
        for (const char *name : {"SCRPRICE", "DISCRATE", "QTY", "PRICE", "AMT"})
            values << hangupNumberText(lines, row, name);
        // Both salesman columns are always in the insert, unlike in MakeDetailSQL; a set without
        // them gives empty texts.
        values << QuotedStr(hangupTextAt(lines, row, "T_L_YEWUYUAN_ID"))
               << QuotedStr(hangupTextAt(lines, row, "T_L_YEWUYUAN_NAME"));
        statements << QStringLiteral("insert into T_L_HANGUPD_NEW(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, "
                                     "PRICE, AMT, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(")
                + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // The header insert comes first in the list, and all statements are handed over together, so
    // that a bill is not parked without its lines.
    return TransactionBatch(statements);
}

QString HangupListSQL(const HangupFilter &filter)
{
    QString sql = QStringLiteral("select * from VIW_T_L_HANGUP_NEW where T_L_SHOP_ID=") + QuotedStr(filter.shopId);
    // An invalid date leaves its side open, so with both invalid the list covers all times. Both
    // bounds are inclusive.
    if (filter.begin.isValid())
        sql += QStringLiteral(" and CREATEDATE>=") + QuotedStr(filter.begin.toString(HangupTimeFormat));
    if (filter.end.isValid())
        sql += QStringLiteral(" and CREATEDATE<=") + QuotedStr(filter.end.toString(HangupTimeFormat));
    // Without the all flag the list is limited to one customer, so clientId must be filled; with
    // it clientId is ignored.
    if (!filter.all)
        sql += QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(filter.clientId);
    return sql + QStringLiteral(" order by createdate desc");
}

QString HangupLinesSQL(const QString &hangupId)
{
    // No order is asked for, so a caller must not rely on the lines coming back in the order they
    // were saved.
    return QStringLiteral("select * from T_L_HANGUPD_NEW where MID=") + QuotedStr(hangupId);
}

QString HangupHeaderSQL(const QString &hangupId)
{
    return QStringLiteral("select * from T_L_HANGUP_NEW where ID=") + QuotedStr(hangupId);
}

QString HangupDeleteSQL(const QString &hangupId)
{
    return QStringLiteral("delete from T_L_HANGUP_NEW where ID=") + QuotedStr(hangupId);
}
