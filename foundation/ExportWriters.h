#pragma once

#include "foundation/ExportTable.h"

#include <QString>

#include <functional>

// The file writers of the grid exports. Each writes into a temporary file beside the
// target and puts it in place only when everything was written, so a failed or
// stopped export leaves an existing file as it was and no half-written one.

struct ExportOutcome
{
    bool ok = false;
    bool stopped = false; // the progress callback asked to stop; nothing was written
    QString error; // why the file could not be written
};

// The outcome of an export that stopped on an error.
inline ExportOutcome exportFailure(const QString &error)
{
    ExportOutcome o;
    o.error = error;
    return o;
}

// The most characters a worksheet cell holds, in .xls and .xlsx alike.
constexpr qsizetype kWorksheetCellTextMax = 32767;

// A temporary file in the target's folder that replaces the target on commit and is
// removed otherwise.
class ExportTarget
{
public:
    explicit ExportTarget(const QString &path);
    ~ExportTarget();
    ExportTarget(const ExportTarget &) = delete;
    ExportTarget &operator=(const ExportTarget &) = delete;

    bool isValid() const { return !m_temp.isEmpty(); }
    QString error() const { return m_error; }
    QString tempPath() const { return m_temp; }
    bool commit();

private:
    QString m_path;
    QString m_temp;
    QString m_error;
};

// The grid's own ways: the visible columns in view order, every row as the grid shows
// it (group rows expanded, the footer last), numbers and dates as typed cells with the
// columns' display formats.
ExportOutcome WriteGridXlsx(const ExportSource &source, const QString &path);
ExportOutcome WriteGridXls(const ExportSource &source, const QString &path);
// Text layouts: docs/grid-export.md.
ExportOutcome WriteGridText(const ExportSource &source, const QString &path);
ExportOutcome WriteGridXml(const ExportSource &source, const QString &path);
ExportOutcome WriteGridHtml(const ExportSource &source, const QString &path, const QString &title);

// The formatted workbook: the visible columns, a caption row and the data rows, all in
// "宋体" 9 pt with thin borders, column widths worked out from the texts.
ExportOutcome WriteFormattedXlsx(const ExportSource &source, const QString &path);

// The sheet-by-sheet workbook: every column (hidden ones too) with a bold caption row
// on each sheet, at most maxRows data rows per sheet, sheets named sheetName + 1, 2, ...
struct SheetExportOptions
{
    QString sheetName;
    qint64 maxRows = 1048575;
    // Per column: the whole sheet column is text ("@"), its values written as texts.
    QList<bool> textColumns;
    // Called after every data row with the rows written so far; false stops the
    // export and nothing is saved.
    std::function<bool(qint64 rowsDone)> progress;
};
ExportOutcome WriteSheetsXlsx(const ExportSource &source, const QString &path, const SheetExportOptions &options);

// A sheet name the workbook accepts: stem without []:*?/\ and cut so that the
// number still fits into 31 characters.
QString SheetNameFor(const QString &stem, int number);
