/*
 * Turns a worksheet into goods lines in two steps: ScanImportHeaders finds the columns, then
 * ReadImportRows walks the rows, resolving each good through the caller's finder. Callers should
 * check usable() in between, since an absent column is 0 and the reader does not test for it.
 */
#include "stock/BillLineImport.h"

#include "foundation/SqlText.h"

#include <QRegularExpression>

#include <cmath>

int BillImportColumns::idColumn() const
{
    if (barcode > 0)
        return barcode;
    return code > 0 ? code : name;
}

QString BillImportColumns::idField() const
{
    if (barcode > 0)
        return QStringLiteral("BARCODE");
    return code > 0 ? QStringLiteral("CODE") : QStringLiteral("name");
}

BillImportColumns ScanImportHeaders(const platform::WorkbookSheet &sheet)
{
    BillImportColumns c;
    for (int col = 1; col <= sheet.columnCount(); ++col) {
        const QString h = sheet.text(1, col);
        if (h == QStringLiteral("商品名称") || h == QStringLiteral("名称"))
            c.name = col;
        else if (h == QStringLiteral("商品条码") || h == QStringLiteral("条码"))
            c.barcode = col;
        else if (h == QStringLiteral("商品编号") || h == QStringLiteral("编号"))
            c.code = col;
        else if (h == QStringLiteral("数量"))
            c.qty = col;
        else if (h == QStringLiteral("单价"))
            c.price = col;
    }
    return c;
}

bool ParseImportNumber(const QString &text, double *value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text like "1e999" fits the pattern but is too large for a double.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString GoodsLookupSQL(const QString &field, const QString &text)
{
    // The field goes in unquoted, so it must be a column name such as idField() returns.
    return QStringLiteral("select ID from T_L_GOODS where ") + field + QLatin1Char('=') + QuotedStr(text);
}

BillImportResult ReadImportRows(const platform::WorkbookSheet &sheet, const BillImportColumns &columns,
    const GoodsFinder &find, bool priceZero, const std::function<void(int row)> &progress)
{
    BillImportResult result;
    for (int row = 2; row <= sheet.rowCount(); ++row) {
        // Runs before the row is read, so skipped rows are reported too.
        if (progress)
            progress(row);
        ImportedLine line;
        double qty = 0;
        // The lookup comes first; a quantity is parsed only for a good that was found. Negative
        // quantities are kept.
        if (!find(columns.idField(), sheet.text(row, columns.idColumn()), &line.goodsID)
            || !ParseImportNumber(sheet.text(row, columns.qty), &qty) || qty == 0) {
            ++result.skipped;
            continue;
        }
        line.qty = qty;
        if (columns.price > 0) {
            double price = 0;
            // An unreadable price does not skip the row.
            line.price = ParseImportNumber(sheet.text(row, columns.price), &price) ? price : 0.0;
        } else if (priceZero) {
            line.price = 0.0;
        }
        result.lines.append(line);
    }
    return result;
}

QString ImportDoneText(const BillImportResult &result)
{
    return QStringLiteral("导入操作完成！\n导入 %1 行，跳过 %2 行。").arg(result.lines.size()).arg(result.skipped);
}
