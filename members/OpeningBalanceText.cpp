/*
 * Builds the SQL texts for listing, replacing and deleting opening balances; nothing is run here.
 * OpeningTable picks the table by kind and the other functions put their conditions and values
 * around it. Listing and saving treat the count kind apart, because its rows are told apart by
 * member and count good together, where the other kinds go by the member alone.
 */
#include "members/OpeningBalanceText.h"

#include "foundation/DBPackage.h"
#include "foundation/SqlText.h"

#include <QStringList>

QString OpeningTable(OpeningKind kind)
{
    switch (kind) {
    case OpeningKind::Amount:
        return QStringLiteral("T_L_STARTAMT");
    case OpeningKind::Count:
        return QStringLiteral("T_L_STARTJC");
    case OpeningKind::Points:
        break;
    }
    return QStringLiteral("T_L_STARTJF");
}

QString OpeningListSql(OpeningKind kind, const QString &clientId, const QString &goodsId)
{
    // The condition 1=1 holds for each row and lets either filter be added as an "and" part
    // without checking whether it comes first.
    QString sql = kind == OpeningKind::Count
        ? QStringLiteral("select * from T_L_STARTJC  where 1=1 ")
        : QStringLiteral("select * from ") + OpeningTable(kind) + QStringLiteral(" where 1=1 ");
    if (!clientId.isEmpty())
        sql += QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(clientId);
    if (kind == OpeningKind::Count && !goodsId.isEmpty())
        sql += QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
    return sql;
}

QString OpeningSaveText(OpeningKind kind, const QString &clientId, const QString &goodsId, qint64 value)
{
    const QString table = OpeningTable(kind);
    const QString member = QuotedStr(clientId);
    QStringList statements;
    if (kind == OpeningKind::Count) {
        statements << QStringLiteral("delete from T_L_STARTJC where T_L_CLIENT_ID=") + member
                + QStringLiteral(" and T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
        if (value != 0)
            statements << QStringLiteral("insert into T_L_STARTJC(T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values (")
                    + member + QLatin1Char(',') + QuotedStr(goodsId) + QLatin1Char(',') + QString::number(value)
                    + QLatin1Char(')');
        // No procedure follows for count goods: the batch ends after the delete and the possible
        // insert.
        return TransactionBatch(statements);
    }
    const bool amount = kind == OpeningKind::Amount;
    statements << QStringLiteral("delete from ") + table + QStringLiteral(" where T_L_CLIENT_ID=") + member;
    if (value != 0)
        statements << QStringLiteral("insert into ") + table
                + (amount ? QStringLiteral("(T_L_CLIENT_ID, AMT) values (")
                          : QStringLiteral("(T_L_CLIENT_ID, JF) values ("))
                + member + QLatin1Char(',') + (amount ? FenToText(value) : QString::number(value)) + QLatin1Char(')');
    // The procedure runs for a value of 0 too: the row is then gone and the balance has to be
    // recomputed without it.
    statements << (amount ? QStringLiteral("exec PRO_RESETAMT ") : QStringLiteral("exec PRO_RESETJF ")) + member;
    return TransactionBatch(statements);
}

QString OpeningDeleteSql(OpeningKind kind, const QString &rowId)
{
    return QStringLiteral("delete from ") + OpeningTable(kind) + QStringLiteral(" where ID=") + QuotedStr(rowId);
}
