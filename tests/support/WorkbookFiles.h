#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Workbooks made by the tests themselves.
//
//   WorkbookFiles::WriteXlsx(path, {{"姓名", "手机"}, {"张三", 13800138000.0}, {"李四", QDate(2024, 1, 2)}});
//
// WriteXlsx writes an .xlsx through libxlsxwriter, as a spreadsheet program would: texts
// in the shared strings, dates as serial numbers with a date format. ZipArchive packs
// hand-written parts, for workbooks that no writer would make (damaged ones included).
namespace WorkbookFiles {

// One sheet; each value one cell: QString a text, int/double a number, QDate a date
// (format yyyy-mm-dd), QDateTime a date-time, bool a Boolean; an invalid QVariant no cell.
bool WriteXlsx(const QString &path, const QList<QList<QVariant>> &rows, const QString &sheetName = "Sheet1");

// The bytes of a ZIP archive holding the parts in order (deflated).
QByteArray ZipArchive(const QList<QPair<QString, QByteArray>> &parts);

// The parts of a minimal workbook around the given sheets (name, worksheet XML); the
// shared strings and styles parts are added when not empty, activeTab when >= 0.
QList<QPair<QString, QByteArray>> XlsxParts(const QList<QPair<QString, QByteArray>> &sheets,
    const QByteArray &sharedStrings = {}, const QByteArray &styles = {}, int activeTab = -1,
    const QByteArray &workbookPr = {});

// <worksheet><sheetData> + rows + </sheetData></worksheet> with the spreadsheet namespace.
QByteArray SheetXml(const QByteArray &rows);

} // namespace WorkbookFiles
