#pragma once

#include "platform/Workbook.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Reading a stock document's lines from a workbook: row 1 holds the headers, every later
// row one line. Goods are found by bar code, else goods code, else name, whichever of
// those columns the sheet has; the quantity column is required, the unit price optional.

// The columns (1-based, 0 when absent) the header row names. Each header text is compared
// whole; when a header occurs twice, the rightmost column is used.
struct BillImportColumns
{
    int name = 0;
    int barcode = 0;
    int code = 0;
    int qty = 0;
    int price = 0;

    // The identifying column: bar code before code before name.
    int idColumn() const;
    // The column of T_L_GOODS that idColumn() is looked up in: BARCODE, CODE or name.
    QString idField() const;
    bool usable() const { return qty > 0 && idColumn() > 0; }
};
BillImportColumns ScanImportHeaders(const platform::WorkbookSheet &sheet);

// A number as the sheet gives it: "." as the decimal point, blanks around it allowed,
// no grouping. False for an empty text, a word or anything not finite.
bool ParseImportNumber(const QString &text, double *value);

// "select ID from T_L_GOODS where " + field + "=" + the quoted cell text.
QString GoodsLookupSQL(const QString &field, const QString &text);

struct ImportedLine
{
    QString goodsID;
    double qty = 0;
    std::optional<double> price; // empty when the line's price stays empty
};

struct BillImportResult
{
    QList<ImportedLine> lines;
    int skipped = 0;
};

// Finds the good of an identifying text: true with its ID, false when there is none or
// the lookup failed.
using GoodsFinder = std::function<bool(const QString &field, const QString &text, QString *goodsID)>;

// Rows 2 .. rowCount() into lines, in sheet order (a good in two rows gives two lines). A
// row is skipped when its good is not found or its quantity is 0 or no number. The
// price: the price cell when the sheet has that column (0 when it is no number), else 0
// when priceZero, else empty. progress, when set, is told each row done.
BillImportResult ReadImportRows(const platform::WorkbookSheet &sheet, const BillImportColumns &columns,
    const GoodsFinder &find, bool priceZero, const std::function<void(int row)> &progress = {});

// The text of the box that closes an import.
QString ImportDoneText(const BillImportResult &result);

inline const QString ImportSheetBadMsg = QStringLiteral("EXCEL信息不正确，请检查！");
inline const QString ImportHeaderBadMsg
    = QStringLiteral("标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！");
