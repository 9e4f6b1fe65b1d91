/*
 * Turns the lines of a front-desk sale into what is saved: a checked total, the detail inserts and
 * the exec text, with a stock check beside them. Amounts are summed as whole ten-thousandths in a
 * qint64, and AmountToTotal4 and Total4SumFits guard each conversion and addition. The detail text
 * from MakeDetailSQL travels inside SaleBill to SaleExecText, which only composes. CheckSaleStock
 * is the one part that queries the database, through the shared QryPkg.
 */
#include "sales/SaleCheckout.h"

#include "foundation/AppVar.h"
#include "foundation/SqlText.h"
#include "payments/KeptBill.h"
#include "platform/MemDataSet.h"

#include <QHash>

#include <cmath>

using platform::MemDataSet;

namespace {

bool hasField(MemDataSet *set, const char *name)
{
    return set->findField(QString::fromLatin1(name)) >= 0;
}

QString checkoutTextAt(MemDataSet *set, int row, const char *name)
{
    return set->valueAt(row, set->findField(QString::fromLatin1(name))).toString();
}

double checkoutNumberAt(MemDataSet *set, int row, const char *name)
{
    return set->valueAt(row, set->findField(QString::fromLatin1(name))).toDouble();
}

} // namespace

QString SqlNumberText(double value)
{
    // Infinity and NaN have no SQL number form and are written as 0; a negative zero also loses
    // its sign here.
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Qt pads the exponent and gives it a sign; going through toInt drops both the padding and the
    // plus: 0.00001 comes as "1e-05" and leaves as "1E-5", 1e15 comes as "1e+15" and leaves as
    // "1E15".
    if (e >= 0)
        text = text.left(e) + QLatin1Char('E') + QString::number(text.mid(e + 1).toInt());
    return text;
}

qint64 LinesTotal4(MemDataSet *lines)
{
    qint64 total = 0;
    if (!lines || !lines->isActive())
        return 0;
    const int amt = lines->findField(QStringLiteral("AMT"));
    // A set without an AMT column gives amt -1, and the loop does not run: the total is 0.
    for (int row = 0; amt >= 0 && row < lines->recordCount(); ++row) {
        // The forms refuse a line or a total beyond the currency type before it is
        // written; one that came in all the same (a posted cell the form is still to refuse)
        // is left out instead of wrapping the sum.
        qint64 line = 0;
        // The conversion has to come first, since it fills line for the sum check.
        if (AmountToTotal4(lines->valueAt(row, amt).toDouble(), &line) && Total4SumFits(total, line))
            total += line;
    }
    return total;
}

double Total4ToDouble(qint64 total4)
{
    return double(total4) / 10000.0;
}

bool AmountToTotal4(double amount, qint64 *total4)
{
    // 2^63 ten-thousandths is the first amount the type cannot hold; a double below it
    // rounds to a whole number that still fits.
    constexpr double limit = 9223372036854775808.0;
    // 8.5 yuan becomes 85000. The range is tested before llround, whose result is not defined for
    // a value that does not fit; on false *total4 is left as it was.
    const double scaled = amount * 10000.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= limit)
        return false;
    *total4 = std::llround(scaled);
    return true;
}

bool Total4SumFits(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // The builtin returns true when the sum wrapped; the sum itself is not used.
    return !__builtin_add_overflow(a, b, &sum);
}

bool AmountsFit(const std::vector<double> &amounts)
{
    qint64 total = 0;
    for (const double amount : amounts) {
        qint64 line = 0;
        // Every partial sum has to fit, not just the last one, because total is carried along as a
        // qint64.
        if (!AmountToTotal4(amount, &line) || !Total4SumFits(total, line))
            return false;
        total += line;
    }
    return true;
}

bool LinesTotalFits(MemDataSet *lines, int row, double amount)
{
    // The sum starts with the new amount, and the old amount of that row is skipped below. With
    // lines of 10, 20 and 30 and 25 given for row 1, it adds 25, 10 and 30. Row -1 matches no
    // line, so nothing is skipped.
    qint64 total = 0;
    if (!AmountToTotal4(amount, &total))
        return false;
    const int amt = lines && lines->isActive() ? lines->findField(QStringLiteral("AMT")) : -1;
    for (int r = 0; amt >= 0 && r < lines->recordCount(); ++r) {
        qint64 line = 0;
        // An amount that does not convert is passed over, as in LinesTotal4, so both count the
        // same lines.
        if (r == row || !AmountToTotal4(lines->valueAt(r, amt).toDouble(), &line))
            continue;
        if (!Total4SumFits(total, line))
            return false;
        total += line;
    }
    return true;
}

QString MakeDetailSQL(MemDataSet *lines, const QString &billId, const std::function<QString()> &newId)
{
    const bool ywyId = hasField(lines, "T_L_YEWUYUAN_ID");
    // The name column is written only together with the ID column. The head and the values below
    // test the same two flags, which keeps columns and values in step.
    const bool ywyName = ywyId && hasField(lines, "T_L_YEWUYUAN_NAME");
    QString head = QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT");
    if (ywyName)
        head += QStringLiteral(", T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME");
    else if (ywyId)
        head += QStringLiteral(", T_L_YEWUYUAN_ID");
    head += QStringLiteral(") values(");

    QString sql;
    for (int row = 0; row < lines->recordCount(); ++row) {
        QStringList values {
            QuotedStr(newId()), QuotedStr(billId), QuotedStr(checkoutTextAt(lines, row, "T_L_GOODS_ID"))};
        // This is the order of the column list in head, with QTY before PRICE, unlike
        // SaleLineFields. Changing one means changing the other.
        for (const char *name : {"SCRPRICE", "DISCRATE", "QTY", "PRICE", "AMT"})
            values << SqlNumberText(checkoutNumberAt(lines, row, name));
        if (ywyId)
            values << QuotedStr(checkoutTextAt(lines, row, "T_L_YEWUYUAN_ID"));
        if (ywyName)
            values << QuotedStr(checkoutTextAt(lines, row, "T_L_YEWUYUAN_NAME"));
        sql += head + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql;
}

QStringList FaceLines(MemDataSet *lines)
{
    QStringList face;
    for (int row = 0; lines && lines->isActive() && row < lines->recordCount(); ++row)
        face << KeptBillLine(checkoutTextAt(lines, row, "T_L_GOODS_ID"), checkoutNumberAt(lines, row, "QTY"),
            YuanToFen(checkoutNumberAt(lines, row, "AMT")));
    return face;
}

bool SaleExecText(const SaleBill &bill, const CheckoutResult &result, QString *text, QString &ErrMsg)
{
    // The arguments are positional for the procedure. detailSql goes in as one quoted text, so the
    // quotes within the inserts are quoted a second time.
    const QStringList args {QuotedStr(bill.billId), QuotedStr(bill.clientId), QuotedStr(bill.shopId),
        QuotedStr(bill.userId), QuotedStr(bill.salesmanId), QuotedStr(bill.detailSql), SqlNumberText(bill.total),
        QuotedStr(bill.remark)};
    return SavingExecText(SaleSaveProcedure, args.join(QLatin1Char(',')), result, text, ErrMsg);
}

namespace {

// Why a goods cannot leave the stock, empty when it can; qty is the quantity of all
// lines of the goods.
QString stockRefusal(const QString &goodsId, double qty, const QString &shopId)
{
    if (!QryPkg->DBSQL(QStringLiteral("select SERVICE from T_L_GOODS where ID=") + QuotedStr(goodsId), LastErrMsg))
        return ReadFailMsg;
    if (QryPkg->IsNull())
        return GoodsMissingMsg;
    // SERVICE has to be read before the next select, which reuses QryPkg. A service has no stock
    // to run out of and passes here.
    if (QryPkg->GetInt(QStringLiteral("SERVICE")) != 0)
        return QString();
    if (!QryPkg->DBSQL(QStringLiteral("select * from VIW_JXC_SUM where T_L_SHOP_ID=") + QuotedStr(shopId)
                + QStringLiteral(" AND T_L_GOODS_ID=") + QuotedStr(goodsId),
            LastErrMsg))
        return ReadFailMsg;
    // No stock row counts as no stock. Taking exactly what is there is allowed: 5 out of 5 passes,
    // 6 is refused.
    if (QryPkg->IsNull() || qty > QryPkg->GetFloat(QStringLiteral("QTY")))
        return StockShortMsg;
    return QString();
}

} // namespace

bool CheckSaleStock(MemDataSet *lines, const QString &shopId, QString &errMsg, int *row)
{
    // Two lines of one goods draw on the same stock: each goods is checked once, with
    // the quantity of all its lines.
    QHash<QString, double> perGoods;
    const int count = lines->recordCount();
    for (int r = 0; r < count; ++r) {
        const double qty = checkoutNumberAt(lines, r, "QTY");
        // The upper-case key joins IDs that differ only in case. Quantities of 0 or below are left
        // out, so a negative line does not offset another: 2, 3 and -1 of one goods need 5.
        if (qty > 0)
            perGoods[checkoutTextAt(lines, r, "T_L_GOODS_ID").toUpper()] += qty;
    }
    QHash<QString, bool> checked;
    for (int r = 0; r < count; ++r) {
        const QString goodsId = checkoutTextAt(lines, r, "T_L_GOODS_ID");
        if (checkoutNumberAt(lines, r, "QTY") <= 0 || checked.contains(goodsId.toUpper()))
            continue;
        checked.insert(goodsId.toUpper(), true);
        // The whole quantity is tested at the first line of the goods. For lines A 2, B 1 and A 3
        // with 4 of A in stock, A needs 5 and row 0 is reported, although that line alone would be
        // covered.
        const QString refusal = stockRefusal(goodsId, perGoods.value(goodsId.toUpper()), shopId);
        if (!refusal.isEmpty()) {
            errMsg = refusal;
            if (row)
                *row = r;
            return false;
        }
    }
    return true;
}
