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

// The value cell of a row: fen for stored value, a whole number for points and uses.
// False for a cell that is no number, and for points that are no whole number ("12.5"):
// such a row is not imported (as 0 it would reset the member's balance).
bool ImportCellValue(OpeningKind kind, const platform::WorkbookCell &cell, qint64 *value);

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
