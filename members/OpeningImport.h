#pragma once

#include "members/OpeningBalanceText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class WorkbookSheet;
struct WorkbookCell;
} // namespace platform

// The workbook imports of the opening balances: the columns each kind expects, the
// reading of its cells and the statements each row makes, apart from the dialogs.

// Row 1 of a workbook of the kind: "卡号", then "期初余额", "计次商品" + "期初次数" or
// "期初积分". A count workbook may add "到期日期" as column 4.
QStringList OpeningImportTitles(OpeningKind kind);
int OpeningImportMinColumns(OpeningKind kind);

// Why a workbook cannot be imported: too few columns or no row, titles that differ.
enum class SheetCheck { Ok, BadShape, BadTitles };
SheetCheck CheckImportSheet(OpeningKind kind, const platform::WorkbookSheet &sheet);

// The value cell of a row, by its 15-significant-digit decimal reading: fen for stored
// value, a whole number for points and uses. False for a cell that is no number, for
// points with a digit other than 0 after the point ("12.5", "12.001"), and for an amount
// of 1e15 yuan or more (a card number in the amount column): such a row is not imported
// (as 0, or rounded, it would reset the member's balance to a figure nobody wrote).
bool ImportCellValue(OpeningKind kind, const platform::WorkbookCell &cell, qint64 *value);
// 1e15 yuan in fen: amounts from here on are refused.
inline constexpr qint64 kImportFenLimit = 100000000000000000LL;

// A row of a stored-value or points workbook after its member was looked up.
struct ImportRow
{
    int row = 0; // the workbook's row number
    QString clientId; // empty: no member has the card
    bool valueRead = false;
    qint64 value = 0;
};
// The rows that are written: of the rows of one member only the last, when its value was
// read. Every other row goes to *skipped, in row order.
QList<ImportRow> RowsToImport(const QList<ImportRow> &rows, QList<int> *skipped);

// The member by his card number.
QString ImportMemberSql(const QString &cardCode);
// The member's existing opening row.
QString ImportExistingRowSql(OpeningKind kind, const QString &clientId);
// The insert (no existing row) or the update of the member's row, then the procedure
// that recomputes his balance. Stored value and points only.
QString ImportRowStatements(OpeningKind kind, const QString &clientId, const QString &existingRowId, qint64 value);
// One count balance: card, count good as written, uses and expiry (may be empty).
QString MakeStartJCSql(const QString &card, const QString &goods, qint64 times, const QString &expiry);

// "导入操作完成！" and, when rows were left out, how many and the first 20 row numbers.
QString ImportSummary(const QList<int> &skippedRows);

// The sample workbooks of the three imports ("期初余额导入样例.xlsx" ...) in folder,
// written when missing. False with *error when one cannot be written.
bool WriteImportSamples(const QString &folder, QString *error);
