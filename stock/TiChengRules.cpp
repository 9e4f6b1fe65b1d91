/*
 * Builds SQL text for picking goods and items and for storing the bill settings, and checks rows
 * held in memory. Nothing here runs a statement: the functions return strings, lists or a row
 * number, and the caller acts on them. The bill settings rest on two parallel column tables
 * indexed by TiChengBillRow, which the statement builder also uses to index the flags and rates.
 */
#include "stock/TiChengRules.h"

#include "foundation/SqlText.h"
#include "platform/FieldValue.h"
#include "platform/MemDataSet.h"

#include <QSet>

namespace {

// A box text between the single quotes of a like pattern.
QString InQuotes(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Flag and rate of one bill row share an index, so both tables must change together. The first
// four entries follow the order of the fixed column list in TiChengBillStatements.
const char *const FlagColumns[]
    = {"BILLTICHENG", "FASTBILLTICHENG", "JCBILLTICHENG", "JSBILLTICHENG", "CHARGEBILLTICHENG", "CHARGEJCBILLTICHENG"};
const char *const RateColumns[]
    = {"BILLRATE", "FASTBILLRATE", "JCBILLRATE", "JSBILLRATE", "CHARGEBILLRATE", "CHARGEJCBILLRATE"};

// The comma is part of the text because another value always follows a flag.
QString Flag(bool on)
{
    return on ? QStringLiteral("1,") : QStringLiteral("0,");
}

} // namespace

QString SelGoodsSQL(const SelGoodsFilter &filter)
{
    // The condition 1=1 lets every filter below start with "and", whichever of them are filled in.
    QString sql = QStringLiteral("SELECT [ID],CODE,[NAME],SPEC,UNIT,T_L_GOODSTYPE_ID from T_L_GOODS where 1=1 ");
    QString ids = filter.typeIDs;
    // A list such as "3,7," loses its closing comma, which would break the in clause; a lone ","
    // becomes empty and adds no filter.
    if (ids.endsWith(QLatin1Char(',')))
        ids.chop(1);
    if (!ids.isEmpty())
        sql += QStringLiteral(" and T_L_GOODSTYPE_ID in (") + ids + QLatin1Char(')');
    if (!filter.code.trimmed().isEmpty())
        sql += QStringLiteral(" and CODE like '%") + InQuotes(filter.code) + QStringLiteral("%' ");
    if (!filter.name.trimmed().isEmpty()) {
        const QString name = InQuotes(filter.name);
        sql += QStringLiteral(" and ((NAME like '%") + name + QStringLiteral("%') or (dbo.FUN_F_GETHZPY(NAME) like '%")
            + name + QStringLiteral("%'))");
    }
    if (!filter.spec.trimmed().isEmpty())
        sql += QStringLiteral(" and SPEC like '%") + InQuotes(filter.spec) + QStringLiteral("%' ");
    // The shop clause is appended as it stands, so it has to bring its own leading "and" or be
    // empty.
    return sql + filter.shopClause;
}

QString ItemListSQL(const QString &Table, const QString &Code, const QString &Name)
{
    // A table name cannot be passed as a quoted value, so it is checked instead. An empty result
    // means the name was refused.
    if (!CheckSqlName(Table))
        return {};
    QString sql = QStringLiteral("select * from ") + Table + QStringLiteral(" where 1=1");
    if (!Code.trimmed().isEmpty())
        sql += QStringLiteral(" and CODE LIKE ") + QuotedStr(QLatin1Char('%') + Code + QLatin1Char('%'));
    if (!Name.trimmed().isEmpty())
        sql += QStringLiteral(" and NAME LIKE ") + QuotedStr(QLatin1Char('%') + Name + QLatin1Char('%'));
    return sql;
}

QString TiChengFlagColumn(TiChengBillRow row)
{
    return QLatin1String(FlagColumns[int(row)]);
}

QString TiChengRateColumn(TiChengBillRow row)
{
    return QLatin1String(RateColumns[int(row)]);
}

// Returns the delete first and the insert second; run the other way round, the delete would remove
// the new row as well.
QStringList TiChengBillStatements(
    const QString &SelID, const TiChengBillSettings &settings, bool HasCharge, bool HasChargeJC)
{
    const QString id = QuotedStr(SelID);
    QString columns = QStringLiteral("insert into T_L_TICHENG_BILL(ID,T_L_TICHENG_ID, ");
    QString values = QStringLiteral(" values (newid(),") + id + QLatin1Char(',');
    const struct
    {
        bool present;
        TiChengBillRow row;
    } charges[] = {{HasCharge, TiChengBillRow::ChargeBill}, {HasChargeJC, TiChengBillRow::ChargeJcBill}};
    // Column names and values grow in step, so both must be extended in the same order. A charge
    // row that is not present is left out of the insert, and its columns take the table's
    // defaults.
    for (const auto &c : charges) {
        if (!c.present)
            continue;
        columns += QLatin1Char(' ') + TiChengFlagColumn(c.row) + QStringLiteral(", ") + TiChengRateColumn(c.row)
            + QLatin1Char(',');
        values += Flag(settings.on[int(c.row)]) + platform::floatText(settings.rate[int(c.row)]) + QLatin1Char(',');
    }
    columns += QStringLiteral(
        " BILLTICHENG,FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,FASTBILLRATE,JCBILLRATE,JSBILLRATE)");
    QStringList rates;
    // The column list names four flags and then four rates, so the rates are collected apart: on,
    // off, off, on gives 1,0,0,1 and the rates after it.
    for (int row = 0; row < 4; ++row) {
        values += Flag(settings.on[row]);
        rates << platform::floatText(settings.rate[row]);
    }
    values += rates.join(QLatin1Char(',')) + QLatin1Char(')');
    return {QStringLiteral("delete from T_L_TICHENG_BILL where T_L_TICHENG_ID=") + id, columns + values};
}

int FirstBadRatioRow(const platform::MemDataSet &rows)
{
    const int amt = rows.findField(QStringLiteral("AMT"));
    if (amt < 0)
        return -1;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const platform::Value v = rows.valueAt(row, amt);
        const double ratio = v.hasValue() ? v.toDouble() : 0.0;
        // Written as a negated range so that NaN fails too. An empty value counts as 0 and passes,
        // 0.15 passes, 1 and 15 do not.
        if (!(ratio >= 0.0 && ratio < 1.0))
            return row;
    }
    return -1;
}

QStringList NewItemIDs(const QString &GoodsString, const platform::MemDataSet &rows, const QString &ItemField)
{
    QSet<QString> known;
    const int item = rows.findField(ItemField);
    for (int row = 0; item >= 0 && row < rows.recordCount(); ++row)
        known.insert(rows.valueAt(row, item).toString().trimmed().toUpper());
    QStringList out;
    for (const QString &part : GoodsString.split(QLatin1Char(','))) {
        const QString id = part.trimmed();
        if (id.isEmpty() || known.contains(id.toUpper()))
            continue;
        // Adding the ID here also drops repeats within the string: with A1 already in the rows,
        // "a1, B2,,b2" gives only B2, spelled as it first came.
        known.insert(id.toUpper());
        out << id;
    }
    return out;
}
